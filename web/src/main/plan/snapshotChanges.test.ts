import { describe, expect, it } from 'vitest'
import { createPageI18n, type Locale } from '../i18n'
import { deepFreeze, node } from '../testing/plans'
import {
  deltaChips,
  historyOrder,
  snapshotAge,
  snapshotDelta,
  snapshotSummary,
  summaryLine,
  type Translate,
} from './snapshotChanges'
import type { Milestone, PageNode, PageSnapshot, Person, PlanData, StoredNode } from './types'

function stored(n: PageNode): StoredNode {
  return {
    id: n.id,
    parent_id: n.parentId,
    order: n.order,
    title: n.title,
    roles: n.roles,
    guesstimate_days: n.guesstimateDays,
    note: n.note,
    placed_at: n.placedAt,
  }
}

interface Plan {
  nodes: PageNode[]
  milestones: Milestone[]
  people: Person[]
  note: string
}

function dataOf(plan: Plan): PlanData {
  return deepFreeze({
    nodes: plan.nodes.map(stored),
    milestones: plan.milestones,
    people: plan.people,
    tiers: [{ name: 'Epic', short: '', note: '' }],
    respect_weekends: false,
    note: plan.note,
  })
}

const person = (id: number, name: string, fields: Partial<Person> = {}): Person => ({
  id,
  name,
  roles: [],
  blocks: [],
  ...fields,
})

// Two branches, a milestone and two people.
function base(): Plan {
  return {
    nodes: [
      node(1, null, { title: 'Build', order: 0 }),
      node(2, 1, { order: 0, roles: ['dev', 'qa'], guesstimateDays: 2 }),
      node(3, 1, { order: 1, roles: ['ux'], guesstimateDays: 1.5, placedAt: '2026-03-02' }),
      node(4, null, { title: 'Ship', order: 1 }),
    ],
    milestones: [{ id: 5, title: 'Beta', date: '2026-04-01' }],
    people: [
      person(6, 'Ann', { roles: ['dev', 'qa'], blocks: [{ from: '2026-01-05', to: '2026-01-09' }, { from: '2026-02-02', to: '2026-02-03' }] }),
      person(7, 'Bo'),
    ],
    note: '# Plan',
  }
}

describe('snapshotDelta', () => {
  const cases: { name: string; edit: (plan: Plan) => void; want: [number, number, number, boolean] }[] = [
    { name: 'nothing changed', edit: () => {}, want: [0, 0, 0, false] },
    {
      name: 'a node added and a milestone deleted',
      edit: (p) => {
        p.nodes.push(node(8, 4, { title: 'Launch' }))
        p.milestones = []
      },
      want: [1, 1, 0, false],
    },
    {
      name: "a node's title and a person's blocked range edited",
      edit: (p) => {
        p.nodes[1] = { ...p.nodes[1], title: 'Code it' }
        p.people[0] = { ...p.people[0], blocks: [{ from: '2026-01-05', to: '2026-01-10' }, p.people[0].blocks[1]] }
      },
      want: [0, 0, 2, false],
    },
    {
      name: 'each other fingerprinted field of a node, a milestone and a person',
      edit: (p) => {
        p.nodes[1] = { ...p.nodes[1], guesstimateDays: 3 }
        p.nodes[2] = { ...p.nodes[2], placedAt: null }
        p.nodes[0] = { ...p.nodes[0], note: 'why' }
        p.nodes[3] = { ...p.nodes[3], roles: ['pm'] }
        p.milestones[0] = { ...p.milestones[0], date: '2026-04-02' }
        p.people[1] = { ...p.people[1], roles: ['ops'] }
      },
      want: [0, 0, 6, false],
    },
    { name: 'the note edited', edit: (p) => void (p.note = '# Plan!'), want: [0, 0, 0, true] },
    {
      name: 'siblings, roles and blocks reordered, tiers and weekends ignored',
      edit: (p) => {
        p.nodes[1] = { ...p.nodes[1], order: 1, roles: ['qa', 'dev'] }
        p.nodes[2] = { ...p.nodes[2], order: 0 }
        p.nodes.reverse()
        p.people[0] = { ...p.people[0], blocks: [...p.people[0].blocks].reverse() }
      },
      want: [0, 0, 0, false],
    },
    {
      name: 'a node moved under another parent is one change',
      edit: (p) => void (p.nodes[2] = { ...p.nodes[2], parentId: 4, order: 0 }),
      want: [0, 0, 1, false],
    },
    {
      name: 'a person removed and another added under a new id',
      edit: (p) => void (p.people = [p.people[0], person(9, 'Bo')]),
      want: [1, 1, 0, false],
    },
    {
      name: 'a role repeated is not a reordering',
      edit: (p) => void (p.nodes[1] = { ...p.nodes[1], roles: ['dev', 'dev'] }),
      want: [0, 0, 1, false],
    },
  ]
  it.each(cases)('$name', ({ edit, want }) => {
    const then = base()
    const now = base()
    edit(now)
    const delta = snapshotDelta(dataOf(then), now.nodes, now.milestones, now.people, now.note)
    expect([delta.added, delta.removed, delta.changed, delta.noteChanged]).toStrictEqual(want)
  })

  it('pairs repeated ids in list order', () => {
    const twice = (title2: string, extra: PageNode[] = []): PageNode[] => [
      node(1, null, { title: 'a' }),
      node(1, null, { title: title2 }),
      ...extra,
    ]
    const data = (nodes: PageNode[]) => dataOf({ nodes, milestones: [], people: [], note: '' })
    const delta = (then: PageNode[], now: PageNode[]) => {
      const d = snapshotDelta(data(then), now, [], [], '')
      return [d.added, d.removed, d.changed]
    }
    expect(delta(twice('b'), twice('b'))).toStrictEqual([0, 0, 0])
    expect(delta(twice('b'), twice('c'))).toStrictEqual([0, 0, 1])
    expect(delta(twice('b'), twice('b', [node(1, null, { title: 'b' })]))).toStrictEqual([1, 0, 0])
    expect(delta(twice('b', [node(1, null, { title: 'b' })]), twice('b'))).toStrictEqual([0, 1, 0])
    // Repeated on one side only.
    expect(delta(twice('b'), [node(1, null, { title: 'a' })])).toStrictEqual([0, 1, 0])
    expect(delta(twice('b'), [node(1, null, { title: 'b' })])).toStrictEqual([0, 1, 1])
    expect(delta([node(1, null, { title: 'a' })], twice('b'))).toStrictEqual([1, 0, 0])
  })
})

describe('snapshotSummary', () => {
  it('sums leaves only, by role largest first, and sorts people and milestones', () => {
    const plan: Plan = {
      nodes: [
        node(1, null, { guesstimateDays: 100, roles: ['pm'] }),
        node(2, 1, { roles: ['ux', 'dev'], guesstimateDays: 1.5 }),
        node(3, 1, { roles: ['qa'], guesstimateDays: 0 }),
        node(4, 1, { roles: ['dev'], guesstimateDays: 2 }),
        node(5, null, { roles: ['ops'] }),
        node(6, null, { roles: ['dev', 'ux'], guesstimateDays: 0.1 }),
        node(7, null, { roles: ['ux'], guesstimateDays: 0.2 }),
      ],
      milestones: [
        { id: 8, title: 'Late', date: '2026-09-01' },
        { id: 9, title: 'Early', date: '2026-01-15' },
        { id: 10, title: 'Also early', date: '2026-01-15' },
      ],
      people: [person(11, 'zoe'), person(12, 'Ann'), person(13, 'bo')],
      note: '',
    }
    const summary = snapshotSummary(deepFreeze(plan))
    expect(summary.totalDays).toBe(1.5 + 0 + 2 + 0.1 + 0.2)
    expect(summary.roles).toStrictEqual([
      { role: 'dev', days: 3.6 },
      { role: 'ux', days: 1.5 + 0.1 + 0.2 },
      { role: 'qa', days: 0 },
    ])
    expect(summary.people).toStrictEqual(['Ann', 'bo', 'zoe'])
    expect(summary.milestones).toStrictEqual(['Early', 'Also early', 'Late'])
  })

  it('has nothing to add up without guesstimated leaves', () => {
    const plan: Plan = { nodes: [node(1, null, { guesstimateDays: 4 }), node(2, 1, { roles: ['dev'] })], milestones: [], people: [], note: '' }
    expect(snapshotSummary(deepFreeze(plan))).toStrictEqual({ totalDays: 0, roles: [], people: [], milestones: [] })
  })
})

const translators: Record<Locale, Translate> = {
  en: createPageI18n('en').global.t as Translate,
  ru: createPageI18n('ru').global.t as Translate,
  eo: createPageI18n('eo').global.t as Translate,
}

describe('snapshotAge', () => {
  const now = Date.UTC(2026, 4, 20, 12, 0, 0)
  const s = 1000
  const min = 60 * s
  const h = 60 * min
  it.each([
    { age: 29 * s, en: 'just now', ru: 'только что' },
    { age: -5 * min, en: 'just now', ru: 'только что' },
    { age: 30 * s, en: '1m ago', ru: '1 мин. назад' },
    { age: 59 * min + 29 * s, en: '59m ago', ru: '59 мин. назад' },
    { age: 59.5 * min, en: '1h ago', ru: '1 ч. назад' },
    { age: 90 * min, en: '2h ago', ru: '2 ч. назад' },
    { age: 23.5 * h, en: '1d ago', ru: '1 дн. назад' },
    { age: 36 * h, en: '2d ago', ru: '2 дн. назад' },
    { age: Date.UTC(2026, 4, 20, 12) - Date.UTC(2026, 1, 3, 9), en: '106d ago', ru: '106 дн. назад' },
  ])('$en', ({ age, en, ru }) => {
    expect(snapshotAge(now - age, now, translators.en)).toBe(en)
    expect(snapshotAge(now - age, now, translators.ru)).toBe(ru)
  })
})

describe('the texts of a row', () => {
  const delta = { added: 2, removed: 1, changed: 3, noteChanged: true }
  it.each([
    { locale: 'en' as const, chips: ['+2', '−1', '~3 changed', 'note edited'], line: '4 nodes · 1 milestones · 2 people' },
    { locale: 'ru' as const, chips: ['+2', '−1', '~3 изменено', 'заметка изменена'], line: '4 узлов · 1 вех · 2 людей' },
    { locale: 'eo' as const, chips: ['+2', '−1', 'snapshot.changed', 'snapshot.noteChanged'], line: 'snapshot.summary' },
  ])('in $locale', ({ locale, chips, line }) => {
    const t = translators[locale]
    expect(deltaChips(delta, t)).toStrictEqual([
      { kind: 'added', text: chips[0] },
      { kind: 'removed', text: chips[1] },
      { kind: 'changed', text: chips[2] },
      { kind: 'changed', text: chips[3] },
    ])
    expect(summaryLine(dataOf(base()), t)).toBe(line)
  })

  it('shows no chip for an unchanged plan, and the removed sign is a minus', () => {
    expect(deltaChips({ added: 0, removed: 0, changed: 0, noteChanged: false }, translators.en)).toStrictEqual([])
    expect(deltaChips({ added: 0, removed: 4, changed: 0, noteChanged: false }, translators.en)[0].text).toBe('\u22124')
  })
})

describe('historyOrder', () => {
  const snap = (id: number, takenAt: number): PageSnapshot => ({ id, takenAt, label: null, data: dataOf(base()) })
  const list = [snap(1, 100), snap(2, 300), snap(3, 200), snap(4, 300)]
  it('is newest first with equal times in list order, and oldest first is its reverse', () => {
    expect(historyOrder(list, false).map((s) => s.id)).toStrictEqual([2, 4, 3, 1])
    expect(historyOrder(list, true).map((s) => s.id)).toStrictEqual([1, 3, 4, 2])
    expect(list.map((s) => s.id)).toStrictEqual([1, 2, 3, 4])
  })
})

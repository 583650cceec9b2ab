import { describe, expect, it } from 'vitest'
import { node } from '../testing/plans'
import { buildPrintDoc, normalizePrintSettings, partOptions, printStages, PRINT_DEFAULTS, whoRoles } from './print'
import { tierCode } from './tiers'
import type { Milestone, PageNode, PrintSettings } from './types'

const settings = (over: Partial<PrintSettings> = {}): PrintSettings => ({ ...PRINT_DEFAULTS, ...over })
const rowsOf = (doc: ReturnType<typeof buildPrintDoc>) =>
  doc.rows.map((r) => [r.node.id, r.depth, r.tierDepth, r.trail.join('/'), r.days && `${r.days.shown}/${r.days.full}`])

// 1 Build ─┬─ 2 Walls (dev 2, 2026-03-02) 
//          └─ 3 Roof ─┬─ 4 Tiles (qa 1.5)
//                     └─ 5 Beams (dev, 0 days, 2026-03-10)
// 6 Move (dev qa 3, 2026-04-01)
const PLAN: PageNode[] = [
  node(1, null, { title: 'Build', order: 0 }),
  node(2, 1, { title: 'Walls', roles: ['dev'], guesstimateDays: 2, placedAt: '2026-03-02' }),
  node(3, 1, { title: 'Roof', order: 1 }),
  node(4, 3, { title: 'Tiles', roles: ['qa'], guesstimateDays: 1.5 }),
  node(5, 3, { title: 'Beams', order: 1, roles: ['dev'], guesstimateDays: 0, placedAt: '2026-03-10' }),
  node(6, null, { title: 'Move', order: 1, roles: ['dev', 'qa'], guesstimateDays: 3, placedAt: '2026-04-01' }),
]
const MILESTONES: Milestone[] = [
  { id: 20, title: 'Frame', date: '2026-03-02' },
  { id: 21, title: 'Keys', date: '2026-04-01' },
]

describe('normalizePrintSettings', () => {
  it('overlays the defaults and puts every field of a wrong value back to its default', () => {
    expect(normalizePrintSettings(null)).toStrictEqual(PRINT_DEFAULTS)
    const odd = { rows: 'bogus', layout: 'flat', days: 3, roles: 'yes', part: '3', stage: 2, who: 7, extra: 1 }
    expect(normalizePrintSettings(odd as unknown as PrintSettings)).toStrictEqual({
      ...PRINT_DEFAULTS,
      layout: 'flat',
      stage: 2,
      extra: 1,
    })
  })
})

describe('tierCode', () => {
  it.each([
    [{ name: 'Epic', short: ' EP ', note: '' }, 'EP'],
    [{ name: '  epic', short: '  ', note: '' }, 'E'],
    [{ name: 'ßeta', short: '', note: '' }, 'SS'],
    [{ name: '', short: '', note: '' }, ''],
  ])('%j gives %j', (tier, code) => expect(tierCode(tier)).toBe(code))
})

describe('printStages and whoRoles', () => {
  it('make one stage per milestone and an open one after the last', () => {
    expect(printStages([MILESTONES[1], MILESTONES[0]])).toStrictEqual([
      { id: 20, label: '→ Frame', from: null, to: '2026-03-02' },
      { id: 21, label: 'Frame → Keys', from: '2026-03-02', to: '2026-04-01' },
      { id: -21, label: 'Keys → …', from: '2026-04-01', to: null },
    ])
    expect(printStages([])).toStrictEqual([])
    // The same date: the stage between them is empty, and list order holds.
    const same = printStages([{ id: 1, title: 'A', date: '2026-01-01' }, { id: 2, title: 'B', date: '2026-01-01' }])
    expect(same.map((s) => [s.id, s.from, s.to])).toStrictEqual([
      [1, null, '2026-01-01'],
      [2, '2026-01-01', '2026-01-01'],
      [-2, '2026-01-01', null],
    ])
  })

  it('read a role, a person or nothing', () => {
    const people = [
      { id: 1, name: 'Ann', roles: ['dev', 'qa'], blocks: [] },
      { id: 2, name: 'Ann', roles: ['ops'], blocks: [] },
    ]
    expect([null, '', 'r:dev', 'r:', 'p:Ann', 'p:ann', 'x:dev'].map((w) => whoRoles(w, people))).toStrictEqual([
      null,
      null,
      ['dev'],
      [''],
      ['dev', 'qa'],
      [],
      null,
    ])
  })
})

describe('buildPrintDoc', () => {
  it('prints the outline with rollups, or the matching leaves with their trails', () => {
    const all = buildPrintDoc(PLAN, MILESTONES, [], settings())
    expect(rowsOf(all)).toStrictEqual([
      [1, 0, 0, '', '3.5/3.5'],
      [2, 1, 1, '', '2/2'],
      [3, 1, 1, '', '1.5/1.5'],
      [4, 2, 2, '', '1.5/1.5'],
      [5, 2, 2, '', null],
      [6, 0, 0, '', '3/3'],
    ])
    expect(all.total).toStrictEqual({ shown: 6.5, full: 6.5 })
    expect(all.milestones.map((m) => m.id)).toStrictEqual([20, 21])
    expect(all.filtered).toBe(false)

    const leaves = buildPrintDoc(PLAN, [], [], settings({ rows: 'leaves', days: 'leaves' }))
    expect(rowsOf(leaves)).toStrictEqual([
      [2, 0, 1, 'Build', '2/2'],
      [4, 0, 2, 'Build/Roof', '1.5/1.5'],
      [5, 0, 2, 'Build/Roof', null],
      [6, 0, 0, '', '3/3'],
    ])
    expect(rowsOf(buildPrintDoc(PLAN, [], [], settings({ days: 'leaves' })))[0][4]).toBeNull()
    expect(rowsOf(buildPrintDoc(PLAN, [], [], settings({ days: 'none' }))).every((r) => r[4] === null)).toBe(true)
  })

  it('filters by role and by stage, with the shown part of each rollup', () => {
    const byRole = buildPrintDoc(PLAN, [], [], settings({ who: 'r:qa' }))
    expect(rowsOf(byRole)).toStrictEqual([
      [1, 0, 0, '', '1.5/3.5'],
      [3, 1, 1, '', '1.5/1.5'],
      [4, 2, 2, '', '1.5/1.5'],
      [6, 0, 0, '', '3/3'],
    ])
    expect(byRole.total).toStrictEqual({ shown: 4.5, full: 6.5 })
    expect(buildPrintDoc(PLAN, [], [{ id: 1, name: 'Lee', roles: [], blocks: [] }], settings({ who: 'p:Lee' })).rows)
      .toStrictEqual([])

    // Frame → Keys: after 2026-03-02, up to 2026-04-01.
    const stage = buildPrintDoc(PLAN, MILESTONES, [], settings({ stage: 21 }))
    expect(rowsOf(stage).map((r) => r[0])).toStrictEqual([1, 3, 5, 6])
    expect(stage.undatedOmitted).toBe(1)
    expect(buildPrintDoc(PLAN, MILESTONES, [], settings({ stage: 20 })).rows.map((r) => r.node.id)).toStrictEqual([1, 2])
    // A stage that names no stage applies no filter.
    const lapsed = buildPrintDoc(PLAN, MILESTONES, [], settings({ stage: -20 }))
    expect([lapsed.filtered, lapsed.undatedOmitted, lapsed.rows.length]).toStrictEqual([false, 0, 6])
  })

  it('scopes to a part with the depth of its tier', () => {
    const doc = buildPrintDoc(PLAN, [], [], settings({ part: 3 }))
    expect(rowsOf(doc)).toStrictEqual([
      [3, 0, 1, '', '1.5/1.5'],
      [4, 1, 2, '', '1.5/1.5'],
      [5, 1, 2, '', null],
    ])
    expect(doc.total).toStrictEqual({ shown: 1.5, full: 1.5 })
    expect(partOptions(PLAN)).toStrictEqual([
      { id: 1, label: 'Build' },
      { id: 3, label: 'Build › Roof' },
    ])
  })

  it('sums a fully matching parent as its rollup does', () => {
    const plan = [
      node(1, null),
      node(2, 1, { roles: ['dev'], guesstimateDays: 0.1 }),
      node(3, 1, { order: 1 }),
      node(4, 3, { roles: ['dev'], guesstimateDays: 0.2 }),
      node(5, 3, { order: 1, roles: ['dev'], guesstimateDays: 0.3 }),
    ]
    const doc = buildPrintDoc(plan, [], [], settings({ who: 'r:dev' }))
    expect(doc.rows[0].days).toStrictEqual({ shown: 0.6, full: 0.6 })
  })

  it('ends on circles and repeated ids', () => {
    const plan = [node(1, 2), node(2, 1), node(3, null, { guesstimateDays: 1 }), node(3, null, { guesstimateDays: 5 })]
    const doc = buildPrintDoc(plan, [], [], settings({ part: 1 }))
    expect(doc.rows.map((r) => r.node.id)).toStrictEqual([1, 2])
    expect(buildPrintDoc(plan, [], [], settings()).rows.map((r) => r.node.id)).toStrictEqual([3])
  })
})

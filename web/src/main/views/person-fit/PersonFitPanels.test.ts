import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { i18n } from '../../i18n'
import { computeRollups } from '../../plan/sums'
import type { PageNode, Person } from '../../plan/types'
import PersonFitOverviewPanel from './PersonFitOverviewPanel.vue'
import PersonFitSummaryPanel from './PersonFitSummaryPanel.vue'
import { node } from '../../testing/plans'

function item(id: number, parentId: number | null, fields: Partial<PageNode>): PageNode {
  return node(id, parentId, { order: id, title: `t${id}`, ...fields })
}

const nodes = [
  item(1, null, { title: 'Build' }),
  item(2, 1, { title: 'API', roles: ['dev'], guesstimateDays: 9, placedAt: '2025-03-03' }),
  item(3, 1, { title: 'Look', roles: ['ux'], guesstimateDays: 0.5, placedAt: '2025-03-03' }),
]
const people: Person[] = [{ id: 7, name: 'Ada', roles: ['dev'], blocks: [{ from: '2025-03-03', to: '2025-03-03' }] }]
const global = { plugins: [i18n] }

beforeEach(() => {
  vi.useFakeTimers({ now: new Date('2025-03-04T12:00:00Z'), toFake: ['Date'] })
})
afterEach(() => {
  vi.useRealTimers()
})

describe('PersonFitOverviewPanel', () => {
  it('lists the roles that need attention, or says all is clear', () => {
    const props = { nodes, rollups: computeRollups(nodes), people, respectWeekends: false }
    const panel = mount(PersonFitOverviewPanel, { props, global })
    expect(panel.findAll('.section-label').map((l) => l.text())).toEqual(['Unfilled roles', 'Over capacity'])
    expect(panel.findAll('.overview-list li').map((l) => l.text())).toEqual([
      'ux — no one can fill this',
      'dev — over capacity 1 of 4 weeks',
    ])
    const clear = mount(PersonFitOverviewPanel, { props: { ...props, nodes: [], rollups: new Map() }, global })
    expect(clear.find('.detail-empty').text()).toBe("Nothing needs attention — every role's covered.")
  })
})

describe('PersonFitSummaryPanel', () => {
  it.each([
    [{ kind: 'person', id: 7 } as const, 'Ada', '1 task · Σ 9d', ['Build → API 9d']],
    [{ kind: 'role', role: 'ux' } as const, 'ux', '1 task · Σ 0.5d', ['Build → Look 0.5d']],
    [{ kind: 'person', id: 8 } as const, '', '0 tasks · Σ 0d', []],
  ])('sums the tasks of %j', (selection, who, meta, rows) => {
    const panel = mount(PersonFitSummaryPanel, { props: { nodes, people, selection }, global })
    expect(panel.find('.who').text()).toBe(who)
    expect(panel.find('.meta').text()).toBe(meta)
    expect(panel.findAll('.task-row').map((r) => `${r.find('.task-path').text()} ${r.find('.task-days').text()}`)).toEqual(rows)
    expect(panel.find('.task-empty').exists()).toBe(rows.length === 0)
  })

  it('counts several tasks with the plural form', () => {
    const more = [...nodes, item(4, null, { title: 'Docs', roles: ['dev'], guesstimateDays: 1 })]
    const panel = mount(PersonFitSummaryPanel, { props: { nodes: more, people, selection: { kind: 'person', id: 7 } }, global })
    expect(panel.find('.meta').text()).toBe('2 tasks · Σ 10d')
    expect(panel.findAll('.task-row .leaf').map((l) => l.text())).toEqual(['API', 'Docs'])
  })
})

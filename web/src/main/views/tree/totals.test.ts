import { describe, expect, it } from 'vitest'
import { computeRollups } from '../../plan/sums'
import type { PageNode, Person } from '../../plan/types'
import { node } from '../../testing/plans'
import { breakdown, planTotal, rollupText } from './totals'

function task(id: number, parentId: number | null, days: number | null, roles: string[] = []): PageNode {
  return node(id, parentId, { order: id, title: `N${id}`, roles, guesstimateDays: days })
}
function person(id: number, name: string, roles: string[]): Person {
  return { id, name, roles, blocks: [] }
}

describe('planTotal', () => {
  it.each<[string, PageNode[], number | null]>([
    ['no nodes', [], null],
    ['no guesstimates', [task(1, null, null), task(2, 1, null)], null],
    // A parent's own days are dormant; only its children count.
    ['top-level rollups', [task(1, null, 50), task(2, 1, 2.5), task(3, null, 3), task(4, null, null)], 5.5],
    ['a 0-day leaf makes 0, not none', [task(1, null, 0)], 0],
  ])('%s', (_name, nodes, total) => {
    expect(planTotal(nodes, computeRollups(nodes))).toBe(total)
  })
})

describe('breakdown', () => {
  // Roles first met on a later leaf come later; parents and unguessed leaves add nothing.
  const nodes = [
    task(1, null, 99, ['Lead']),
    task(2, 1, 2, ['Dev', 'QA']),
    task(3, 1, null, ['Ops']),
    task(4, 1, 0.5, ['QA']),
    task(5, null, 0, ['Ops']),
  ]
  const people = [person(10, 'Ann', ['QA', 'Dev']), person(11, 'Bob', ['Lead']), person(12, 'Cy', ['Ops'])]

  it('by role: first-seen order, a leaf with two roles counted in each', () => {
    expect(breakdown('role', nodes, people)).toStrictEqual([
      { key: 'r:Dev', name: 'Dev', days: 2 },
      { key: 'r:QA', name: 'QA', days: 2.5 },
      { key: 'r:Ops', name: 'Ops', days: 0 },
    ])
  })

  it('by person: once per leaf however many roles match, in list order, people without work left out', () => {
    expect(breakdown('person', nodes, people)).toStrictEqual([
      { key: 'p:10', name: 'Ann', days: 2.5 },
      { key: 'p:12', name: 'Cy', days: 0 },
    ])
  })

  it('all: no entries', () => {
    expect(breakdown('all', nodes, people)).toStrictEqual([])
  })
})

describe('rollupText', () => {
  it.each<[number | null, string]>([
    [null, '—'],
    [3, 'Σ 3d'],
    [2.5, 'Σ 2.5d'],
    [0, 'Σ 0d'],
    [0.1 + 0.2, 'Σ 0.3d'],
    [1e21, 'Σ 1e+21d'],
  ])('%s', (days, text) => {
    expect(rollupText(days)).toBe(text)
  })
})

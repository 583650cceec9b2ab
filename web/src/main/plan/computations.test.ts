import { describe, expect, it } from 'vitest'
import type { PageNode } from './types'
import { computeRollups, findConflicts, parseDate, spanDays } from './computations'

function node(id: number, parentId: number | null, fields: Partial<PageNode> = {}): PageNode {
  return { id, parentId, order: 0, title: `n${id}`, roles: [], guesstimateDays: null, note: null, placedAt: null, ...fields }
}

describe('computeRollups', () => {
  it('sums children and ignores a parent’s own guesstimate', () => {
    const nodes = [node(1, null, { guesstimateDays: 9 }), node(2, 1, { guesstimateDays: 2 }), node(3, 1, { guesstimateDays: 0.5 })]
    expect(computeRollups(nodes)).toEqual(new Map([[1, 2.5], [2, 2], [3, 0.5]]))
  })
})

describe('spanDays', () => {
  it('counts weekends when asked', () => {
    expect(spanDays(1, parseDate('2024-06-01') as number, true)).toBe(3)
  })
})

describe('findConflicts', () => {
  it('marks overlapping siblings', () => {
    const nodes = [
      node(1, null, { roles: ['dev'], guesstimateDays: 2, placedAt: '2024-06-03' }),
      node(2, null, { roles: ['dev'], guesstimateDays: 1, placedAt: '2024-06-04' }),
    ]
    expect(findConflicts(nodes, computeRollups(nodes), false)).toEqual(new Set([1, 2]))
  })
})

import { describe, expect, it } from 'vitest'
import type { Tier } from './types'
import { canAddChild, dropPosition, tierAt } from './tiers'
import { node, smallTree } from '../testing/plans'

describe('tiers', () => {
  const tiers: Tier[] = [
    { name: 'Phase', short: 'P', note: '' },
    { name: 'Epic', short: 'E', note: '' },
    { name: 'Task', short: 'T', note: '' },
  ]

  it('names the tier of a depth', () => {
    expect([0, 2, 3, -1].map((d) => tierAt(tiers, d)?.short ?? null)).toEqual(['P', 'T', null, null])
    expect(tierAt([], 0)).toBeNull()
  })

  it('allows children above the last tier only', () => {
    expect([0, 1, 2, 3].map((d) => canAddChild(tiers, d))).toEqual([true, true, false, false])
    expect([0, 7].map((d) => canAddChild([], d))).toEqual([true, true])
  })
})

describe('dropPosition', () => {
  // Dragging 6 around the small tree (1: 2 (4, 5), 3; 6).
  it.each([
    { after: null, depth: 0, want: { parentId: null, index: 0 } },
    { after: 2, depth: 2, want: { parentId: 2, index: 0 } },
    { after: 4, depth: 3, want: { parentId: 4, index: 0 } },
    { after: 4, depth: 2, want: { parentId: 2, index: 1 } },
    { after: 2, depth: 1, want: { parentId: 1, index: 1 } },
    { after: 5, depth: 1, want: { parentId: 1, index: 1 } },
    { after: 5, depth: 0, want: { parentId: null, index: 1 } },
    { after: 3, depth: 0, want: { parentId: null, index: 1 } },
  ])('after $after at depth $depth', ({ after, depth, want }) => {
    expect(dropPosition(smallTree(), 6, after, depth)).toEqual(want)
  })

  it('leaves the dragged node out of the sibling count', () => {
    // Dragging 2 to right after 3 among the children of 1: 3 is first once 2 is out.
    expect(dropPosition(smallTree(), 2, 3, 1)).toEqual({ parentId: 1, index: 1 })
    // Dragging 1 to after 6 at the top level.
    expect(dropPosition(smallTree(), 1, 6, 0)).toEqual({ parentId: null, index: 1 })
  })
})

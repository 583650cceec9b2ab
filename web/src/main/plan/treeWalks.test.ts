import { describe, expect, it } from 'vitest'
import { descendantIds, flattenVisible, hasPlacedInSubtree, nodeDepth, sortedChildren, titlePath, unplacedDescendantCount } from './treeWalks'
import { computeRollups } from './sums'
import { dropPosition } from './tiers'
import { node, ids, smallTree, cycle } from '../testing/plans'

describe('tree walks', () => {
  it('lists children by order, equal orders in list order', () => {
    const nodes = [node(1, null, { order: 1 }), node(2, null, { order: 0 }), node(3, null, { order: 1 }), node(4, 1)]
    expect(ids(sortedChildren(nodes, null))).toEqual([2, 1, 3])
    expect(ids(sortedChildren(nodes, 1))).toEqual([4])
    expect(sortedChildren(nodes, 4)).toEqual([])
  })

  it('finds descendants, depths and title paths', () => {
    const nodes = smallTree()
    expect(descendantIds(nodes, 1)).toEqual(new Set([3, 2, 5, 4]))
    expect(descendantIds(nodes, 6)).toEqual(new Set())
    expect([1, 2, 4, 6, 99].map((id) => nodeDepth(nodes, id))).toEqual([0, 1, 2, 0, 0])
    expect(titlePath(nodes, 5)).toEqual(['Build', 'Code', 'Back'])
    expect(titlePath(nodes, 99)).toEqual([])
  })

  it('counts a dangling parent link once and ends the path there', () => {
    const nodes = [node(1, 42, { title: 'Orphan' }), node(2, 1, { title: 'Kid' })]
    expect(nodeDepth(nodes, 2)).toBe(2)
    expect(titlePath(nodes, 2)).toEqual(['Orphan', 'Kid'])
    expect(flattenVisible(nodes, new Set())).toEqual([])
  })

  it('flattens the visible rows in pre-order, skipping collapsed branches', () => {
    const nodes = smallTree()
    const rows = (collapsed: number[]) =>
      flattenVisible(nodes, new Set(collapsed)).map((row) => [row.node.id, row.depth])
    expect(rows([])).toEqual([[1, 0], [2, 1], [4, 2], [5, 2], [3, 1], [6, 0]])
    expect(rows([2])).toEqual([[1, 0], [2, 1], [3, 1], [6, 0]])
    expect(rows([1, 2])).toEqual([[1, 0], [6, 0]])
  })

  it('finds placed work in a subtree and counts the unplaced descendants', () => {
    const nodes = [
      node(1, null),
      node(2, 1),
      node(3, 2, { placedAt: '2024-06-03' }),
      node(4, 2, { placedAt: 'soon' }),
      node(5, null, { placedAt: '2024-06-03' }),
    ]
    expect([1, 2, 3, 4, 5, 99].map((id) => hasPlacedInSubtree(nodes, id))).toEqual([
      true, true, true, false, true, false,
    ])
    // A start date that is no calendar date counts as unplaced.
    expect([1, 2, 3, 5, 99].map((id) => unplacedDescendantCount(nodes, id))).toEqual([2, 1, 0, 0, 0])
  })

  it('ends every walk on a cycle of parent links', () => {
    const nodes = cycle()
    expect(descendantIds(nodes, 1)).toEqual(new Set([2, 3, 1]))
    expect(nodeDepth(nodes, 1)).toBe(1)
    expect(nodeDepth(nodes, 3)).toBe(2)
    expect(titlePath(nodes, 3)).toEqual(['n2', 'n1', 'n3'])
    expect(flattenVisible(nodes, new Set())).toEqual([])
    expect(hasPlacedInSubtree(nodes, 1)).toBe(false)
    expect(unplacedDescendantCount(nodes, 1)).toBe(2)
    const rollups = computeRollups(nodes)
    expect([...rollups.keys()].sort()).toEqual([1, 2, 3])
    expect(dropPosition(nodes, 3, 1, 0)).toEqual({ parentId: 1, index: 1 })
  })

  it('ends walks when ids repeat', () => {
    const nodes = [node(1, null, { title: 'A' }), node(1, 1, { title: 'B', guesstimateDays: 2 })]
    expect(flattenVisible(nodes, new Set()).map((row) => row.node.title)).toEqual(['A', 'B'])
    expect(computeRollups(nodes).size).toBe(1)
    expect(unplacedDescendantCount(nodes, 1)).toBe(0)
  })

  it('walks a very deep outline without overflowing the stack', () => {
    const depth = 50_000
    const nodes = Array.from({ length: depth }, (_, i) =>
      node(i + 1, i === 0 ? null : i, { guesstimateDays: i === depth - 1 ? 2 : null }),
    )
    expect(computeRollups(nodes).get(1)).toBe(2)
    expect(flattenVisible(nodes, new Set())).toHaveLength(depth)
    expect(nodeDepth(nodes, depth)).toBe(depth - 1)
    expect(hasPlacedInSubtree(nodes, 1)).toBe(false)
    expect(unplacedDescendantCount(nodes, 1)).toBe(depth - 1)
  })
})

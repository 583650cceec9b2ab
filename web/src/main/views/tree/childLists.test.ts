import { describe, expect, it } from 'vitest'
import type { PageNode } from '../../plan/types'
import { childLists } from './childLists'

const node = (id: number, parentId: number | null, order: number): PageNode => ({
  id, parentId, order, title: `N${id}`, roles: [], guesstimateDays: null, note: null, placedAt: null,
})

describe('childLists', () => {
  const plan = [node(1, null, 1), node(2, null, 0), node(3, 1, 0), node(4, 1, 0), node(5, 2, 0)]

  it('lists children in sibling order, equal orders in list order', () => {
    const lists = childLists(plan)
    expect(lists.get(null)?.map((n) => n.id)).toStrictEqual([2, 1])
    expect(lists.get(1)?.map((n) => n.id)).toStrictEqual([3, 4])
    expect(lists.get(3)).toBeUndefined()
  })

  it('hands out the same list again where no node of it changed', () => {
    const before = childLists(plan)
    const renamed = { ...plan[2], title: 'Renamed' }
    const after = childLists([plan[0], plan[1], renamed, plan[3], plan[4]], before)
    expect(after.get(null)).toBe(before.get(null))
    expect(after.get(2)).toBe(before.get(2))
    expect(after.get(1)).not.toBe(before.get(1))
    expect(after.get(1)?.[0]).toBe(renamed)
  })
})

import { describe, expect, it } from 'vitest'
import type { PageNode } from '../../plan/types'
import { childLists, flattenRows } from './childLists'
import { node } from '../../testing/plans'

const row = (id: number, parentId: number | null, order: number): PageNode => node(id, parentId, { order, title: `N${id}` })

describe('childLists', () => {
  const plan = [row(1, null, 1), row(2, null, 0), row(3, 1, 0), row(4, 1, 0), row(5, 2, 0)]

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

  it('agrees with lists built afresh after every kind of edit when given the nodes it was built from', () => {
    const edit = (id: number, change: Partial<PageNode>) => (list: PageNode[]) =>
      list.map((n) => (n.id === id ? { ...n, ...change } : n))
    const edits: [string, (list: PageNode[]) => PageNode[]][] = [
      ['nothing', (list) => list],
      ['a title', edit(3, { title: 'Three' })],
      ['two titles under one parent', (list) => edit(4, { title: 'Four' })(edit(3, { title: 'x' })(list))],
      ['a sibling order', edit(4, { order: -1 })],
      ['a move', edit(5, { parentId: 1 })],
      ['a node added', (list) => [...list, row(6, 2, 0)]],
      ['a node removed', (list) => list.filter((n) => n.id !== 3)],
      ['a repeated id', (list) => [...list, row(4, 2, 5)]],
      ['one of the twins renamed', (list) => list.map((n, i) => (i === list.length - 1 ? { ...n, title: 'Twin' } : n))],
    ]
    let nodes = plan
    let lists = childLists(nodes)
    for (const [name, change] of edits) {
      const next = change(nodes)
      const kept = childLists(next, lists, nodes)
      const fresh = childLists(next, lists)
      expect([...kept], name).toStrictEqual([...fresh])
      // A list handed out again exactly where a fresh build hands it out again.
      for (const [parent, list] of kept) {
        expect(list === lists.get(parent), `${name}, parent ${parent}`).toBe(fresh.get(parent) === lists.get(parent))
      }
      nodes = next
      lists = kept
    }
  })

  it('lists the rows shown in pre-order with their depths, folded branches as their row alone', () => {
    // 2 ─ 5
    // 1 ─ 3 ─ 6
    //   └ 4
    const tree = [...plan, row(6, 3, 0)]
    const lists = childLists(tree)
    const shown = (collapsed: number[]) => {
      const rows = flattenRows(lists, new Set(collapsed))
      return rows.nodes.map((n, i) => `${n.id}@${rows.depths[i]}`).join(' ')
    }
    expect(shown([])).toBe('2@0 5@1 1@0 3@1 6@2 4@1')
    expect(shown([3])).toBe('2@0 5@1 1@0 3@1 4@1')
    expect(shown([1, 6])).toBe('2@0 5@1 1@0')
    // A repeated id is shown once, where it is first reached.
    expect(flattenRows(childLists([...tree, row(3, 2, 1)]), new Set()).nodes.map((n) => n.id)).toStrictEqual([2, 5, 3, 6, 1, 4])
  })

  it('flattens a chain deeper than the call stack goes', () => {
    const depth = 200_000
    const chain = Array.from({ length: depth }, (_, i) => row(i + 1, i === 0 ? null : i, 0))
    expect(flattenRows(childLists(chain), new Set()).depths.at(-1)).toBe(depth - 1)
  })
})

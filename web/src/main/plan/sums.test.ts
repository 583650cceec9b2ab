import { describe, expect, it } from 'vitest'
import type { PageNode, Person } from './types'
import { collectRoles, computeRollups, createRollupsKeeper, effectiveDays, effectiveDaysOf, leafTasksForRoles, personTotals, roleTotals } from './sums'
import { spanDays } from './calendar'
import { node, day, ids, deepFreeze, smallTree } from '../testing/plans'

describe('rollups and effective days', () => {
  it.each([
    {
      name: 'a leaf counts its own guesstimate, none included',
      nodes: [node(1, null, { guesstimateDays: 2.5 }), node(2, null)],
      want: [[1, 2.5], [2, null]],
    },
    {
      name: 'a parent sums its children in order and its own days stay dormant',
      nodes: [
        node(1, null, { guesstimateDays: 100 }),
        node(2, 1, { guesstimateDays: 1.5, order: 1 }),
        node(3, 1, { guesstimateDays: 2, order: 0 }),
        node(4, 1),
      ],
      want: [[1, 3.5], [2, 1.5], [3, 2], [4, null]],
    },
    {
      name: 'children without guesstimates leave the parent without a rollup',
      nodes: [node(1, null, { guesstimateDays: 5 }), node(2, 1), node(3, 1)],
      want: [[1, null], [2, null], [3, null]],
    },
    {
      name: 'a child of 0 days makes the sum 0',
      nodes: [node(1, null, { guesstimateDays: 5 }), node(2, 1, { guesstimateDays: 0 })],
      want: [[1, 0], [2, 0]],
    },
    {
      name: 'sums reach through levels, a dormant middle parent included',
      nodes: [
        node(3, 2, { guesstimateDays: 4 }),
        node(1, null),
        node(2, 1, { guesstimateDays: 9 }),
        node(4, 1, { guesstimateDays: 1 }),
      ],
      want: [[3, 4], [1, 5], [2, 4], [4, 1]],
    },
  ])('$name', ({ nodes, want }) => {
    const rollups = computeRollups(deepFreeze(nodes))
    expect([...rollups]).toEqual(want)
  })

  it('gives the same rollups whatever the ids look like', () => {
    const shapes = [
      (id: number) => id,
      (id: number) => id * 1e12,
      (id: number) => (id === 3 ? -3 : id),
      (id: number) => id + 0.5,
    ]
    for (const shape of shapes) {
      const nodes = smallTree().map((n) => ({
        ...n,
        id: shape(n.id),
        parentId: n.parentId === null ? null : shape(n.parentId),
        guesstimateDays: n.id,
      }))
      expect([...computeRollups(nodes).values()]).toEqual([4 + 5 + 3, 3, 4 + 5, 5, 4, 6])
    }
  })

  it('keeps the last rollups exactly while no edit changes what they sum', () => {
    const edit = (id: number, change: Partial<PageNode>) => (list: PageNode[]) =>
      list.map((n) => (n.id === id ? { ...n, ...change } : n))
    // Whether the keeper may hand out the last map again.
    const edits: [string, (list: PageNode[]) => PageNode[], boolean][] = [
      ['nothing', (list) => list, true],
      ['a title', edit(4, { title: 'Four' }), true],
      ['roles, a note and a placement', edit(2, { roles: ['qa'], note: 'n', placedAt: '2024-06-03' }), true],
      ['a leaf’s guesstimate', edit(4, { guesstimateDays: 7 }), false],
      ['a parent’s dormant guesstimate', edit(2, { guesstimateDays: 1 }), false],
      ['a sibling order', edit(5, { order: -1 }), false],
      ['a move', edit(3, { parentId: 2 }), false],
      ['a node removed', (list) => list.filter((n) => n.id !== 5), false],
      ['a node added', (list) => [...list, node(9, 4, { guesstimateDays: 2 })], false],
      ['two nodes swapped in the list', (list) => [list[1], list[0], ...list.slice(2)], false],
    ]
    const keep = createRollupsKeeper()
    let nodes: PageNode[] = smallTree().map((n) => ({ ...n, guesstimateDays: n.id }))
    let last = keep(nodes)
    for (const [name, change, kept] of edits) {
      nodes = change(nodes)
      const rollups = keep(nodes)
      expect([...rollups], name).toEqual([...computeRollups(nodes)])
      expect(rollups === last, name).toBe(kept)
      last = rollups
    }
  })

  it('takes a parent’s days from its rollup and a leaf’s from its guesstimate', () => {
    const nodes = deepFreeze([node(1, null, { guesstimateDays: 5 }), node(2, 1), node(3, null, { guesstimateDays: 2 })])
    const rollups = computeRollups(nodes)
    const of = effectiveDaysOf(nodes, rollups)
    for (const n of nodes) expect(of(n)).toBe(effectiveDays(nodes, rollups, n))
    expect(nodes.map(of)).toEqual([null, null, 2])
    expect(effectiveDays(nodes, new Map(), nodes[0])).toBeNull()
    expect(spanDays(of(nodes[0]), day('2024-06-03'), false)).toBe(1)
  })
})

describe('totals', () => {
  const nodes = deepFreeze([
    node(1, null, { roles: ['lead'], guesstimateDays: 50 }),
    node(2, 1, { roles: ['dev', '10'], guesstimateDays: 2 }),
    node(3, 1, { roles: ['2', 'dev'], guesstimateDays: 0.5 }),
    node(4, null, { roles: ['qa'] }),
    node(5, null, { roles: ['Dev', 'qa'], guesstimateDays: 1 }),
  ])

  it('sums leaves by role in first-seen order, numeric-looking roles included', () => {
    expect([...roleTotals(nodes)]).toEqual([
      ['dev', 2.5],
      ['10', 2],
      ['2', 0.5],
      ['Dev', 1],
      ['qa', 1],
    ])
  })

  it('sums leaves by person, once per person, roles compared exactly', () => {
    const people: Person[] = [
      { id: 10, name: 'Ann', roles: ['dev', '2'], blocks: [] },
      { id: 11, name: 'Bo', roles: ['lead'], blocks: [] },
      { id: 12, name: 'Cy', roles: ['qa', 'DEV'], blocks: [] },
    ]
    expect([...personTotals(nodes, people)]).toEqual([
      [10, 2.5],
      [12, 1],
    ])
  })

  it('collects every role once in code-unit order', () => {
    const roles = deepFreeze([
      node(1, null, { roles: ['beta', 'Zed', 'éclair'] }),
      node(2, 1, { roles: ['alpha', 'Zed', 'zeta', 'Alpha'] }),
    ])
    expect(collectRoles(roles)).toEqual(['Alpha', 'Zed', 'alpha', 'beta', 'zeta', 'éclair'])
  })

  it('lists the guesstimated leaves of some roles with their paths', () => {
    expect(leafTasksForRoles(nodes, ['2', 'qa', 'lead'])).toEqual([
      { nodeId: 3, path: ['n1', 'n3'], days: 0.5 },
      { nodeId: 5, path: ['n5'], days: 1 },
    ])
    expect(leafTasksForRoles(nodes, [])).toEqual([])
  })
})

import { describe, expect, it } from 'vitest'
import type { PageNode } from './types'
import { createConflictFinder, findConflicts } from './conflicts'
import { addDays, daysBetween, formatDate, parseDate, spanDays } from './calendar'
import { computeRollups, createRollupsKeeper, effectiveDays } from './sums'
import { node, day, deepFreeze } from '../testing/plans'

describe('findConflicts', () => {
  const monday = '2024-06-03'
  const dev = (id: number, parentId: number | null, placedAt: string | null, days: number | null, roles = ['dev']) =>
    node(id, parentId, { roles, placedAt, guesstimateDays: days })
  const conflicts = (nodes: PageNode[], weekends = false) =>
    [...findConflicts(deepFreeze(nodes), computeRollups(nodes), weekends)].sort((a, b) => a - b)

  it.each([
    { name: 'back to back', nodes: [dev(1, null, monday, 2), dev(2, null, '2024-06-05', 2)], want: [] },
    { name: 'overlapping', nodes: [dev(1, null, monday, 2), dev(2, null, '2024-06-04', 1)], want: [1, 2] },
    { name: 'an earlier sibling reaching in', nodes: [dev(1, null, monday, 1), dev(2, null, '2024-05-30', 5)], want: [1, 2] },
    { name: 'an earlier sibling ending before', nodes: [dev(1, null, monday, 1), dev(2, null, '2024-05-30', 4)], want: [] },
    { name: 'no common role', nodes: [dev(1, null, monday, 2), dev(2, null, monday, 2, ['qa'])], want: [] },
    { name: 'roles compare exactly', nodes: [dev(1, null, monday, 2), dev(2, null, monday, 2, ['Dev'])], want: [] },
    { name: 'one role a node lists twice', nodes: [dev(1, null, monday, 3, ['dev', 'dev'])], want: [] },
    { name: 'different parents', nodes: [node(1, null), node(2, null), dev(3, 1, monday, 2), dev(4, 2, monday, 2)], want: [] },
    { name: 'a parent and its child', nodes: [dev(1, null, monday, null), dev(2, 1, monday, 3)], want: [] },
    { name: 'unplaced or undated', nodes: [dev(1, null, monday, 2), dev(2, null, null, 2), dev(3, null, '3 June', 2)], want: [] },
    { name: 'no roles', nodes: [dev(1, null, monday, 2, []), dev(2, null, monday, 2, [])], want: [] },
    {
      name: 'only the overlapping members of a group',
      nodes: [dev(1, null, monday, 1), dev(2, null, '2024-06-04', 2), dev(3, null, '2024-06-05', 1), dev(4, null, '2024-06-10', 1)],
      want: [2, 3],
    },
  ])('$name', ({ nodes, want }) => {
    expect(conflicts(nodes)).toEqual(want)
  })

  it('measures parents by their rollup, never by their own days', () => {
    const nodes = [
      node(1, null, { roles: ['dev'], placedAt: monday, guesstimateDays: 1 }),
      node(2, 1, { guesstimateDays: 3 }),
      dev(3, null, '2024-06-05', 1),
    ]
    expect(conflicts(nodes)).toEqual([1, 3])
    const dormant = [node(1, null, { roles: ['dev'], placedAt: monday, guesstimateDays: 9 }), node(2, 1), dev(3, null, '2024-06-04', 1)]
    expect(conflicts(dormant)).toEqual([])
  })

  it('stretches spans over weekends when asked', () => {
    const nodes = [dev(1, null, '2024-06-06', 3), dev(2, null, '2024-06-09', 1)]
    expect(conflicts(nodes, false)).toEqual([])
    expect(conflicts(nodes, true)).toEqual([1, 2])
  })

  it('agrees with comparing every pair on random plans', () => {
    let seed = 7
    const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31)
    const pick = <T>(items: T[]) => items[Math.floor(random() * items.length)]
    const everyPair = (nodes: PageNode[], weekends: boolean) => {
      const rollups = computeRollups(nodes)
      const found = new Set<number>()
      const kept = nodes.filter((n) => n.roles.length > 0 && parseDate(n.placedAt) !== null)
      for (let i = 0; i < kept.length; i++) {
        for (let j = i + 1; j < kept.length; j++) {
          const [a, b] = [kept[i], kept[j]]
          if (a.parentId !== b.parentId || !a.roles.some((r) => b.roles.includes(r))) continue
          const [sa, sb] = [day(a.placedAt as string), day(b.placedAt as string)]
          const s1 = spanDays(effectiveDays(nodes, rollups, a), sa, weekends)
          const s2 = spanDays(effectiveDays(nodes, rollups, b), sb, weekends)
          const d = daysBetween(sa, sb)
          if (0 < d + s2 && d < s1) found.add(a.id).add(b.id)
        }
      }
      return [...found].sort((x, y) => x - y)
    }
    for (let round = 0; round < 40; round++) {
      const nodes: PageNode[] = []
      for (let id = 1; id <= 60; id++) {
        const parentId = id <= 4 ? null : pick([null, 1, 2, 3, Math.floor(random() * (id - 1)) + 1])
        const placedAt = random() < 0.7 ? formatDate(addDays(day('2024-06-01'), Math.floor(random() * 30))) : null
        const roles = [pick(['dev', 'qa', 'ops']), pick(['dev', 'ux', 'dev'])].slice(0, 1 + Math.floor(random() * 2))
        nodes.push(dev(id, parentId, placedAt, pick([null, 0, 0.5, 1, 2, 3.5, 7]), roles))
      }
      for (const weekends of [false, true]) expect(conflicts(nodes, weekends)).toEqual(everyPair(nodes, weekends))
    }
  })
})

describe('createConflictFinder', () => {
  it('agrees with a fresh search after every kind of edit, unchanged nodes kept as the same objects', () => {
    const leaf = (id: number, parentId: number, placedAt: string | null, days: number | null) =>
      node(id, parentId, { roles: ['dev'], placedAt, guesstimateDays: days })
    // Parents 1 and 2 are siblings measured by their rollups; 3 to 8 are their
    // children; 10 and 11 overlap only when weekends are counted.
    let nodes: PageNode[] = [
      node(1, null, { roles: ['dev'], placedAt: '2024-06-03' }),
      node(2, null, { roles: ['dev'], placedAt: '2024-06-10' }),
      leaf(3, 1, '2024-06-03', 2), leaf(4, 1, '2024-06-06', 1),
      leaf(5, 2, '2024-06-10', 1), leaf(6, 2, '2024-06-12', 1),
      leaf(7, 1, null, 1), leaf(8, 2, '2024-06-11', 1),
      node(9, null), leaf(10, 9, '2024-06-06', 3), leaf(11, 9, '2024-06-09', 1),
    ]
    const edit = (id: number, change: Partial<PageNode>) => (list: PageNode[]) =>
      list.map((n) => (n.id === id ? { ...n, ...change } : n))
    const edits: [string, (list: PageNode[]) => PageNode[], boolean][] = [
      ['nothing', (list) => list, false],
      ['a child grows, so its parent spans into its sibling', edit(3, { guesstimateDays: 9 }), false],
      ['a child placed into its siblings', edit(7, { placedAt: '2024-06-04' }), false],
      ['a child loses its role', edit(4, { roles: [] }), false],
      ['a child moves to the other parent', edit(4, { parentId: 2, roles: ['dev'] }), false],
      ['a child renamed', edit(5, { title: 'five' }), false],
      ['a child placed over its sibling', edit(6, { placedAt: '2024-06-10' }), false],
      ['a child without roles placed', edit(4, { roles: [], placedAt: '2024-06-11' }), false],
      ['that child placed again', edit(4, { placedAt: '2024-06-12' }), false],
      ['a child takes a role again', edit(4, { roles: ['dev'] }), false],
      ['a child shrinks', edit(10, { guesstimateDays: 1 }), false],
      ['weekends counted', (list) => list, true],
      ['a node removed', (list) => list.filter((n) => n.id !== 8), true],
      ['weekends not counted again', (list) => list, false],
    ]
    const find = createConflictFinder()
    // The rollups as the Workspace keeps them, the same map while no sum changed.
    const keepRollups = createRollupsKeeper()
    for (const [name, change, weekends] of edits) {
      nodes = change(nodes)
      const rollups = keepRollups(nodes)
      expect([...find(nodes, rollups, weekends)], name).toEqual([...findConflicts(nodes, computeRollups(nodes), weekends)])
    }
  })
})

import { afterEach, describe, expect, it, vi } from 'vitest'
import type { PageNode, Person, Tier } from './types'
import {
  addDays,
  canAddChild,
  collectRoles,
  computeRollups,
  daysBetween,
  descendantIds,
  dropPosition,
  effectiveDays,
  effectiveDaysOf,
  findConflicts,
  flattenVisible,
  formatDate,
  hasPlacedInSubtree,
  isWeekend,
  leafTasksForRoles,
  milestoneLanes,
  MS_PER_DAY,
  nodeDepth,
  parseDate,
  personTotals,
  roleTotals,
  sortedChildren,
  spanDays,
  tierAt,
  timelineRange,
  titlePath,
  todayUtc,
  unplacedDescendantCount,
} from './computations'

function node(id: number, parentId: number | null, fields: Partial<PageNode> = {}): PageNode {
  return {
    id,
    parentId,
    order: 0,
    title: `n${id}`,
    roles: [],
    guesstimateDays: null,
    note: null,
    placedAt: null,
    ...fields,
  }
}

function day(text: string): number {
  const parsed = parseDate(text)
  if (parsed === null) throw new Error(`not a date: ${text}`)
  return parsed
}

function ids(list: readonly { id: number }[]): number[] {
  return list.map((item) => item.id)
}

function deepFreeze<T>(value: T): T {
  if (value && typeof value === 'object') {
    Object.values(value).forEach(deepFreeze)
    Object.freeze(value)
  }
  return value
}

// 1 ─┬─ 2 ─┬─ 4
//    │     └─ 5
//    └─ 3
// 6
// Orders are given out of list order to check that children follow `order`.
function smallTree(): PageNode[] {
  return deepFreeze([
    node(1, null, { order: 0, title: 'Build' }),
    node(3, 1, { order: 1, title: 'Docs' }),
    node(2, 1, { order: 0, title: 'Code' }),
    node(5, 2, { order: 1, title: 'Back' }),
    node(4, 2, { order: 0, title: 'Front' }),
    node(6, null, { order: 1, title: 'Ship' }),
  ])
}

// Two nodes that are each other's parent, and one under them.
function cycle(): PageNode[] {
  return deepFreeze([
    node(1, 2, { guesstimateDays: 1, placedAt: null }),
    node(2, 1, { guesstimateDays: 2 }),
    node(3, 1, { guesstimateDays: 3 }),
  ])
}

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

describe('calendar days', () => {
  afterEach(() => {
    vi.useRealTimers()
    vi.unstubAllEnvs()
  })

  it('reads and writes dates as UTC midnights', () => {
    expect(parseDate('2024-06-03')).toBe(Date.UTC(2024, 5, 3))
    expect(parseDate('2024-6-3')).toBe(Date.UTC(2024, 5, 3))
    expect(formatDate(Date.UTC(2024, 5, 3))).toBe('2024-06-03')
    expect(formatDate(addDays(day('2024-03-01'), -1))).toBe('2024-02-29')
  })

  it.each([
    ['2024-02-30', '2024-03-01'],
    ['2023-02-29', '2023-03-01'],
    ['2024-13-01', '2025-01-01'],
    ['2024-01-32', '2024-02-01'],
    ['2024-03-00', '2024-02-29'],
    ['0099-12-31', '0099-12-31'],
    ['0000-01-01', '0000-01-01'],
    ['0005-03-04', '0005-03-04'],
    ['12345-01-02', '12345-01-02'],
  ])('rolls %s over to %s, keeping years below 100', (text, want) => {
    expect(formatDate(day(text))).toBe(want)
  })

  it('agrees with the platform calendar from the year 100 on', () => {
    for (let year = 100; year <= 3000; year += 7) {
      for (let month = 0; month <= 14; month++) {
        for (const date of [0, 1, 15, 28, 29, 30, 31, 32, 60]) {
          const text = `${year}-${month}-${date}`
          expect(parseDate(text), text).toBe(Date.UTC(year, month - 1, date))
        }
      }
    }
  })

  it.each(['', 'soon', '2024-06', '2024-06-03-01', '2024-06-03T10:00', ' 2024-06-03', '2024--03', '2024-06-x3',
    '+2024-06-03', '2024-1e1-03', '999999999-01-01'])('reads %j as no date', (text) => {
    expect(parseDate(text)).toBeNull()
  })

  it('counts whole days between days and adds days either way', () => {
    const a = day('2024-03-30')
    expect(daysBetween(a, addDays(a, 40))).toBe(40)
    expect(daysBetween(addDays(a, 40), a)).toBe(-40)
    expect(Object.is(daysBetween(a, a + MS_PER_DAY * 0.4), 0)).toBe(true)
    expect(Object.is(daysBetween(a, a - MS_PER_DAY * 0.4), 0)).toBe(true)
    expect(daysBetween(a, a + MS_PER_DAY / 2)).toBe(1)
    expect(daysBetween(a, a - MS_PER_DAY / 2)).toBe(0)
  })

  it('tells weekends apart, before 1970 too', () => {
    const week = ['2024-06-01', '2024-06-02', '2024-06-03', '2024-06-07', '1969-12-27', '1969-12-29']
    expect(week.map((text) => isWeekend(day(text)))).toEqual([true, true, false, false, true, false])
  })

  // Kiritimati is UTC+14, Pago Pago UTC−11: the local date differs from UTC's
  // for most of the day.
  it.each([
    { tz: 'Pacific/Kiritimati', utc: '2024-06-03T10:05:00Z', today: '2024-06-04' },
    { tz: 'Pacific/Kiritimati', utc: '2024-06-03T09:55:00Z', today: '2024-06-03' },
    { tz: 'Pacific/Pago_Pago', utc: '2024-06-04T10:30:00Z', today: '2024-06-03' },
    { tz: 'Pacific/Pago_Pago', utc: '2024-06-04T11:05:00Z', today: '2024-06-04' },
    { tz: 'Pacific/Pago_Pago', utc: '2025-01-01T10:59:59Z', today: '2024-12-31' },
    { tz: 'Europe/Berlin', utc: '2024-03-30T23:30:00Z', today: '2024-03-31' },
  ])('takes the local date in $tz at $utc', ({ tz, utc, today }) => {
    vi.stubEnv('TZ', tz)
    vi.useFakeTimers({ now: new Date(utc) })
    expect(formatDate(todayUtc())).toBe(today)
    expect(todayUtc() % MS_PER_DAY).toBe(0)
  })

  it('keeps a local year below 100', () => {
    vi.stubEnv('TZ', 'UTC')
    const now = new Date(0)
    now.setUTCFullYear(42, 4, 6)
    vi.useFakeTimers({ now })
    expect(formatDate(todayUtc())).toBe('0042-05-06')
  })
})

describe('spanDays', () => {
  const monday = day('2024-06-03')
  const weekday = (offset: number) => addDays(monday, offset)

  it.each([
    { days: null, want: 1 },
    { days: 0, want: 1 },
    { days: -3, want: 1 },
    { days: 0.5, want: 1 },
    { days: 1, want: 1 },
    { days: 2.5, want: 3 },
    { days: 10, want: 10 },
  ])('counts $days days as $want without weekends', ({ days, want }) => {
    for (let offset = 0; offset < 7; offset++) expect(spanDays(days, weekday(offset), false)).toBe(want)
  })

  // Rows: days, then the span for a start on Monday to Sunday.
  it.each([
    [null, [1, 1, 1, 1, 1, 3, 2]],
    [-2, [1, 1, 1, 1, 1, 3, 2]],
    [0.5, [1, 1, 1, 1, 1, 3, 2]],
    [1, [1, 1, 1, 1, 1, 3, 2]],
    [2, [2, 2, 2, 2, 4, 4, 3]],
    [2.5, [3, 3, 3, 5, 5, 5, 4]],
    [5, [5, 7, 7, 7, 7, 7, 6]],
    [6, [8, 8, 8, 8, 8, 10, 9]],
    [10, [12, 14, 14, 14, 14, 14, 13]],
  ])('counts %s days from each weekday with weekends', (days, want) => {
    expect(want.map((_, offset) => spanDays(days, weekday(offset), true))).toEqual(want)
  })

  it('matches a day-by-day walk for every start and many lengths', () => {
    const walk = (days: number, start: number) => {
      let n = Math.max(1, Math.ceil(days))
      let walked = 0
      for (let d = start; n > 0; d = addDays(d, 1)) {
        walked += 1
        if (!isWeekend(d)) n -= 1
      }
      return walked
    }
    for (let offset = -400; offset < 400; offset += 3) {
      const start = weekday(offset)
      for (let days = -1; days <= 60; days += 0.75) expect(spanDays(days, start, true)).toBe(walk(days, start))
    }
  })

  it('does not add a day for floating-point noise', () => {
    const sum = 0.2 + 2.2 + 0.6
    expect(sum).not.toBe(3)
    expect(spanDays(sum, monday, false)).toBe(3)
    expect(spanDays(0.1 + 0.2, monday, false)).toBe(1)
    expect(spanDays(3.001, monday, false)).toBe(4)
  })

  it('answers at once for a huge guesstimate', () => {
    expect(spanDays(1e9, monday, true)).toBe(1_400_000_000 - 2)
    expect(spanDays(1e9, monday, false)).toBe(1e9)
  })
})

describe('timelineRange', () => {
  const today = day('2024-06-03')
  const placed = (offset: number, days: number | null, id = 1) =>
    node(id, null, { placedAt: formatDate(addDays(today, offset)), guesstimateDays: days })
  const own = (n: PageNode) => n.guesstimateDays

  it.each([
    { name: 'nothing placed', nodes: [], milestones: [], start: -3, days: 43 },
    { name: 'unparsable dates only', nodes: [node(1, null, { placedAt: 'x' })], milestones: [null], start: -3, days: 43 },
    { name: 'work 10 days ahead pulls today in', nodes: [placed(10, 1)], milestones: [], start: -3, days: 43 },
    { name: 'work 20 days ahead leaves today out', nodes: [placed(20, 1)], milestones: [], start: 17, days: 43 },
    { name: 'today 14 days before the work is pulled in', nodes: [placed(14, 1)], milestones: [], start: -3, days: 43 },
    { name: 'today 15 days before the work is not', nodes: [placed(15, 1)], milestones: [], start: 12, days: 43 },
    { name: 'today 14 days after the end is pulled in', nodes: [placed(-20, 6)], milestones: [], start: -23, days: 43 },
    { name: 'today 15 days after the end is not', nodes: [placed(-60, 45)], milestones: [], start: -63, days: 58 },
    { name: 'a long stretch keeps its length', nodes: [placed(0, 40), placed(5, 2, 2)], milestones: [], start: -3, days: 53 },
    { name: 'a milestone widens the range', nodes: [placed(0, 2)], milestones: [50], start: -3, days: 63 },
    { name: 'milestones alone', nodes: [], milestones: [30, 70], start: 27, days: 53 },
  ])('$name', ({ nodes, milestones, start, days }) => {
    const range = timelineRange(nodes, today, own, milestones.map((m) => (m === null ? null : addDays(today, m))))
    expect({ start: daysBetween(today, range.start), days: range.days }).toEqual({ start, days })
  })

  it('measures spans with weekends when asked', () => {
    // 30 working days from Monday cover 40 calendar days.
    const nodes = [placed(0, 30)]
    expect(timelineRange(nodes, today, own, [], false).days).toBe(43)
    expect(timelineRange(nodes, today, own, [], true).days).toBe(53)
  })
})

describe('milestoneLanes', () => {
  const lanes = (offsets: number[], pxPerDay = 30, width = 130) =>
    milestoneLanes(
      deepFreeze(offsets.map((offsetDays, i) => ({ id: i + 1, offsetDays }))),
      pxPerDay,
      width,
    ).map(({ id, lane }) => [id, lane])

  it.each([
    { offsets: [0, 2, 5], want: [[1, 0], [2, 1], [3, 0]] },
    { offsets: [5, 0, 2], want: [[2, 0], [3, 1], [1, 0]] },
    { offsets: [3, 3, 3], want: [[1, 0], [2, 1], [3, 2]] },
    { offsets: [0, 1, 2, 3, 4, 5], want: [[1, 0], [2, 1], [3, 2], [4, 3], [5, 4], [6, 0]] },
    { offsets: [-4, 0], want: [[1, 0], [2, 1]] },
    { offsets: [], want: [] },
  ])('lays out offsets $offsets', ({ offsets, want }) => {
    expect(lanes(offsets)).toEqual(want)
  })

  it('reuses a lane whose label ends exactly where the next starts', () => {
    expect(lanes([0, 13, 26], 10, 130)).toEqual([[1, 0], [2, 0], [3, 0]])
    expect(lanes([0, 12.9], 10, 130)).toEqual([[1, 0], [2, 1]])
  })
})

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

import { afterEach, describe, expect, it, vi } from 'vitest'
import { addDays, formatDate, parseDate, spanDays, todayUtc } from './calendar'
import { computeRollups } from './sums'
import {
  barPercent,
  blockedDays,
  chartScale,
  fitOverview,
  fitRoles,
  fitRows,
  fitSummary,
  fitWeeks,
  fitWeekSpan,
  mondayOf,
  overlapDays,
  rangeLabel,
  roleCapacity,
  roleDemand,
  roundFigure,
  seriesAt,
  seriesValues,
  taskPathParts,
  weekAt,
  weekLabel,
  weekState,
  type FitWeek,
} from './fitWeeks'
import type { PageNode, Person } from './types'
import { node } from '../testing/plans'

function task(id: number, placedAt: string, days: number, roles = ['dev']): PageNode {
  return node(id, null, { placedAt, guesstimateDays: days, roles })
}

function person(id: number, roles: string[], blocks: [string, string][] = []): Person {
  return { id, name: `p${id}`, roles, blocks: blocks.map(([from, to]) => ({ from, to })) }
}

function day(text: string): number {
  const parsed = parseDate(text)
  if (parsed === null) throw new Error(`not a date: ${text}`)
  return parsed
}

// Consecutive weeks from a Monday.
function weeksFrom(monday: string, count: number): FitWeek[] {
  return Array.from({ length: count }, (_, k) => weekAt({ first: day(monday), count }, k))
}

function weeksOf(nodes: PageNode[], people: Person[], today: string, respectWeekends = false): FitWeek[] {
  return fitWeeks(nodes, computeRollups(nodes), people, day(today), respectWeekends)
}

afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllEnvs()
})

describe('weeks', () => {
  it.each([
    ['2025-03-03', '2025-03-03'], // Monday
    ['2025-03-09', '2025-03-03'], // Sunday
    ['2025-03-08', '2025-03-03'], // Saturday
    ['2025-01-01', '2024-12-30'], // Wednesday, across a year
    ['1969-12-31', '1969-12-29'], // before 1970
  ])('finds the Monday of %s', (date, monday) => {
    expect(formatDate(mondayOf(day(date)))).toBe(monday)
  })

  it.each([
    ['2025-03-03', 'Mar 3–Mar 9'],
    ['2026-08-31', 'Aug 31–Sep 6'],
    ['2024-12-30', 'Dec 30–Jan 5'],
  ])('labels the week of %s', (monday, label) => {
    expect(weekLabel(day(monday))).toBe(label)
  })

  it('labels a blocked range by its two dates, unreadable ones as stored', () => {
    expect(rangeLabel({ from: '2025-03-05', to: '2025-04-01' })).toBe('Mar 5–Apr 1')
    expect(rangeLabel({ from: 'soon', to: '2025-04-01' })).toBe('soon–Apr 1')
    expect(rangeLabel({ from: '2025-02-30', to: '2025-03-01' })).toBe('2025-02-30–Mar 1')
    expect(blockedDays({ from: '2025-02-30', to: '2025-03-01' }, day('2025-02-24'))).toBe(0)
  })

  it.each([
    // from, to (exclusive), week start, weekdays only, days
    ['2025-03-05', '2025-03-08', '2025-03-03', false, 3],
    ['2025-02-20', '2025-04-01', '2025-03-03', false, 7],
    ['2025-02-20', '2025-04-01', '2025-03-03', true, 5],
    ['2025-03-07', '2025-03-11', '2025-03-03', true, 1], // Friday to Monday: the weekend is not counted
    ['2025-03-08', '2025-03-10', '2025-03-03', true, 0],
    ['2025-03-10', '2025-03-12', '2025-03-03', false, 0], // after the week
    ['2025-03-06', '2025-03-04', '2025-03-03', false, 0], // reversed
  ])('overlaps [%s, %s) with the week of %s (weekdays only: %s): %i', (from, to, week, weekdaysOnly, days) => {
    expect(overlapDays(day(from), day(to), day(week), weekdaysOnly as boolean)).toBe(days)
  })

  it.each([
    [['2025-03-05', '2025-03-07'], 3], // Wednesday to Friday
    [['2025-03-08', '2025-03-09'], 2], // the weekend
    [['2025-02-01', '2025-03-04'], 2], // ends on the Tuesday
    [['2025-03-09', '2025-03-20'], 1], // starts on the Sunday
    [['2025-03-07', '2025-03-05'], 0], // reversed
    [['2025-03-07', 'later'], 0],
  ])('blocks %j for %i days of the week of Mar 3', ([from, to], days) => {
    expect(blockedDays({ from, to }, day('2025-03-03'))).toBe(days)
  })

  it('shows four weeks from this week when nothing is placed', () => {
    const weeks = weeksOf([], [], '2025-03-06')
    expect(weeks.map((w) => w.label)).toEqual(['Mar 3–Mar 9', 'Mar 10–Mar 16', 'Mar 17–Mar 23', 'Mar 24–Mar 30'])
    expect(weeks[0].start).toBe(day('2025-03-03'))
  })

  it('widens to every placed span and blocked range, in whole weeks from a Monday', () => {
    const placedEarly = [task(1, '2025-02-12', 2)] // a Wednesday, three weeks earlier
    expect(formatDate(weeksOf(placedEarly, [], '2025-03-06')[0].start)).toBe('2025-02-10')
    expect(weeksOf(placedEarly, [], '2025-03-06')).toHaveLength(7)
    // A parent counts its rollup: 20 days from Mar 24 end on Apr 13, the sixth week.
    const parent = [node(1, null, { placedAt: '2025-03-24', guesstimateDays: 1 }), node(2, 1, { guesstimateDays: 20 })]
    expect(weeksOf(parent, [], '2025-03-06')).toHaveLength(6)
    // With weekends respected the same 20 days run to Apr 18.
    expect(weeksOf(parent, [], '2025-03-06', true)).toHaveLength(7)
    // A blocked range's last day is included.
    const blocked = [person(1, [], [['2025-03-31', '2025-03-31']])]
    expect(weeksOf([], blocked, '2025-03-06')).toHaveLength(5)
    // A 0-day leaf still covers its one day.
    expect(weeksOf([task(1, '2025-04-06', 0)], [], '2025-03-06')).toHaveLength(5)
  })

  it('repeats labels over more than a year, since they carry no year', () => {
    const weeks = weeksOf([task(1, '2025-03-03', 400)], [], '2025-03-03')
    expect(weeks).toHaveLength(58)
    expect(weeks[52].label).toBe('Mar 2–Mar 8')
    expect(weeks.filter((w) => w.label === weeks[0].label)).toHaveLength(1)
    expect(weeks[53].label).toBe(weekLabel(addDays(day('2025-03-03'), 371)))
  })

  // Kiritimati is UTC+14, Pago Pago UTC−11: around midnight the local date,
  // and so the week, differs from UTC's.
  it.each([
    { tz: 'Pacific/Kiritimati', utc: '2025-03-09T10:30:00Z', first: '2025-03-10' }, // Monday 00:30 there
    { tz: 'Pacific/Kiritimati', utc: '2025-03-09T09:30:00Z', first: '2025-03-03' }, // still Sunday there
    { tz: 'Pacific/Pago_Pago', utc: '2025-03-10T10:30:00Z', first: '2025-03-03' }, // Sunday 23:30 there
    { tz: 'Pacific/Pago_Pago', utc: '2025-03-10T11:30:00Z', first: '2025-03-10' }, // Monday 00:30 there
    { tz: 'Pacific/Pago_Pago', utc: '2026-01-05T10:59:00Z', first: '2025-12-29' }, // across a year
  ])('starts the weeks on the local Monday in $tz at $utc', ({ tz, utc, first }) => {
    vi.stubEnv('TZ', tz)
    vi.useFakeTimers({ now: new Date(utc) })
    const span = fitWeekSpan([], new Map(), [], todayUtc(), false)
    expect(formatDate(span.first)).toBe(first)
    expect(span.count).toBe(4)
  })
})

describe('demand', () => {
  const week = weeksFrom('2025-03-03', 3)

  it.each([
    // placedAt, days, respect weekends, demand of the three weeks
    ['2025-03-03', 2.5, false, [2.5, 0, 0]], // Monday to Wednesday, 2.5 / 3 a day
    ['2025-03-07', 3, true, [1, 2, 0]], // Friday, then Monday and Tuesday
    ['2025-03-07', 3, false, [3, 0, 0]], // Friday to Sunday
    ['2025-03-08', 1, true, [0, 1, 0]], // a Saturday start works on Monday
    ['2025-03-05', 0, false, [0, 0, 0]],
    ['2025-03-05', -2, false, [-2, 0, 0]], // kept as stored
    ['2025-03-03', 15, true, [5, 5, 5]],
    ['2025-03-12', 14, false, [0, 5, 7]], // cut at the last week
  ])('spreads %s for %f days (weekends respected: %s)', (placedAt, days, respect, expected) => {
    expect(roleDemand([task(1, placedAt, days)], 'dev', week, respect)).toEqual(expected)
  })

  it('splits across a year end and counts each task once per role', () => {
    const weeks = weeksFrom('2024-12-30', 2)
    // Wednesday Jan 1 to Friday Jan 10 without weekends: 5 days, then 5.
    const nodes = [task(1, '2025-01-01', 10, ['dev', 'dev', 'qa'])]
    expect(roleDemand(nodes, 'dev', weeks, false)).toEqual([5, 5])
    expect(roleDemand(nodes, 'qa', weeks, false)).toEqual([5, 5])
    expect(roleDemand(nodes, 'ops', weeks, false)).toEqual([0, 0])
  })

  it('counts only placed, guesstimated leaves', () => {
    const nodes = [
      node(1, null, { placedAt: '2025-03-03', guesstimateDays: 9, roles: ['dev'] }), // a parent: dormant
      node(2, 1, { placedAt: '2025-03-03', guesstimateDays: 1, roles: ['dev'] }),
      node(3, null, { guesstimateDays: 4, roles: ['dev'] }), // not placed
      node(4, null, { placedAt: '2025-03-03', roles: ['dev'] }), // no guesstimate
      node(5, null, { placedAt: 'next week', guesstimateDays: 4, roles: ['dev'] }), // not a date
    ]
    expect(roleDemand(nodes, 'dev', week, false)).toEqual([1, 0, 0])
  })

  it('adds the tasks of a week in node-list order, as a week-by-week loop does', () => {
    // A small seeded generator: the same plans on every run.
    let seed = 7
    const random = () => ((seed = (seed * 48271) % 2147483647) - 1) / 2147483646
    const weeks = weeksFrom('2025-03-03', 9)
    for (let round = 0; round < 40; round++) {
      const respect = round % 2 === 0
      const nodes = Array.from({ length: 12 }, (_, i) =>
        task(i + 1, formatDate(addDays(day('2025-02-24'), Math.floor(random() * 60))), Math.round(random() * 130) / 10),
      )
      const expected = weeks.map(({ start }) => {
        let sum = 0
        for (const n of nodes) {
          const d = n.guesstimateDays as number
          const s = day(n.placedAt as string)
          const e = addDays(s, spanDays(d, s, respect))
          const k = overlapDays(s, e, start, respect)
          if (k > 0) sum += (d / Math.max(1, Math.ceil(d))) * k
        }
        return sum
      })
      expect(roleDemand(nodes, 'dev', weeks, respect)).toEqual(expected)
    }
  })
})

describe('capacity', () => {
  const week = weeksFrom('2025-03-03', 2)

  it.each<[string, Person[], number[]]>([
    ['one holder', [person(1, ['dev'])], [7, 7]],
    ['two holders', [person(1, ['dev']), person(2, ['dev', 'qa'])], [14, 14]],
    ['a holder blocked Wednesday to Friday', [person(1, ['dev'], [['2025-03-05', '2025-03-07']])], [4, 7]],
    ['a holder blocked for the weekend', [person(1, ['dev'], [['2025-03-08', '2025-03-09']])], [5, 7]],
    ['a block across both weeks', [person(1, ['dev'], [['2025-03-06', '2025-03-11']])], [3, 5]],
    [
      'overlapping blocks of one holder',
      [person(1, ['dev'], [['2025-03-03', '2025-03-07'], ['2025-03-03', '2025-03-07']]), person(2, ['dev'])],
      [7, 14],
    ],
    [
      'several holders blocked apart',
      [
        person(1, ['dev'], [['2025-03-03', '2025-03-04']]),
        person(2, ['qa'], [['2025-03-03', '2025-03-16']]),
        person(3, ['dev'], [['2025-03-10', '2025-03-23']]),
      ],
      [12, 7],
    ],
    ['nobody holding it', [person(1, ['qa'])], [0, 0]],
  ])('%s', (_, people, expected) => {
    expect(roleCapacity(people, 'dev', week)).toEqual(expected)
  })

  it('counts blocked days the same with weekends respected', () => {
    const people = [person(1, ['dev'], [['2025-03-08', '2025-03-09']])]
    const nodes = [task(1, '2025-03-03', 1)]
    const [row] = fitRows(nodes, people, null, fitWeekSpan(nodes, computeRollups(nodes), people, day('2025-03-03'), true), true)
    expect(seriesValues(row.capacity)).toEqual([5, 7, 7, 7])
  })
})

describe('chart', () => {
  const span = { first: day('2025-03-03'), count: 4 }

  it('lists the roles of people and of placed, guesstimated leaves in code-unit order', () => {
    const nodes = [
      node(1, null, { roles: ['parent'], placedAt: '2025-03-03', guesstimateDays: 1 }),
      node(2, 1, { roles: ['dev'], placedAt: '2025-03-03', guesstimateDays: 1 }),
      node(3, null, { roles: ['unplaced'], guesstimateDays: 1 }),
      node(4, null, { roles: ['unguessed'], placedAt: '2025-03-03' }),
      node(5, null, { roles: ['Zed'], placedAt: '2025-03-03', guesstimateDays: 0 }),
    ]
    expect(fitRoles(nodes, [person(1, ['qa', 'Design'])])).toEqual(['Design', 'Zed', 'dev', 'qa'])
  })

  it('shows the isolated rows, each keeping its colour', () => {
    const nodes = [task(1, '2025-03-03', 2, ['b']), task(2, '2025-03-10', 3, ['e'])]
    const people = [person(1, ['e', 'a', 'e']), person(2, ['d']), person(3, []), person(4, ['c', 'e'])]
    const rows = (selection: Parameters<typeof fitRows>[2]) =>
      fitRows(nodes, people, selection, span, false).map((r) => [r.role, r.depthClass, r.canFill.map((p) => p.id)])
    expect(rows(null)).toEqual([
      ['a', 'depth-0', [1]],
      ['b', 'depth-1', []],
      ['c', 'depth-2', [4]],
      ['d', 'depth-3', [2]],
      ['e', 'depth-0', [1, 4]],
    ])
    expect(rows({ kind: 'person', id: 1 })).toEqual([
      ['e', 'depth-0', [1, 4]],
      ['a', 'depth-0', [1]],
    ])
    expect(rows({ kind: 'role', role: 'c' })).toEqual([['c', 'depth-2', [4]]])
    expect(rows({ kind: 'role', role: 'nobody' })).toEqual([['nobody', 'depth-0', []]])
    expect(rows({ kind: 'person', id: 3 })).toEqual([])
    expect(rows({ kind: 'person', id: 99 })).toEqual([])
    const e = fitRows(nodes, people, { kind: 'role', role: 'e' }, span, false)[0]
    expect([0, 1, 2, 3].map((k) => seriesAt(e.demand, k))).toEqual([0, 3, 0, 0])
    expect([0, 1, 2, 3].map((k) => seriesAt(e.capacity, k))).toEqual([14, 14, 14, 14])
  })

  it('scales every row against the largest figure, at least 7', () => {
    const rows = (nodes: PageNode[], people: Person[]) => fitRows(nodes, people, null, span, false)
    expect(chartScale([])).toBe(7)
    expect(chartScale(rows([task(1, '2025-03-03', 3)], [person(1, ['dev'])]))).toBe(7)
    expect(chartScale(rows([task(1, '2025-03-03', 3)], [person(1, ['dev']), person(2, ['qa', 'dev'])]))).toBe(14)
    expect(chartScale(rows([task(1, '2025-03-03', 9, ['x']), task(2, '2025-03-03', 9, ['x'])], []))).toBe(14)
  })

  it.each([
    [3.5, 7, 50],
    [7, 7, 100],
    [10, 7, 100],
    [-2, 7, 0], // a negative guesstimate draws no bar
    [0, 7, 0],
  ])('draws %f against %f at %f percent', (value, scale, percent) => {
    expect(barPercent(value, scale)).toBe(percent)
  })

  it.each([
    [2.5, 2.5],
    [2.25, 2.3],
    [2.5 / 3, 0.8],
    [0.1 + 0.2, 0.3],
    [-0.04, 0],
    [0.3 + 0.35, 0.7],
    [-2.26, -2.3],
    [1e21, 1e21],
  ])('rounds %f to %f', (value, rounded) => {
    expect(Object.is(roundFigure(value), rounded)).toBe(true)
  })

  it.each([
    [2.4 + 0.6, 3, 'ok'], // 3.0000000000000004 is 3
    [3, 3, 'ok'],
    [3.1, 3, 'over'],
    [1e-12, 0, 'ok'],
    [0.5, 0, 'unfillable'],
    [0, 0, 'ok'],
    [-1, 0, 'ok'],
    [1e12 + 1e-3, 1e12, 'ok'], // within the tolerance of so large a figure
    [1e12 + 1e4, 1e12, 'over'],
  ])('calls demand %f against capacity %f %s', (demand, capacity, state) => {
    expect(weekState(demand, capacity)).toBe(state)
  })
})

describe('overview', () => {
  const today = day('2025-03-03')
  const overview = (nodes: PageNode[], people: Person[], respect = false) =>
    fitOverview(nodes, computeRollups(nodes), people, today, respect)

  it('is all clear for an empty plan', () => {
    expect(overview([], [])).toEqual({ unfilledRoles: [], overCapacityRoles: [] })
  })

  it('lists unfilled roles and the weeks over capacity', () => {
    const nodes = [
      task(1, '2025-03-03', 9, ['dev']), // 7 in the first week, 2 in the next
      task(2, '2025-03-10', 2.4, ['dev']),
      task(3, '2025-03-03', 1, ['ux']),
      task(4, '2025-03-17', 0.6, ['qa']),
      task(5, '2025-03-17', 2.4, ['qa']),
      node(6, null, { roles: ['later'], guesstimateDays: 3 }),
    ]
    const people = [person(1, ['dev'], [['2025-03-10', '2025-03-12']]), person(2, ['qa', 'idle'], [['2025-03-17', '2025-03-20']])]
    // dev: 7 of 7, then 4.4 of 4; qa: 3 of 3 (not over); ux: nobody.
    expect(overview(nodes, people)).toEqual({
      unfilledRoles: ['ux'],
      overCapacityRoles: [{ role: 'dev', overWeeks: 1, totalWeeks: 4 }],
    })
  })

  it('counts over any number of weeks', () => {
    const people = [person(1, ['dev'], [['1000-01-01', '9999-12-31']])]
    const nodes = [task(1, '2025-03-03', 1)]
    const result = overview(nodes, people)
    const weeks = Math.ceil((day('10000-01-01') - mondayOf(day('1000-01-01'))) / (7 * 86_400_000))
    expect(result.overCapacityRoles).toEqual([{ role: 'dev', overWeeks: 1, totalWeeks: weeks }])
  })
})

describe('summary', () => {
  const nodes = [
    node(1, null, { title: 'Build' }),
    node(2, 1, { title: 'API', roles: ['dev'], guesstimateDays: 2.5 }),
    node(3, 1, { title: 'Tests', roles: ['qa', 'dev'], guesstimateDays: 1, placedAt: '2025-03-03' }),
    node(4, null, { title: 'Look', roles: ['ux'], guesstimateDays: 0.5 }),
    node(5, null, { title: 'Idea', roles: ['ux'] }),
  ]
  const people = [person(7, ['ux', 'qa'])]
  const summary = (selection: Parameters<typeof fitSummary>[2]) => {
    const s = fitSummary(nodes, people, selection)
    return [s.name, s.tasks.map((t) => t.nodeId), s.total]
  }

  it('lists the guesstimated leaves of the isolated person or role', () => {
    expect(summary({ kind: 'role', role: 'dev' })).toEqual(['dev', [2, 3], 3.5])
    expect(summary({ kind: 'person', id: 7 })).toEqual(['p7', [3, 4], 1.5])
    expect(summary({ kind: 'person', id: 99 })).toEqual(['', [], 0])
    expect(fitSummary(nodes, people, { kind: 'role', role: 'dev' }).tasks[1].path).toEqual(['Build', 'Tests'])
  })

  it('ends a title path that runs into a cycle', () => {
    const looped = [node(1, 2, { title: 'A' }), node(2, 1, { title: 'B' }), node(3, 1, { title: 'C', roles: ['r'], guesstimateDays: 1 })]
    expect(fitSummary(looped, [], { kind: 'role', role: 'r' }).tasks[0].path).toEqual(['B', 'A', 'C'])
  })

  it.each([
    [['Build', 'Code', 'API'], { lead: 'Build → Code → ', leaf: 'API' }],
    [['Solo'], { lead: '', leaf: 'Solo' }],
  ])('splits the path %j', (path, parts) => {
    expect(taskPathParts(path)).toEqual(parts)
  })
})

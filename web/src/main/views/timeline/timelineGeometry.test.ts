import { describe, expect, it } from 'vitest'
import { parseDate, spanDays } from '../../plan/calendar'
import { hasPlacedInSubtree, unplacedDescendantCount } from '../../plan/treeWalks'
import type { Milestone, PageNode } from '../../plan/types'
import { node } from '../../testing/plans'
import {
  barBox,
  barTooltip,
  dayAt,
  dayCells,
  dragDeltaDays,
  keepCalendar,
  milestoneMarks,
  milestoneRowHeight,
  nonTimelinedParents,
  rowTops,
  subtreeFacts,
  timelineRows,
  visibleDays,
  visibleRows,
} from './timelineGeometry'

const day = (text: string) => parseDate(text) as number

function item(id: number, parentId: number | null, placedAt: string | null = null, extra: Partial<PageNode> = {}): PageNode {
  return node(id, parentId, { order: id, title: `N${id}`, placedAt, ...extra })
}

describe('drags and drops in whole days', () => {
  it.each([
    [0, 0],
    [14, 0],
    [15, 1],
    [-15, 0],
    [-16, -1],
    [-45, -1],
    [-46, -2],
    [89, 3],
  ])('a move of %d px is %d days', (dx, days) => {
    expect(dragDeltaDays(dx)).toBe(days)
  })

  it.each([
    [0, 0],
    [29.9, 0],
    [30, 1],
    [95, 3],
  ])('a pointer %d px into the lane is over day %d', (x, d) => {
    expect(dayAt(x)).toBe(d)
  })
})

describe('bars', () => {
  it.each([
    // days, start, weekends, columns
    [null, '2026-03-05', false, 1],
    [5, '2026-03-05', false, 5], // a Thursday
    [5, '2026-03-05', true, 7],
    [1, '2026-03-07', true, 3], // a Saturday
    [2.5, '2026-03-02', true, 3],
  ])('%s days from %s (weekends %s) cover %d columns', (days, start, weekends, columns) => {
    const span = spanDays(days, day(start), weekends)
    expect(span).toBe(columns)
    expect(barBox(4, span)).toStrictEqual({ left: 123, width: columns * 30 - 6 })
  })

  it('moves by whole days while dragged', () => {
    expect(barBox(4, 1, -2)).toStrictEqual({ left: 63, width: 24 })
  })

  it('has a tooltip of title, roles, dates and note', () => {
    const placed = item(1, null, '2026-03-02', { title: 'Build', roles: ['dev', 'qa'], note: 'Soon' })
    expect(barTooltip(placed, 2.5)).toBe('Build\ndev, qa\n2026-03-02 · 2.5d\n\nSoon')
    expect(barTooltip(item(2, null, '2026-03-02'), null)).toBe('N2\n2026-03-02')
    expect(barTooltip({ ...placed, note: '' }, 0.1 + 0.2)).toBe('Build\ndev, qa\n2026-03-02 · 0.3d')
  })

  it('gives the start of a huge role list and note in its tooltip', () => {
    const roles = Array.from({ length: 100_000 }, (_, i) => `role-${i}`)
    const note = 'x'.repeat(10_000_000)
    const [title, roleLine, when, blank, noteLine] = barTooltip(item(1, null, '2026-03-02', { title: 'Huge', roles, note }), 2).split('\n')
    expect([title, when, blank]).toStrictEqual(['Huge', '2026-03-02 · 2d', ''])
    expect(roleLine).toBe(roles.join(', ').slice(0, 1000) + '…')
    expect(noteLine).toBe('x'.repeat(1000) + '…')
  })
})

describe('the windowed day range', () => {
  it.each([
    // scrollLeft, width, total, overscan → first, count
    [0, 900, 43, 20, 0, 43],
    [0, 900, 100_000, 20, 0, 50],
    [30_000, 900, 100_000, 20, 980, 70],
    [30_015, 900, 100_000, 0, 1000, 31],
    [2_999_000, 900, 100_000, 20, 99_946, 54],
    [5_000_000, 900, 100_000, 20, 100_000, 0],
    [-50, 0, 10, 0, 0, 0],
  ])('scrolled %d px in a %d px view of %d days (overscan %d) shows days %d + %d', (left, width, total, overscan, first, count) => {
    expect(visibleDays(left, width, total, overscan)).toStrictEqual({ first, count })
  })

  it('numbers and marks the days it shows', () => {
    // 2026-02-27 is a Friday.
    expect(dayCells(day('2026-02-27'), { first: 1, count: 3 })).toStrictEqual([
      { offset: 1, dayOfMonth: 28, weekend: true },
      { offset: 2, dayOfMonth: 1, weekend: true },
      { offset: 3, dayOfMonth: 2, weekend: false },
    ])
  })
})

describe('milestone lanes', () => {
  const m = (id: number, date: string): Milestone => ({ id, title: `M${id}`, date })

  it('stack close milestones and share lanes when far enough apart', () => {
    const start = day('2026-03-01')
    const threeApart = milestoneMarks([m(1, '2026-03-04'), m(2, '2026-03-07')], start, null)
    expect(threeApart.map((x) => [x.offset, x.lane])).toStrictEqual([[3, 0], [6, 1]])
    expect(milestoneRowHeight(threeApart)).toBe(52)
    const fiveApart = milestoneMarks([m(1, '2026-03-04'), m(2, '2026-03-09')], start, null)
    expect(fiveApart.map((x) => x.lane)).toStrictEqual([0, 0])
    expect(milestoneRowHeight(fiveApart)).toBe(26)
    expect(milestoneRowHeight([])).toBe(26)
  })

  it('follow a dragged milestone and draw an unreadable date at the first day', () => {
    const marks = milestoneMarks([m(1, '2026-03-04'), m(2, 'soon'), m(3, '2026-03-09')], day('2026-03-01'), { id: 3, deltaDays: -4 })
    expect(marks.map((x) => [x.milestone.id, x.offset, x.lane])).toStrictEqual([[1, 3, 1], [2, 0, 0], [3, 4, 2]])
  })
})

describe('rows', () => {
  // 1 ─ 2 ─ 3 (placed), 1 ─ 4;  5 ─ 6;  7;  8 ─ 9 (a date that is no date)
  const nodes = [
    item(1, null),
    item(2, 1),
    item(3, 2, '2026-03-02'),
    item(4, 1),
    item(5, null),
    item(6, 5),
    item(7, null, '2026-03-03'),
    item(8, null),
    item(9, 8, '2026-13-45x'),
  ]

  it('agree with the per-node walks', () => {
    const facts = subtreeFacts(nodes)
    for (const n of nodes) {
      expect(facts.placed.has(n.id), `placed ${n.id}`).toBe(hasPlacedInSubtree(nodes, n.id))
      expect(facts.unplacedBelow.get(n.id), `unplaced ${n.id}`).toBe(unplacedDescendantCount(nodes, n.id))
    }
    expect([...nonTimelinedParents(facts)].sort()).toStrictEqual([5, 8])
  })

  it('fold, hide and mark as the switches say', () => {
    const facts = subtreeFacts(nodes)
    const flags = (collapsed: number[], hide: boolean) =>
      timelineRows(nodes, facts, new Set(collapsed), hide).map(
        (r) =>
          `${r.node.id}:${r.depth}${r.hasChildren ? 'p' : ''}${r.isCollapsed ? 'c' : ''}${r.isEmpty ? 'e' : ''}${r.isCompact ? 'k' : ''}${r.hiddenCount}`,
      )
    expect(flags([5, 8], false)).toStrictEqual(['1:0pk2', '2:1pk0', '3:20', '4:1ek0', '5:0pcek1', '7:00', '8:0pcek1'])
    expect(flags([5, 8], true)).toStrictEqual(['1:0pk2', '2:1pk0', '3:20', '7:00'])
  })

  it('end on a cycle of parent links', () => {
    const looped = [item(1, 2), item(2, 1, '2026-03-02'), item(3, null)]
    const facts = subtreeFacts(looped)
    expect(facts.placed.has(1) && facts.placed.has(2)).toBe(true)
    expect(timelineRows(looped, facts, new Set(), false).map((r) => r.node.id)).toStrictEqual([3])
  })
})

describe('the windowed rows', () => {
  // Rows of 40, 24, 40, 40, 24 px: tops 0, 40, 64, 104, 144, total 168.
  const tops = rowTops([false, true, false, false, true].map((isCompact) => ({ isCompact })))

  it('stack full and compact rows', () => {
    expect([...tops]).toStrictEqual([0, 40, 64, 104, 144, 168])
  })

  it.each([
    // scrollTop, height, overscan → first, end
    [0, 50, 0, 0, 2],
    [40, 24, 0, 1, 2],
    [41, 70, 0, 1, 4],
    [104, 1000, 0, 3, 5],
    [0, 0, 0, 0, 0],
    [60, 10, 30, 0, 3],
    [500, 100, 0, 5, 5],
    [-100, 120, 0, 0, 1],
  ])('scrolled %d px with %d px in view (overscan %d) draws rows %d to %d', (top, height, overscan, first, end) => {
    expect(visibleRows(tops, top, height, overscan)).toStrictEqual({ first, end })
  })

  it('draws nothing of an empty list', () => {
    expect(visibleRows(rowTops([]), 0, 500)).toStrictEqual({ first: 0, end: 0 })
  })
})

describe('the calendar across re-reads', () => {
  const range = (start: string, days: number) => ({ start: day(start), days })
  const today = day('2026-03-10')

  it('keeps the calendar itself while neither the range nor today moved', () => {
    const first = keepCalendar(undefined, range('2026-03-01', 40), today)
    expect(first.todayOffset).toBe(9)
    expect(keepCalendar(first, range('2026-03-01', 40), today)).toBe(first)
  })

  it('keeps the range, with a new calendar, when only today moved', () => {
    const first = keepCalendar(undefined, range('2026-03-01', 40), today)
    const next = keepCalendar(first, range('2026-03-01', 40), day('2026-03-11'))
    expect(next).not.toBe(first)
    expect(next.range).toBe(first.range)
    expect(next.todayOffset).toBe(10)
  })

  it.each([
    ['an earlier start', range('2026-02-28', 41), 10],
    ['more days', range('2026-03-01', 41), 9],
  ])('takes the new range for %s', (_name, fresh, offset) => {
    const first = keepCalendar(undefined, range('2026-03-01', 40), today)
    const next = keepCalendar(first, fresh, today)
    expect(next.range).toBe(fresh)
    expect(next.todayOffset).toBe(offset)
  })
})

import { describe, expect, it } from 'vitest'
import type { PageNode } from './types'
import { milestoneLanes, timelineRange } from './timeline'
import { addDays, daysBetween, formatDate } from './calendar'
import { node, day, deepFreeze } from '../testing/plans'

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
    // Longer than the shortest range, so pulling today in moves the end.
    { name: 'today 14 days after a long stretch is pulled in', nodes: [placed(-59, 45)], milestones: [], start: -62, days: 72 },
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

// The timeline's day range and the lanes of its milestone labels.

import { addDays, daysBetween, spanDays } from './calendar'
import type { Nodes } from './planIndex'
import { placedDay } from './treeWalks'
import type { Day, LaneAssignment, LaneItem, PageNode, TimelineRange } from './types'

export function timelineRange(
  nodes: Nodes,
  today: Day,
  effectiveDaysOfNode: (node: PageNode) => number | null,
  milestoneDays: readonly (Day | null)[] = [],
  respectWeekends = false,
): TimelineRange {
  let lo = Infinity
  let hi = -Infinity
  for (const node of nodes) {
    const start = placedDay(node)
    if (start === null) continue
    const end = addDays(start, spanDays(effectiveDaysOfNode(node), start, respectWeekends))
    lo = Math.min(lo, start)
    hi = Math.max(hi, end)
  }
  for (const day of milestoneDays) {
    if (day === null || !Number.isFinite(day)) continue
    lo = Math.min(lo, day)
    hi = Math.max(hi, day)
  }
  if (lo === Infinity) return { start: addDays(today, -3), days: 43 }
  if (today >= addDays(lo, -14) && today <= addDays(hi, 14)) {
    lo = Math.min(lo, today)
    hi = Math.max(hi, today)
  }
  if (daysBetween(lo, hi) < 30) hi = addDays(lo, 30)
  const start = addDays(lo, -3)
  return { start, days: daysBetween(start, addDays(hi, 10)) }
}

export function milestoneLanes(
  items: readonly LaneItem[],
  pxPerDay: number,
  labelWidth: number,
): LaneAssignment[] {
  const sorted = [...items].sort((a, b) => a.offsetDays - b.offsetDays)
  const laneEnds: number[] = []
  return sorted.map((item) => {
    const x = item.offsetDays * pxPerDay
    let lane = laneEnds.findIndex((end) => end <= x)
    if (lane < 0) lane = laneEnds.length
    laneEnds[lane] = x + labelWidth
    return { id: item.id, lane }
  })
}

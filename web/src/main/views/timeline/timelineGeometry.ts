// The timeline's geometry and rows, kept apart from the component so that
// tests can call it without mounting anything.
import { addDays, daysBetween, formatDate, isWeekend, parseDate } from '../../plan/calendar'
import { formatDays } from '../../plan/dayFigures'
import { milestoneLanes } from '../../plan/timeline'
import { flattenVisible, placedDay } from '../../plan/treeWalks'
import type { Day, Milestone, PageNode, TimelineRange } from '../../plan/types'
import { clipped, joinedRoles } from '../rowExtracts'

export const PX_PER_DAY = 30
export const LABEL_WIDTH = 130
export const LANE_HEIGHT = 26
export const BAR_INSET = 3
// Days drawn either side of the visible ones, so a scroll of a few columns
// shows cells that are already there.
export const OVERSCAN_DAYS = 20

// The range drawn and today's place in it. The range is worked out again at
// every re-read, also one that changes none of the view's data: an unchanged
// range keeps its object, and an unchanged calendar too, so what is drawn from
// them is not redone.
export interface Calendar {
  range: TimelineRange
  todayOffset: number
}
export function keepCalendar(previous: Calendar | undefined, fresh: TimelineRange, today: Day): Calendar {
  const range = previous && previous.range.start === fresh.start && previous.range.days === fresh.days ? previous.range : fresh
  const todayOffset = daysBetween(range.start, today)
  return previous && previous.range === range && previous.todayOffset === todayOffset ? previous : { range, todayOffset }
}

// Whole days a horizontal pointer move stands for; halves round up, so 15 px
// to the right is a day and 15 px to the left is none.
export function dragDeltaDays(dx: number): number {
  return Math.round(dx / PX_PER_DAY) + 0
}

// The day a pointer at `x` px from the lane's left edge is over.
export function dayAt(x: number): number {
  return Math.floor(x / PX_PER_DAY)
}

export interface BarBox {
  left: number
  width: number
}

export function barBox(startOffset: number, span: number, deltaDays = 0): BarBox {
  return { left: (startOffset + deltaDays) * PX_PER_DAY + BAR_INSET, width: span * PX_PER_DAY - 2 * BAR_INSET }
}

export interface DayWindow {
  first: number
  count: number
}

// The days of a `totalDays` range that a viewport starting `scrollLeft` px in
// and `width` px wide shows, widened by `overscan` days each side. Only these
// get header cells and grid columns, so the cost follows the window, not the range.
export function visibleDays(scrollLeft: number, width: number, totalDays: number, overscan = OVERSCAN_DAYS): DayWindow {
  const total = Math.max(0, Math.floor(totalDays))
  const from = Math.floor(Math.max(0, scrollLeft) / PX_PER_DAY) - overscan
  const to = Math.ceil((Math.max(0, scrollLeft) + Math.max(0, width)) / PX_PER_DAY) + overscan
  const first = Math.min(total, Math.max(0, from))
  const last = Math.min(total, Math.max(first, to))
  return { first, count: last - first }
}

export interface DayCell {
  offset: number
  dayOfMonth: number
  weekend: boolean
}

export function dayCells(rangeStart: Day, window: DayWindow): DayCell[] {
  const cells: DayCell[] = []
  for (let offset = window.first; offset < window.first + window.count; offset++) {
    const day = addDays(rangeStart, offset)
    cells.push({ offset, dayOfMonth: new Date(day).getUTCDate(), weekend: isWeekend(day) })
  }
  return cells
}

export interface MilestoneDrag {
  id: number
  deltaDays: number
}

export interface MilestoneMark {
  milestone: Milestone
  offset: number
  lane: number
}

// Each milestone's offset from the range's first day and its lane. A date that
// is not a calendar date is drawn at the first day, so it can still be renamed
// or deleted.
export function milestoneMarks(milestones: readonly Milestone[], rangeStart: Day, drag: MilestoneDrag | null): MilestoneMark[] {
  const offsets = milestones.map((m) => {
    const day = parseDate(m.date)
    const offset = day === null ? 0 : daysBetween(rangeStart, day)
    return offset + (drag !== null && drag.id === m.id ? drag.deltaDays : 0)
  })
  const lanes = milestoneLanes(
    milestones.map((m, i) => ({ id: i, offsetDays: offsets[i] })),
    PX_PER_DAY,
    LABEL_WIDTH,
  )
  const laneOf = new Array<number>(milestones.length)
  for (const { id, lane } of lanes) laneOf[id] = lane
  return milestones.map((milestone, i) => ({ milestone, offset: offsets[i], lane: laneOf[i] }))
}

export function milestoneRowHeight(marks: readonly MilestoneMark[]): number {
  let highest = 0
  for (const mark of marks) highest = Math.max(highest, mark.lane)
  return (highest + 1) * LANE_HEIGHT
}

// A date `n` days after `date`, or null when `date` is not a calendar date.
export function shiftDate(date: string | null, n: number): string | null {
  const day = parseDate(date)
  return day === null ? null : formatDate(addDays(day, n))
}

// A long role list and note give their start only.
export function barTooltip(node: PageNode, days: number | null): string {
  const lines = [node.title]
  if (node.roles.length > 0) lines.push(joinedRoles(node.roles))
  lines.push(days === null ? (node.placedAt ?? '') : `${node.placedAt} · ${formatDays(days)}`)
  if (node.note) lines.push('', clipped(node.note))
  return lines.join('\n')
}

export interface TimelineRow {
  node: PageNode
  depth: number
  hasChildren: boolean
  isCollapsed: boolean
  isEmpty: boolean
  isCompact: boolean
  hiddenCount: number
}

export interface SubtreeFacts {
  parents: Set<number>
  // Nodes with a start date somewhere in their subtree, themselves included.
  placed: Set<number>
  unplacedBelow: Map<number, number>
}

// `hasPlacedInSubtree` and `unplacedDescendantCount` for every node in one
// walk; calling them per row would scan the plan once per row. A cycle of
// parent links (a hand-edited file) is walked once and ends.
export function subtreeFacts(nodes: readonly PageNode[]): SubtreeFacts {
  const children = new Map<number, PageNode[]>()
  const parents = new Set<number>()
  for (const node of nodes) {
    if (node.parentId == null) continue
    parents.add(node.parentId)
    const list = children.get(node.parentId)
    if (list) list.push(node)
    else children.set(node.parentId, [node])
  }
  const placed = new Set<number>()
  const unplacedBelow = new Map<number, number>()
  const done = new Set<number>()
  const onPath = new Set<number>()
  for (const root of nodes) {
    if (done.has(root.id)) continue
    const stack: { node: PageNode; next: number }[] = [{ node: root, next: 0 }]
    onPath.add(root.id)
    while (stack.length > 0) {
      const frame = stack[stack.length - 1]
      const kids = children.get(frame.node.id) ?? []
      if (frame.next < kids.length) {
        const child = kids[frame.next++]
        if (!done.has(child.id) && !onPath.has(child.id)) {
          onPath.add(child.id)
          stack.push({ node: child, next: 0 })
        }
        continue
      }
      stack.pop()
      const id = frame.node.id
      onPath.delete(id)
      done.add(id)
      let below = 0
      let any = placedDay(frame.node) !== null
      for (const child of kids) {
        if (child.id === id) continue
        below += (placedDay(child) === null ? 1 : 0) + (unplacedBelow.get(child.id) ?? 0)
        if (placed.has(child.id)) any = true
      }
      unplacedBelow.set(id, below)
      if (any) placed.add(id)
    }
  }
  return { parents, placed, unplacedBelow }
}

export function timelineRows(
  nodes: readonly PageNode[],
  facts: SubtreeFacts,
  collapsed: ReadonlySet<number>,
  hideUnplaced: boolean,
): TimelineRow[] {
  const rows: TimelineRow[] = []
  for (const { node, depth } of flattenVisible(nodes, collapsed)) {
    const isEmpty = !facts.placed.has(node.id)
    if (hideUnplaced && isEmpty) continue
    rows.push({
      node,
      depth,
      hasChildren: facts.parents.has(node.id),
      isCollapsed: collapsed.has(node.id),
      isEmpty,
      isCompact: placedDay(node) === null,
      hiddenCount: facts.unplacedBelow.get(node.id) ?? 0,
    })
  }
  return rows
}

// Parents with nothing placed below them: what "Collapse non-timelined" folds.
export function nonTimelinedParents(facts: SubtreeFacts): Set<number> {
  const ids = new Set<number>()
  for (const id of facts.parents) if (!facts.placed.has(id)) ids.add(id)
  return ids
}

export const ROW_HEIGHT = 40
export const COMPACT_ROW_HEIGHT = 24
// Pixels of rows drawn above and below the visible ones.
export const OVERSCAN_PX = 600

// The top of each row from the first row's top, and the total after the last.
export function rowTops(rows: readonly { isCompact: boolean }[]): Float64Array {
  const tops = new Float64Array(rows.length + 1)
  for (let i = 0; i < rows.length; i++) tops[i + 1] = tops[i] + (rows[i].isCompact ? COMPACT_ROW_HEIGHT : ROW_HEIGHT)
  return tops
}

export interface RowWindow {
  first: number
  // One past the last row drawn.
  end: number
}

// The rows a viewport `height` px tall, scrolled `scrollTop` px down the rows,
// shows, widened by `overscan` px each side. Only these get a sidebar line and a lane.
export function visibleRows(tops: Float64Array, scrollTop: number, height: number, overscan = OVERSCAN_PX): RowWindow {
  const count = tops.length - 1
  const from = scrollTop - overscan
  const to = scrollTop + Math.max(0, height) + overscan
  // The first row whose bottom lies below `from`, and the first whose top lies at or below `to`.
  let lo = 0
  let hi = count
  while (lo < hi) {
    const mid = (lo + hi) >> 1
    if (tops[mid + 1] > from) hi = mid
    else lo = mid + 1
  }
  const first = lo
  hi = count
  while (lo < hi) {
    const mid = (lo + hi) >> 1
    if (tops[mid] >= to) hi = mid
    else lo = mid + 1
  }
  return { first, end: Math.max(first, lo) }
}

// The plan arithmetic the views share. Every function is pure: it reads the
// plan as last read, never changes its inputs and keeps nothing between calls.
//
// Plan files may be imported or edited by hand, so parent links can form a
// cycle and ids can repeat; every walk here remembers where it has been and
// ends instead of looping. Walks are iterative so a very deep outline cannot
// overflow the call stack.

import type {
  Day,
  DropPosition,
  LaneAssignment,
  LaneItem,
  LeafTask,
  PageNode,
  Person,
  Rollups,
  Tier,
  TimelineRange,
  VisibleRow,
} from './types'

export const MS_PER_DAY = 86_400_000

type Nodes = readonly PageNode[]

// ---------------------------------------------------------------------------
// Indexes built once per call, so no walk scans the whole list per node.

// Children by parent id, each list in node-list order.
function childrenInListOrder(nodes: Nodes): Map<number | null, PageNode[]> {
  const index = new Map<number | null, PageNode[]>()
  for (const node of nodes) {
    const key = node.parentId ?? null
    const list = index.get(key)
    if (list) list.push(node)
    else index.set(key, [node])
  }
  return index
}

function byOrder(a: PageNode, b: PageNode): number {
  return a.order - b.order
}

// Children by parent id, each list in sibling order (stable, so equal orders
// keep their node-list order).
function childrenInOrder(nodes: Nodes): Map<number | null, PageNode[]> {
  const index = childrenInListOrder(nodes)
  for (const list of index.values()) if (list.length > 1) list.sort(byOrder)
  return index
}

// The first node of each id, as a scan of the list would find it.
function nodesById(nodes: Nodes): Map<number, PageNode> {
  const index = new Map<number, PageNode>()
  for (const node of nodes) if (!index.has(node.id)) index.set(node.id, node)
  return index
}

function parentIds(nodes: Nodes): Set<number> {
  const ids = new Set<number>()
  for (const node of nodes) if (node.parentId != null) ids.add(node.parentId)
  return ids
}

function compareCodeUnits(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0
}

// ---------------------------------------------------------------------------
// Tree walks

export function sortedChildren(nodes: Nodes, parentId: number | null): PageNode[] {
  const parent = parentId ?? null
  return nodes.filter((node) => (node.parentId ?? null) === parent).sort(byOrder)
}

export function descendantIds(nodes: Nodes, id: number): Set<number> {
  const children = childrenInListOrder(nodes)
  const result = new Set<number>()
  const stack = [id]
  while (stack.length > 0) {
    const current = stack.pop() as number
    for (const child of children.get(current) ?? []) {
      if (result.has(child.id)) continue
      result.add(child.id)
      stack.push(child.id)
    }
  }
  return result
}

export function nodeDepth(nodes: Nodes, id: number): number {
  const byId = nodesById(nodes)
  let node = byId.get(id)
  let depth = 0
  const seen = new Set<number>([id])
  while (node && node.parentId != null && !seen.has(node.parentId)) {
    depth += 1
    seen.add(node.parentId)
    node = byId.get(node.parentId)
  }
  return depth
}

export function titlePath(nodes: Nodes, id: number): string[] {
  const byId = nodesById(nodes)
  const path: string[] = []
  const seen = new Set<number>()
  let node = byId.get(id)
  while (node && !seen.has(node.id)) {
    seen.add(node.id)
    path.unshift(node.title)
    node = node.parentId == null ? undefined : byId.get(node.parentId)
  }
  return path
}

export function flattenVisible(nodes: Nodes, collapsedIds: ReadonlySet<number>): VisibleRow[] {
  const children = childrenInOrder(nodes)
  const rows: VisibleRow[] = []
  const listed = new Set<PageNode>()
  const stack = [{ siblings: children.get(null) ?? [], next: 0, depth: 0 }]
  while (stack.length > 0) {
    const frame = stack[stack.length - 1]
    if (frame.next >= frame.siblings.length) {
      stack.pop()
      continue
    }
    const node = frame.siblings[frame.next++]
    if (listed.has(node)) continue
    listed.add(node)
    rows.push({ node, depth: frame.depth })
    if (collapsedIds.has(node.id)) continue
    const kids = children.get(node.id)
    if (kids) stack.push({ siblings: kids, next: 0, depth: frame.depth + 1 })
  }
  return rows
}

// A start date that is not a calendar date cannot be drawn, so it counts as
// not placed everywhere.
export function placedDay(node: PageNode): Day | null {
  return parseDate(node.placedAt)
}

export function hasPlacedInSubtree(nodes: Nodes, id: number): boolean {
  const children = childrenInListOrder(nodes)
  const start = nodes.find((node) => node.id === id)
  if (!start) return false
  const seen = new Set<PageNode>([start])
  const stack = [start]
  while (stack.length > 0) {
    const node = stack.pop() as PageNode
    if (placedDay(node) !== null) return true
    for (const child of children.get(node.id) ?? []) {
      if (seen.has(child)) continue
      seen.add(child)
      stack.push(child)
    }
  }
  return false
}

export function unplacedDescendantCount(nodes: Nodes, id: number): number {
  const children = childrenInListOrder(nodes)
  const seen = new Set<PageNode>()
  const stack = [id]
  let count = 0
  while (stack.length > 0) {
    const current = stack.pop() as number
    for (const child of children.get(current) ?? []) {
      if (seen.has(child) || child.id === id) continue
      seen.add(child)
      if (placedDay(child) === null) count += 1
      stack.push(child.id)
    }
  }
  return count
}

// ---------------------------------------------------------------------------
// Sums

export function computeRollups(nodes: Nodes): Rollups {
  const children = childrenInOrder(nodes)
  const rollups: Rollups = new Map()
  const onPath = new Set<number>()
  interface Frame {
    node: PageNode
    kids: PageNode[]
    next: number
    sum: number | null
  }
  const add = (frame: Frame, value: number | null) => {
    if (value !== null) frame.sum = (frame.sum ?? 0) + value
  }
  for (const root of nodes) {
    if (rollups.has(root.id)) continue
    const stack: Frame[] = [{ node: root, kids: children.get(root.id) ?? [], next: 0, sum: null }]
    onPath.add(root.id)
    while (stack.length > 0) {
      const frame = stack[stack.length - 1]
      if (frame.next < frame.kids.length) {
        const child = frame.kids[frame.next++]
        if (rollups.has(child.id)) add(frame, rollups.get(child.id) ?? null)
        else if (!onPath.has(child.id)) {
          // A child already on the path closes a cycle and adds nothing.
          onPath.add(child.id)
          stack.push({ node: child, kids: children.get(child.id) ?? [], next: 0, sum: null })
        }
        continue
      }
      stack.pop()
      onPath.delete(frame.node.id)
      const value = frame.kids.length === 0 ? (frame.node.guesstimateDays ?? null) : frame.sum
      rollups.set(frame.node.id, value)
      if (stack.length > 0) add(stack[stack.length - 1], value)
    }
  }
  return rollups
}

export function effectiveDays(nodes: Nodes, rollups: Rollups, node: PageNode): number | null {
  const isParent = nodes.some((other) => other.parentId === node.id)
  return isParent ? (rollups.get(node.id) ?? null) : (node.guesstimateDays ?? null)
}

// `effectiveDays` for many nodes of one plan, finding the parents only once.
export function effectiveDaysOf(nodes: Nodes, rollups: Rollups): (node: PageNode) => number | null {
  const parents = parentIds(nodes)
  return (node) =>
    parents.has(node.id) ? (rollups.get(node.id) ?? null) : (node.guesstimateDays ?? null)
}

// Leaves that carry a guesstimate, in node-list order.
function guesstimatedLeaves(nodes: Nodes): PageNode[] {
  const parents = parentIds(nodes)
  return nodes.filter((node) => !parents.has(node.id) && node.guesstimateDays != null)
}

export function roleTotals(nodes: Nodes): Map<string, number> {
  const totals = new Map<string, number>()
  for (const leaf of guesstimatedLeaves(nodes)) {
    const days = leaf.guesstimateDays as number
    for (const role of leaf.roles) totals.set(role, (totals.get(role) ?? 0) + days)
  }
  return totals
}

export function collectRoles(nodes: Nodes): string[] {
  const roles = new Set<string>()
  for (const node of nodes) for (const role of node.roles) roles.add(role)
  return [...roles].sort(compareCodeUnits)
}

export function personTotals(nodes: Nodes, people: readonly Person[]): Map<number, number> {
  const totals = new Map<number, number>()
  const skills = people.map((person) => ({ id: person.id, roles: new Set(person.roles) }))
  for (const leaf of guesstimatedLeaves(nodes)) {
    const days = leaf.guesstimateDays as number
    for (const person of skills) {
      if (leaf.roles.some((role) => person.roles.has(role))) {
        totals.set(person.id, (totals.get(person.id) ?? 0) + days)
      }
    }
  }
  return totals
}

export function leafTasksForRoles(nodes: Nodes, roles: readonly string[]): LeafTask[] {
  const wanted = new Set(roles)
  return guesstimatedLeaves(nodes)
    .filter((leaf) => leaf.roles.some((role) => wanted.has(role)))
    .map((leaf) => ({
      nodeId: leaf.id,
      path: titlePath(nodes, leaf.id),
      days: leaf.guesstimateDays as number,
    }))
}

// ---------------------------------------------------------------------------
// Tiers and drops

export function tierAt(tiers: readonly Tier[], depth: number): Tier | null {
  return Number.isInteger(depth) && depth >= 0 && depth < tiers.length ? tiers[depth] : null
}

export function canAddChild(tiers: readonly Tier[], depth: number): boolean {
  return tiers.length === 0 || depth + 1 < tiers.length
}

export function dropPosition(
  nodes: Nodes,
  draggedId: number,
  afterId: number | null,
  depth: number,
): DropPosition {
  const byId = nodesById(nodes)
  const after = afterId == null ? undefined : byId.get(afterId)
  if (!after) return { parentId: null, index: 0 }
  let d = nodeDepth(nodes, after.id)
  if (depth === d + 1) return { parentId: after.id, index: 0 }
  let anchor: PageNode = after
  while (d > depth) {
    const parent: PageNode | undefined = anchor.parentId == null ? undefined : byId.get(anchor.parentId)
    if (!parent) break
    anchor = parent
    d -= 1
  }
  const siblings = sortedChildren(nodes, anchor.parentId).filter((node) => node.id !== draggedId)
  return { parentId: anchor.parentId ?? null, index: siblings.indexOf(anchor) + 1 }
}

// ---------------------------------------------------------------------------
// Calendar days

// Date.UTC maps the years 0 to 99 into the 1900s; setUTCFullYear does not.
function utcDay(year: number, monthIndex: number, date: number): Day {
  const day = new Date(0)
  day.setUTCFullYear(year, monthIndex, date)
  return day.getTime()
}

const kDatePart = /^[0-9]+$/

// The day of a "YYYY-MM-DD" text; a month or day beyond its range rolls over
// into the following months. A text that is not three runs of digits joined
// by "-", or that lies outside the calendar's range, gives null.
export function parseDate(text: string | null | undefined): Day | null {
  if (text == null) return null
  const parts = text.split('-')
  if (parts.length !== 3 || !parts.every((part) => kDatePart.test(part))) return null
  const [year, month, date] = parts.map(Number)
  const day = utcDay(year, month - 1, date)
  return Number.isFinite(day) ? day : null
}

function pad(value: number, width: number): string {
  return String(value).padStart(width, '0')
}

export function formatDate(day: Day): string {
  const date = new Date(day)
  const year = date.getUTCFullYear()
  const yearText = year < 0 ? '-' + pad(-year, 4) : pad(year, 4)
  return `${yearText}-${pad(date.getUTCMonth() + 1, 2)}-${pad(date.getUTCDate(), 2)}`
}

export function addDays(day: Day, n: number): Day {
  return day + n * MS_PER_DAY
}

export function daysBetween(a: Day, b: Day): number {
  // Math.round rounds halves upwards; adding 0 turns -0 into 0.
  return Math.round((b - a) / MS_PER_DAY) + 0
}

export function todayUtc(): Day {
  const now = new Date()
  return utcDay(now.getFullYear(), now.getMonth(), now.getDate())
}

// 0 for Sunday to 6 for Saturday; 1970-01-01 was a Thursday.
function weekdayOf(day: Day): number {
  return (((Math.floor(day / MS_PER_DAY) + 4) % 7) + 7) % 7
}

export function isWeekend(day: Day): boolean {
  const weekday = weekdayOf(day)
  return weekday === 0 || weekday === 6
}

// Whole working days a guesstimate takes. A sum such as 0.2 + 2.2 + 0.6 lands
// a hair above 3; noise that small must not add a day.
function workingDays(days: number | null): number {
  if (days == null || Number.isNaN(days)) return 1
  const whole = Math.round(days)
  const noise = 1e-9 * Math.max(1, Math.abs(days))
  const n = Math.abs(days - whole) <= noise ? whole : Math.ceil(days)
  return Math.max(1, n)
}

// Calendar days covered by work starting on `start`. With weekends respected
// the result equals walking day by day until the working days are used up,
// worked out in closed form so that a huge guesstimate costs nothing.
export function spanDays(days: number | null, start: Day, respectWeekends: boolean): number {
  const n = workingDays(days)
  if (!respectWeekends) return n
  const weekday = weekdayOf(start)
  const lead = weekday === 6 ? 2 : weekday === 0 ? 1 : 0
  const firstWorkday = lead > 0 ? 0 : weekday - 1 // Monday = 0
  const rest = (n - 1) % 5
  const weeks = (n - 1 - rest) / 5
  const crossesWeekend = firstWorkday + rest > 4 ? 2 : 0
  return lead + weeks * 7 + rest + crossesWeekend + 1
}

// ---------------------------------------------------------------------------
// Timeline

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

// ---------------------------------------------------------------------------
// Conflicts

interface Interval {
  id: number
  first: number // day number since 1970
  end: number // one past the last day
}

// Siblings that need a common role on overlapping days. Two nodes conflict
// exactly when their half-open day intervals overlap; rather than compare
// every pair of a sibling group, each role's intervals are sorted by start and
// a node is marked when an earlier one ends after it starts or the next one
// starts before it ends.
export function findConflicts(nodes: Nodes, rollups: Rollups, respectWeekends: boolean): Set<number> {
  const daysOf = effectiveDaysOf(nodes, rollups)
  const groups = new Map<number | null, Map<string, Interval[]>>()
  for (const node of nodes) {
    if (node.roles.length === 0) continue
    const start = placedDay(node)
    if (start === null) continue
    const first = daysBetween(0, start)
    const interval = { id: node.id, first, end: first + spanDays(daysOf(node), start, respectWeekends) }
    const key = node.parentId ?? null
    let byRole = groups.get(key)
    if (!byRole) groups.set(key, (byRole = new Map()))
    for (const role of new Set(node.roles)) {
      const list = byRole.get(role)
      if (list) list.push(interval)
      else byRole.set(role, [interval])
    }
  }
  const conflicts = new Set<number>()
  for (const byRole of groups.values()) {
    for (const list of byRole.values()) {
      if (list.length < 2) continue
      list.sort((a, b) => a.first - b.first)
      let latestEnd = -Infinity
      for (let i = 0; i < list.length; i++) {
        const interval = list[i]
        const next = list[i + 1]
        if (interval.first < latestEnd || (next && next.first < interval.end)) conflicts.add(interval.id)
        latestEnd = Math.max(latestEnd, interval.end)
      }
    }
  }
  return conflicts
}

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

// The plan by positions, for the walks that must stay fast on large plans:
// the node objects are read once, in list order, and the walks then touch
// typed arrays only. Each distinct id has a slot (ids may repeat in a
// hand-edited file); the children of slot s are children[firstChild[s]] up to
// firstChild[s + 1], positions in the node list in sibling order; slot
// `slotCount` holds the top-level nodes.
interface PlanIndex {
  slotOf: Int32Array
  slotCount: number
  firstChild: Int32Array
  children: Int32Array
  // Each node's own guesstimate, NaN for none.
  own: Float64Array
}

// Ids from the plan's counter are small: a plain array finds their slots,
// and a Map serves ids spread too wide for one.
function slotsById(nodes: Nodes): { slotOf: Int32Array; slotCount: number; slotOfId: (id: number) => number } {
  const count = nodes.length
  const slotOf = new Int32Array(count)
  let maxId = 0
  let dense = true
  for (let i = 0; i < count && dense; i++) {
    const id = nodes[i].id
    dense = Number.isInteger(id) && id >= 0
    if (id > maxId) maxId = id
  }
  if (dense && maxId <= 4 * count + 1024) {
    const table = new Int32Array(maxId + 1).fill(-1)
    let slotCount = 0
    for (let i = 0; i < count; i++) {
      const id = nodes[i].id
      if (table[id] < 0) table[id] = slotCount++
      slotOf[i] = table[id]
    }
    const slotOfId = (id: number) => (id >= 0 && id <= maxId && Number.isInteger(id) ? table[id] : -1)
    return { slotOf, slotCount, slotOfId }
  }
  const table = new Map<number, number>()
  for (let i = 0; i < count; i++) {
    const id = nodes[i].id
    let slot = table.get(id)
    if (slot === undefined) table.set(id, (slot = table.size))
    slotOf[i] = slot
  }
  return { slotOf, slotCount: table.size, slotOfId: (id) => table.get(id) ?? -1 }
}

function indexPlan(nodes: Nodes): PlanIndex {
  const count = nodes.length
  const { slotOf, slotCount, slotOfId } = slotsById(nodes)
  const parentSlot = new Int32Array(count)
  const order = new Float64Array(count)
  const own = new Float64Array(count)
  const firstChild = new Int32Array(slotCount + 2)
  for (let i = 0; i < count; i++) {
    const node = nodes[i]
    const slot = node.parentId == null ? slotCount : slotOfId(node.parentId)
    parentSlot[i] = slot
    order[i] = node.order
    own[i] = node.guesstimateDays ?? NaN
    if (slot >= 0) firstChild[slot + 1] += 1
  }
  for (let s = 1; s < firstChild.length; s++) firstChild[s] += firstChild[s - 1]
  const children = new Int32Array(firstChild[firstChild.length - 1])
  const cursor = firstChild.slice()
  for (let i = 0; i < count; i++) if (parentSlot[i] >= 0) children[cursor[parentSlot[i]]++] = i
  for (let s = 0; s <= slotCount; s++) {
    const from = firstChild[s]
    const to = firstChild[s + 1]
    let sorted = true
    for (let k = from + 1; k < to && sorted; k++) sorted = order[children[k - 1]] <= order[children[k]]
    if (sorted) continue
    const group = Array.from(children.subarray(from, to))
    group.sort((x, y) => order[x] - order[y] || x - y)
    children.set(group, from)
  }
  return { slotOf, slotCount, firstChild, children, own }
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
  return titlePathIn(nodesById(nodes), id)
}

function titlePathIn(byId: ReadonlyMap<number, PageNode>, id: number): string[] {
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
  const { slotOf, slotCount, firstChild, children, own } = indexPlan(nodes)
  // Per id: 0 not yet met, 1 on the walk's path, 2 finished, 3 handed out.
  const state = new Uint8Array(slotCount)
  const value = new Float64Array(slotCount)
  const hasValue = new Uint8Array(slotCount)
  // The walk's path: node position, next child to visit, sum so far.
  const pathNode = new Int32Array(slotCount)
  const pathNext = new Int32Array(slotCount)
  const pathSum = new Float64Array(slotCount)
  const pathHasSum = new Uint8Array(slotCount)
  let top = -1
  const enter = (position: number) => {
    const slot = slotOf[position]
    state[slot] = 1
    top += 1
    pathNode[top] = position
    pathNext[top] = firstChild[slot]
    pathSum[top] = 0
    pathHasSum[top] = 0
  }
  const addToTop = (slot: number) => {
    if (top < 0 || !hasValue[slot]) return
    pathSum[top] += value[slot]
    pathHasSum[top] = 1
  }
  for (let root = 0; root < nodes.length; root++) {
    if (state[slotOf[root]] !== 0) continue
    enter(root)
    while (top >= 0) {
      const position = pathNode[top]
      const slot = slotOf[position]
      if (pathNext[top] < firstChild[slot + 1]) {
        const child = children[pathNext[top]++]
        const childSlot = slotOf[child]
        if (state[childSlot] === 2) addToTop(childSlot)
        // A child already on the path closes a cycle and adds nothing.
        else if (state[childSlot] === 0) enter(child)
        continue
      }
      state[slot] = 2
      if (firstChild[slot] === firstChild[slot + 1]) {
        if (!Number.isNaN(own[position])) {
          value[slot] = own[position]
          hasValue[slot] = 1
        }
      } else if (pathHasSum[top]) {
        value[slot] = pathSum[top]
        hasValue[slot] = 1
      }
      top -= 1
      addToTop(slot)
    }
  }
  // In list order; a repeated id keeps its first place.
  const rollups: Rollups = new Map()
  for (let i = 0; i < nodes.length; i++) {
    const slot = slotOf[i]
    if (state[slot] === 3) continue
    state[slot] = 3
    rollups.set(nodes[i].id, hasValue[slot] ? value[slot] : null)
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
  // One index for all paths: a lookup per leaf would make this quadratic.
  const byId = nodesById(nodes)
  return guesstimatedLeaves(nodes)
    .filter((leaf) => leaf.roles.some((role) => wanted.has(role)))
    .map((leaf) => ({
      nodeId: leaf.id,
      path: titlePathIn(byId, leaf.id),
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

// Days from 1970-01-01 to the first of a month, any year, month index
// rolling over into neighbouring years (after H. Hinnant's days_from_civil).
// Unlike Date.UTC it does not map the years 0 to 99 into the 1900s.
function daysToMonth(year: number, monthIndex: number): number {
  const y0 = year + Math.floor(monthIndex / 12)
  const m = monthIndex - Math.floor(monthIndex / 12) * 12 + 1 // 1 to 12
  const y = m <= 2 ? y0 - 1 : y0
  const era = Math.floor(y / 400)
  const yearOfEra = y - era * 400
  const dayOfYear = Math.floor((153 * (m > 2 ? m - 3 : m + 9) + 2) / 5)
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear
  return era * 146097 + dayOfEra - 719468
}

// The range a Date can hold, in days either side of 1970.
const kMaxDays = 100_000_000

function utcDay(year: number, monthIndex: number, date: number): Day | null {
  const days = daysToMonth(year, monthIndex) + date - 1
  return Number.isFinite(days) && Math.abs(days) <= kMaxDays ? days * MS_PER_DAY : null
}

// The value of text[from, to) when it is a non-empty run of ASCII digits.
function digits(text: string, from: number, to: number): number | null {
  if (from >= to) return null
  let value = 0
  for (let i = from; i < to; i++) {
    const code = text.charCodeAt(i) - 48
    if (code < 0 || code > 9) return null
    value = value * 10 + code
  }
  return value
}

// The day of a "YYYY-MM-DD" text; a month or day beyond its range rolls over
// into the following months. A text that is not three runs of digits joined
// by "-", or that lies outside the calendar's range, gives null.
export function parseDate(text: string | null | undefined): Day | null {
  if (text == null) return null
  const first = text.indexOf('-')
  const second = first < 0 ? -1 : text.indexOf('-', first + 1)
  if (second < 0 || text.indexOf('-', second + 1) >= 0) return null
  const year = digits(text, 0, first)
  const month = digits(text, first + 1, second)
  const date = digits(text, second + 1, text.length)
  if (year === null || month === null || date === null) return null
  return utcDay(year, month - 1, date)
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
  return (daysToMonth(now.getFullYear(), now.getMonth()) + now.getDate() - 1) * MS_PER_DAY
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

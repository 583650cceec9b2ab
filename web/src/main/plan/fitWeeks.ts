// Week-by-week demand of each role against the capacity of the people who
// hold it. Pure functions of the plan as last read.
//
// A plan may reach across centuries (a hand-edited date, a huge guesstimate),
// so nothing here walks the weeks one by one: demand and capacity are kept as
// runs of weeks with one value each (`WeekSeries`), built from at most three
// runs per task or blocked range, and read at the weeks a caller asks for.

import { addDays, daysBetween, isWeekend, MS_PER_DAY, parseDate, spanDays, workingDays } from './calendar'
import { roundDays } from './dayFigures'
import { effectiveDaysOf, leafTasksForRoles } from './sums'
import type { DateRange, Day, LeafTask, PageNode, Person, Rollups } from './types'

export const DAYS_PER_WEEK = 7
export const MIN_WEEKS = 4

type Nodes = readonly PageNode[]
type People = readonly Person[]

export interface FitWeek {
  start: Day
  label: string
}

// `count` consecutive weeks from the Monday `first`.
export interface WeekSpan {
  first: Day
  count: number
}

export type FitSelection = { kind: 'person'; id: number } | { kind: 'role'; role: string } | null

// One value per week of a span, constant over runs: run i covers the weeks
// bounds[i] to bounds[i + 1] − 1, and the runs cover the whole span.
export interface WeekSeries {
  bounds: number[]
  values: number[]
}

export type WeekState = 'ok' | 'over' | 'unfillable'

export interface FitRow {
  role: string
  depthClass: string
  canFill: Person[]
  demand: WeekSeries
  capacity: WeekSeries
}

export interface FitOverview {
  unfilledRoles: string[]
  overCapacityRoles: { role: string; overWeeks: number; totalWeeks: number }[]
}

// The last day whose week still lies inside the range a Date can hold.
const LAST_DAY = (100_000_000 - 2 * DAYS_PER_WEEK) * MS_PER_DAY

function compareCodeUnits(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0
}

// The chart and the overview panel ask the same questions of one plan, and a
// re-read keeps every unchanged list and record as the same object; so the
// costly parts remember their last answer for the same arguments.
function rememberLast<A extends unknown[], R>(f: (...args: A) => R): (...args: A) => R {
  let lastArgs: A | null = null
  let lastResult: R
  return (...args: A) => {
    if (lastArgs === null || args.length !== lastArgs.length || args.some((a, i) => a !== lastArgs![i])) {
      lastResult = f(...args)
      lastArgs = args
    }
    return lastResult
  }
}

// ---------------------------------------------------------------------------
// Weeks

// 0 for Sunday to 6 for Saturday; 1970-01-01 was a Thursday.
function weekdayOf(day: Day): number {
  return (((Math.floor(day / MS_PER_DAY) + 4) % 7) + 7) % 7
}

export function mondayOf(day: Day): Day {
  const weekday = weekdayOf(day)
  return addDays(day, weekday === 0 ? -6 : -(weekday - 1))
}

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']

// "Mar 3": English in every page language, as the week labels are.
export function shortDate(day: Day): string {
  const date = new Date(day)
  return `${MONTHS[date.getUTCMonth()]} ${date.getUTCDate()}`
}

export function weekLabel(start: Day): string {
  return `${shortDate(start)}–${shortDate(addDays(start, DAYS_PER_WEEK - 1))}`
}

// A blocked range's chip; a date that cannot be read shows as stored.
export function rangeLabel(range: DateRange): string {
  const from = parseDate(range.from)
  const to = parseDate(range.to)
  return `${from === null ? range.from : shortDate(from)}–${to === null ? range.to : shortDate(to)}`
}

export function overlapDays(from: Day, to: Day, weekStart: Day, weekdaysOnly: boolean): number {
  const lo = Math.max(from, weekStart)
  const hi = Math.min(to, addDays(weekStart, DAYS_PER_WEEK))
  const days = Math.max(0, daysBetween(lo, hi))
  if (!weekdaysOnly) return days
  let count = 0
  for (let i = 0; i < days; i++) if (!isWeekend(addDays(lo, i))) count += 1
  return count
}

export function blockedDays(range: DateRange, weekStart: Day): number {
  const from = parseDate(range.from)
  const to = parseDate(range.to)
  if (from === null || to === null) return 0
  return overlapDays(from, addDays(to, 1), weekStart, false)
}

// The days a task's work covers: [start, end).
function taskDays(start: Day, days: number | null, respectWeekends: boolean): { start: Day; end: Day } {
  return { start, end: Math.min(addDays(start, spanDays(days, start, respectWeekends)), LAST_DAY) }
}

function rangeDays(range: DateRange): { start: Day; end: Day } | null {
  const from = parseDate(range.from)
  const to = parseDate(range.to)
  if (from === null || to === null) return null
  return { start: from, end: Math.min(addDays(to, 1), LAST_DAY) }
}

// The weeks from the Monday of today's week, at least four, widened to every
// placed node's span and every blocked range.
// The earliest start and the latest end of the placed nodes' spans.
const nodeDays = rememberLast((nodes: Nodes, rollups: Rollups, respectWeekends: boolean) => {
  let start = Infinity
  let end = -Infinity
  const daysOf = effectiveDaysOf(nodes, rollups)
  for (const node of nodes) {
    const day = parseDate(node.placedAt)
    if (day === null) continue
    start = Math.min(start, day)
    end = Math.max(end, taskDays(day, daysOf(node), respectWeekends).end)
  }
  return { start, end }
})

// The weeks from the Monday of today's week, at least four, widened to every
// placed node's span and every blocked range.
export function fitWeekSpan(
  nodes: Nodes,
  rollups: Rollups,
  people: People,
  today: Day,
  respectWeekends: boolean,
): WeekSpan {
  let first = mondayOf(today)
  let end = addDays(first, MIN_WEEKS * DAYS_PER_WEEK)
  const placed = nodeDays(nodes, rollups, respectWeekends)
  if (placed.start < first) first = mondayOf(placed.start)
  end = Math.max(end, placed.end)
  for (const person of people) {
    for (const range of person.blocks) {
      const days = rangeDays(range)
      if (!days) continue
      if (days.start < first) first = mondayOf(days.start)
      end = Math.max(end, days.end)
    }
  }
  const count = Math.max(MIN_WEEKS, Math.ceil(daysBetween(first, end) / DAYS_PER_WEEK))
  return { first, count }
}

export function weekAt(span: WeekSpan, k: number): FitWeek {
  const start = addDays(span.first, DAYS_PER_WEEK * k)
  return { start, label: weekLabel(start) }
}

export function fitWeeks(
  nodes: Nodes,
  rollups: Rollups,
  people: People,
  today: Day,
  respectWeekends: boolean,
): FitWeek[] {
  const span = fitWeekSpan(nodes, rollups, people, today, respectWeekends)
  return Array.from({ length: span.count }, (_, k) => weekAt(span, k))
}

function spanOf(weeks: readonly FitWeek[]): WeekSpan {
  return { first: weeks.length > 0 ? weeks[0].start : 0, count: weeks.length }
}

// ---------------------------------------------------------------------------
// Week series

// A value added to the weeks from `from` to `to` − 1.
interface Piece {
  from: number
  to: number
  value: number
}

function weekIndex(span: WeekSpan, day: Day): number {
  return Math.floor(daysBetween(span.first, day) / DAYS_PER_WEEK)
}

// What `perDay` × overlapDays adds to each week the days [start, end) touch,
// as a first week, a run of whole weeks and a last week, cut to the span.
function piecesOf(
  span: WeekSpan,
  days: { start: Day; end: Day },
  perDay: number,
  weekdaysOnly: boolean,
  out: Piece[],
): void {
  if (days.end <= days.start) return
  const first = weekIndex(span, days.start)
  const last = weekIndex(span, addDays(days.end, -1))
  const add = (from: number, to: number, dayCount: number) => {
    const lo = Math.max(from, 0)
    const hi = Math.min(to, span.count)
    if (lo < hi && dayCount > 0) out.push({ from: lo, to: hi, value: perDay * dayCount })
  }
  const overlapIn = (k: number) =>
    overlapDays(days.start, days.end, addDays(span.first, DAYS_PER_WEEK * k), weekdaysOnly)
  add(first, first + 1, overlapIn(first))
  if (last > first) {
    add(first + 1, last, weekdaysOnly ? 5 : DAYS_PER_WEEK)
    add(last, last + 1, overlapIn(last))
  }
}

function constantSeries(span: WeekSpan, value: number): WeekSeries {
  return span.count > 0 ? { bounds: [0, span.count], values: [value] } : { bounds: [0], values: [] }
}

function lowerBound(list: readonly number[], value: number): number {
  let lo = 0
  let hi = list.length
  while (lo < hi) {
    const mid = (lo + hi) >>> 1
    if (list[mid] < value) lo = mid + 1
    else hi = mid
  }
  return lo
}

// base plus the pieces covering each week, added in the pieces' order so that
// a week's sum is the one a week-by-week loop over them would give.
function sumPieces(span: WeekSpan, pieces: readonly Piece[], base: number): WeekSeries {
  if (pieces.length === 0) return constantSeries(span, base)
  const cuts = new Set<number>([0, span.count])
  for (const piece of pieces) {
    cuts.add(piece.from)
    cuts.add(piece.to)
  }
  const bounds = [...cuts].sort((a, b) => a - b)
  const starts = pieces.map((_, i) => i).sort((a, b) => pieces[a].from - pieces[b].from)
  const active: number[] = [] // piece positions, ascending
  const values: number[] = []
  let next = 0
  for (let i = 0; i + 1 < bounds.length; i++) {
    const at = bounds[i]
    for (let j = active.length - 1; j >= 0; j--) if (pieces[active[j]].to <= at) active.splice(j, 1)
    while (next < starts.length && pieces[starts[next]].from <= at) {
      const p = starts[next++]
      active.splice(lowerBound(active, p), 0, p)
    }
    let sum = base
    for (const p of active) sum += pieces[p].value
    values.push(sum)
  }
  return { bounds, values }
}

// Calls `visit` for each run over which every series is constant.
function eachRun(
  span: WeekSpan,
  series: readonly WeekSeries[],
  visit: (from: number, to: number, values: number[]) => void,
): void {
  const cursor = series.map(() => 0)
  let at = 0
  while (at < span.count) {
    let to = span.count
    const values = series.map((s, i) => {
      while (s.bounds[cursor[i] + 1] <= at) cursor[i] += 1
      to = Math.min(to, s.bounds[cursor[i] + 1])
      return s.values[cursor[i]]
    })
    visit(at, to, values)
    at = to
  }
}

function combine(span: WeekSpan, series: readonly WeekSeries[], f: (values: number[]) => number): WeekSeries {
  const bounds = [0]
  const values: number[] = []
  eachRun(span, series, (_, to, runValues) => {
    bounds.push(to)
    values.push(f(runValues))
  })
  return { bounds, values }
}

export function seriesAt(series: WeekSeries, k: number): number {
  let lo = 0
  let hi = series.values.length - 1
  while (lo < hi) {
    const mid = (lo + hi + 1) >>> 1
    if (series.bounds[mid] <= k) lo = mid
    else hi = mid - 1
  }
  return series.values[lo] ?? 0
}

export function seriesValues(series: WeekSeries): number[] {
  const out: number[] = []
  series.values.forEach((value, i) => {
    for (let k = series.bounds[i]; k < series.bounds[i + 1]; k++) out.push(value)
  })
  return out
}

// ---------------------------------------------------------------------------
// Demand and capacity

function leafTest(nodes: Nodes): (node: PageNode) => boolean {
  const parents = new Set<number>()
  for (const node of nodes) if (node.parentId != null) parents.add(node.parentId)
  return (node) => !parents.has(node.id)
}

// Each role's demand pieces, in node-list order, from one pass over the plan.
function demandPieces(nodes: Nodes, span: WeekSpan, respectWeekends: boolean): Map<string, Piece[]> {
  return demandPiecesOf(nodes, span.first, span.count, respectWeekends)
}

const demandPiecesOf = rememberLast((nodes: Nodes, first: Day, count: number, respectWeekends: boolean) => {
  const span = { first, count }
  const isLeaf = leafTest(nodes)
  const byRole = new Map<string, Piece[]>()
  const pieces: Piece[] = []
  for (const node of nodes) {
    const d = node.guesstimateDays
    if (d == null || node.roles.length === 0 || !isLeaf(node)) continue
    const start = parseDate(node.placedAt)
    if (start === null) continue
    // Spread evenly over whole working days, so that no day holds more than 1.
    const n = workingDays(d)
    pieces.length = 0
    piecesOf(span, taskDays(start, d, respectWeekends), d / n, respectWeekends, pieces)
    for (const role of new Set(node.roles)) {
      const list = byRole.get(role)
      if (list) list.push(...pieces)
      else byRole.set(role, [...pieces])
    }
  }
  return byRole
})

// Each person's free days per week: 7 less the blocked days, never below 0.
function personCapacity(person: Person, span: WeekSpan): WeekSeries {
  const pieces: Piece[] = []
  for (const range of person.blocks) {
    const days = rangeDays(range)
    if (days) piecesOf(span, days, 1, false, pieces)
  }
  const blocked = sumPieces(span, pieces, 0)
  return { bounds: blocked.bounds, values: blocked.values.map((b) => Math.max(0, DAYS_PER_WEEK - b)) }
}

// A role's demand as runs of weeks, worked out once per list of pieces.
const demandSeriesCache = new WeakMap<Piece[], WeekSeries>()
function demandSeries(span: WeekSpan, pieces: Piece[] | undefined): WeekSeries {
  if (!pieces) return constantSeries(span, 0)
  let series = demandSeriesCache.get(pieces)
  if (!series) demandSeriesCache.set(pieces, (series = sumPieces(span, pieces, 0)))
  return series
}

function holdersOf(people: People, role: string): Person[] {
  return people.filter((person) => person.roles.includes(role))
}

function capacitySeries(holders: readonly Person[], span: WeekSpan, free: (p: Person) => WeekSeries): WeekSeries {
  if (holders.length === 0) return constantSeries(span, 0)
  return combine(span, holders.map(free), (values) => values.reduce((sum, v) => sum + v, 0))
}

// Capacity series per person, each worked out once however many roles ask,
// and again only when the person or the weeks change.
const capacities = new WeakMap<Person, { first: Day; count: number; series: WeekSeries }>()
function capacityCache(span: WeekSpan): (person: Person) => WeekSeries {
  return (person) => {
    const known = capacities.get(person)
    if (known && known.first === span.first && known.count === span.count) return known.series
    const series = personCapacity(person, span)
    capacities.set(person, { first: span.first, count: span.count, series })
    return series
  }
}

export function roleDemand(nodes: Nodes, role: string, weeks: readonly FitWeek[], respectWeekends: boolean): number[] {
  const span = spanOf(weeks)
  return seriesValues(sumPieces(span, demandPieces(nodes, span, respectWeekends).get(role) ?? [], 0))
}

export function roleCapacity(people: People, role: string, weeks: readonly FitWeek[]): number[] {
  const span = spanOf(weeks)
  return seriesValues(capacitySeries(holdersOf(people, role), span, capacityCache(span)))
}

// ---------------------------------------------------------------------------
// The chart

// The roles of placed, guesstimated leaves.
const workRoles = rememberLast((nodes: Nodes) => {
  const isLeaf = leafTest(nodes)
  const roles = new Set<string>()
  for (const node of nodes) {
    if (node.guesstimateDays == null || parseDate(node.placedAt) === null || !isLeaf(node)) continue
    for (const role of node.roles) roles.add(role)
  }
  return roles
})

export function fitRoles(nodes: Nodes, people: People): string[] {
  const roles = new Set<string>(workRoles(nodes))
  for (const person of people) for (const role of person.roles) roles.add(role)
  return [...roles].sort(compareCodeUnits)
}

export function shownRoles(nodes: Nodes, people: People, selection: FitSelection): string[] {
  if (selection?.kind === 'role') return [selection.role]
  if (selection?.kind === 'person') {
    // A role listed twice (a hand-edited file) is still one row.
    return [...new Set(people.find((person) => person.id === selection.id)?.roles ?? [])]
  }
  return fitRoles(nodes, people)
}

export function fitRows(
  nodes: Nodes,
  people: People,
  selection: FitSelection,
  span: WeekSpan,
  respectWeekends: boolean,
): FitRow[] {
  const allRoles = fitRoles(nodes, people)
  const position = new Map(allRoles.map((role, i) => [role, i]))
  const demand = demandPieces(nodes, span, respectWeekends)
  const free = capacityCache(span)
  return shownRoles(nodes, people, selection).map((role) => {
    const canFill = holdersOf(people, role)
    return {
      role,
      depthClass: `depth-${(position.get(role) ?? 0) % 4}`,
      canFill,
      demand: demandSeries(span, demand.get(role)),
      capacity: capacitySeries(canFill, span, free),
    }
  })
}

export function chartScale(rows: readonly FitRow[]): number {
  let scale = DAYS_PER_WEEK
  for (const row of rows) {
    for (const value of row.demand.values) if (value > scale) scale = value
    for (const value of row.capacity.values) if (value > scale) scale = value
  }
  return scale
}

// Height in percent of the track; a negative guesstimate draws nothing.
export function barPercent(value: number, scale: number): number {
  return Math.max(0, Math.min(100, (value / scale) * 100))
}

// A weekly figure to one decimal, halves upwards, from the value as a day
// figure shows it: 0.3 + 0.35, a hair below 0.65, gives 0.7.
export function roundFigure(value: number): number {
  return Math.round(roundDays(value * 10)) / 10 + 0
}

// Sums of fractions miss by a few units in the last place (2.4 + 0.6 is a
// hair above 3), which must not mark a week.
function exceeds(demand: number, capacity: number): boolean {
  return demand - capacity > 1e-9 * Math.max(1, Math.abs(demand), Math.abs(capacity))
}

export function weekState(demand: number, capacity: number): WeekState {
  if (capacity === 0 && demand > 1e-9) return 'unfillable'
  return exceeds(demand, capacity) ? 'over' : 'ok'
}

export function fitOverview(
  nodes: Nodes,
  rollups: Rollups,
  people: People,
  today: Day,
  respectWeekends: boolean,
): FitOverview {
  const span = fitWeekSpan(nodes, rollups, people, today, respectWeekends)
  const demand = demandPieces(nodes, span, respectWeekends)
  const free = capacityCache(span)
  const overview: FitOverview = { unfilledRoles: [], overCapacityRoles: [] }
  for (const role of fitRoles(nodes, people)) {
    const holders = holdersOf(people, role)
    if (holders.length === 0) {
      overview.unfilledRoles.push(role)
      continue
    }
    const series = [demandSeries(span, demand.get(role)), capacitySeries(holders, span, free)]
    let over = 0
    eachRun(span, series, (from, to, [d, c]) => {
      if (exceeds(d, c)) over += to - from
    })
    if (over > 0) overview.overCapacityRoles.push({ role, overWeeks: over, totalWeeks: span.count })
  }
  return overview
}

// ---------------------------------------------------------------------------
// The summary of an isolated person or role

export function isolatedName(people: People, selection: FitSelection): string {
  if (selection?.kind === 'role') return selection.role
  if (selection?.kind === 'person') return people.find((person) => person.id === selection.id)?.name ?? ''
  return ''
}

export interface FitSummary {
  name: string
  tasks: LeafTask[]
  total: number
}

export function fitSummary(nodes: Nodes, people: People, selection: FitSelection): FitSummary {
  const roles =
    selection?.kind === 'role'
      ? [selection.role]
      : selection?.kind === 'person'
        ? (people.find((person) => person.id === selection.id)?.roles ?? [])
        : []
  const tasks = roles.length === 0 ? [] : leafTasksForRoles(nodes, roles)
  return { name: isolatedName(people, selection), tasks, total: tasks.reduce((sum, task) => sum + task.days, 0) }
}

// A task's path as a row shows it: the ancestors' titles, each followed by
// " → ", then the task's own title.
export function taskPathParts(path: readonly string[]): { lead: string; leaf: string } {
  const leaf = path.length > 0 ? path[path.length - 1] : ''
  return { lead: path.slice(0, -1).map((title) => `${title} → `).join(''), leaf }
}

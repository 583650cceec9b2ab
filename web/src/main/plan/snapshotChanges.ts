// What the history shows of each snapshot: how the live plan differs from it,
// what it held, how old it is and the order of the rows.

import { compareCodeUnits } from './planIndex'
import { roleTotals } from './sums'
import type { Milestone, PageNode, PageSnapshot, Person, PlanData, StoredNode } from './types'

export interface SnapshotDelta {
  added: number
  removed: number
  changed: number
  noteChanged: boolean
}

export interface SnapshotSummary {
  totalDays: number
  roles: { role: string; days: number }[]
  people: string[]
  milestones: string[]
}

// The page's message lookup, passed in so that these stay pure.
export type Translate = (key: string, values?: Record<string, unknown>) => string

// Two items count as unchanged when the compact JSON texts of their
// fingerprints are equal. The checks below compare the fingerprints' parts
// directly, with the same outcome, without writing any text.

// A number's part of a fingerprint: JSON writes what is not finite as null.
function numberText(value: number | null | undefined): number | null {
  return value == null || !Number.isFinite(value) ? null : value
}

// Sorted by code units, duplicates kept: a mere reordering is no change.
function sameSorted(a: readonly string[], b: readonly string[]): boolean {
  if (a.length !== b.length) return false
  let inOrder = true
  for (let i = 0; i < a.length && inOrder; i++) inOrder = a[i] === b[i]
  if (inOrder) return true
  const x = [...a].sort(compareCodeUnits)
  const y = [...b].sort(compareCodeUnits)
  return x.every((text, i) => text === y[i])
}

// A node's order is not part of it: reordering siblings is no change.
function sameNode(now: PageNode, then: StoredNode): boolean {
  return (
    now.title === then.title &&
    numberText(now.parentId) === numberText(then.parent_id) &&
    numberText(now.guesstimateDays) === numberText(then.guesstimate_days) &&
    (now.note ?? null) === (then.note ?? null) &&
    (now.placedAt ?? null) === (then.placed_at ?? null) &&
    sameSorted(now.roles, then.roles)
  )
}

function sameMilestone(now: Milestone, then: Milestone): boolean {
  return now.title === then.title && now.date === then.date
}

const blockTexts = (person: Person) => person.blocks.map((block) => `${block.from}~${block.to}`)

function samePerson(now: Person, then: Person): boolean {
  return now.name === then.name && sameSorted(now.roles, then.roles) && sameSorted(blockTexts(now), blockTexts(then))
}

// The live lists are the same for every snapshot of the history: each is
// indexed once. `used` marks the entries the current comparison has paired.
interface LiveIndex<T> {
  byId: Map<number, { item: T; used: number }>
  unique: boolean
}
const liveIndexes = new WeakMap<readonly object[], LiveIndex<unknown>>()
let comparison = 0

function liveIndex<T extends { id: number }>(items: readonly T[]): LiveIndex<T> {
  let index = liveIndexes.get(items) as LiveIndex<T> | undefined
  if (index === undefined) {
    const byId = new Map<number, { item: T; used: number }>()
    for (const item of items) if (!byId.has(item.id)) byId.set(item.id, { item, used: 0 })
    index = { byId, unique: byId.size === items.length }
    liveIndexes.set(items, index)
  }
  return index
}

// The usual case, no id repeated on either side; false when one is, and
// nothing is counted then.
function countUnique<Now extends { id: number }, Then extends { id: number }>(
  now: readonly Now[],
  then: readonly Then[],
  same: (now: Now, then: Then) => boolean,
  delta: SnapshotDelta,
): boolean {
  const index = liveIndex(now)
  if (!index.unique) return false
  const mark = ++comparison
  let paired = 0
  let changed = 0
  for (const item of then) {
    const entry = index.byId.get(item.id)
    if (entry === undefined) continue
    if (entry.used === mark) return false
    entry.used = mark
    paired += 1
    if (!same(entry.item, item)) changed += 1
  }
  delta.added += now.length - paired
  delta.removed += then.length - paired
  delta.changed += changed
  return true
}

// Items are paired by id. An id that repeats (a hand-edited file) pairs its
// occurrences in list order, so a list compared with itself shows no change.
function countKind<Now extends { id: number }, Then extends { id: number }>(
  now: readonly Now[],
  then: readonly Then[],
  same: (now: Now, then: Then) => boolean,
  delta: SnapshotDelta,
): void {
  const unpaired = new Map<number, Then | Then[]>()
  for (const item of then) {
    const held = unpaired.get(item.id)
    if (held === undefined) unpaired.set(item.id, item)
    else if (Array.isArray(held)) held.push(item)
    else unpaired.set(item.id, [held, item])
  }
  let paired = 0
  for (const item of now) {
    const held = unpaired.get(item.id)
    if (held === undefined) {
      delta.added += 1
      continue
    }
    let match: Then
    if (Array.isArray(held)) {
      match = held.shift() as Then
      if (held.length === 0) unpaired.delete(item.id)
    } else {
      match = held
      unpaired.delete(item.id)
    }
    paired += 1
    if (!same(item, match)) delta.changed += 1
  }
  delta.removed += then.length - paired
}

// How the live plan differs from the snapshot. Tiers and the weekends flag
// are not compared.
export function snapshotDelta(
  data: PlanData,
  nodes: readonly PageNode[],
  milestones: readonly Milestone[],
  people: readonly Person[],
  note: string,
): SnapshotDelta {
  const delta: SnapshotDelta = { added: 0, removed: 0, changed: 0, noteChanged: data.note !== note }
  if (!countUnique(nodes, data.nodes, sameNode, delta)) countKind(nodes, data.nodes, sameNode, delta)
  if (!countUnique(milestones, data.milestones, sameMilestone, delta)) {
    countKind(milestones, data.milestones, sameMilestone, delta)
  }
  if (!countUnique(people, data.people, samePerson, delta)) countKind(people, data.people, samePerson, delta)
  return delta
}

// Made once: building a collator costs more than sorting a short list with it.
let collator: Intl.Collator | null = null
function defaultCollator(): Intl.Collator {
  collator ??= new Intl.Collator()
  return collator
}

// What a snapshot's data holds, in the page's form.
export interface SnapshotContents {
  nodes: readonly PageNode[]
  milestones: readonly Milestone[]
  people: readonly Person[]
}

// What the snapshot held, from its data alone.
export function snapshotSummary(contents: SnapshotContents): SnapshotSummary {
  const { nodes } = contents
  const parents = new Set<number>()
  for (const node of nodes) if (node.parentId != null) parents.add(node.parentId)
  let totalDays = 0
  for (const node of nodes) {
    if (!parents.has(node.id) && node.guesstimateDays != null) totalDays += node.guesstimateDays
  }
  // Stable: equal days keep the order in which their roles were first met.
  const roles = [...roleTotals(nodes)].map(([role, days]) => ({ role, days })).sort((a, b) => b.days - a.days)
  const collator = defaultCollator()
  const people = contents.people.map((person) => person.name).sort(collator.compare)
  const milestones = [...contents.milestones]
    .sort((a, b) => collator.compare(a.date, b.date))
    .map((milestone) => milestone.title)
  return { totalDays, roles, people, milestones }
}

// Rounded to the nearest integer, halves upwards, one step at a time.
export function snapshotAge(takenAt: number, now: number, t: Translate): string {
  const minutes = Math.round((now - takenAt) / 60_000)
  if (minutes < 1) return t('snapshot.relativeJustNow')
  if (minutes < 60) return t('snapshot.relativeMinutesAgo', { n: minutes })
  const hours = Math.round(minutes / 60)
  if (hours < 24) return t('snapshot.relativeHoursAgo', { n: hours })
  return t('snapshot.relativeDaysAgo', { n: Math.round(hours / 24) })
}

export interface DeltaChip {
  kind: 'added' | 'removed' | 'changed'
  text: string
}

// In this order, each only when it has something to say.
export function deltaChips(delta: SnapshotDelta, t: Translate): DeltaChip[] {
  const chips: DeltaChip[] = []
  if (delta.added > 0) chips.push({ kind: 'added', text: `+${delta.added}` })
  if (delta.removed > 0) chips.push({ kind: 'removed', text: `\u2212${delta.removed}` })
  if (delta.changed > 0) chips.push({ kind: 'changed', text: t('snapshot.changed', { n: delta.changed }) })
  if (delta.noteChanged) chips.push({ kind: 'changed', text: t('snapshot.noteChanged') })
  return chips
}

export function summaryLine(data: PlanData, t: Translate): string {
  return t('snapshot.summary', {
    nodes: data.nodes.length,
    milestones: data.milestones.length,
    people: data.people.length,
  })
}

// Newest first, equal times in list order; oldest first is that list reversed
// as a whole, equal times included.
export function historyOrder(snapshots: readonly PageSnapshot[], oldestFirst: boolean): PageSnapshot[] {
  const rows = [...snapshots].sort((a, b) => b.takenAt - a.takenAt)
  return oldestFirst ? rows.reverse() : rows
}

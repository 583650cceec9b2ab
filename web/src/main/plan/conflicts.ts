import { daysBetween, spanDays } from './calendar'
import type { Nodes } from './planIndex'
import { sameRoles, replacedPositions } from './nodeChanges'
import { effectiveDaysOf } from './sums'
import { placedDay } from './treeWalks'
import type { PageNode, Rollups } from './types'

interface Interval {
  id: number
  first: number // day number since 1970
  end: number // one past the last day
}

// The nodes that need a role, by parent, in list order: only siblings can conflict.
function siblingGroups(nodes: Nodes): Map<number | null, PageNode[]> {
  const groups = new Map<number | null, PageNode[]>()
  for (const node of nodes) {
    if (node.roles.length === 0) continue
    const key = node.parentId ?? null
    const group = groups.get(key)
    if (group) group.push(node)
    else groups.set(key, [node])
  }
  return groups
}

// Two nodes conflict exactly when their half-open day intervals overlap;
// rather than compare every pair, each role's intervals are sorted by start
// and a node is marked when an earlier one ends after it starts or the next
// one starts before it ends.
function groupConflicts(group: readonly PageNode[], days: readonly (number | null)[], respectWeekends: boolean): number[] {
  const byRole = new Map<string, Interval[]>()
  group.forEach((node, i) => {
    const start = placedDay(node)
    if (start === null) return
    const first = daysBetween(0, start)
    const interval = { id: node.id, first, end: first + spanDays(days[i], start, respectWeekends) }
    for (const role of new Set(node.roles)) {
      const list = byRole.get(role)
      if (list) list.push(interval)
      else byRole.set(role, [interval])
    }
  })
  const conflicting: number[] = []
  for (const list of byRole.values()) {
    if (list.length < 2) continue
    list.sort((a, b) => a.first - b.first)
    let latestEnd = -Infinity
    for (let i = 0; i < list.length; i++) {
      const interval = list[i]
      const next = list[i + 1]
      if (interval.first < latestEnd || (next && next.first < interval.end)) conflicting.push(interval.id)
      latestEnd = Math.max(latestEnd, interval.end)
    }
  }
  return conflicting
}

// Siblings that need a common role on overlapping days.
export function findConflicts(nodes: Nodes, rollups: Rollups, respectWeekends: boolean): Set<number> {
  return createConflictFinder()(nodes, rollups, respectWeekends)
}

interface GroupMemo {
  group: PageNode[]
  days: (number | null)[]
  conflicting: number[]
}

const sameGroup = (memo: GroupMemo, group: readonly PageNode[], days: readonly (number | null)[]) =>
  memo.group.length === group.length &&
  memo.group.every((node, i) => node === group[i] && Object.is(memo.days[i], days[i]))

// What may differ between two reads while the sibling groups stay the ones
// the memos were built from, each in its place.
const samePlace = (a: PageNode, b: PageNode) => a.id === b.id && a.parentId === b.parentId

// Everything a conflict search reads of a node, when the rollups are the same.
const sameConflictInputs = (a: PageNode, b: PageNode) =>
  samePlace(a, b) && a.guesstimateDays === b.guesstimateDays && a.placedAt === b.placedAt && sameRoles(a.roles, b.roles)

// `findConflicts` for the successive reads of one plan: a sibling group whose
// nodes are the very objects of the last call, measured by the same days,
// keeps its answer, so an edit sorts again only the groups it touched. When
// the rollups are the very map of the last call and no node changed its id
// or parent, only the groups of the replaced nodes are looked at, and the
// last answer is handed out again when none of them changed what a search reads.
export function createConflictFinder(): (nodes: Nodes, rollups: Rollups, respectWeekends: boolean) => Set<number> {
  let memos = new Map<number | null, GroupMemo>()
  let memoWeekends: boolean | null = null
  let heldNodes: Nodes = []
  let heldRollups: Rollups | null = null
  let answer = new Set<number>()

  const collect = () => {
    const conflicts = new Set<number>()
    for (const memo of memos.values()) for (const id of memo.conflicting) conflicts.add(id)
    return conflicts
  }

  // The memos with the groups of `parents` searched again, their members
  // being the ones of the last call.
  const redoGroups = (nodes: Nodes, rollups: Rollups, parents: Set<number | null>) => {
    const groups = siblingGroups(nodes)
    const daysOf = effectiveDaysOf(nodes, rollups)
    const next = new Map(memos)
    for (const parent of parents) {
      const group = groups.get(parent)
      if (!group) continue
      const days = group.map(daysOf)
      if (!sameGroup(next.get(parent)!, group, days)) {
        next.set(parent, { group, days, conflicting: groupConflicts(group, days, memoWeekends as boolean) })
      }
    }
    memos = next
  }

  const searchAll = (nodes: Nodes, rollups: Rollups, respectWeekends: boolean) => {
    const previous = respectWeekends === memoWeekends ? memos : new Map<number | null, GroupMemo>()
    memoWeekends = respectWeekends
    memos = new Map()
    const daysOf = effectiveDaysOf(nodes, rollups)
    for (const [parent, group] of siblingGroups(nodes)) {
      const days = group.map(daysOf)
      const held = previous.get(parent)
      const memo = held && sameGroup(held, group, days) ? held : { group, days, conflicting: groupConflicts(group, days, respectWeekends) }
      memos.set(parent, memo)
    }
  }

  return (nodes, rollups, respectWeekends) => {
    const was = heldNodes
    const sameMeasure = rollups === heldRollups && respectWeekends === memoWeekends
    const replaced = sameMeasure ? replacedPositions(was, nodes, samePlace) : null
    heldNodes = nodes
    heldRollups = rollups
    if (replaced !== null) {
      const touched = new Set<number | null>()
      // A node that gains or loses every role joins or leaves a group, which
      // may move the groups' order: the whole search is done again.
      let regroup = false
      for (const i of replaced) {
        if (sameConflictInputs(was[i], nodes[i])) continue
        touched.add(nodes[i].parentId ?? null)
        regroup ||= (was[i].roles.length === 0) !== (nodes[i].roles.length === 0)
      }
      if (touched.size === 0) return answer
      if (!regroup) {
        redoGroups(nodes, rollups, touched)
        return (answer = collect())
      }
    }
    searchAll(nodes, rollups, respectWeekends)
    return (answer = collect())
  }
}

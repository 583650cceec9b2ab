import { daysBetween, spanDays } from './calendar'
import type { Nodes } from './planIndex'
import { effectiveDaysOf } from './sums'
import { placedDay } from './treeWalks'
import type { Rollups } from './types'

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

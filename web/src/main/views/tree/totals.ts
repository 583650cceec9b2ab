// The figures of the tree's toolbar and breakdown line.
import { formatDays } from '../../plan/dayFigures'
import { personTotals, roleTotals } from '../../plan/sums'
import { sortedChildren } from '../../plan/treeWalks'
import type { PageNode, Person, Rollups } from '../../plan/types'

export type SumMode = 'all' | 'role' | 'person'

export interface BreakdownEntry {
  key: string
  name: string
  days: number
}

export function rollupText(days: number | null): string {
  return days === null ? '—' : `Σ ${formatDays(days)}`
}

// The sum of the top-level rollups that have one; none when none has.
export function planTotal(nodes: readonly PageNode[], rollups: Rollups): number | null {
  let total: number | null = null
  for (const top of sortedChildren(nodes, null)) {
    const days = rollups.get(top.id)
    if (days != null) total = (total ?? 0) + days
  }
  return total
}

export function breakdown(mode: SumMode, nodes: readonly PageNode[], people: readonly Person[]): BreakdownEntry[] {
  if (mode === 'role') {
    return [...roleTotals(nodes)].map(([role, days]) => ({ key: `r:${role}`, name: role, days }))
  }
  if (mode === 'person') {
    const totals = personTotals(nodes, people)
    const entries: BreakdownEntry[] = []
    for (const person of people) {
      const days = totals.get(person.id)
      if (days !== undefined) entries.push({ key: `p:${person.id}`, name: person.name, days })
    }
    return entries
  }
  return []
}

// Which nodes a re-read plan replaced. The page keeps every unchanged node as
// the object it held, so a derived value can tell in one pass of identity
// checks whether an edit touched anything it reads.
import type { Nodes } from './planIndex'
import type { PageNode } from './types'

// The positions where `next` holds another object than `held`, provided the
// lists have one length and `same` accepts each replaced node beside its
// replacement; null otherwise.
export function replacedPositions(
  held: Nodes,
  next: Nodes,
  same: (was: PageNode, now: PageNode) => boolean,
): number[] | null {
  if (held.length !== next.length) return null
  const positions: number[] = []
  for (let i = 0; i < next.length; i++) {
    if (held[i] === next[i]) continue
    if (!same(held[i], next[i])) return null
    positions.push(i)
  }
  return positions
}

export function sameRoles(a: readonly string[], b: readonly string[]): boolean {
  if (a === b) return true
  if (a.length !== b.length) return false
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false
  return true
}

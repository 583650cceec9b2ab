// Tier limits and where a dragged node lands.

import { nodesById, type Nodes } from './planIndex'
import { nodeDepth, sortedChildren } from './treeWalks'
import type { DropPosition, PageNode, Tier } from './types'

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

// A tier's short code: its own, else the first letter of its name in capitals
// (which may be more than one letter), else nothing.
export function tierCode(tier: Tier): string {
  const short = tier.short.trim()
  if (short !== '') return short
  const first = [...tier.name.trim()][0]
  return first === undefined ? '' : first.toUpperCase()
}

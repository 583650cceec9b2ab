// Plan files may be imported or edited by hand, so parent links can form a
// cycle and ids can repeat; every walk here remembers where it has been and
// ends instead of looping. Walks are iterative so a very deep outline cannot
// overflow the call stack.

import { parseDate } from './calendar'
import { childrenInListOrder, childrenInOrder, byOrder, nodesById, type Nodes } from './planIndex'
import type { Day, PageNode, VisibleRow } from './types'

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

export function titlePathIn(byId: ReadonlyMap<number, PageNode>, id: number): string[] {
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

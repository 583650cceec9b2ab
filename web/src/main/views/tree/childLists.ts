// Every parent's children in sibling order, built once per plan read. A list
// whose nodes are the very ones of the previous read is handed out again, so
// rows that read it see no change when another branch changed.
import { replacedPositions } from '../../plan/nodeChanges'
import { sortedChildren } from '../../plan/treeWalks'
import type { PageNode } from '../../plan/types'

export type ChildLists = Map<number | null, readonly PageNode[]>

const sameNodes = (a: readonly PageNode[], b: readonly PageNode[]) =>
  a.length === b.length && a.every((node, i) => node === b[i])

// What places a node in the lists.
const samePlace = (a: PageNode, b: PageNode) => a.id === b.id && a.parentId === b.parentId && a.order === b.order

// `previous` built from `previousNodes`, with each replaced node put in the
// place of the one it replaces; null when a node moved, came or went.
function replaceInPlace(nodes: readonly PageNode[], previous: ChildLists, previousNodes: readonly PageNode[]): ChildLists | null {
  const replaced = replacedPositions(previousNodes, nodes, samePlace)
  if (replaced === null) return null
  if (replaced.length === 0) return previous
  const lists: ChildLists = new Map(previous)
  const copied = new Set<number | null>()
  for (const i of replaced) {
    const key = nodes[i].parentId ?? null
    const list = lists.get(key)
    const at = list ? list.indexOf(previousNodes[i]) : -1
    if (at < 0) return null
    const copy = copied.has(key) ? (list as PageNode[]) : [...list!]
    copied.add(key)
    copy[at] = nodes[i]
    lists.set(key, copy)
  }
  return lists
}

// `previousNodes`, when given, are the nodes `previous` was built from: a read
// that only replaced nodes in their places then costs a pass of identity checks.
export function childLists(
  nodes: readonly PageNode[],
  previous?: ChildLists,
  previousNodes?: readonly PageNode[],
): ChildLists {
  const kept = previous && previousNodes ? replaceInPlace(nodes, previous, previousNodes) : null
  if (kept) return kept
  const byParent = new Map<number | null, PageNode[]>()
  for (const node of nodes) {
    const key = node.parentId ?? null
    const list = byParent.get(key)
    if (list) list.push(node)
    else byParent.set(key, [node])
  }
  const lists: ChildLists = new Map()
  for (const [parent, list] of byParent) {
    // Stable, as sortedChildren orders them: equal orders keep their list order.
    const sorted = list.length > 1 ? sortedChildren(list, parent) : list
    const before = previous?.get(parent)
    lists.set(parent, before && sameNodes(before, sorted) ? before : sorted)
  }
  return lists
}

// The rows the tree shows, top to bottom: every node whose ancestors are all
// unfolded, in pre-order, with its depth. Walked without recursion, since a
// plan may nest deeper than the call stack goes; a node reached twice (a
// repeated id) is shown where it is first reached.
export interface FlatRows {
  nodes: PageNode[]
  depths: number[]
}

export function flattenRows(lists: ChildLists, collapsed: ReadonlySet<number>): FlatRows {
  const nodes: PageNode[] = []
  const depths: number[] = []
  const seen = new Set<number>()
  const stack: { siblings: readonly PageNode[]; next: number }[] = [{ siblings: lists.get(null) ?? [], next: 0 }]
  while (stack.length > 0) {
    const frame = stack[stack.length - 1]
    if (frame.next >= frame.siblings.length) {
      stack.pop()
      continue
    }
    const node = frame.siblings[frame.next++]
    if (seen.has(node.id)) continue
    seen.add(node.id)
    nodes.push(node)
    depths.push(stack.length - 1)
    if (collapsed.has(node.id)) continue
    const children = lists.get(node.id)
    if (children) stack.push({ siblings: children, next: 0 })
  }
  return { nodes, depths }
}

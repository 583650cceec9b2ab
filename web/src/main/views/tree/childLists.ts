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

// How many rows each expanded parent shows below itself: the size its branch
// is given while it is off screen and not laid out. Walked without recursion,
// since a plan may nest deeper than the call stack goes; a node reached twice
// (a repeated id) is counted where it is first reached.
export function rowsShownBelow(lists: ChildLists, collapsed: ReadonlySet<number>): Map<number, number> {
  const order: number[] = []
  const seen = new Set<number>()
  const stack: PageNode[] = [...(lists.get(null) ?? [])]
  while (stack.length > 0) {
    const node = stack.pop()!
    if (seen.has(node.id)) continue
    seen.add(node.id)
    const children = lists.get(node.id)
    if (!children || collapsed.has(node.id)) continue
    order.push(node.id)
    for (const child of children) stack.push(child)
  }
  const below = new Map<number, number>()
  for (let i = order.length - 1; i >= 0; i--) {
    let rows = 0
    for (const child of lists.get(order[i])!) rows += 1 + (below.get(child.id) ?? 0)
    below.set(order[i], rows)
  }
  return below
}

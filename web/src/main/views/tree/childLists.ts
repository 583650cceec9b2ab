// Every parent's children in sibling order, built once per plan read. A list
// whose nodes are the very ones of the previous read is handed out again, so
// rows that read it see no change when another branch changed.
import { sortedChildren } from '../../plan/treeWalks'
import type { PageNode } from '../../plan/types'

export type ChildLists = Map<number | null, readonly PageNode[]>

const sameNodes = (a: readonly PageNode[], b: readonly PageNode[]) =>
  a.length === b.length && a.every((node, i) => node === b[i])

export function childLists(nodes: readonly PageNode[], previous?: ChildLists): ChildLists {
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

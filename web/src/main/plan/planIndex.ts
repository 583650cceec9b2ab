// Indexes of the plan built once per call, so no walk scans the whole list per node.
// Private to plan/: the views reach the plan through the modules beside this one.

import type { PageNode } from './types'

export type Nodes = readonly PageNode[]

// Children by parent id, each list in node-list order.
export function childrenInListOrder(nodes: Nodes): Map<number | null, PageNode[]> {
  const index = new Map<number | null, PageNode[]>()
  for (const node of nodes) {
    const key = node.parentId ?? null
    const list = index.get(key)
    if (list) list.push(node)
    else index.set(key, [node])
  }
  return index
}

export function byOrder(a: PageNode, b: PageNode): number {
  return a.order - b.order
}

// Children by parent id, each list in sibling order (stable, so equal orders
// keep their node-list order).
export function childrenInOrder(nodes: Nodes): Map<number | null, PageNode[]> {
  const index = childrenInListOrder(nodes)
  for (const list of index.values()) if (list.length > 1) list.sort(byOrder)
  return index
}

// The first node of each id, as a scan of the list would find it.
export function nodesById(nodes: Nodes): Map<number, PageNode> {
  const index = new Map<number, PageNode>()
  for (const node of nodes) if (!index.has(node.id)) index.set(node.id, node)
  return index
}

export function parentIds(nodes: Nodes): Set<number> {
  const ids = new Set<number>()
  for (const node of nodes) if (node.parentId != null) ids.add(node.parentId)
  return ids
}

// The plan by positions, for the walks that must stay fast on large plans:
// the node objects are read once, in list order, and the walks then touch
// typed arrays only. Each distinct id has a slot (ids may repeat in a
// hand-edited file); the children of slot s are children[firstChild[s]] up to
// firstChild[s + 1], positions in the node list in sibling order; slot
// `slotCount` holds the top-level nodes.
interface PlanIndex {
  slotOf: Int32Array
  slotCount: number
  firstChild: Int32Array
  children: Int32Array
  // Each node's own guesstimate, NaN for none.
  own: Float64Array
}

// Ids from the plan's counter are small: a plain array finds their slots,
// and a Map serves ids spread too wide for one.
function slotsById(nodes: Nodes): { slotOf: Int32Array; slotCount: number; slotOfId: (id: number) => number } {
  const count = nodes.length
  const slotOf = new Int32Array(count)
  let maxId = 0
  let dense = true
  for (let i = 0; i < count && dense; i++) {
    const id = nodes[i].id
    dense = Number.isInteger(id) && id >= 0
    if (id > maxId) maxId = id
  }
  if (dense && maxId <= 4 * count + 1024) {
    const table = new Int32Array(maxId + 1).fill(-1)
    let slotCount = 0
    for (let i = 0; i < count; i++) {
      const id = nodes[i].id
      if (table[id] < 0) table[id] = slotCount++
      slotOf[i] = table[id]
    }
    const slotOfId = (id: number) => (id >= 0 && id <= maxId && Number.isInteger(id) ? table[id] : -1)
    return { slotOf, slotCount, slotOfId }
  }
  const table = new Map<number, number>()
  for (let i = 0; i < count; i++) {
    const id = nodes[i].id
    let slot = table.get(id)
    if (slot === undefined) table.set(id, (slot = table.size))
    slotOf[i] = slot
  }
  return { slotOf, slotCount: table.size, slotOfId: (id) => table.get(id) ?? -1 }
}

export function indexPlan(nodes: Nodes): PlanIndex {
  const count = nodes.length
  const { slotOf, slotCount, slotOfId } = slotsById(nodes)
  const parentSlot = new Int32Array(count)
  const order = new Float64Array(count)
  const own = new Float64Array(count)
  const firstChild = new Int32Array(slotCount + 2)
  for (let i = 0; i < count; i++) {
    const node = nodes[i]
    const slot = node.parentId == null ? slotCount : slotOfId(node.parentId)
    parentSlot[i] = slot
    order[i] = node.order
    own[i] = node.guesstimateDays ?? NaN
    if (slot >= 0) firstChild[slot + 1] += 1
  }
  for (let s = 1; s < firstChild.length; s++) firstChild[s] += firstChild[s - 1]
  const children = new Int32Array(firstChild[firstChild.length - 1])
  const cursor = firstChild.slice()
  for (let i = 0; i < count; i++) if (parentSlot[i] >= 0) children[cursor[parentSlot[i]]++] = i
  for (let s = 0; s <= slotCount; s++) {
    const from = firstChild[s]
    const to = firstChild[s + 1]
    let sorted = true
    for (let k = from + 1; k < to && sorted; k++) sorted = order[children[k - 1]] <= order[children[k]]
    if (sorted) continue
    const group = Array.from(children.subarray(from, to))
    group.sort((x, y) => order[x] - order[y] || x - y)
    children.set(group, from)
  }
  return { slotOf, slotCount, firstChild, children, own }
}

export function compareCodeUnits(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0
}

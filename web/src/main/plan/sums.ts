// Rollups and totals of guesstimated days.

import { replacedPositions } from './nodeChanges'
import { compareCodeUnits, indexPlan, nodesById, parentIds, type Nodes } from './planIndex'
import { titlePathIn } from './treeWalks'
import type { LeafTask, PageNode, Person, Rollups } from './types'

export function computeRollups(nodes: Nodes): Rollups {
  const { slotOf, slotCount, firstChild, children, own } = indexPlan(nodes)
  // Per id: 0 not yet met, 1 on the walk's path, 2 finished, 3 handed out.
  const state = new Uint8Array(slotCount)
  const value = new Float64Array(slotCount)
  const hasValue = new Uint8Array(slotCount)
  // The walk's path: node position, next child to visit, sum so far.
  const pathNode = new Int32Array(slotCount)
  const pathNext = new Int32Array(slotCount)
  const pathSum = new Float64Array(slotCount)
  const pathHasSum = new Uint8Array(slotCount)
  let top = -1
  const enter = (position: number) => {
    const slot = slotOf[position]
    state[slot] = 1
    top += 1
    pathNode[top] = position
    pathNext[top] = firstChild[slot]
    pathSum[top] = 0
    pathHasSum[top] = 0
  }
  const addToTop = (slot: number) => {
    if (top < 0 || !hasValue[slot]) return
    pathSum[top] += value[slot]
    pathHasSum[top] = 1
  }
  for (let root = 0; root < nodes.length; root++) {
    if (state[slotOf[root]] !== 0) continue
    enter(root)
    while (top >= 0) {
      const position = pathNode[top]
      const slot = slotOf[position]
      if (pathNext[top] < firstChild[slot + 1]) {
        const child = children[pathNext[top]++]
        const childSlot = slotOf[child]
        if (state[childSlot] === 2) addToTop(childSlot)
        // A child already on the path closes a cycle and adds nothing.
        else if (state[childSlot] === 0) enter(child)
        continue
      }
      state[slot] = 2
      if (firstChild[slot] === firstChild[slot + 1]) {
        if (!Number.isNaN(own[position])) {
          value[slot] = own[position]
          hasValue[slot] = 1
        }
      } else if (pathHasSum[top]) {
        value[slot] = pathSum[top]
        hasValue[slot] = 1
      }
      top -= 1
      addToTop(slot)
    }
  }
  // In list order; a repeated id keeps its first place.
  const rollups: Rollups = new Map()
  for (let i = 0; i < nodes.length; i++) {
    const slot = slotOf[i]
    if (state[slot] === 3) continue
    state[slot] = 3
    rollups.set(nodes[i].id, hasValue[slot] ? value[slot] : null)
  }
  return rollups
}

// Everything computeRollups reads of a node.
const sameSumInputs = (a: PageNode, b: PageNode) =>
  a.id === b.id && a.parentId === b.parentId && a.order === b.order && a.guesstimateDays === b.guesstimateDays

// `computeRollups` for the successive reads of one plan: a read that changed
// no node's id, parent, order or guesstimate keeps the last answer, the very
// same map, so what depends on it has nothing to redo after a rename.
export function createRollupsKeeper(): (nodes: Nodes) => Rollups {
  let held: Nodes | null = null
  let rollups: Rollups = new Map()
  return (nodes) => {
    if (held === null || replacedPositions(held, nodes, sameSumInputs) === null) rollups = computeRollups(nodes)
    held = nodes
    return rollups
  }
}

export function effectiveDays(nodes: Nodes, rollups: Rollups, node: PageNode): number | null {
  const isParent = nodes.some((other) => other.parentId === node.id)
  return isParent ? (rollups.get(node.id) ?? null) : (node.guesstimateDays ?? null)
}

// `effectiveDays` for many nodes of one plan, finding the parents only once.
export function effectiveDaysOf(nodes: Nodes, rollups: Rollups): (node: PageNode) => number | null {
  const parents = parentIds(nodes)
  return (node) =>
    parents.has(node.id) ? (rollups.get(node.id) ?? null) : (node.guesstimateDays ?? null)
}

// Leaves that carry a guesstimate, in node-list order.
function guesstimatedLeaves(nodes: Nodes): PageNode[] {
  const parents = parentIds(nodes)
  return nodes.filter((node) => !parents.has(node.id) && node.guesstimateDays != null)
}

export function roleTotals(nodes: Nodes): Map<string, number> {
  const totals = new Map<string, number>()
  for (const leaf of guesstimatedLeaves(nodes)) {
    const days = leaf.guesstimateDays as number
    for (const role of leaf.roles) totals.set(role, (totals.get(role) ?? 0) + days)
  }
  return totals
}

export function collectRoles(nodes: Nodes): string[] {
  const roles = new Set<string>()
  for (const node of nodes) for (const role of node.roles) roles.add(role)
  return [...roles].sort(compareCodeUnits)
}

export function personTotals(nodes: Nodes, people: readonly Person[]): Map<number, number> {
  const totals = new Map<number, number>()
  const skills = people.map((person) => ({ id: person.id, roles: new Set(person.roles) }))
  for (const leaf of guesstimatedLeaves(nodes)) {
    const days = leaf.guesstimateDays as number
    for (const person of skills) {
      if (leaf.roles.some((role) => person.roles.has(role))) {
        totals.set(person.id, (totals.get(person.id) ?? 0) + days)
      }
    }
  }
  return totals
}

export function leafTasksForRoles(nodes: Nodes, roles: readonly string[]): LeafTask[] {
  const wanted = new Set(roles)
  // One index for all paths: a lookup per leaf would make this quadratic.
  const byId = nodesById(nodes)
  return guesstimatedLeaves(nodes)
    .filter((leaf) => leaf.roles.some((role) => wanted.has(role)))
    .map((leaf) => ({
      nodeId: leaf.id,
      path: titlePathIn(byId, leaf.id),
      days: leaf.guesstimateDays as number,
    }))
}

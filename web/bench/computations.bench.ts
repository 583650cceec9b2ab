// Run with `npx vitest bench --run` in web/; not part of the test run.
import { bench, describe } from 'vitest'
import type { PageNode } from '../src/main/plan/types'
import {
  addDays,
  computeRollups,
  findConflicts,
  formatDate,
  leafTasksForRoles,
  parseDate,
} from '../src/main/plan/computations'

const kNodes = 10_000
const kPlaced = 2_000
const kRoles = ['dev', 'qa', 'ux', 'ops', 'pm', 'data']

let seed = 42
function random(): number {
  seed = (seed * 1103515245 + 12345) % 2 ** 31
  return seed / 2 ** 31
}

// 20 phases of 10 epics each, the rest tasks spread over the epics; every
// fifth node of the list is placed somewhere in four months.
function outline(): PageNode[] {
  const start = parseDate('2025-01-06') as number
  const nodes: PageNode[] = []
  for (let id = 1; id <= kNodes; id++) {
    const parentId = id <= 20 ? null : id <= 220 ? 1 + ((id - 21) % 20) : 21 + ((id - 221) % 200)
    nodes.push({
      id,
      parentId,
      order: id,
      title: `Item ${id}`,
      roles: [kRoles[id % kRoles.length], kRoles[(id * 7) % kRoles.length]],
      guesstimateDays: id > 220 ? Math.round(random() * 40) / 4 : null,
      note: null,
      placedAt: id % (kNodes / kPlaced) === 0 ? formatDate(addDays(start, Math.floor(random() * 120))) : null,
    })
  }
  return nodes
}

// The worst case for conflicts: all placed nodes are siblings with one role.
function oneGroup(): PageNode[] {
  const start = parseDate('2025-01-06') as number
  return outline().map((node) => ({
    ...node,
    parentId: node.id === 1 ? null : node.placedAt ? 1 : node.parentId,
    roles: node.placedAt ? ['dev'] : node.roles,
    placedAt: node.placedAt ? formatDate(addDays(start, Math.floor(random() * 365))) : null,
  }))
}

const tree = outline()
const treeRollups = computeRollups(tree)
const flat = oneGroup()
const flatRollups = computeRollups(flat)

describe('10,000 nodes, 2,000 placed', () => {
  // What building any map of this size costs on the machine, for comparison.
  bench('a Map of 10,000 rollups alone', () => {
    const map = new Map<number, number | null>()
    for (const node of tree) map.set(node.id, node.guesstimateDays === null ? null : node.guesstimateDays + 0.5)
  })
  bench('computeRollups', () => {
    computeRollups(tree)
  })
  bench('findConflicts', () => {
    findConflicts(tree, treeRollups, false)
  })
  bench('findConflicts, weekends respected', () => {
    findConflicts(tree, treeRollups, true)
  })
  bench('findConflicts, all placed nodes siblings with one role', () => {
    findConflicts(flat, flatRollups, true)
  })
  bench('leafTasksForRoles, every role', () => {
    leafTasksForRoles(tree, kRoles)
  })
})

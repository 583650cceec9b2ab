// The printed outline: its settings, stages, filters and rows.

import { childrenInOrder, nodesById, type Nodes } from './planIndex'
import { computeRollups } from './sums'
import { nodeDepth, titlePathIn } from './treeWalks'
import type { Milestone, PageNode, Person, PrintSettings } from './types'

export const PRINT_DEFAULTS: PrintSettings = {
  rows: 'all',
  layout: 'indent',
  density: 'normal',
  tier: 'code',
  days: 'rollup',
  page_per_phase: false,
  roles: true,
  dates: true,
  notes: true,
  ticks: false,
  milestones: true,
  plan_note: true,
  part: null,
  stage: null,
  who: null,
}

export const PRINT_CHOICES = {
  rows: ['all', 'leaves'],
  layout: ['indent', 'flat'],
  density: ['normal', 'compact', 'tight'],
  tier: ['off', 'code', 'full'],
  days: ['none', 'leaves', 'rollup'],
} as const

const FLAGS = ['page_per_phase', 'roles', 'dates', 'notes', 'ticks', 'milestones', 'plan_note'] as const

// The defaults overlaid by what was stored. A choice outside its values takes
// its default; so does any field of the wrong type, which only a hand-edited
// file can hold. Fields this version does not know are kept and sent back.
export function normalizePrintSettings(stored: Partial<PrintSettings> | null | undefined): PrintSettings {
  const settings = { ...PRINT_DEFAULTS, ...(stored ?? {}) } as PrintSettings & Record<string, unknown>
  for (const field of Object.keys(PRINT_CHOICES) as (keyof typeof PRINT_CHOICES)[]) {
    if (!(PRINT_CHOICES[field] as readonly unknown[]).includes(settings[field])) settings[field] = PRINT_DEFAULTS[field]
  }
  for (const flag of FLAGS) if (typeof settings[flag] !== 'boolean') settings[flag] = PRINT_DEFAULTS[flag]
  for (const id of ['part', 'stage'] as const)
    if (settings[id] !== null && !Number.isInteger(settings[id])) settings[id] = null
  if (settings.who !== null && typeof settings.who !== 'string') settings.who = null
  return settings
}

export interface PrintStage {
  id: number
  label: string
  from: string | null
  to: string | null
}

// By date as the locale orders texts (date order for ISO dates); equal dates keep their list order.
export function sortMilestones(milestones: readonly Milestone[]): Milestone[] {
  return [...milestones].sort((a, b) => a.date.localeCompare(b.date))
}

export function printStages(milestones: readonly Milestone[]): PrintStage[] {
  const sorted = sortMilestones(milestones)
  if (sorted.length === 0) return []
  const stages = sorted.map((m, i): PrintStage => {
    const previous = i === 0 ? null : sorted[i - 1]
    return {
      id: m.id,
      label: (previous ? `${previous.title} → ${m.title}` : `→ ${m.title}`).trim(),
      from: previous ? previous.date : null,
      to: m.date,
    }
  })
  const last = sorted[sorted.length - 1]
  stages.push({ id: -last.id, label: `${last.title} → …`, from: last.date, to: null })
  return stages
}

export function whoRoles(who: string | null | undefined, people: readonly Person[]): string[] | null {
  if (!who) return null
  if (who.startsWith('r:')) return [who.slice(2)]
  if (who.startsWith('p:')) {
    const name = who.slice(2)
    return people.find((p) => p.name === name)?.roles.slice() ?? []
  }
  return null
}

export interface PartOption {
  id: number
  label: string
}

export function partOptions(nodes: Nodes): PartOption[] {
  const byId = nodesById(nodes)
  const parents = new Set<number>()
  for (const node of nodes) if (node.parentId != null) parents.add(node.parentId)
  return nodes
    .filter((n) => parents.has(n.id))
    .map((n) => ({ id: n.id, label: titlePathIn(byId, n.id).join(' › ') }))
}

export interface RowDays {
  shown: number
  full: number
}

export interface PrintRow {
  node: PageNode
  depth: number
  tierDepth: number
  isLeaf: boolean
  trail: string[]
  days: RowDays | null
}

export interface PrintDoc {
  rows: PrintRow[]
  milestones: Milestone[]
  total: RowDays
  undatedOmitted: number
  filtered: boolean
}

export function buildPrintDoc(
  nodes: Nodes,
  milestones: readonly Milestone[],
  people: readonly Person[],
  settings: PrintSettings,
): PrintDoc {
  const rollups = computeRollups(nodes)
  const children = childrenInOrder(nodes)
  const wanted = whoRoles(settings.who, people)
  const stage = settings.stage === null ? undefined : printStages(milestones).find((s) => s.id === settings.stage)
  const part = settings.part === null ? undefined : nodes.find((n) => n.id === settings.part)
  const filtered = wanted !== null || stage !== undefined

  const kidsOf = (node: PageNode) => children.get(node.id) ?? []
  const isLeaf = (node: PageNode) => kidsOf(node).length === 0
  const matches = (leaf: PageNode): boolean => {
    if (wanted !== null && !leaf.roles.some((r) => wanted.includes(r))) return false
    if (stage === undefined) return true
    const start = leaf.placedAt
    if (!start) return false
    return (stage.from === null || stage.from < start) && (stage.to === null || start <= stage.to)
  }

  // Every walk below enters an id once, so a circle of parent links or a
  // repeated id in a hand-edited file cannot make it run for ever.
  interface Sums {
    shown: number
    full: number
    anyMatch: boolean
  }
  const sums = new Map<number, Sums>()
  const sumsOf = (root: PageNode): Sums => {
    const entered = new Set<number>()
    const visit = (node: PageNode): Sums => {
      const known = sums.get(node.id)
      if (known) return known
      entered.add(node.id)
      let result: Sums
      const kids = kidsOf(node).filter((k) => !entered.has(k.id))
      if (kids.length === 0 && isLeaf(node)) {
        const own = node.guesstimateDays ?? 0
        const match = matches(node)
        result = { shown: match ? own : 0, full: own, anyMatch: match }
      } else {
        // Summed child by child, as the rollups are, so that a fully matching
        // parent shows the very number its rollup holds.
        result = { shown: 0, full: 0, anyMatch: false }
        for (const kid of kids) {
          const k = visit(kid)
          result.shown += k.shown
          result.full += k.full
          result.anyMatch ||= k.anyMatch
        }
      }
      sums.set(node.id, result)
      return result
    }
    return visit(root)
  }

  const rowDays = (node: PageNode, leaf: boolean): RowDays | null => {
    if (settings.days === 'none' || (settings.days === 'leaves' && !leaf)) return null
    const full = (leaf ? node.guesstimateDays : rollups.get(node.id)) ?? 0
    if (full === 0) return null
    return { shown: filtered ? sumsOf(node).shown : full, full }
  }

  const scope = part ? [part] : (children.get(null) ?? [])
  const partDepth = part ? nodeDepth(nodes, part.id) : 0
  const rows: PrintRow[] = []
  const entered = new Set<number>()

  const walkAll = (node: PageNode, level: number) => {
    if (entered.has(node.id)) return
    entered.add(node.id)
    if (filtered && !sumsOf(node).anyMatch) return
    const leaf = isLeaf(node)
    rows.push({ node, depth: level, tierDepth: partDepth + level, isLeaf: leaf, trail: [], days: rowDays(node, leaf) })
    for (const kid of kidsOf(node)) walkAll(kid, level + 1)
  }
  const walkLeaves = (node: PageNode, trail: string[]) => {
    if (entered.has(node.id)) return
    entered.add(node.id)
    if (isLeaf(node)) {
      if (!matches(node)) return
      rows.push({ node, depth: 0, tierDepth: partDepth + trail.length, isLeaf: true, trail, days: rowDays(node, true) })
      return
    }
    const inner = [...trail, node.title]
    for (const kid of kidsOf(node)) walkLeaves(kid, inner)
  }
  for (const root of scope) {
    if (settings.rows === 'leaves') walkLeaves(root, [])
    else walkAll(root, 0)
  }

  // Totals leaf by leaf over the scope, whatever the days option.
  const total: RowDays = { shown: 0, full: 0 }
  let undated = 0
  const counted = new Set<number>()
  const stack = [...scope].reverse()
  while (stack.length > 0) {
    const node = stack.pop()!
    if (counted.has(node.id)) continue
    counted.add(node.id)
    if (isLeaf(node)) {
      const own = node.guesstimateDays ?? 0
      total.full += own
      if (!filtered || matches(node)) total.shown += own
      if (!node.placedAt) undated += 1
      continue
    }
    const kids = kidsOf(node)
    for (let i = kids.length - 1; i >= 0; i--) stack.push(kids[i])
  }

  return {
    rows,
    milestones: settings.milestones ? sortMilestones(milestones) : [],
    total,
    undatedOmitted: stage !== undefined ? undated : 0,
    filtered,
  }
}

import type { PageNode, Person, Rollups, Tier } from '../../plan/types'

export interface PlanTreeProps {
  nodes: readonly PageNode[]
  rollups: Rollups
  conflicts: ReadonlySet<number>
  tiers: readonly Tier[]
  people: readonly Person[]
  loading: boolean
}

// The selection is not an event: the tree sets it through `useSelection`.
export type PlanTreeEmits = {
  'add-child': [parentId: number | null, title: string]
  rename: [id: number, title: string]
  delete: [id: number]
  move: [id: number, parentId: number | null, index: number]
  'open-help': []
}

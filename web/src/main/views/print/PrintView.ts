import type { Milestone, PageNode, Person, PrintSettings, Tier } from '../../plan/types'

export interface PrintViewProps {
  nodes: readonly PageNode[]
  milestones: readonly Milestone[]
  people: readonly Person[]
  tiers: readonly Tier[]
  planNote: string
  settings: PrintSettings
}

// The whole settings: the Workspace shows them at once, before they are saved.
export type PrintViewEmits = {
  update: [settings: PrintSettings]
}

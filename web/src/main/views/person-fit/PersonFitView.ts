import type { PageNode, Person, Rollups } from '../../plan/types'

export type { FitSelection } from '../../plan/fitWeeks'
import type { FitSelection } from '../../plan/fitWeeks'

export interface PersonFitViewProps {
  nodes: readonly PageNode[]
  rollups: Rollups
  people: readonly Person[]
  roleSuggestions: readonly string[]
  selection: FitSelection
  respectWeekends: boolean
}

// Only the fields the user changed; the Workspace adds the rest as they then stand.
export type PersonChange = Partial<Pick<Person, 'name' | 'roles' | 'blocks'>>

export type PersonFitViewEmits = {
  'add-person': [name: string]
  'update-person': [id: number, change: PersonChange]
  'delete-person': [id: number]
  'select-fit': [selection: FitSelection]
  'open-help': []
}

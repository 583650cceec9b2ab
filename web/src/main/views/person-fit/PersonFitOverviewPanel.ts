import type { PageNode, Person, Rollups } from '../../plan/types'

export interface PersonFitOverviewPanelProps {
  nodes: readonly PageNode[]
  rollups: Rollups
  people: readonly Person[]
  respectWeekends: boolean
}

import type { PageNode, Person } from '../../plan/types'
import type { FitSelection } from './PersonFitView'

export interface PersonFitSummaryPanelProps {
  nodes: readonly PageNode[]
  people: readonly Person[]
  selection: NonNullable<FitSelection>
}

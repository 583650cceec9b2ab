import type { Milestone, PageNode, Rollups } from '../../plan/types'

export interface TimelineViewProps {
  nodes: readonly PageNode[]
  rollups: Rollups
  conflicts: ReadonlySet<number>
  milestones: readonly Milestone[]
  respectWeekends: boolean
  // Changes with every re-read of the plan, whether the view's data changed or not.
  planReads?: number
}

// Only the fields the user changed; the Workspace adds the rest as they then stand.
export type MilestoneChange = Partial<Pick<Milestone, 'title' | 'date'>>

export type TimelineViewEmits = {
  reschedule: [id: number, date: string]
  select: [id: number]
  'add-milestone': [title: string, date: string]
  'update-milestone': [id: number, change: MilestoneChange]
  'delete-milestone': [id: number]
  'update-respect-weekends': [value: boolean]
  'open-help': []
}

// What the Timeline view takes and what it reports; the Workspace's handler
// group for it is typed from here.
import type { Milestone, PageNode, Rollups } from '../../plan/types'

export interface TimelineViewProps {
  nodes: readonly PageNode[]
  rollups: Rollups
  conflicts: ReadonlySet<number>
  milestones: readonly Milestone[]
  respectWeekends: boolean
}

export type MilestoneChange = Partial<Pick<Milestone, 'title' | 'date'>>

export interface TimelineViewEmits {
  reschedule: [id: number, date: string]
  select: [id: number]
  'add-milestone': [title: string, date: string]
  'update-milestone': [id: number, change: MilestoneChange]
  'delete-milestone': [id: number]
  'update-respect-weekends': [value: boolean]
  'open-help': []
}

// The Workspace's side of each event.
export interface TimelineHandlers {
  reschedule(id: number, date: string): unknown
  select(id: number): unknown
  addMilestone(title: string, date: string): unknown
  updateMilestone(id: number, change: MilestoneChange): unknown
  deleteMilestone(id: number): unknown
  updateRespectWeekends(value: boolean): unknown
  openHelp(): unknown
}

// Date fields take years of four digits only, so no typed date stretches the
// calendar without bound.
export const MIN_DATE = '1000-01-01'
export const MAX_DATE = '9999-12-31'

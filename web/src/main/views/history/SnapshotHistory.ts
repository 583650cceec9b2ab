import type { SnapshotSummary } from '../../plan/snapshotChanges'
import type { Milestone, PageNode, PageSnapshot, Person, PlanData } from '../../plan/types'

export interface SnapshotHistoryProps {
  snapshots: readonly PageSnapshot[]
  currentNodes: readonly PageNode[]
  currentMilestones: readonly Milestone[]
  currentPeople: readonly Person[]
  currentNote: string
  autoSnapshotOnRestore: boolean
  // Called only for the rows shown expanded.
  summaryOf: (data: PlanData) => SnapshotSummary
}

export type SnapshotHistoryEmits = {
  close: []
  'enable-auto-snapshot': []
  rename: [id: number, label: string | null]
  delete: [id: number]
  restore: [id: number]
}

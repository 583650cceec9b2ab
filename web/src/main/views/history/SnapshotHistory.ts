import type { Milestone, PageNode, PageSnapshot, Person } from '../../plan/types'

export interface SnapshotHistoryProps {
  snapshots: readonly PageSnapshot[]
  currentNodes: readonly PageNode[]
  currentMilestones: readonly Milestone[]
  currentPeople: readonly Person[]
  currentNote: string
  autoSnapshotOnRestore: boolean
}

export type SnapshotHistoryEmits = {
  close: []
  'enable-auto-snapshot': []
  rename: [id: number, label: string | null]
  delete: [id: number]
  restore: [id: number]
}

// The page's forms of the plan's records. Nodes, snapshots and the program
// information are mapped to camelCase by the command client; every other
// record keeps the native side's field names.

export interface PageNode {
  id: number
  parentId: number | null
  order: number
  title: string
  roles: string[]
  guesstimateDays: number | null
  note: string | null
  placedAt: string | null
}

export interface Milestone {
  id: number
  title: string
  date: string
}

export interface DateRange {
  from: string
  to: string
}

export interface Person {
  id: number
  name: string
  roles: string[]
  blocks: DateRange[]
}

export interface Tier {
  name: string
  short: string
  note: string
}

export interface PrintSettings {
  rows: string
  layout: string
  density: string
  tier: string
  days: string
  page_per_phase: boolean
  roles: boolean
  dates: boolean
  notes: boolean
  ticks: boolean
  milestones: boolean
  plan_note: boolean
  part: number | null
  stage: number | null
  who: string | null
}

// A node as the native side answers it, kept unmapped inside snapshot data.
export interface StoredNode {
  id: number
  parent_id: number | null
  order: number
  title: string
  roles: string[]
  guesstimate_days: number | null
  note: string | null
  placed_at: string | null
}

export interface PlanData {
  nodes: StoredNode[]
  milestones: Milestone[]
  people: Person[]
  tiers: Tier[]
  respect_weekends: boolean
  note: string
}

export interface PageSnapshot {
  id: number
  takenAt: number
  label: string | null
  data: PlanData
}

export interface AppInfo {
  name: string
  version: string
  identifier: string
  dataDir: string
  debugBuild: boolean
}

// A calendar day as the UTC midnight of its date, in milliseconds since 1970.
export type Day = number

// Node id → rollup; every node of the list has an entry.
export type Rollups = Map<number, number | null>

export interface VisibleRow {
  node: PageNode
  depth: number
}

// The arguments `move_node` takes for a drop in the tree.
export interface DropPosition {
  parentId: number | null
  index: number
}

export interface TimelineRange {
  start: Day
  days: number
}

export interface LaneItem {
  id: number
  offsetDays: number
}

export interface LaneAssignment {
  id: number
  lane: number
}

export interface LeafTask {
  nodeId: number
  path: string[]
  days: number
}

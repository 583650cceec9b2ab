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

type ChoiceField = 'rows' | 'layout' | 'density' | 'tier' | 'days'
type FlagField = 'roles' | 'dates' | 'notes' | 'ticks' | 'milestones' | 'plan_note'

// The switches of the display band, in order, with their values' labels.
export const SWITCHES: { field: ChoiceField; label: string; choices: { value: string; label: string }[] }[] = [
  { field: 'rows', label: 'print.rows', choices: [{ value: 'all', label: 'print.rowsAll' }, { value: 'leaves', label: 'print.rowsLeaves' }] },
  { field: 'layout', label: 'print.layout', choices: [{ value: 'indent', label: 'print.indented' }, { value: 'flat', label: 'print.flat' }] },
  {
    field: 'density',
    label: 'print.density',
    choices: [
      { value: 'normal', label: 'print.normal' },
      { value: 'compact', label: 'print.compact' },
      { value: 'tight', label: 'print.tight' },
    ],
  },
  {
    field: 'tier',
    label: 'print.tier',
    choices: [
      { value: 'off', label: 'print.off' },
      { value: 'code', label: 'print.code' },
      { value: 'full', label: 'print.full' },
    ],
  },
  {
    field: 'days',
    label: 'print.days',
    choices: [
      { value: 'none', label: 'print.off' },
      { value: 'leaves', label: 'print.daysLeaves' },
      { value: 'rollup', label: 'print.daysRollup' },
    ],
  },
]

// The check boxes of the details band, in order.
export const FLAGS: { field: FlagField; label: string }[] = [
  { field: 'roles', label: 'print.roles' },
  { field: 'dates', label: 'print.dates' },
  { field: 'notes', label: 'print.notes' },
  { field: 'ticks', label: 'print.ticks' },
  { field: 'milestones', label: 'print.milestones' },
  { field: 'plan_note', label: 'print.planNote' },
]

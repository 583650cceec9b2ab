// For tests: the nine reads that refresh the plan, in the order they are issued.
export const READS = [
  'list_nodes',
  'list_milestones',
  'list_people',
  'list_snapshots',
  'list_tiers',
  'get_respect_weekends',
  'get_plan_note',
  'get_auto_snapshot_on_restore',
  'get_print_settings',
]

// After a command that leaves the snapshot list as it was: the eight others.
export const READS_KEEPING_SNAPSHOTS = READS.filter((r) => r !== 'list_snapshots')

import type { Tier } from '../../plan/types'

export interface SettingsPanelProps {
  tiers: readonly Tier[]
  // Changes with every re-read of the plan, whether the tiers changed or not.
  planReads?: number
}

export type SettingsPanelEmits = {
  close: []
  'update-tiers': [tiers: Tier[]]
  'open-help': []
  'open-plan': []
  'save-plan-as': []
}

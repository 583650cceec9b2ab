import type { Tier } from '../../plan/types'

export interface SettingsPanelProps {
  tiers: readonly Tier[]
}

export type SettingsPanelEmits = {
  close: []
  'update-tiers': [tiers: Tier[]]
  'open-help': []
  'open-plan': []
  'save-plan-as': []
}

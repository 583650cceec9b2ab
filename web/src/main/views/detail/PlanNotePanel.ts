export interface PlanNotePanelProps {
  note: string
}

export type PlanNotePanelEmits = {
  update: [note: string]
}

export interface HelpPanelProps {
  openCategory: string | null
}

export type HelpPanelEmits = {
  close: []
}

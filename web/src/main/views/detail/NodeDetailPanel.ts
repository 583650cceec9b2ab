import type { PageNode } from '../../plan/types'

export interface NodeDetailPanelProps {
  node: PageNode
  roleSuggestions: readonly string[]
  rollup: number | null
  hasChildren: boolean
}

// Only the fields the user changed; the Workspace adds the rest as they then stand.
export type NodeChange = Partial<Pick<PageNode, 'title' | 'roles' | 'guesstimateDays' | 'note' | 'placedAt'>>

export type NodeDetailPanelEmits = {
  update: [id: number, change: NodeChange]
}

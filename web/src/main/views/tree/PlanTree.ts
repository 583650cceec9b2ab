// The tree view's interface: what the Workspace passes in, what the view
// reports, and the values it shares with its rows.
import type { InjectionKey, Ref } from 'vue'
import type { PageNode, Person, Rollups, Tier } from '../../plan/types'

export interface PlanTreeProps {
  nodes: readonly PageNode[]
  rollups: Rollups
  conflicts: ReadonlySet<number>
  tiers: readonly Tier[]
  people: readonly Person[]
  loading: boolean
}

// The selection is not an event: the tree sets it through the shared selection.
export type PlanTreeEmits = {
  'add-child': [parentId: number | null, title: string]
  rename: [id: number, title: string]
  delete: [id: number]
  move: [id: number, parentId: number | null, index: number]
  'open-help': []
}

// A row's own events; moves come from the view's drag.
export type PlanTreeNodeEmits = {
  'add-child': [parentId: number, title: string]
  rename: [id: number, title: string]
  delete: [id: number]
  select: [id: number]
}

// What one row shows besides its node, worked out by the view for the rows it makes.
export interface PlanTreeNodeProps {
  node: PageNode
  depth: number
  // The top of the row's slot in the list, px.
  top: number
  // How far the guide lines of the levels this row shares with the next one
  // reach past the row, over the space between them, px.
  gapBelow: number
  sharedLevels: number
  hasChildren: boolean
  collapsed: boolean
  rollup: number | null
  conflict: boolean
  selected: boolean
  dragged: boolean
}

// What every row reads from the view.
export interface TreeRowsContext {
  // The rows' fixed texts, looked up once for all of them.
  texts: Readonly<Ref<RowTexts>>
  tiers: Readonly<Ref<readonly Tier[]>>
  // A row with its rename field or add-child line open stays made while it is
  // scrolled out of view, with the height it has then.
  setOpen(id: number, open: boolean): void
  setHeight(id: number, px: number): void
  // Which rows have the add-child line open: the margins below it differ.
  setAddLine(id: number, open: boolean): void
  // The add-child text kept after Escape, which outlives the row's element.
  childDrafts: Map<number, string>
}

export interface RowTexts {
  expand: string
  collapse: string
  delete: string
  addChild: string
  addChildPlaceholder: string
  add: string
  conflict: string
}

export const suppressNextClickKey: InjectionKey<Ref<boolean>> = Symbol('suppressNextClick')
export const collapsedIdsKey: InjectionKey<Set<number>> = Symbol('collapsedIds')
export const startPotentialDragKey: InjectionKey<(id: number, event: PointerEvent) => void> =
  Symbol('startPotentialDrag')
export const treeRowsKey: InjectionKey<TreeRowsContext> = Symbol('treeRows')

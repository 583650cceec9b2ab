// The tree view's interface: what the Workspace passes in, what the view
// reports, and the values it shares with its rows.
import type { InjectionKey, Ref, ShallowRef } from 'vue'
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

// A row's own events; `move` is passed up from below, never raised by a row.
export type PlanTreeNodeEmits = {
  'add-child': [parentId: number, title: string]
  rename: [id: number, title: string]
  delete: [id: number]
  select: [id: number]
  move: [id: number, parentId: number | null, index: number]
}

// Lists of more children than this give each row a layer of its own that
// skips its layout off screen; shorter ones are laid out whole.
export const MANY_ROWS = 1000

// What one row shows of the plan and of the view's state besides its node.
export interface RowState {
  children: readonly PageNode[]
  rollup: number | null
  conflict: boolean
  selected: boolean
  dragged: boolean
  // The rows shown below this one, which size its branch while off screen.
  rowsBelow: number
}

// What every row reads. Rows get it from the view instead of as properties,
// and each row's state is a value of its own that the view replaces only when
// it changed: a re-read plan or a new selection then re-renders only the rows
// it concerns, not thousands of rows that each look again.
export interface TreeRowsContext {
  rowState(id: number): Readonly<ShallowRef<RowState>>
  // The rows' fixed texts, looked up once for all of them.
  texts: Readonly<Ref<RowTexts>>
  tiers: Readonly<Ref<readonly Tier[]>>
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

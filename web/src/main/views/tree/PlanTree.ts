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

// A row's own events; `move` is passed up from below, never raised by a row.
export type PlanTreeNodeEmits = {
  'add-child': [parentId: number, title: string]
  rename: [id: number, title: string]
  delete: [id: number]
  select: [id: number]
  move: [id: number, parentId: number | null, index: number]
}

// What every row reads of the plan. Rows get these from the view instead of as
// properties, so a re-read plan re-renders only the rows whose own node, child
// list or figures changed.
export interface TreeRowsContext {
  childrenOf(id: number | null): readonly PageNode[]
  rollups: Readonly<Ref<Rollups>>
  conflicts: Readonly<Ref<ReadonlySet<number>>>
  tiers: Readonly<Ref<readonly Tier[]>>
}

export const draggedIdKey: InjectionKey<Readonly<Ref<number | null>>> = Symbol('draggedId')
export const suppressNextClickKey: InjectionKey<Ref<boolean>> = Symbol('suppressNextClick')
export const collapsedIdsKey: InjectionKey<Set<number>> = Symbol('collapsedIds')
export const startPotentialDragKey: InjectionKey<(id: number, event: PointerEvent) => void> =
  Symbol('startPotentialDrag')
export const treeRowsKey: InjectionKey<TreeRowsContext> = Symbol('treeRows')

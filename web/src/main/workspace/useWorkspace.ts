import { computed, watch } from 'vue'
import * as api from '../api/commands'
import { appMeta } from '../appMeta'
import { planTitle } from '../markdown'
import { snapshotSummary, type SnapshotSummary } from '../plan/snapshotChanges'
import type { PlanData } from '../plan/types'
import { useLayoutState, type DetailTab } from './useLayoutState'
import { usePlanState } from './usePlanState'
import {
  detailHandlers,
  helpHandlers,
  historyHandlers,
  personFitHandlers,
  printHandlers,
  settingsHandlers,
  timelineHandlers,
  treeHandlers,
} from './workspaceHandlers'

export type { DetailTab, HelpKey, ViewName } from './useLayoutState'
export { helpCategoryOf, helpPaneInitialWidth } from './useLayoutState'
export type { FitSelection } from '../views/person-fit/PersonFitView'

export function documentTitle(note: string): string {
  const title = planTitle(note)
  return title === null ? appMeta.name : `${title} — ${appMeta.name}`
}

// The Workspace's state: the plan with its runner, the layout around it, the
// values that need both, and one handler group per view.
export function useWorkspace() {
  const plan = usePlanState()
  const layout = useLayoutState()
  const { nodes } = plan
  const { view, selectedId, detailTab, fitSelection } = layout

  const selectedNode = computed(() => {
    const id = selectedId.value
    // Nothing selected is the common case and needs no pass over the plan.
    return id === null ? null : (nodes.value.find((n) => n.id === id) ?? null)
  })
  const hasChildren = computed(() => {
    const node = selectedNode.value
    return node !== null && nodes.value.some((n) => n.parentId === node.id)
  })
  const selectedTabEnabled = computed(
    () => view.value !== 'print' && (view.value === 'person-fit' || selectedNode.value !== null),
  )
  const activeTab = computed<DetailTab>(() =>
    detailTab.value === 'selected' && selectedTabEnabled.value ? 'selected' : 'plan',
  )

  // What the detail pane shows below its tabs, the first rule that applies.
  const detailContent = computed<'fit-summary' | 'fit-overview' | 'node' | 'plan-note'>(() => {
    if (activeTab.value === 'selected' && view.value === 'person-fit')
      return fitSelection.value ? 'fit-summary' : 'fit-overview'
    if (activeTab.value === 'selected' && selectedNode.value) return 'node'
    return 'plan-note'
  })

  // A snapshot's data never changes, and an unchanged snapshot keeps its data
  // object over re-reads: its summary is worked out once, when its details are
  // first shown.
  const summaries = new WeakMap<PlanData, SnapshotSummary>()
  function snapshotSummaryOf(data: PlanData): SnapshotSummary {
    let summary = summaries.get(data)
    if (summary === undefined) {
      summary = snapshotSummary({ nodes: data.nodes.map(api.toPageNode), milestones: data.milestones, people: data.people })
      summaries.set(data, summary)
    }
    return summary
  }

  watch(
    plan.planNote,
    (note) => {
      document.title = documentTitle(note)
    },
    { immediate: true },
  )

  return {
    ...plan,
    ...layout,
    selectedNode,
    hasChildren,
    selectedTabEnabled,
    activeTab,
    detailContent,
    snapshotSummaryOf,
    tree: treeHandlers(plan, layout),
    timeline: timelineHandlers(plan, layout),
    personFit: personFitHandlers(plan, layout),
    print: printHandlers(plan),
    detail: detailHandlers(plan),
    history: historyHandlers(plan, layout),
    settings: settingsHandlers(plan, layout),
    help: helpHandlers(layout),
    saveSnapshot: () => plan.runAndRefresh(() => api.createSnapshot(null)),
  }
}

export type WorkspaceState = ReturnType<typeof useWorkspace>

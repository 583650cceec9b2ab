// The Workspace's handler group for each view: what each event of the view
// does, typed by the view's emits so that vue-tsc checks the wiring.
import * as api from '../api/commands'
import { exportPlanToFile, importPlanFromFile } from './runner'
import type { NodeDetailPanelEmits } from '../views/detail/NodeDetailPanel'
import type { PlanNotePanelEmits } from '../views/detail/PlanNotePanel'
import type { Handlers } from '../views/handlers'
import type { HelpPanelEmits } from '../views/help/HelpPanel'
import type { SnapshotHistoryEmits } from '../views/history/SnapshotHistory'
import type { PersonFitViewEmits } from '../views/person-fit/PersonFitView'
import type { PrintViewEmits } from '../views/print/PrintView'
import type { SettingsPanelEmits } from '../views/settings/SettingsPanel'
import type { TimelineViewEmits } from '../views/timeline/TimelineView'
import type { PlanTreeEmits } from '../views/tree/PlanTree'
import type { WorkspaceLayout } from './useLayoutState'
import type { WorkspacePlan } from './usePlanState'

export function treeHandlers(plan: WorkspacePlan, layout: WorkspaceLayout) {
  const run = plan.runAndRefresh
  return {
    addChild: (parentId: number | null, title: string) => run(() => api.createNode(parentId, title)),
    rename: (id: number, title: string) => plan.editNode(id, { title }),
    delete: (id: number) => {
      if (layout.selectedId.value === id) layout.selectedId.value = null
      return run(() => api.deleteNode(id))
    },
    move: (id: number, parentId: number | null, index: number) => run(() => api.moveNode(id, parentId, index)),
    openHelp: () => layout.openHelp('tree'),
  } satisfies Handlers<PlanTreeEmits>
}

export function timelineHandlers(plan: WorkspacePlan, layout: WorkspaceLayout) {
  const run = plan.runAndRefresh
  return {
    reschedule: (id: number, date: string) => plan.editNode(id, { placedAt: date }),
    select: (id: number) => {
      layout.selectedId.value = id
    },
    addMilestone: (title: string, date: string) => run(() => api.createMilestone(title, date)),
    updateMilestone: plan.editMilestone,
    deleteMilestone: (id: number) => run(() => api.deleteMilestone(id)),
    updateRespectWeekends: (value: boolean) => run(() => api.setRespectWeekends(value)),
    openHelp: () => layout.openHelp('timeline'),
  } satisfies Handlers<TimelineViewEmits>
}

export function personFitHandlers(plan: WorkspacePlan, layout: WorkspaceLayout) {
  const run = plan.runAndRefresh
  return {
    addPerson: (name: string) => run(() => api.createPerson(name)),
    updatePerson: plan.editPerson,
    deletePerson: (id: number) => run(() => api.deletePerson(id)),
    selectFit: (selection) => {
      layout.fitSelection.value = selection
    },
    openHelp: () => layout.openHelp('person-fit'),
  } satisfies Handlers<PersonFitViewEmits>
}

export function printHandlers(plan: WorkspacePlan) {
  return { update: plan.updatePrintSettings } satisfies Handlers<PrintViewEmits>
}

// The node editor's and the plan note's `update`.
export function detailHandlers(plan: WorkspacePlan) {
  return {
    updateNode: plan.editNode,
    updatePlanNote: (note: string) => plan.runAndRefresh(() => api.setPlanNote(note)),
  } satisfies {
    updateNode: Handlers<NodeDetailPanelEmits>['update']
    updatePlanNote: Handlers<PlanNotePanelEmits>['update']
  }
}

// `open` is the History button's; the rest are the dialog's events.
export function historyHandlers(plan: WorkspacePlan, layout: WorkspaceLayout) {
  const run = plan.runAndRefresh
  return {
    open: () => {
      layout.historyOpen.value = true
    },
    close: () => {
      layout.historyOpen.value = false
    },
    enableAutoSnapshot: () => run(api.enableAutoSnapshotOnRestore),
    rename: (id: number, label: string | null) => run(() => api.renameSnapshot(id, label)),
    delete: (id: number) => run(() => api.deleteSnapshot(id)),
    restore: async (id: number) => {
      await run(() => api.restoreSnapshot(id))
      layout.selectedId.value = null
      layout.fitSelection.value = null
      layout.historyOpen.value = false
    },
  } satisfies Handlers<SnapshotHistoryEmits> & { open: () => void }
}

export function settingsHandlers(plan: WorkspacePlan, layout: WorkspaceLayout) {
  const run = plan.runAndRefresh
  return {
    close: () => {
      layout.settingsOpen.value = false
    },
    updateTiers: (list) => run(() => api.setTiers(list)),
    openHelp: () => layout.openHelp('settings'),
    openPlan: () =>
      run(
        importPlanFromFile((path) => {
          layout.importedFromPath.value = path
          layout.settingsOpen.value = false
        }),
      ),
    savePlanAs: () => run(exportPlanToFile()),
  } satisfies Handlers<SettingsPanelEmits>
}

export function helpHandlers(layout: WorkspaceLayout) {
  return {
    close: () => {
      layout.helpOpen.value = false
    },
  } satisfies Handlers<HelpPanelEmits>
}

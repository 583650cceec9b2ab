import { computed, provide, ref, shallowRef, watch, type Ref } from 'vue'
import * as api from '../api/commands'
import { appMeta } from '../appMeta'
import { planTitle } from '../markdown'
import { usePageState } from '../pageState'
import { createPendingEdits } from '../pendingEdits'
import { collectRoles, computeRollups, findConflicts } from '../plan/computations'
import type { DateRange, Milestone, PageNode, Person, PrintSettings, Tier } from '../plan/types'
import {
  createRunner,
  emptyPlanState,
  exportPlanToFile,
  importPlanFromFile,
  planReads,
  type Command,
  type PlanState,
} from '../runner'
import { usePanelResize } from './usePanelResize'

export type ViewName = 'tree' | 'timeline' | 'person-fit' | 'print'
export type DetailTab = 'plan' | 'selected'
export type FitSelection = { kind: 'person'; id: number } | { kind: 'role'; role: string } | null
export type HelpKey = 'tree' | 'timeline' | 'person-fit' | 'settings'

// Views below the workspace read and set the selection under this key.
export const SELECTED_ID = 'selectedId'

const HELP_CATEGORIES: Record<HelpKey, string> = {
  tree: 'Tree',
  timeline: 'Timeline',
  'person-fit': 'Person-fit',
  settings: 'Settings',
}

export function helpCategoryOf(key: HelpKey): string {
  return HELP_CATEGORIES[key]
}

// min(420, 0.35 × width rounded half up), in integers: 0.35 × 700 is 244.99… in floating point.
export function helpPaneInitialWidth(innerWidth: number): number {
  return Math.min(420, Math.floor((35 * Math.round(innerWidth) + 50) / 100))
}

export function documentTitle(note: string): string {
  const title = planTitle(note)
  return title === null ? appMeta.name : `${title} — ${appMeta.name}`
}

type NodeFields = Pick<PageNode, 'id' | 'title' | 'roles' | 'guesstimateDays' | 'note' | 'placedAt'>

export function useWorkspace() {
  const { importedFromPath, settingsOpen } = usePageState()

  const initial = emptyPlanState()
  const nodes = shallowRef(initial.nodes)
  const milestones = shallowRef(initial.milestones)
  const people = shallowRef(initial.people)
  const snapshots = shallowRef(initial.snapshots)
  const tiers = shallowRef(initial.tiers)
  const respectWeekends = ref(initial.respectWeekends)
  const planNote = ref(initial.planNote)
  const autoSnapshotOnRestore = ref(initial.autoSnapshotOnRestore)
  const printSettings = shallowRef<PrintSettings | null>(initial.printSettings)
  const error = ref<string | null>(null)
  const loading = ref(true)
  const view = ref<ViewName>('tree')
  const historyOpen = ref(false)
  const helpOpen = ref(false)
  const detailTab = ref<DetailTab>('selected')
  const helpCategory = ref<string | null>(null)
  const selectedId = ref<number | null>(null)
  const fitSelection = shallowRef<FitSelection>(null)

  provide<Ref<number | null>>(SELECTED_ID, selectedId)

  const rollups = computed(() => computeRollups(nodes.value))
  const roleSuggestions = computed(() => collectRoles(nodes.value))
  const conflicts = computed(() => findConflicts(nodes.value, rollups.value, respectWeekends.value))
  const selectedNode = computed(() => nodes.value.find((n) => n.id === selectedId.value) ?? null)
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

  const edits = createPendingEdits()
  const PRINT = 'print'

  function apply(state: PlanState): void {
    nodes.value = state.nodes
    milestones.value = state.milestones
    people.value = state.people
    snapshots.value = state.snapshots
    tiers.value = state.tiers
    respectWeekends.value = state.respectWeekends
    planNote.value = state.planNote
    autoSnapshotOnRestore.value = state.autoSnapshotOnRestore
    // Reads that predate a print change still on its way would flip the
    // options the user just chose back for a moment.
    printSettings.value = edits.inFlight<PrintSettings>(PRINT) ?? state.printSettings
  }

  const runAndRefresh = createRunner({
    read: async () => {
      const mark = edits.mark()
      return { mark, state: await planReads() }
    },
    apply: ({ mark, state }) => {
      edits.settle(mark)
      apply(state)
    },
    setError: (message) => {
      error.value = message
    },
  })

  function tracked<T extends object>(key: string, sent: T, send: (record: T) => Promise<unknown>): Command {
    const token = edits.begin(key, sent)
    return async () => {
      try {
        await send(sent)
      } catch (e) {
        edits.failed(token)
        throw e
      }
      edits.succeeded(token)
    }
  }

  // Whole-record changes go through here so that one in flight is not undone by the next.
  function editNode(next: NodeFields) {
    const key = `node:${next.id}`
    const base = nodes.value.find((n) => n.id === next.id)
    const merged = edits.merge<NodeFields>(key, base && pickNode(base), next)
    return runAndRefresh(
      tracked(key, merged, (n) => api.updateNode(n.id, n.title, n.roles, n.guesstimateDays, n.note, n.placedAt)),
    )
  }

  function editPerson(next: Person) {
    const key = `person:${next.id}`
    const merged = edits.merge(key, people.value.find((p) => p.id === next.id), next)
    return runAndRefresh(tracked(key, merged, (p) => api.updatePerson(p.id, p.name, p.roles, p.blocks)))
  }

  function editMilestone(next: Milestone) {
    const key = `milestone:${next.id}`
    const merged = edits.merge(key, milestones.value.find((m) => m.id === next.id), next)
    return runAndRefresh(tracked(key, merged, (m) => api.updateMilestone(m.id, m.title, m.date)))
  }

  function changeNode(id: number, change: Partial<NodeFields>) {
    const node = nodes.value.find((n) => n.id === id)
    if (!node) return Promise.resolve(false)
    return editNode({ ...pickNode(node), ...change })
  }

  function openHelp(key: HelpKey): void {
    settingsOpen.value = false
    helpCategory.value = helpCategoryOf(key)
    helpOpen.value = true
  }

  const tree = {
    addChild: (parentId: number | null, title: string) => runAndRefresh(() => api.createNode(parentId, title)),
    rename: (id: number, title: string) => changeNode(id, { title }),
    delete: (id: number) => {
      if (selectedId.value === id) selectedId.value = null
      return runAndRefresh(() => api.deleteNode(id))
    },
    move: (id: number, parentId: number | null, index: number) =>
      runAndRefresh(() => api.moveNode(id, parentId, index)),
    openHelp: () => openHelp('tree'),
  }

  const timeline = {
    reschedule: (id: number, date: string) => changeNode(id, { placedAt: date }),
    select: (id: number) => {
      selectedId.value = id
    },
    addMilestone: (title: string, date: string) => runAndRefresh(() => api.createMilestone(title, date)),
    updateMilestone: (id: number, title: string, date: string) => editMilestone({ id, title, date }),
    deleteMilestone: (id: number) => runAndRefresh(() => api.deleteMilestone(id)),
    updateRespectWeekends: (value: boolean) => runAndRefresh(() => api.setRespectWeekends(value)),
    openHelp: () => openHelp('timeline'),
  }

  const personFit = {
    addPerson: (name: string) => runAndRefresh(() => api.createPerson(name)),
    updatePerson: (id: number, name: string, roles: string[], blocks: DateRange[]) =>
      editPerson({ id, name, roles, blocks }),
    deletePerson: (id: number) => runAndRefresh(() => api.deletePerson(id)),
    selectFit: (selection: FitSelection) => {
      fitSelection.value = selection
    },
    openHelp: () => openHelp('person-fit'),
  }

  const print = {
    update: (settings: PrintSettings) => {
      printSettings.value = settings
      return runAndRefresh(tracked(PRINT, settings, api.setPrintSettings))
    },
  }

  const detail = {
    updateNode: (
      id: number,
      title: string,
      roles: string[],
      guesstimateDays: number | null,
      note: string | null,
      placedAt: string | null,
    ) => editNode({ id, title, roles, guesstimateDays, note, placedAt }),
    updatePlanNote: (note: string) => runAndRefresh(() => api.setPlanNote(note)),
  }

  const history = {
    open: () => {
      historyOpen.value = true
    },
    close: () => {
      historyOpen.value = false
    },
    enableAutoSnapshot: () => runAndRefresh(api.enableAutoSnapshotOnRestore),
    rename: (id: number, label: string | null) => runAndRefresh(() => api.renameSnapshot(id, label)),
    delete: (id: number) => runAndRefresh(() => api.deleteSnapshot(id)),
    restore: async (id: number) => {
      await runAndRefresh(() => api.restoreSnapshot(id))
      selectedId.value = null
      fitSelection.value = null
      historyOpen.value = false
    },
  }

  const settings = {
    close: () => {
      settingsOpen.value = false
    },
    updateTiers: (list: Tier[]) => runAndRefresh(() => api.setTiers(list)),
    openHelp: () => openHelp('settings'),
    openPlan: () =>
      runAndRefresh(
        importPlanFromFile((path) => {
          importedFromPath.value = path
          settingsOpen.value = false
        }),
      ),
    savePlanAs: () => runAndRefresh(exportPlanToFile()),
  }

  const saveSnapshot = () => runAndRefresh(() => api.createSnapshot(null))
  const closeHelp = () => {
    helpOpen.value = false
  }

  watch(selectedId, (id, previous) => {
    if (id !== null && id !== previous) detailTab.value = 'selected'
  })
  watch(view, (v) => {
    if (v === 'person-fit') detailTab.value = 'selected'
  })
  watch(
    planNote,
    (note) => {
      document.title = documentTitle(note)
    },
    { immediate: true },
  )

  const detailPane = usePanelResize({ initialWidth: 320, min: 220, max: 520, growDirection: 'left' })
  const helpPane = usePanelResize({
    initialWidth: helpPaneInitialWidth(window.innerWidth),
    min: 260,
    max: 640,
    growDirection: 'left',
  })

  function start(): Promise<void> {
    return runAndRefresh().then(() => {
      loading.value = false
    })
  }

  return {
    nodes,
    milestones,
    people,
    snapshots,
    tiers,
    respectWeekends,
    planNote,
    autoSnapshotOnRestore,
    printSettings,
    error,
    loading,
    view,
    historyOpen,
    helpOpen,
    detailTab,
    helpCategory,
    selectedId,
    fitSelection,
    settingsOpen,
    importedFromPath,
    rollups,
    roleSuggestions,
    conflicts,
    selectedNode,
    hasChildren,
    selectedTabEnabled,
    activeTab,
    detailContent,
    runAndRefresh,
    tree,
    timeline,
    personFit,
    print,
    detail,
    history,
    settings,
    saveSnapshot,
    closeHelp,
    detailPane,
    helpPane,
    start,
  }
}

function pickNode(n: PageNode): NodeFields {
  return {
    id: n.id,
    title: n.title,
    roles: n.roles,
    guesstimateDays: n.guesstimateDays,
    note: n.note,
    placedAt: n.placedAt,
  }
}

export type WorkspaceState = ReturnType<typeof useWorkspace>

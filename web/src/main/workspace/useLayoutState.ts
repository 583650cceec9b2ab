import { ref, shallowRef, watch, watchEffect } from 'vue'
import { usePageState } from './pageState'
import type { FitSelection } from '../views/person-fit/PersonFitView'
import { fitPanes, usePanelResize, type PanelResize } from '../composables/usePanelResize'
import { provideSelection } from '../composables/useSelection'

export type ViewName = 'tree' | 'timeline' | 'person-fit' | 'print'
export type DetailTab = 'plan' | 'selected'
export type HelpKey = 'tree' | 'timeline' | 'person-fit' | 'settings'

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

// The main pane keeps this much while the side panes can give way; below
// it the tree's titles and the view switcher no longer fit.
export const MAIN_PANE_KEEPS = 420
export const SPLITTER_WIDTH = 9

// How wide the two side panes are shown in a workspace `inner` pixels wide:
// the detail pane gives way first (to its minimum, then folded), then the
// help pane (to its minimum). A detail pane the user opened while folded
// keeps its minimum and the help pane gives way before it.
export function fitSidePanes(
  inner: number,
  detail: PanelResize,
  help: PanelResize | null,
  detailWanted: boolean,
): { detail: number | null; help: number | null } {
  const splitters = SPLITTER_WIDTH * (help ? 2 : 1)
  const space = inner - splitters - MAIN_PANE_KEEPS
  const d = { width: detail.collapsed.value ? 0 : detail.width.value, min: detail.min, canFold: !detailWanted }
  const h = { width: help && !help.collapsed.value ? help.width.value : 0, min: help?.min ?? 0, canFold: false }
  const [dw, hw] = detailWanted ? fitPanes(space, [h, d]).reverse() : fitPanes(space, [d, h])
  return {
    detail: detail.collapsed.value ? null : dw,
    help: help && !help.collapsed.value ? hw : null,
  }
}

// What the window shows around the plan: the view, the selections, the
// dialogs and the panes. Lost when the page closes.
export function useLayoutState() {
  const { importedFromPath, settingsOpen } = usePageState()
  const view = ref<ViewName>('tree')
  const historyOpen = ref(false)
  const helpOpen = ref(false)
  const detailTab = ref<DetailTab>('selected')
  const helpCategory = ref<string | null>(null)
  const selectedId = provideSelection()
  const fitSelection = shallowRef<FitSelection>(null)

  const detailPane = usePanelResize({ initialWidth: 320, min: 220, max: 520, growDirection: 'left' })
  const helpPane = usePanelResize({
    initialWidth: helpPaneInitialWidth(window.innerWidth),
    min: 260,
    max: 640,
    growDirection: 'left',
  })

  // The workspace's inner width, once it has been laid out.
  const workspaceWidth = ref<number | null>(null)
  const detailWanted = ref(false)
  detailPane.setOnUnfold(() => {
    detailWanted.value = true
  })
  watch([helpOpen, detailPane.collapsed], ([open, collapsed]) => {
    if (!open || collapsed) detailWanted.value = false
  })
  watchEffect(() => {
    const inner = workspaceWidth.value
    if (inner === null) {
      detailPane.room.value = null
      helpPane.room.value = null
      return
    }
    const fit = fitSidePanes(inner, detailPane, helpOpen.value ? helpPane : null, detailWanted.value)
    detailPane.room.value = fit.detail
    helpPane.room.value = fit.help
  })

  function openHelp(key: HelpKey): void {
    settingsOpen.value = false
    helpCategory.value = helpCategoryOf(key)
    helpOpen.value = true
  }

  watch(selectedId, (id, previous) => {
    if (id !== null && id !== previous) detailTab.value = 'selected'
  })
  watch(view, (v) => {
    if (v === 'person-fit') detailTab.value = 'selected'
  })

  return {
    view,
    historyOpen,
    helpOpen,
    detailTab,
    helpCategory,
    selectedId,
    fitSelection,
    settingsOpen,
    importedFromPath,
    detailPane,
    helpPane,
    workspaceWidth,
    openHelp,
  }
}

export type WorkspaceLayout = ReturnType<typeof useLayoutState>

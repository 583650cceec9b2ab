import { ref, shallowRef, watch } from 'vue'
import { usePageState } from '../pageState'
import type { FitSelection } from '../views/person-fit/PersonFitView'
import { usePanelResize } from './usePanelResize'
import { provideSelection } from './useSelection'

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
    openHelp,
  }
}

export type WorkspaceLayout = ReturnType<typeof useLayoutState>

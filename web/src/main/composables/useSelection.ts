import { inject, provide, ref, type Ref } from 'vue'

// The page-wide selection, a node id or none. The Workspace provides it; the
// tree sets it when a row is clicked and the timeline reads it.
const SELECTED_ID = 'selectedId'

export function provideSelection(): Ref<number | null> {
  const selectedId = ref<number | null>(null)
  provide(SELECTED_ID, selectedId)
  return selectedId
}

// The selection as a ref to read and set; only below the Workspace (a test
// that mounts a view alone provides `selectedId` itself).
export function useSelection(): Ref<number | null> {
  const selectedId = inject<Ref<number | null> | null>(SELECTED_ID, null)
  if (!selectedId) throw new Error('useSelection() needs the Workspace (or a provided selectedId) above it')
  return selectedId
}

import { computed, getCurrentScope, onScopeDispose, readonly, ref } from 'vue'

export type GrowDirection = 'left' | 'right'

export interface PanelResizeOptions {
  initialWidth: number
  min: number
  max: number
  // "left": the pane lies right of its divider and widens as the divider moves left.
  growDirection: GrowDirection
}

// A pane whose width follows its divider while dragged and which folds to
// nothing and back. The state lives as long as the calling component.
//
// `width` is the width the user chose; the layout may give the pane less
// (`room`, 0 folds it) while the window is too narrow, and the chosen width
// comes back once there is room again. `onUnfold` is asked when the user
// opens a pane that only the lack of room has folded.
export function usePanelResize(options: PanelResizeOptions) {
  const width = ref(options.initialWidth)
  const collapsed = ref(false)
  const room = ref<number | null>(null)
  let widthBeforeCollapse = options.initialWidth
  let endCurrentDrag: (() => void) | null = null
  let onUnfold: (() => void) | null = null

  const folded = computed(() => !collapsed.value && room.value === 0)
  const shownWidth = computed(() => {
    if (collapsed.value) return 0
    return room.value === null ? width.value : Math.min(width.value, room.value)
  })

  function toggleCollapsed(): void {
    if (folded.value) {
      onUnfold?.()
      return
    }
    if (collapsed.value) {
      collapsed.value = false
      width.value = widthBeforeCollapse
    } else {
      widthBeforeCollapse = width.value
      collapsed.value = true
    }
  }

  function startDrag(event: PointerEvent): void {
    endCurrentDrag?.()
    event.preventDefault() // no text selection while dragging
    const pointerId = event.pointerId
    const startX = event.clientX
    // A pane the layout narrowed is dragged from the width it shows.
    const startWidth = collapsed.value ? widthBeforeCollapse : folded.value ? width.value : shownWidth.value
    let first = true
    // Capturing the pointer delivers its release even when it happens outside
    // the window; without it a release there would leave the pane following.
    const target = event.target instanceof Element ? event.target : null
    try {
      target?.setPointerCapture?.(pointerId)
    } catch {
      // The pointer is already gone; the window listeners still end the drag.
    }

    const onMove = (move: PointerEvent) => {
      if (move.pointerId !== pointerId) return
      const delta = options.growDirection === 'right' ? move.clientX - startX : startX - move.clientX
      width.value = Math.min(options.max, Math.max(options.min, startWidth + delta))
      if (first && folded.value) onUnfold?.()
      first = false
      collapsed.value = false
    }
    const onEnd = (end: PointerEvent) => {
      if (end.pointerId === pointerId) stop()
    }
    const stop = () => {
      window.removeEventListener('pointermove', onMove)
      window.removeEventListener('pointerup', onEnd)
      window.removeEventListener('pointercancel', onEnd)
      target?.removeEventListener('lostpointercapture', onEnd as EventListener)
      if (target?.hasPointerCapture?.(pointerId)) target.releasePointerCapture(pointerId)
      endCurrentDrag = null
    }
    window.addEventListener('pointermove', onMove)
    window.addEventListener('pointerup', onEnd)
    window.addEventListener('pointercancel', onEnd)
    target?.addEventListener('lostpointercapture', onEnd as EventListener)
    endCurrentDrag = stop
  }

  if (getCurrentScope()) onScopeDispose(() => endCurrentDrag?.())

  return {
    growDirection: options.growDirection,
    min: options.min,
    width: readonly(width),
    collapsed: readonly(collapsed),
    room,
    folded,
    shownWidth,
    setOnUnfold(callback: (() => void) | null): void {
      onUnfold = callback
    },
    toggleCollapsed,
    startDrag,
  }
}

export type PanelResize = ReturnType<typeof usePanelResize>

export interface PaneNeed {
  // The width the user chose, and the least the pane may be narrowed to.
  width: number
  min: number
  // Whether the pane may fold once at its minimum.
  canFold: boolean
}

// How wide each pane is shown when `space` pixels are left for them: the
// panes give way in the order given, each first down to its minimum (never
// below the width it has) and then, where it may, folded; what is still too
// much is the room's problem, not the panes'.
export function fitPanes(space: number, panes: readonly PaneNeed[]): number[] {
  const widths = panes.map((p) => p.width)
  let excess = widths.reduce((a, b) => a + b, 0) - Math.max(0, space)
  for (let i = 0; i < panes.length && excess > 0; i++) {
    const floor = Math.min(panes[i].min, widths[i])
    const cut = Math.min(excess, widths[i] - floor)
    widths[i] -= cut
    excess -= cut
    if (excess > 0 && panes[i].canFold) {
      excess -= widths[i]
      widths[i] = 0
    }
  }
  return widths
}

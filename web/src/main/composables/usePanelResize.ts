import { getCurrentScope, onScopeDispose, readonly, ref } from 'vue'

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
export function usePanelResize(options: PanelResizeOptions) {
  const width = ref(options.initialWidth)
  const collapsed = ref(false)
  let widthBeforeCollapse = options.initialWidth
  let endCurrentDrag: (() => void) | null = null

  function toggleCollapsed(): void {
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
    const startWidth = collapsed.value ? widthBeforeCollapse : width.value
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
    width: readonly(width),
    collapsed: readonly(collapsed),
    toggleCollapsed,
    startDrag,
  }
}

export type PanelResize = ReturnType<typeof usePanelResize>

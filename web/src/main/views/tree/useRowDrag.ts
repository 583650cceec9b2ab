// Dragging a tree row: a press becomes a drag past the threshold, the drop
// target follows the pointer (and the rows scrolled under it), the box scrolls
// near its edges, and the release hands the last target on. The tree says
// where a pointer would drop; this only keeps the press's state.
import { onBeforeUnmount, ref, shallowRef, type Ref } from 'vue'
import { passesThreshold, type DropTarget, type Rect } from './dropTarget'

export interface RowDragOptions {
  // The box whose rows scroll under the pointer.
  box: Ref<HTMLElement | null>
  targetAt(id: number, x: number, y: number): DropTarget | null
  drop(id: number, target: DropTarget): void
}

// Near the box's upper or lower edge the rows scroll under the pointer,
// faster the closer it is to the edge, and past the edge faster with the
// distance, up to a box's height a frame: a long tree is crossed in seconds.
export const EDGE_PX = 32
export const EDGE_STEP_PX = 24

// How far the box scrolls this frame with the pointer at (x, y); 0 away from the edges.
export function edgeScrollStep(box: Rect, boxHeight: number, x: number, y: number): number {
  if (x < box.left || x > box.right) return 0
  const above = box.top + EDGE_PX - y
  const below = y - (box.bottom - EDGE_PX)
  const step = (into: number) =>
    into <= EDGE_PX
      ? Math.ceil((into / EDGE_PX) * EDGE_STEP_PX)
      : Math.min(EDGE_STEP_PX + 4 * (into - EDGE_PX), Math.max(EDGE_STEP_PX, boxHeight))
  if (above > 0) return -step(above)
  if (below > 0) return step(below)
  return 0
}

interface Press {
  id: number
  startX: number
  startY: number
}

export function useRowDrag(options: RowDragOptions) {
  const draggedId = ref<number | null>(null)
  const target = shallowRef<DropTarget | null>(null)
  // Set by a drag the page saw released: the click that follows is the drag's.
  const suppressNextClick = ref(false)

  let pending: Press | null = null
  let dragging = false
  let lastX = 0
  let lastY = 0
  let scrollFrame = 0

  function start(id: number, event: PointerEvent): void {
    if (event.button !== 0) return
    // A press whose release never arrived (it happened outside the window) ends here.
    if (pending) finish(false)
    pending = { id, startX: event.clientX, startY: event.clientY }
    window.addEventListener('pointermove', onPointerMove)
    window.addEventListener('pointerup', onPointerUp)
    window.addEventListener('pointercancel', endWithoutMove)
    window.addEventListener('lostpointercapture', endWithoutMove)
    // Keeps a press that becomes a drag from selecting text, without stopping
    // the press itself (which would keep the rename field from taking focus).
    window.addEventListener('selectstart', preventSelection)
  }

  function preventSelection(event: Event): void {
    event.preventDefault()
  }

  function removeListeners(): void {
    window.removeEventListener('pointermove', onPointerMove)
    window.removeEventListener('pointerup', onPointerUp)
    window.removeEventListener('pointercancel', endWithoutMove)
    window.removeEventListener('lostpointercapture', endWithoutMove)
    window.removeEventListener('selectstart', preventSelection)
  }

  // Rows scrolled under a resting pointer are a new place for the drag.
  function followScroll(): void {
    if (pending && dragging) target.value = options.targetAt(pending.id, lastX, lastY)
  }

  function onPointerMove(event: PointerEvent): void {
    if (!pending) return
    // The release happened where the page could not see it, outside the window.
    if ((event.buttons & 1) === 0) {
      finish(false)
      return
    }
    lastX = event.clientX
    lastY = event.clientY
    if (!dragging) {
      if (!passesThreshold(pending.startX, pending.startY, event.clientX, event.clientY)) return
      dragging = true
      draggedId.value = pending.id
      window.getSelection()?.removeAllRanges()
    }
    followScroll()
    autoScroll()
  }

  function scrollStep(): number {
    const box = options.box.value
    if (!box || !dragging) return 0
    return edgeScrollStep(box.getBoundingClientRect(), box.clientHeight, lastX, lastY)
  }
  function autoScroll(): void {
    if (scrollFrame || scrollStep() === 0) return
    const frame = () => {
      scrollFrame = 0
      const box = options.box.value
      const step = scrollStep()
      if (!box || step === 0) return
      const before = box.scrollTop
      box.scrollTop = before + step
      if (box.scrollTop !== before) scrollFrame = requestAnimationFrame(frame)
    }
    scrollFrame = requestAnimationFrame(frame)
  }

  function stopScrolling(): void {
    if (scrollFrame) cancelAnimationFrame(scrollFrame)
    scrollFrame = 0
  }

  // `released`: ended by the release the page saw, whose click follows.
  function finish(released: boolean): { id: number; target: DropTarget | null } | null {
    removeListeners()
    stopScrolling()
    const press = pending
    const wasDragging = dragging
    const last = target.value
    pending = null
    dragging = false
    draggedId.value = null
    target.value = null
    if (!press || !wasDragging) return null
    if (released) suppressNextClick.value = true
    return { id: press.id, target: last }
  }

  function onPointerUp(): void {
    const drop = finish(true)
    if (drop?.target) options.drop(drop.id, drop.target)
  }

  // A pointer the system took away moves nothing, and makes no click.
  function endWithoutMove(): void {
    finish(false)
  }

  onBeforeUnmount(() => {
    removeListeners()
    stopScrolling()
  })

  return { draggedId, target, suppressNextClick, start, followScroll }
}

// Dragging a bar or a milestone's flag along the calendar in whole days. The
// element captures the pointer, so its own events follow the drag; the new
// date is sent once, on the release, and only when it moved.
import { shallowRef } from 'vue'
import { dragDeltaDays, shiftDate } from './timelineGeometry'

export interface DayDrag {
  id: number
  pointerId: number
  startX: number
  deltaDays: number
}

// `dateOf`: the dragged item's date as it stands at the release.
export function useDayDrag(dateOf: (id: number) => string | null, moveTo: (id: number, date: string) => void) {
  const drag = shallowRef<DayDrag | null>(null)

  function down(event: PointerEvent, id: number): void {
    const el = event.currentTarget as HTMLElement
    try {
      el.setPointerCapture(event.pointerId)
    } catch {
      return // the pointer is already gone
    }
    drag.value = { id, pointerId: event.pointerId, startX: event.clientX, deltaDays: 0 }
  }
  function move(event: PointerEvent): void {
    const now = drag.value
    if (!now || now.pointerId !== event.pointerId) return
    const deltaDays = dragDeltaDays(event.clientX - now.startX)
    if (deltaDays !== now.deltaDays) drag.value = { ...now, deltaDays }
  }
  function up(event: PointerEvent): void {
    const now = drag.value
    if (!now || now.pointerId !== event.pointerId) return
    drag.value = null
    const el = event.currentTarget as HTMLElement
    if (el.hasPointerCapture(event.pointerId)) el.releasePointerCapture(event.pointerId)
    if (now.deltaDays === 0) return
    const date = shiftDate(dateOf(now.id), now.deltaDays)
    if (date !== null) moveTo(now.id, date)
  }
  // A pointer the system takes away ends the drag without a change.
  function cancel(event: PointerEvent): void {
    if (drag.value?.pointerId === event.pointerId) drag.value = null
  }

  return { drag, down, move, up, cancel }
}

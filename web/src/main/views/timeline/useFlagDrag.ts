// Dragging a milestone's flag along the calendar in whole days. The flag
// captures the pointer, so its own events follow the drag; the date is sent
// once, on the release, and only when it moved.
import { shallowRef } from 'vue'
import type { Milestone } from '../../plan/types'
import { dragDeltaDays, shiftDate } from './timelineGeometry'

export interface FlagDrag {
  id: number
  pointerId: number
  startX: number
  deltaDays: number
}

export function useFlagDrag(milestones: () => readonly Milestone[], moveTo: (id: number, date: string) => void) {
  const drag = shallowRef<FlagDrag | null>(null)

  function down(event: PointerEvent, id: number): void {
    const flag = event.currentTarget as HTMLElement
    try {
      flag.setPointerCapture(event.pointerId)
    } catch {
      return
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
    const flag = event.currentTarget as HTMLElement
    if (flag.hasPointerCapture(event.pointerId)) flag.releasePointerCapture(event.pointerId)
    if (now.deltaDays === 0) return
    const milestone = milestones().find((m) => m.id === now.id)
    const date = milestone ? shiftDate(milestone.date, now.deltaDays) : null
    if (date !== null) moveTo(now.id, date)
  }
  function cancel(event: PointerEvent): void {
    if (drag.value?.pointerId === event.pointerId) drag.value = null
  }

  return { drag, down, move, up, cancel }
}

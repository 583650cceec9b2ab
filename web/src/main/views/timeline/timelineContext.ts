// State the view shares with its rows without passing it through every row's
// properties: a change of it then redraws only the rows it concerns.
import { inject, provide, shallowRef, type InjectionKey, type Ref, type ShallowRef } from 'vue'
import { useSelection } from '../../composables/useSelection'

export interface PlacingDrag {
  // The node whose sidebar line is being dragged, else null.
  draggedId: ShallowRef<number | null>
  // The lane under the pointer (its node's id) and the day under it.
  targetId: ShallowRef<number | null>
  day: ShallowRef<number | null>
}

export interface TimelineContext {
  selectedId: Ref<number | null>
  placing: PlacingDrag
}

const KEY: InjectionKey<TimelineContext> = Symbol('timeline')

export function provideTimelineContext(): TimelineContext {
  const context: TimelineContext = {
    selectedId: useSelection(),
    placing: { draggedId: shallowRef(null), targetId: shallowRef(null), day: shallowRef(null) },
  }
  provide(KEY, context)
  return context
}

export function useTimelineContext(): TimelineContext {
  const context = inject(KEY)
  if (!context) throw new Error('a timeline row outside the timeline')
  return context
}

export function endPlacing(placing: PlacingDrag): void {
  placing.draggedId.value = null
  placing.targetId.value = null
  placing.day.value = null
}

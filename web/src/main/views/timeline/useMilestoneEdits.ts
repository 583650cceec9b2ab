// The milestones' two editors: the rename field on a flag, and the line that
// adds one. Each sends only a change that holds.
import { computed, nextTick, ref } from 'vue'
import { useInlineEdit } from '../../composables/useInlineEdit'
import { formatDate, isWholeDate, todayUtc } from '../../plan/calendar'
import type { Milestone } from '../../plan/types'

export function useMilestoneRename(milestones: () => readonly Milestone[], update: (id: number, title: string) => void) {
  const editingId = ref<number | null>(null)
  const editTitle = ref('')
  function start(id: number, title: string): void {
    editingId.value = id
    editTitle.value = title
  }
  // The press captures the pointer to the flag, so the double-click lands on
  // the flag rather than on its title.
  function onFlagDoubleClick(event: MouseEvent, id: number, title: string): void {
    const target = event.target instanceof Element ? event.target : null
    if (editingId.value === id || target?.closest('.milestone-delete')) return
    start(id, title)
  }
  // The field's ref is set before v-model writes the title into it, so the
  // selection waits for the end of the render: selected earlier, the empty
  // field would take the title with the caret after it.
  function focusSelected(el: unknown): void {
    if (!(el instanceof HTMLInputElement) || document.activeElement === el) return
    void nextTick(() => {
      if (!el.isConnected || document.activeElement === el) return
      el.focus()
      el.select()
    })
  }
  const rename = useInlineEdit({
    commit: () => {
      const id = editingId.value
      const title = editTitle.value.trim()
      const milestone = milestones().find((m) => m.id === id)
      if (id !== null && title !== '' && milestone && title !== milestone.title) update(id, title)
    },
    close: () => {
      editingId.value = null
    },
  })
  return { editingId, editTitle, onFlagDoubleClick, focusSelected, rename }
}

export function useNewMilestone(add: (title: string, date: string) => void) {
  const adding = ref(false)
  const newTitle = ref('')
  const newDate = ref('')
  const newTitleEl = ref<HTMLInputElement | null>(null)
  const newDateEl = ref<HTMLInputElement | null>(null)
  const canAdd = computed(() => newTitle.value.trim() !== '' && newDate.value !== '')
  function toggleAdding(): void {
    adding.value = !adding.value
    if (!adding.value) return
    newTitle.value = ''
    newDate.value = formatDate(todayUtc())
    void nextTick(() => {
      newTitleEl.value?.focus()
      newTitleEl.value?.select()
    })
  }
  function commitAdd(): void {
    // A year the field cannot hold (five digits typed in) is not sent.
    if (!canAdd.value || newDateEl.value?.validity.valid === false || !isWholeDate(newDate.value)) return
    add(newTitle.value.trim(), newDate.value)
    adding.value = false
  }
  function onAddKey(event: KeyboardEvent, escapeCloses: boolean): void {
    if (event.key === 'Enter' && !event.isComposing) commitAdd()
    else if (event.key === 'Escape' && escapeCloses) adding.value = false
  }
  return { adding, newTitle, newDate, newTitleEl, newDateEl, canAdd, toggleAdding, commitAdd, onAddKey }
}

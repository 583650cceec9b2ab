import { nextTick, onBeforeUnmount, onMounted, ref, type Ref } from 'vue'

// How many items of a long list to put into the document: a slice to begin
// with, and another whenever `marker` (placed after the shown items) comes
// within a pane's height of the bottom of the scrolled `pane`. `onScroll`
// belongs on the pane; its resizes are watched here.
export function useShownAsScrolled(
  total: () => number,
  pane: Ref<HTMLElement | null>,
  marker: Ref<HTMLElement | null>,
  slice: number,
) {
  const shown = ref(slice)
  let frame = 0
  let observer: ResizeObserver | null = null

  async function showMore(): Promise<void> {
    for (;;) {
      const root = pane.value?.getBoundingClientRect()
      const mark = marker.value?.getBoundingClientRect()
      // A pane not laid out yet has nothing to show; its first resize comes back here.
      if (!root || !mark || root.height === 0 || mark.top > root.bottom + root.height) return
      shown.value += slice
      await nextTick()
    }
  }

  function onScroll(): void {
    if (frame === 0 && total() > shown.value)
      frame = requestAnimationFrame(() => {
        frame = 0
        void showMore()
      })
  }

  onMounted(() => {
    void showMore()
    if (pane.value && typeof ResizeObserver !== 'undefined') {
      observer = new ResizeObserver(onScroll)
      observer.observe(pane.value)
    }
  })
  onBeforeUnmount(() => {
    observer?.disconnect()
    cancelAnimationFrame(frame)
  })

  return { shown, onScroll }
}

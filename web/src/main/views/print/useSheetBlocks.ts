// The sheet's rows in blocks that are built when they come near the view, so
// a large plan opens at once; printing builds them all first. A block not
// built yet keeps the height its rows will take, so the scroll stays put.
import { nextTick, onBeforeUnmount, onMounted, reactive, ref, watch, type Ref } from 'vue'

export const BLOCK_ROWS = 100
// How far beyond the view a block is built before it is scrolled to.
const NEAR = '2000px 0px'

export function blocksOf<T>(items: readonly T[], size = BLOCK_ROWS): T[][] {
  const out: T[][] = []
  for (let i = 0; i < items.length; i += size) out.push(items.slice(i, i + size))
  return out
}

// `scroller` holds the blocks, each an element of the class `doc-chunk` whose
// `data-chunk` is its index; `count` is how many there are.
export function useSheetBlocks(scroller: Ref<HTMLElement | null>, count: () => number) {
  const built = reactive(new Set<number>([0, 1]))
  const buildAll = ref(false)
  let observer: IntersectionObserver | null = null

  function observe(): void {
    observer?.disconnect()
    if (!scroller.value || typeof IntersectionObserver === 'undefined') {
      buildAll.value = true
      return
    }
    observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) if (entry.isIntersecting) built.add(Number((entry.target as HTMLElement).dataset.chunk))
      },
      { root: scroller.value, rootMargin: NEAR },
    )
    for (const el of scroller.value.querySelectorAll<HTMLElement>('.doc-chunk')) observer.observe(el)
  }

  onMounted(observe)
  watch(count, () => nextTick(observe))
  onBeforeUnmount(() => observer?.disconnect())

  const onBeforePrint = () => {
    buildAll.value = true
  }
  onMounted(() => window.addEventListener('beforeprint', onBeforePrint))
  onBeforeUnmount(() => window.removeEventListener('beforeprint', onBeforePrint))

  async function print(): Promise<void> {
    buildAll.value = true
    await nextTick()
    window.print()
  }

  return { built, buildAll, print }
}

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { defineComponent, h, nextTick, ref } from 'vue'
import { blocksOf, useSheetBlocks } from './useSheetBlocks'

// An observer that reports only what a test makes it report.
class FakeObserver {
  static all: FakeObserver[] = []
  observed: Element[] = []
  disconnected = false
  constructor(
    readonly report: (entries: { isIntersecting: boolean; target: Element }[]) => void,
    readonly options: IntersectionObserverInit,
  ) {
    FakeObserver.all.push(this)
  }
  observe(el: Element) {
    this.observed.push(el)
  }
  disconnect() {
    this.disconnected = true
  }
  // The blocks of these indices came near the view; the others left it.
  near(...indices: number[]) {
    this.report(this.observed.map((target, i) => ({ isIntersecting: indices.includes(i), target })))
  }
}
const latest = () => FakeObserver.all[FakeObserver.all.length - 1]

let wrapper: VueWrapper | null = null
beforeEach(() => {
  FakeObserver.all = []
  vi.stubGlobal('IntersectionObserver', FakeObserver)
})
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

// A sheet of `count` blocks, each drawn with its index as the view draws it.
function sheet(count = 5) {
  const blocks = ref(count)
  let state!: ReturnType<typeof useSheetBlocks>
  wrapper = mount(
    defineComponent({
      setup() {
        const scroller = ref<HTMLElement | null>(null)
        state = useSheetBlocks(scroller, () => blocks.value)
        return () =>
          h('div', { ref: scroller }, Array.from({ length: blocks.value }, (_, c) => h('div', { class: 'doc-chunk', 'data-chunk': c })))
      },
    }),
  )
  const builtOnes = () => Array.from({ length: blocks.value }, (_, c) => c).filter((c) => state.buildAll.value || state.built.has(c))
  return { blocks, state, builtOnes }
}

describe('the sheet’s blocks', () => {
  it('builds the first two at once and the others as they come near the view, for good', () => {
    const s = sheet()
    expect(s.builtOnes()).toStrictEqual([0, 1])
    expect(latest().options).toMatchObject({ rootMargin: '2000px 0px' })
    latest().near(3)
    expect(s.builtOnes()).toStrictEqual([0, 1, 3])
    latest().near(4)
    expect(s.builtOnes()).toStrictEqual([0, 1, 3, 4])
  })

  it('watches the blocks a longer sheet adds', async () => {
    const s = sheet(3)
    s.blocks.value = 6
    await nextTick()
    await nextTick()
    expect(FakeObserver.all[0].disconnected).toBe(true)
    expect(latest().observed).toHaveLength(6)
    latest().near(5)
    expect(s.builtOnes()).toStrictEqual([0, 1, 5])
  })

  it('builds them all where nothing tells what is in view', () => {
    vi.stubGlobal('IntersectionObserver', undefined)
    expect(sheet(4).builtOnes()).toStrictEqual([0, 1, 2, 3])
  })

  it('builds them all before the browser prints', () => {
    const s = sheet()
    window.dispatchEvent(new Event('beforeprint'))
    expect(s.builtOnes()).toStrictEqual([0, 1, 2, 3, 4])
  })

  it('prints once all are built and drawn', async () => {
    const s = sheet()
    const seen: number[][] = []
    vi.spyOn(window, 'print').mockImplementation(() => void seen.push(s.builtOnes()))
    await s.state.print()
    expect(seen).toStrictEqual([[0, 1, 2, 3, 4]])
  })

  it('stops watching when the view goes', () => {
    const s = sheet()
    const observer = latest()
    wrapper!.unmount()
    wrapper = null
    expect(observer.disconnected).toBe(true)
    window.dispatchEvent(new Event('beforeprint'))
    expect(s.state.buildAll.value).toBe(false)
  })
})

describe('blocksOf', () => {
  it.each([
    [0, []],
    [100, [100]],
    [250, [100, 100, 50]],
  ])('%d rows make blocks of %j', (n, sizes) => {
    const rows = Array.from({ length: n }, (_, i) => i)
    const blocks = blocksOf(rows)
    expect(blocks.map((b) => b.length)).toStrictEqual(sizes)
    expect(blocks.flat()).toStrictEqual(rows)
  })
})

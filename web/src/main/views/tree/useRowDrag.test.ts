import { afterEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { defineComponent, ref } from 'vue'
import type { DropTarget, Rect } from './dropTarget'
import { edgeScrollStep, useRowDrag } from './useRowDrag'

const AT: DropTarget = { afterId: 4, depth: 1, topPx: 40, leftPx: 25 }

let wrapper: VueWrapper | null = null
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
})

// The drag of a tree with no box to scroll, whose every place drops at `AT`
// unless `targetAt` says otherwise.
function drag(targetAt = vi.fn((_id: number, _x: number, _y: number): DropTarget | null => AT)) {
  const drop = vi.fn()
  let state!: ReturnType<typeof useRowDrag>
  wrapper = mount(
    defineComponent({
      setup() {
        state = useRowDrag({ box: ref(null), targetAt, drop })
        return () => null
      },
    }),
  )
  const press = (id: number, x = 10, y = 10, button = 0) =>
    state.start(id, new PointerEvent('pointerdown', { button, clientX: x, clientY: y }))
  const move = (x: number, y: number, buttons = 1) => window.dispatchEvent(new PointerEvent('pointermove', { clientX: x, clientY: y, buttons }))
  const release = () => window.dispatchEvent(new PointerEvent('pointerup'))
  return { state, drop, targetAt, press, move, release }
}

describe('dragging a tree row', () => {
  it('drops at the last place the pointer was over, and takes the click that follows', () => {
    const d = drag()
    d.press(2)
    d.move(10, 30)
    expect([d.state.draggedId.value, d.state.target.value]).toStrictEqual([2, AT])
    expect(d.targetAt).toHaveBeenLastCalledWith(2, 10, 30)
    d.release()
    expect(d.drop).toHaveBeenCalledWith(2, AT)
    expect([d.state.draggedId.value, d.state.target.value, d.state.suppressNextClick.value]).toStrictEqual([null, null, true])
    // The drag is over: further moves change nothing.
    d.move(10, 60)
    expect(d.state.draggedId.value).toBeNull()
  })

  it.each<[string, (d: ReturnType<typeof drag>) => void]>([
    ['a press that moves less than the threshold', (d) => (d.move(12, 12), d.release())],
    ['a release the page did not see (a move without the button)', (d) => (d.move(10, 30), d.move(10, 40, 0), d.release())],
    ['a pointer the system took away', (d) => (d.move(10, 30), window.dispatchEvent(new PointerEvent('pointercancel')), d.release())],
    ['a lost capture', (d) => (d.move(10, 30), window.dispatchEvent(new PointerEvent('lostpointercapture')), d.release())],
  ])('%s moves nothing and leaves the click alone', (_name, act) => {
    const d = drag()
    d.press(2)
    act(d)
    expect(d.drop).not.toHaveBeenCalled()
    expect([d.state.draggedId.value, d.state.suppressNextClick.value]).toStrictEqual([null, false])
  })

  it('ignores a press of another button', () => {
    const d = drag()
    d.press(2, 10, 10, 2)
    d.move(10, 30)
    expect(d.state.draggedId.value).toBeNull()
    expect(d.targetAt).not.toHaveBeenCalled()
  })

  it('drops nothing where the pointer was over no place, yet takes the click', () => {
    const d = drag(vi.fn(() => null))
    d.press(2)
    d.move(10, 30)
    d.release()
    expect(d.drop).not.toHaveBeenCalled()
    expect(d.state.suppressNextClick.value).toBe(true)
  })

  it('looks for the place again when the rows scroll under a resting pointer', () => {
    const d = drag()
    d.state.followScroll()
    expect(d.targetAt).not.toHaveBeenCalled()
    d.press(2)
    d.move(10, 30)
    d.targetAt.mockReturnValueOnce(null)
    d.state.followScroll()
    expect(d.targetAt).toHaveBeenLastCalledWith(2, 10, 30)
    expect(d.state.target.value).toBeNull()
  })

  it('starts over when a press comes while the last one never saw its release', () => {
    const d = drag()
    d.press(2)
    d.move(10, 30)
    d.press(3, 100, 100)
    expect(d.state.draggedId.value).toBeNull()
    d.move(100, 130)
    d.release()
    expect(d.drop).toHaveBeenCalledTimes(1)
    expect(d.drop).toHaveBeenCalledWith(3, AT)
  })

  it('stops listening when the tree goes', () => {
    const d = drag()
    d.press(2)
    wrapper!.unmount()
    wrapper = null
    d.move(10, 30)
    expect(d.targetAt).not.toHaveBeenCalled()
  })
})

describe('scrolling near the box edges', () => {
  const BOX: Rect = { left: 0, top: 100, right: 300, bottom: 500 }
  it.each([
    ['in the middle', 150, 300, 0],
    ['beside the box', 310, 110, 0],
    ['on the upper edge zone’s inner line', 150, 132, 0],
    ['half into the upper edge zone', 150, 116, -12],
    ['on the upper edge', 150, 100, -24],
    ['past the upper edge', 150, 90, -64],
    ['just into the lower edge zone', 150, 469, 1],
    ['far past the lower edge: a box’s height', 150, 5000, 400],
  ])('%s', (_name, x, y, step) => {
    expect(edgeScrollStep(BOX, 400, x, y)).toBe(step)
  })

  it('scrolls at least one step a frame past the edge of a short box', () => {
    expect(edgeScrollStep({ left: 0, top: 0, right: 100, bottom: 20 }, 10, 50, 1000)).toBe(24)
  })
})

import { afterEach, describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import { fitPanes, usePanelResize, type PanelResizeOptions } from './usePanelResize'

const scopes: ReturnType<typeof effectScope>[] = []

function pane(options: Partial<PanelResizeOptions> = {}) {
  const scope = effectScope()
  scopes.push(scope)
  const state = scope.run(() =>
    usePanelResize({ initialWidth: 300, min: 200, max: 500, growDirection: 'left', ...options }),
  )
  return { ...state!, scope }
}

// A divider that records pointer capture as the browser would.
function divider() {
  const element = document.createElement('div')
  document.body.append(element)
  const captured = new Set<number>()
  element.setPointerCapture = vi.fn((id: number) => void captured.add(id))
  element.releasePointerCapture = vi.fn((id: number) => void captured.delete(id))
  element.hasPointerCapture = (id: number) => captured.has(id)
  return element
}

function press(target: Element, clientX: number, pointerId = 1): PointerEvent {
  const event = new PointerEvent('pointerdown', { clientX, pointerId, bubbles: true, cancelable: true })
  target.dispatchEvent(event)
  return event
}

function move(clientX: number, pointerId = 1) {
  window.dispatchEvent(new PointerEvent('pointermove', { clientX, pointerId }))
}

function drag(state: ReturnType<typeof pane>, from: number, moves: number[]) {
  const element = divider()
  element.addEventListener('pointerdown', (event) => state.startDrag(event as PointerEvent))
  press(element, from)
  for (const x of moves) move(x)
  window.dispatchEvent(new PointerEvent('pointerup', { clientX: moves.at(-1) ?? from, pointerId: 1 }))
  return element
}

afterEach(() => {
  scopes.splice(0).forEach((scope) => scope.stop())
  document.body.replaceChildren()
})

describe('usePanelResize', () => {
  it.each([
    { growDirection: 'left' as const, moves: [450], width: 350 },
    { growDirection: 'left' as const, moves: [550], width: 250 },
    { growDirection: 'left' as const, moves: [400, 100], width: 500 },
    { growDirection: 'left' as const, moves: [900], width: 200 },
    { growDirection: 'right' as const, moves: [550], width: 350 },
    { growDirection: 'right' as const, moves: [450], width: 250 },
    { growDirection: 'right' as const, moves: [1000], width: 500 },
    { growDirection: 'right' as const, moves: [600, 0], width: 200 },
  ])('follows a drag $growDirection through $moves to $width px', ({ growDirection, moves, width }) => {
    const state = pane({ growDirection })
    drag(state, 500, moves)
    expect(state.width.value).toBe(width)
    expect(state.collapsed.value).toBe(false)
  })

  it('starts at an initial width outside its limits and clamps only on a drag', () => {
    const state = pane({ initialWidth: 100 })
    expect(state.width.value).toBe(100)
    state.toggleCollapsed()
    state.toggleCollapsed()
    expect(state.width.value).toBe(100)
    drag(state, 500, [495])
    expect(state.width.value).toBe(200)
  })

  it('collapses and opens again at the width it had', () => {
    const state = pane()
    drag(state, 500, [440])
    state.toggleCollapsed()
    expect([state.collapsed.value, state.width.value]).toEqual([true, 360])
    state.toggleCollapsed()
    expect([state.collapsed.value, state.width.value]).toEqual([false, 360])
  })

  it('opens a collapsed pane on the first move, at its old width plus the drag', () => {
    const state = pane()
    state.toggleCollapsed()
    const element = divider()
    state.startDrag(press(element, 500))
    expect(state.collapsed.value).toBe(true)
    move(480)
    expect([state.collapsed.value, state.width.value]).toEqual([false, 320])
    move(100)
    expect(state.width.value).toBe(500)
  })

  it('keeps the width from before collapsing when a collapsed pane is dragged', () => {
    const state = pane()
    drag(state, 500, [450])
    state.toggleCollapsed()
    drag(state, 500, [510])
    expect([state.collapsed.value, state.width.value]).toEqual([false, 340])
  })

  it.each([
    ['pointerup', window],
    ['pointercancel', window],
    ['lostpointercapture', null],
  ] as const)('stops following the pointer on %s', (type, on) => {
    const state = pane()
    const element = divider()
    state.startDrag(press(element, 500))
    move(450)
    ;(on ?? element).dispatchEvent(new PointerEvent(type, { pointerId: 1 }))
    move(300)
    expect(state.width.value).toBe(350)
  })

  it('captures the pointer so a release outside the window still ends the drag', () => {
    const state = pane()
    const element = divider()
    state.startDrag(press(element, 500, 7))
    expect(element.setPointerCapture).toHaveBeenCalledWith(7)
    move(450, 8)
    expect(state.width.value).toBe(300)
    window.dispatchEvent(new PointerEvent('pointerup', { pointerId: 8 }))
    move(450, 7)
    expect(state.width.value).toBe(350)
    window.dispatchEvent(new PointerEvent('pointerup', { pointerId: 7 }))
    move(300, 7)
    expect(state.width.value).toBe(350)
  })

  it('ends a drag that a new one replaces', () => {
    const state = pane()
    const element = divider()
    state.startDrag(press(element, 500, 1))
    state.startDrag(press(element, 500, 2))
    move(400, 1)
    expect(state.width.value).toBe(300)
    move(400, 2)
    expect(state.width.value).toBe(400)
  })

  it('removes its window listeners when its owner goes away', () => {
    const state = pane()
    const element = divider()
    const removed = vi.spyOn(window, 'removeEventListener')
    state.startDrag(press(element, 500))
    state.scope.stop()
    expect(removed.mock.calls.map(([type]) => type).sort()).toEqual(['pointercancel', 'pointermove', 'pointerup'])
    move(400)
    expect(state.width.value).toBe(300)
    removed.mockRestore()
  })
})

describe('fitPanes', () => {
  const detail = { width: 320, min: 220, canFold: true }
  const help = { width: 315, min: 260, canFold: false }
  it.each([
    ['both fit', 700, [320, 315]],
    ['the first gives way to its minimum', 600, [285, 315]],
    ['the first stops at its minimum', 535, [220, 315]],
    ['the first folds once at its minimum', 534, [0, 315]],
    ['then the second gives way', 300, [0, 300]],
    ['never below its minimum', 100, [0, 260]],
    ['no space at all', -50, [0, 260]],
  ])('%s', (_name, space, widths) => {
    expect(fitPanes(space, [detail, help])).toStrictEqual(widths)
  })

  it('never widens a pane narrower than its minimum', () => {
    expect(fitPanes(100, [{ width: 150, min: 220, canFold: false }])).toStrictEqual([150])
  })
})

describe('a pane the layout narrows', () => {
  it('shows the room it is given and gets its own width back when the room goes', () => {
    const state = pane()
    state.room.value = 250
    expect(state.shownWidth.value).toBe(250)
    expect(state.width.value).toBe(300)
    state.room.value = null
    expect(state.shownWidth.value).toBe(300)
  })

  it('is dragged from the width it shows', () => {
    const state = pane()
    state.room.value = 250
    drag(state, 500, [480])
    expect(state.width.value).toBe(270)
  })

  it('asks to be unfolded rather than collapsing when folded for room', () => {
    const state = pane()
    const unfold = vi.fn()
    state.setOnUnfold(unfold)
    state.room.value = 0
    expect(state.folded.value).toBe(true)
    state.toggleCollapsed()
    expect(unfold).toHaveBeenCalledTimes(1)
    expect(state.collapsed.value).toBe(false)
  })
})

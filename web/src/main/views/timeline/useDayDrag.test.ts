import { describe, expect, it, vi } from 'vitest'
import type { Milestone } from '../../plan/types'
import { PX_PER_DAY } from './timelineGeometry'
import { useDayDrag } from './useDayDrag'

const MILESTONES: Milestone[] = [
  { id: 1, title: 'Beta', date: '2026-03-02' },
  { id: 2, title: 'Odd', date: 'not a date' },
]

// A flag that takes the pointer as the browser's would, wired to the drag as the view wires it.
function flag(id: number, milestones = MILESTONES) {
  const moveTo = vi.fn()
  const drag = useDayDrag((at) => milestones.find((m) => m.id === at)?.date ?? null, moveTo)
  const el = document.createElement('div')
  const captured = new Set<number>()
  el.setPointerCapture = (pointerId) => void captured.add(pointerId)
  el.hasPointerCapture = (pointerId) => captured.has(pointerId)
  el.releasePointerCapture = (pointerId) => void captured.delete(pointerId)
  el.addEventListener('pointerdown', (e) => drag.down(e, id))
  el.addEventListener('pointermove', drag.move)
  el.addEventListener('pointerup', drag.up)
  el.addEventListener('pointercancel', drag.cancel)
  const send = (type: string, clientX: number, pointerId = 1) => el.dispatchEvent(new PointerEvent(type, { clientX, pointerId }))
  return { drag, moveTo, el, captured, send }
}

describe('dragging in whole days', () => {
  it('shows the move in whole days and sends the new date on the release', () => {
    const f = flag(1)
    f.send('pointerdown', 100)
    f.send('pointermove', 100 + 3 * PX_PER_DAY + 2)
    expect(f.drag.drag.value).toMatchObject({ id: 1, deltaDays: 3 })
    f.send('pointermove', 100 - 2 * PX_PER_DAY)
    f.send('pointerup', 100 - 2 * PX_PER_DAY)
    expect(f.moveTo.mock.calls).toStrictEqual([[1, '2026-02-28']])
    expect([f.drag.drag.value, f.captured.size]).toStrictEqual([null, 0])
  })

  it('keeps the same drag while the pointer stays within a day', () => {
    const f = flag(1)
    f.send('pointerdown', 100)
    f.send('pointermove', 100 + PX_PER_DAY)
    const was = f.drag.drag.value
    f.send('pointermove', 100 + PX_PER_DAY + 3)
    expect(f.drag.drag.value).toBe(was)
  })

  it.each<[string, (f: ReturnType<typeof flag>) => void]>([
    ['a release where it started', (f) => f.send('pointerup', 100 + 2)],
    ['a cancelled pointer', (f) => (f.send('pointermove', 100 + 5 * PX_PER_DAY), f.send('pointercancel', 0), f.send('pointerup', 100 + 5 * PX_PER_DAY))],
    ['another pointer’s release', (f) => (f.send('pointermove', 100 + 5 * PX_PER_DAY), f.send('pointerup', 100 + 5 * PX_PER_DAY, 2))],
  ])('%s sends nothing', (_name, act) => {
    const f = flag(1)
    f.send('pointerdown', 100)
    act(f)
    expect(f.moveTo).not.toHaveBeenCalled()
  })

  it('sends nothing for an item without a date, or one gone meanwhile', () => {
    for (const [id, list] of [[2, MILESTONES], [1, [] as Milestone[]]] as const) {
      const f = flag(id, list)
      f.send('pointerdown', 100)
      f.send('pointermove', 100 + 4 * PX_PER_DAY)
      f.send('pointerup', 100 + 4 * PX_PER_DAY)
      expect(f.moveTo).not.toHaveBeenCalled()
      expect(f.drag.drag.value).toBeNull()
    }
  })

  it('does not start where the element cannot take the pointer', () => {
    const f = flag(1)
    f.el.setPointerCapture = () => {
      throw new DOMException('no such pointer', 'NotFoundError')
    }
    f.send('pointerdown', 100)
    expect(f.drag.drag.value).toBeNull()
  })
})

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import type { Milestone } from '../../plan/types'
import { useMilestoneRename, useNewMilestone } from './useMilestoneEdits'

const key = (key: string, isComposing = false) => new KeyboardEvent('keyup', { key, isComposing })

describe('the new-milestone line', () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: new Date('2026-03-04T12:00:00Z'), toFake: ['Date'] })
  })
  afterEach(() => {
    vi.useRealTimers()
    document.body.innerHTML = ''
  })

  function line() {
    const add = vi.fn()
    const state = useNewMilestone(add)
    const title = document.createElement('input')
    const date = document.createElement('input')
    date.type = 'date'
    document.body.append(title, date)
    state.newTitleEl.value = title
    state.newDateEl.value = date
    return { add, state, title }
  }

  it('opens empty on today with the title field taken, and closes again', async () => {
    const { state, title } = line()
    state.newTitle.value = 'left over'
    state.toggleAdding()
    expect([state.adding.value, state.newTitle.value, state.newDate.value]).toStrictEqual([true, '', '2026-03-04'])
    await nextTick()
    expect(document.activeElement).toBe(title)
    state.toggleAdding()
    expect(state.adding.value).toBe(false)
  })

  it('sends the trimmed title and the date on Enter, and closes', () => {
    const { add, state } = line()
    state.toggleAdding()
    state.newTitle.value = '  Beta '
    state.onAddKey(key('Enter'), true)
    expect(add.mock.calls).toStrictEqual([['Beta', '2026-03-04']])
    expect(state.adding.value).toBe(false)
  })

  it.each<[string, string, string, KeyboardEvent]>([
    ['a blank title', '  ', '2026-03-04', key('Enter')],
    ['no date', 'Beta', '', key('Enter')],
    ['a day that does not exist', 'Beta', '2026-02-30', key('Enter')],
    ['a year of five digits', 'Beta', '20260-03-04', key('Enter')],
    // Such an Enter is part of the composition.
    ['an Enter that ends a composition', 'Beta', '2026-03-04', key('Enter', true)],
  ])('sends nothing for %s and stays open', (_name, title, date, event) => {
    const { add, state } = line()
    state.toggleAdding()
    state.newTitle.value = title
    state.newDate.value = date
    state.onAddKey(event, true)
    expect(add).not.toHaveBeenCalled()
    expect(state.adding.value).toBe(true)
  })

  it('sends nothing while the date field holds what it cannot take', () => {
    const { add, state } = line()
    state.toggleAdding()
    state.newTitle.value = 'Beta'
    vi.spyOn(state.newDateEl.value!, 'validity', 'get').mockReturnValue({ valid: false } as ValidityState)
    state.commitAdd()
    expect(add).not.toHaveBeenCalled()
  })

  it('closes on Escape in the title field only', () => {
    const { add, state } = line()
    state.toggleAdding()
    state.onAddKey(key('Escape'), false)
    expect(state.adding.value).toBe(true)
    state.onAddKey(key('Escape'), true)
    expect(state.adding.value).toBe(false)
    expect(add).not.toHaveBeenCalled()
  })
})

describe('renaming a milestone', () => {
  const MILESTONES: Milestone[] = [{ id: 1, title: 'Beta', date: '2026-03-02' }]

  function flag(milestones = MILESTONES) {
    const update = vi.fn()
    const state = useMilestoneRename(() => milestones, update)
    const el = document.createElement('div')
    el.innerHTML = '<span class="title">Beta</span><button class="milestone-delete"><svg></svg></button>'
    const dblclick = (target: Element) => {
      const event = new MouseEvent('dblclick', { bubbles: true })
      target.addEventListener('dblclick', (e) => state.onFlagDoubleClick(e as MouseEvent, 1, 'Beta'), { once: true })
      target.dispatchEvent(event)
    }
    const type = (title: string, end: KeyboardEvent | 'blur') => {
      state.rename.listeners.focus()
      state.editTitle.value = title
      if (end === 'blur') state.rename.listeners.blur()
      else state.rename.listeners.keyup(end)
    }
    return { update, state, el, dblclick, type }
  }

  it('opens on a double-click of the flag with its title, and sends the trimmed new one', () => {
    const f = flag()
    f.dblclick(f.el.querySelector('.title')!)
    expect([f.state.editingId.value, f.state.editTitle.value]).toStrictEqual([1, 'Beta'])
    f.type('  Gamma ', key('Enter'))
    expect(f.update.mock.calls).toStrictEqual([[1, 'Gamma']])
    expect(f.state.editingId.value).toBeNull()
  })

  it('does not open from the delete button, nor again while open', () => {
    const f = flag()
    f.dblclick(f.el.querySelector('.milestone-delete svg')!)
    expect(f.state.editingId.value).toBeNull()
    f.dblclick(f.el.querySelector('.title')!)
    f.state.editTitle.value = 'Half typed'
    f.dblclick(f.el.querySelector('.title')!)
    expect(f.state.editTitle.value).toBe('Half typed')
  })

  it.each<[string, string, KeyboardEvent | 'blur', Milestone[]]>([
    ['the same title', ' Beta ', key('Enter'), MILESTONES],
    ['a blank title', '   ', 'blur', MILESTONES],
    ['Escape', 'Gamma', key('Escape'), MILESTONES],
    ['a milestone gone meanwhile', 'Gamma', key('Enter'), []],
  ])('sends nothing for %s, and closes', (_name, title, end, milestones) => {
    const f = flag(milestones)
    f.dblclick(f.el.querySelector('.title')!)
    f.type(title, end)
    expect(f.update).not.toHaveBeenCalled()
    expect(f.state.editingId.value).toBeNull()
  })
})

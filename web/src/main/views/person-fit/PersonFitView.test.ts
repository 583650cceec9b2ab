import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { i18n } from '../../i18n'
import { computeRollups } from '../../plan/sums'
import type { PageNode, Person } from '../../plan/types'
import { node } from '../../testing/plans'
import PersonFitView from './PersonFitView.vue'
import type { FitSelection, PersonFitViewProps } from './PersonFitView'

function leaf(id: number, placedAt: string, days: number, roles: string[]): PageNode {
  return node(id, null, { order: id, title: `t${id}`, roles, guesstimateDays: days, placedAt })
}

const ada: Person = { id: 1, name: 'Ada', roles: ['dev'], blocks: [{ from: '2025-03-05', to: '2025-03-07' }] }
const bo: Person = { id: 2, name: 'Bo', roles: [], blocks: [] }

let wrapper: VueWrapper | null = null

function mountView(props: Partial<PersonFitViewProps> = {}) {
  const nodes = props.nodes ?? [leaf(10, '2025-03-03', 6, ['dev']), leaf(11, '2025-03-10', 2, ['ux'])]
  wrapper = mount(PersonFitView, {
    props: {
      nodes,
      rollups: computeRollups(nodes),
      people: [ada, bo],
      roleSuggestions: ['dev', 'ux'],
      selection: null,
      respectWeekends: false,
      ...props,
    },
    global: { plugins: [i18n] },
    attachTo: document.body,
  })
  return wrapper
}

beforeEach(() => {
  vi.useFakeTimers({ now: new Date('2025-03-04T12:00:00Z'), toFake: ['Date'] })
})
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  vi.useRealTimers()
})

describe('PersonFitView people pane', () => {
  it('toggles the isolation from a card, but not from its buttons and inputs', async () => {
    const view = mountView({ selection: { kind: 'person', id: 1 } })
    const [adaCard, boCard] = view.findAll('.person-card')
    expect(adaCard.classes()).toContain('selected')
    await adaCard.find('.person-name').trigger('click')
    await boCard.trigger('click')
    await adaCard.find('.tag button').trigger('click')
    await adaCard.find('.tags input').trigger('click')
    await adaCard.find('.add-block-row input').trigger('click')
    expect(view.emitted('select-fit')).toEqual([[null], [{ kind: 'person', id: 2 }]])
  })

  it('commits a rename once on Enter and not at all on Escape', async () => {
    const view = mountView()
    const rename = async (keys: string[], text: string) => {
      await view.find('.person-name').trigger('dblclick')
      const input = view.find<HTMLInputElement>('.person-name-input')
      expect(document.activeElement).toBe(input.element)
      await input.setValue(text)
      for (const key of keys) await input.trigger('keyup', { key })
      await input.trigger('blur')
    }
    await rename(['Enter'], '  Grace ')
    await rename(['Escape'], 'Nobody')
    await rename(['Enter'], 'Ada ')
    expect(view.emitted('update-person')).toEqual([[1, { name: 'Grace' }]])
    expect(view.find('.person-name-input').exists()).toBe(false)
  })

  it('adds trimmed roles once, removes every copy, and keeps typed text across a re-read', async () => {
    const view = mountView()
    const input = view.find<HTMLInputElement>('.person-card .tags input')
    await input.setValue('  qa ')
    await input.trigger('keyup', { key: 'Enter' })
    await input.trigger('blur')
    await input.setValue('dev')
    await input.trigger('blur')
    await input.setValue('ops')
    await view.setProps({ people: [{ ...ada }, bo] })
    expect(view.find<HTMLInputElement>('.person-card .tags input').element.value).toBe('ops')
    await view.find('.person-card .tag button').trigger('click')
    expect(view.emitted('update-person')).toEqual([[1, { roles: ['dev', 'qa'] }], [1, { roles: [] }]])
  })

  it('adds a range only when it does not end before it starts', async () => {
    const view = mountView()
    const card = view.find('.person-card')
    expect(card.find('.block-chip').text()).toMatch(/^Mar 5–Mar 7\s+×$/)
    const [from, to] = card.findAll<HTMLInputElement>('.add-block-row input')
    expect([from.attributes('type'), from.attributes('placeholder')]).toEqual(['text', 'yyyy-mm-dd'])
    const add = card.find('.add-block-row button')
    await from.setValue('2025-04-09')
    expect(add.attributes('disabled')).toBeDefined()
    await to.setValue('2025-04-08')
    await add.trigger('click')
    expect(view.emitted('update-person')).toBeUndefined()
    expect(from.element.value).toBe('2025-04-09')
    await to.setValue('2025-04-10')
    await add.trigger('click')
    await card.find('.block-chip button').trigger('click')
    expect(view.emitted('update-person')).toEqual([
      [1, { blocks: [...ada.blocks, { from: '2025-04-09', to: '2025-04-10' }] }],
      [1, { blocks: [] }],
    ])
    expect(from.element.value).toBe('')
  })

  it('takes typed dates in the ISO and the English form and shows them whole', async () => {
    const view = mountView()
    const card = view.find('.person-card')
    const [from, to] = card.findAll<HTMLInputElement>('.add-block-row input')
    const add = card.find('.add-block-row button')
    await from.setValue('4/9/2025')
    await from.trigger('change')
    expect(from.element.value).toBe('2025-04-09')
    await to.setValue('2025041')
    expect(add.attributes('disabled')).toBeDefined()
    await to.trigger('change')
    expect(to.classes()).toContain('invalid')
    await to.setValue('20250410')
    expect(to.classes()).not.toContain('invalid')
    await add.trigger('click')
    expect(view.emitted('update-person')).toEqual([[1, { blocks: [...ada.blocks, { from: '2025-04-09', to: '2025-04-10' }] }]])
    expect([from.element.value, to.element.value]).toEqual(['', ''])
  })

  it('lists role cards with their holders and adds a person by name in any case', async () => {
    const view = mountView({ people: [ada, bo, { id: 3, name: 'bo', roles: ['ops'], blocks: [] }] })
    await view.findAll('.segmented button')[1].trigger('click')
    expect(view.emitted('select-fit')).toEqual([[null]])
    expect(view.find('.pane-title').text()).toBe('Roles')
    const cards = view.findAll('.person-card')
    expect(cards.map((c) => c.find('.person-name').text())).toEqual(['dev', 'ops', 'ux'])
    expect(cards[2].find('.unfilled-note').exists()).toBe(true)
    const input = cards[2].find<HTMLInputElement>('input')
    await input.setValue(' BO ')
    await input.trigger('keyup', { key: 'Enter' })
    expect(input.element.value).toBe('')
    await input.setValue('Cy')
    await input.trigger('blur')
    await cards[0].find('.tag button').trigger('click')
    expect(view.emitted('update-person')).toEqual([
      [2, { roles: ['ux'] }],
      [1, { roles: [] }],
    ])
  })
})

describe('PersonFitView chart', () => {
  it('draws a section per role with its weeks, states and figures', () => {
    const view = mountView()
    const sections = view.findAll('.role-section')
    expect(sections.map((s) => [s.find('.role-name').text(), s.classes()])).toEqual([
      ['dev', ['role-section', 'depth-0']],
      ['ux', ['role-section', 'depth-1']],
    ])
    expect(sections[1].find('.role-status').classes()).toContain('unfilled')
    const dev = sections[0].findAll('.week-col')
    expect(dev.map((w) => w.find('.week-label').text())).toEqual([
      'Mar 3–Mar 9',
      'Mar 10–Mar 16',
      'Mar 17–Mar 23',
      'Mar 24–Mar 30',
    ])
    // Six days against Ada's four free days.
    expect(dev[0].classes()).toContain('over')
    expect(dev[0].find('.demand-num').text()).toBe('6d demand')
    expect(dev[0].find('.week-nums').text()).toContain('4d cap.')
    expect(dev[0].find<HTMLElement>('.demand-bar').element.style.height).toBe(`${(6 / 7) * 100}%`)
    expect(sections[1].findAll('.week-col')[1].classes()).toContain('unfillable')
  })

  it.each<[FitSelection, string]>([
    [{ kind: 'role', role: 'dev' }, 'dev'],
    [{ kind: 'person', id: 99 }, ''],
  ])('names the isolation %j in the banner', async (selection, name) => {
    const view = mountView({ selection })
    expect(view.find('.isolate-banner').text()).toBe(`Showing ${name} only`)
    await view.find('.view-all').trigger('click')
    expect(view.emitted('select-fit')).toEqual([[null]])
  })

  it('draws only the weeks in view of a long plan', () => {
    const view = mountView({ nodes: [leaf(10, '2025-03-03', 5000, ['dev'])] })
    const cols = view.find('.role-section').findAll('.week-col')
    expect(cols.length).toBeGreaterThan(4)
    expect(cols.length).toBeLessThan(30)
    expect(cols.every((c) => c.attributes('style') === 'flex: 0 0 96px;')).toBe(true)
  })
})

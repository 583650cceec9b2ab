import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { i18n } from '../../i18n'
import HelpPanel from './HelpPanel.vue'

const mountPanel = (openCategory: string | null) =>
  mount(HelpPanel, { props: { openCategory }, global: { plugins: [i18n] }, attachTo: document.body })

type Panel = ReturnType<typeof mountPanel>
const openCategories = (w: Panel) =>
  w.findAll<HTMLDetailsElement>('details.help-category').filter((d) => d.element.open).map((d) => d.find('summary').text())

// A click on a summary as the user makes it; the element reports its new state itself.
async function toggle(w: Panel, selector: string, name: string) {
  const details = w.findAll<HTMLDetailsElement>(selector).find((d) => d.find('summary').text() === name)!
  details.element.open = !details.element.open
  await details.trigger('toggle')
}

describe('HelpPanel', () => {
  it('opens the asked-for category and closes the rest each time the request changes', async () => {
    const w = mountPanel('Tree')
    expect(openCategories(w)).toEqual(['Tree'])
    await toggle(w, 'details.help-category', 'Concepts')
    expect(openCategories(w)).toEqual(['Tree', 'Concepts'])

    await w.setProps({ openCategory: null })
    expect(openCategories(w)).toEqual(['Tree', 'Concepts'])
    await w.setProps({ openCategory: 'Timeline' })
    expect(openCategories(w)).toEqual(['Timeline'])
    await w.setProps({ openCategory: 'Nowhere' })
    expect(openCategories(w)).toEqual([])
    w.unmount()
  })

  it('starts with everything closed when nothing is asked for', () => {
    const w = mountPanel(null)
    expect(openCategories(w)).toEqual([])
    expect(w.findAll('details.help-category')).toHaveLength(5)
    w.unmount()
  })
})

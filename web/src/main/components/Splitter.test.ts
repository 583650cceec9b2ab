import { afterEach, describe, expect, it } from 'vitest'
import { defineComponent, h } from 'vue'
import { mount, type VueWrapper } from '@vue/test-utils'
import { i18n } from '../i18n'
import { usePanelResize } from '../composables/usePanelResize'
import Splitter from './Splitter.vue'

let wrapper: VueWrapper | undefined

function mountSplitter(props: { collapsed: boolean; growDirection: 'left' | 'right' }) {
  wrapper = mount(Splitter, { props, global: { plugins: [i18n] } })
  return wrapper
}

afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
})

describe('Splitter', () => {
  it.each([
    { collapsed: true, growDirection: 'left' as const, path: 'M15 6l-6 6 6 6', label: 'Expand' },
    { collapsed: false, growDirection: 'left' as const, path: 'M9 6l6 6-6 6', label: 'Collapse' },
    { collapsed: true, growDirection: 'right' as const, path: 'M9 6l6 6-6 6', label: 'Expand' },
    { collapsed: false, growDirection: 'right' as const, path: 'M15 6l-6 6 6 6', label: 'Collapse' },
  ])('points the chevron for collapsed $collapsed growing $growDirection', ({ path, label, ...props }) => {
    const handle = mountSplitter(props).get('button.splitter-handle')
    expect(handle.attributes('type')).toBe('button')
    expect(handle.attributes('aria-label')).toBe(label)
    expect(handle.get('svg').attributes()).toMatchObject({ viewBox: '0 0 24 24', width: '9', height: '9' })
    expect(handle.get('path').attributes()).toMatchObject({ d: path, stroke: 'currentColor', 'stroke-width': '3' })
  })

  it('starts a drag from the strip and toggles from the handle without a drag', async () => {
    const splitter = mountSplitter({ collapsed: false, growDirection: 'left' })
    await splitter.get('.splitter-line').trigger('pointerdown', { clientX: 10 })
    const drags = splitter.emitted('start-drag') ?? []
    expect(drags).toHaveLength(1)
    expect(drags[0][0]).toBeInstanceOf(PointerEvent)
    const handle = splitter.get('.splitter-handle')
    await handle.trigger('pointerdown')
    await handle.trigger('click')
    expect(splitter.emitted('start-drag')).toHaveLength(1)
    expect(splitter.emitted('toggle')).toEqual([[]])
  })

  it('resizes and folds a pane when wired to usePanelResize', async () => {
    const Pane = defineComponent(() => {
      const pane = usePanelResize({ initialWidth: 320, min: 220, max: 520, growDirection: 'left' })
      return () =>
        h('div', [
          h(Splitter, {
            collapsed: pane.collapsed.value,
            growDirection: 'left',
            onStartDrag: pane.startDrag,
            onToggle: pane.toggleCollapsed,
          }),
          h('aside', { style: { width: pane.collapsed.value ? '0px' : `${pane.width.value}px` } }),
        ])
    })
    wrapper = mount(Pane, { global: { plugins: [i18n] }, attachTo: document.body })
    const width = () => (wrapper!.get('aside').element as HTMLElement).style.width
    await wrapper.get('.splitter').trigger('pointerdown', { clientX: 600, pointerId: 1 })
    window.dispatchEvent(new PointerEvent('pointermove', { clientX: 560, pointerId: 1 }))
    window.dispatchEvent(new PointerEvent('pointerup', { clientX: 560, pointerId: 1 }))
    await wrapper.vm.$nextTick()
    expect(width()).toBe('360px')

    const handle = wrapper.get('.splitter-handle')
    await handle.trigger('pointerdown', { clientX: 600, pointerId: 2 })
    window.dispatchEvent(new PointerEvent('pointermove', { clientX: 100, pointerId: 2 }))
    await handle.trigger('click')
    expect(width()).toBe('0px')
    expect(handle.attributes('aria-label')).toBe('Expand')
    await handle.trigger('click')
    expect(width()).toBe('360px')
  })
})

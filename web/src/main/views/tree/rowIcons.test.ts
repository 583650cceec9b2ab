import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { defineComponent, h, withDirectives } from 'vue'
import { vRowIcon } from './rowIcons'

const SVG = 'http://www.w3.org/2000/svg'

describe('vRowIcon', () => {
  it('gives each element its own drawable copy of the icon', () => {
    const Two = defineComponent(() => () =>
      h('div', [withDirectives(h('button'), [[vRowIcon, undefined, 'note']]), withDirectives(h('button'), [[vRowIcon, undefined, 'note']])]),
    )
    const [a, b] = mount(Two).findAll('button').map((w) => w.element)
    const icon = a.firstElementChild!
    expect(icon.namespaceURI).toBe(SVG)
    expect(icon.getAttribute('viewBox')).toBe('0 0 24 24')
    expect([...icon.children].map((p) => p.namespaceURI)).toStrictEqual([SVG, SVG])
    expect(b.firstElementChild).not.toBe(icon)
    expect(b.innerHTML).toBe(a.innerHTML)
  })
})

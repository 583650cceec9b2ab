import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { i18n } from '../../i18n'
import { node } from '../../testing/plans'
import NodeDetailPanel from './NodeDetailPanel.vue'
import { isOutsideLink, parseGuesstimate, type NodeChange } from './NodeDetailPanel'

describe('parseGuesstimate', () => {
  it.each([
    ['2.5', 2.5],
    [2.5, 2.5],
    ['-1', -1],
    ['0.3', 0.3],
    ['', null],
    ['  ', null],
    ['abc', null],
    [Number.NaN, null],
    [null, null],
  ] as const)('%j gives %j', (text, days) => {
    expect(parseGuesstimate(text)).toBe(days)
  })
})

describe('isOutsideLink', () => {
  it.each([
    ['https://example.org', true],
    ['HTTP://example.org', true],
    ['mailto:ann@example.org', true],
    ['notes.md', false],
    ['/index.html', false],
    ['quorvel://localhost/nope', false],
    ['#top', false],
    ['', false],
  ])('%s: %s', (href, outside) => {
    expect(isOutsideLink(href)).toBe(outside)
  })
})

function panel(roles: string[]) {
  const wrapper = mount(NodeDetailPanel, {
    props: { node: node(2, 1, { title: 'Leaf', roles }), roleSuggestions: [], rollup: null, hasChildren: false },
    global: { plugins: [i18n] },
  })
  const sent = () => (wrapper.emitted('update') ?? []).map(([, change]) => (change as NodeChange).roles)
  const shown = () => wrapper.findAll('.tags .tag').map((tag) => tag.text().replace(/\s*×$/, ''))
  const addRole = async (role: string) => {
    await wrapper.find('.tags input').setValue(role)
    await wrapper.find('.tags input').trigger('keyup', { key: 'Enter' })
  }
  const readBack = (roles: string[]) => wrapper.setProps({ node: node(2, 1, { title: 'Leaf', roles }) })
  return { wrapper, sent, shown, addRole, readBack }
}

describe('the node editor', () => {
  it('takes the read of its own earlier commit, arriving after a later one, for no change from elsewhere', async () => {
    const p = panel(['dev'])
    await p.addRole('qa')
    await p.addRole('Dev')
    await p.readBack(['dev', 'qa'])
    expect(p.shown()).toStrictEqual(['dev', 'qa', 'Dev'])
    await p.wrapper.find('.tags .tag button').trigger('click')
    expect(p.sent()).toStrictEqual([['dev', 'qa'], ['dev', 'qa', 'Dev'], ['qa', 'Dev']])
    await p.readBack(['dev', 'qa', 'Dev'])
    await p.readBack(['qa', 'Dev'])
    expect(p.shown()).toStrictEqual(['qa', 'Dev'])
  })

  it('still takes over roles changed elsewhere', async () => {
    const p = panel(['dev'])
    await p.addRole('qa')
    await p.readBack(['dev', 'qa'])
    await p.readBack(['ux'])
    expect(p.shown()).toStrictEqual(['ux'])
  })
})

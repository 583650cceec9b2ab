import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { i18n } from '../../i18n'
import { node } from '../../testing/plans'
import NodeDetailPanel from './NodeDetailPanel.vue'
import { isOutsideLink, ownValues, readGuesstimate, stepGuesstimate, type NodeChange } from './NodeDetailPanel'

describe('readGuesstimate', () => {
  it.each([
    ['2.5', 2.5],
    ['-1', -1],
    ['0.3', 0.3],
    ['1,5', 1.5],
    [' 0,25 ', 0.25],
    [',5', 0.5],
    ['3.', 3],
    ['1e2', 100],
    ['', null],
    ['  ', null],
    ['abc', undefined],
    ['1,5,0', undefined],
    ['1.5,0', undefined],
    ['1 5', undefined],
    ['0x10', undefined],
    ['Infinity', undefined],
    ['1e999', undefined],
    ['2d', undefined],
  ] as const)('%j gives %j', (text, days) => {
    expect(readGuesstimate(text)).toBe(days)
  })

  it.each([
    ['3', true, 3.5],
    ['3', false, 2.5],
    ['0,7', true, 1],
    ['0,7', false, 0.5],
    ['0.2', false, 0],
    ['0', false, 0],
    ['-3', true, 0],
    ['', true, 0.5],
    ['x', true, undefined],
  ] as const)('steps %j %s to %j', (text, up, next) => {
    expect(stepGuesstimate(text, up)).toBe(next)
  })
})

describe('ownValues', () => {
  it('takes the stored value, each value sent and nothing else as its own', () => {
    const own = ownValues('T0')
    own.sent('T1')
    own.sent('T2')
    // Reads may come back with the value before, between and after the commits.
    expect(own.isOwn('T0')).toBe(true)
    expect(own.isOwn('T1')).toBe(true)
    expect(own.isOwn('T2')).toBe(true)
    // Once T2 is read back, T1 is somebody else's.
    expect(own.isOwn('T1')).toBe(false)
    expect(own.isOwn('T1')).toBe(true)
    expect(own.isOwn('X')).toBe(false)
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

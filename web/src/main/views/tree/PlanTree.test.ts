import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { nextTick, ref } from 'vue'
import { i18n } from '../../i18n'
import { createConflictFinder, findConflicts } from '../../plan/conflicts'
import { computeRollups, createRollupsKeeper } from '../../plan/sums'
import type { PageNode } from '../../plan/types'
import PlanTree from './PlanTree.vue'
import { node } from '../../testing/plans'

const row = (id: number, parentId: number | null, order: number): PageNode =>
  node(id, parentId, { order, title: `N${id}`, guesstimateDays: id % 3 })

// Three top-level branches of three children of three: 39 rows.
function plan(): PageNode[] {
  const nodes: PageNode[] = []
  let id = 0
  for (let a = 0; a < 3; a++) {
    const top = ++id
    nodes.push(row(top, null, a))
    for (let b = 0; b < 3; b++) {
      const mid = ++id
      nodes.push(row(mid, top, b))
      for (let c = 0; c < 3; c++) nodes.push(row(++id, mid, c))
    }
  }
  return nodes
}

// The tree box's height in view: jsdom lays nothing out.
let boxHeight = 2000
const clientHeight = Object.getOwnPropertyDescriptor(Element.prototype, 'clientHeight')!
beforeEach(() => {
  boxHeight = 2000
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', {
    configurable: true,
    get(this: HTMLElement) {
      return this.classList.contains('tree-scroll') ? boxHeight : 0
    },
  })
})
afterEach(() => {
  delete (HTMLElement.prototype as { clientHeight?: number }).clientHeight
  Object.defineProperty(Element.prototype, 'clientHeight', clientHeight)
})

describe('PlanTree', () => {
  it('re-renders only the renamed row when the plan is read again', async () => {
    let updated: string[] = []
    const nodes = plan()
    const props = (list: PageNode[]) => {
      const rollups = computeRollups(list)
      return { nodes: list, rollups, conflicts: findConflicts(list, rollups, false), tiers: [], people: [], loading: false }
    }
    const wrapper = mount(PlanTree, {
      props: props(nodes),
      global: {
        plugins: [i18n],
        provide: { selectedId: ref(null) },
        mixins: [
          {
            updated(this: { $props: { node?: PageNode } }) {
              if (this.$props.node) updated.push(this.$props.node.title)
            },
          },
        ],
      },
    })
    await nextTick()
    expect(wrapper.findAll('.node-row')).toHaveLength(39)
    updated = []
    // As the re-read hands it over: every unchanged node the same object.
    const renamed = nodes.map((n) => (n.id === 7 ? { ...n, title: 'Renamed' } : n))
    await wrapper.setProps(props(renamed))
    await nextTick()
    expect(wrapper.findAll('.node-title').map((t) => t.text())).toContain('Renamed')
    expect(updated.sort()).toStrictEqual(['Renamed'])
    wrapper.unmount()
  })

  // Computed afresh for each read, or kept from read to read as the Workspace does.
  it.each(['fresh', 'kept'])('shows the rollups, children and conflict marks of each re-read plan (%s)', async (how) => {
    const keepRollups = createRollupsKeeper()
    const findKept = createConflictFinder()
    const props = (list: PageNode[]) => {
      const rollups = how === 'fresh' ? computeRollups(list) : keepRollups(list)
      const conflicts = how === 'fresh' ? findConflicts(list, rollups, false) : findKept(list, rollups, false)
      return { nodes: list, rollups, conflicts, tiers: [], people: [], loading: false }
    }
    const wrapper = mount(PlanTree, { props: props(plan()), global: { plugins: [i18n], provide: { selectedId: ref(null) } } })
    // Each row as "title rollup", with "!" for a conflict mark and "+" for a row with children.
    const rows = () =>
      wrapper.findAll('.node-row').map((row) => {
        const mark = row.find('.conflict-badge').exists() ? ' !' : ''
        const parent = row.find('.chevron.leaf').exists() ? '' : ' +'
        return `${row.find('.node-title').text()} ${row.find('.rollup').text()}${parent}${mark}`
      })
    const edit = (list: PageNode[], id: number, change: Partial<PageNode>) =>
      list.map((n) => (n.id === id ? { ...n, ...change } : n))
    let nodes = plan()
    const cases: [string, (list: PageNode[]) => PageNode[], string[]][] = [
      ['a leaf estimate', (list) => edit(list, 3, { guesstimateDays: 10 }), ['N1 Σ 19d +', 'N2 Σ 13d +', 'N3 Σ 10d']],
      ['its siblings removed', (list) => list.filter((n) => n.id !== 4 && n.id !== 3), ['N1 Σ 8d +', 'N2 Σ 2d +', 'N5 Σ 2d']],
      ['the last child removed', (list) => list.filter((n) => n.id !== 5), ['N1 Σ 8d +', 'N2 Σ 2d', 'N6 Σ 3d +']],
      [
        'two siblings needing one role on one day',
        (list) => edit(edit(list, 7, { roles: ['dev'], placedAt: '2024-06-03' }), 8, { roles: ['dev'], placedAt: '2024-06-03' }),
        ['N1 Σ 8d +', 'N2 Σ 2d', 'N6 Σ 3d +', 'N7 Σ 1d !', 'N8 Σ 2d !'],
      ],
      ['one of them renamed', (list) => edit(list, 8, { title: 'Eight' }), ['N1 Σ 8d +', 'N2 Σ 2d', 'N6 Σ 3d +', 'N7 Σ 1d !', 'Eight Σ 2d !']],
      ['one of them placed apart', (list) => edit(list, 8, { placedAt: '2024-06-10' }), ['N1 Σ 8d +', 'N2 Σ 2d', 'N6 Σ 3d +', 'N7 Σ 1d', 'Eight Σ 2d']],
      [
        'a removed leaf back with another estimate',
        (list) => [...list, { ...row(4, 2, 0), guesstimateDays: 5 }],
        ['N1 Σ 11d +', 'N2 Σ 5d +', 'N4 Σ 5d', 'N6 Σ 3d +'],
      ],
    ]
    for (const [name, change, want] of cases) {
      nodes = change(nodes)
      await wrapper.setProps(props(nodes))
      await nextTick()
      expect(rows().slice(0, want.length), name).toStrictEqual(want)
    }
    wrapper.unmount()
  })

  it('makes only the rows in view and a margin, each where it would be with all of them made', async () => {
    // 3,000 top-level rows, every tenth with two children.
    const nodes: PageNode[] = []
    for (let i = 0; i < 3000; i++) {
      nodes.push(row(i + 1, null, i))
      if (i % 10 === 0) nodes.push(row(10_000 + 2 * i, i + 1, 0), row(10_001 + 2 * i, i + 1, 1))
    }
    boxHeight = 340
    const rollups = computeRollups(nodes)
    const wrapper = mount(PlanTree, {
      props: { nodes, rollups, conflicts: new Set<number>(), tiers: [], people: [], loading: false },
      global: { plugins: [i18n], provide: { selectedId: ref(null) } },
      attachTo: document.body,
    })
    await nextTick()
    const made = () =>
      wrapper.findAll('.node').map((li) => `${li.find('.node-title').text()}@${(li.element as HTMLElement).style.top}`)
    const list = wrapper.find('.tree-root').element as HTMLElement
    // 34 px a row, and 2.25 px above and below each child list.
    expect(list.style.height).toBe(`${3600 * 34 + 300 * 4.5 + 1}px`)
    // 340 px in view and 600 px of margin below it.
    expect(made().length).toBeLessThanOrEqual(Math.ceil(940 / 34))
    expect(made().slice(0, 4)).toStrictEqual(['N1@0px', 'N10000@36.25px', 'N10001@70.25px', 'N2@106.5px'])

    const box = wrapper.find('.tree-scroll').element as HTMLElement
    // Row 1,200 of the flattened tree: top-level node 1,001, after 100 pairs of children.
    const at = 34 * 1200 + 100 * 4.5
    box.scrollTop = at
    box.dispatchEvent(new Event('scroll'))
    await nextTick()
    const shown = made()
    expect(shown.length).toBeLessThan(Math.ceil(1540 / 34) + 2)
    expect(shown).toContain(`N1001@${at}px`)
    expect(shown.every((row) => Number.parseFloat(row.split('@')[1]) >= at - 600 - 40)).toBe(true)

    // Folding the first row lifts every row below it by its two children.
    box.scrollTop = 0
    box.dispatchEvent(new Event('scroll'))
    await nextTick()
    await wrapper.find('.node-row .chevron').trigger('click')
    expect(made().slice(0, 2)).toStrictEqual(['N1@0px', 'N2@34px'])
    expect(list.style.height).toBe(`${3598 * 34 + 299 * 4.5 + 1}px`)
    wrapper.unmount()
  })

  it('keeps a row whose rename field is open while it is scrolled away', async () => {
    const nodes = Array.from({ length: 500 }, (_, i) => row(i + 1, null, i))
    boxHeight = 340
    const wrapper = mount(PlanTree, {
      props: { nodes, rollups: computeRollups(nodes), conflicts: new Set<number>(), tiers: [], people: [], loading: false },
      global: { plugins: [i18n], provide: { selectedId: ref(null) } },
      attachTo: document.body,
    })
    await nextTick()
    await wrapper.find('.node-title').trigger('dblclick')
    await nextTick()
    const input = wrapper.find('.title-input')
    await input.setValue('Kept')
    const box = wrapper.find('.tree-scroll').element as HTMLElement
    box.scrollTop = 34 * 300
    box.dispatchEvent(new Event('scroll'))
    await nextTick()
    expect(wrapper.findAll('.node-title').map((t) => t.text())).not.toContain('N2')
    expect(wrapper.find('.title-input').exists()).toBe(true)
    expect((wrapper.find('.title-input').element as HTMLInputElement).value).toBe('Kept')
    expect(wrapper.find('.node').attributes('style')).toContain('top: 0px')
    wrapper.unmount()
  })
})

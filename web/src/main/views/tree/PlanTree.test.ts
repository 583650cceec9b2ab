import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { nextTick, ref } from 'vue'
import { i18n } from '../../i18n'
import { findConflicts } from '../../plan/conflicts'
import { computeRollups } from '../../plan/sums'
import type { PageNode } from '../../plan/types'
import PlanTree from './PlanTree.vue'

const node = (id: number, parentId: number | null, order: number): PageNode => ({
  id, parentId, order, title: `N${id}`, roles: [], guesstimateDays: id % 3, note: null, placedAt: null,
})

// Three top-level branches of three children of three: 39 rows.
function plan(): PageNode[] {
  const nodes: PageNode[] = []
  let id = 0
  for (let a = 0; a < 3; a++) {
    const top = ++id
    nodes.push(node(top, null, a))
    for (let b = 0; b < 3; b++) {
      const mid = ++id
      nodes.push(node(mid, top, b))
      for (let c = 0; c < 3; c++) nodes.push(node(++id, mid, c))
    }
  }
  return nodes
}

describe('PlanTree', () => {
  it('re-renders only the renamed row and the list holding it when the plan is read again', async () => {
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
    expect(wrapper.findAll('.node-row')).toHaveLength(39)
    updated = []
    // As the re-read hands it over: every unchanged node the same object.
    const renamed = nodes.map((n) => (n.id === 7 ? { ...n, title: 'Renamed' } : n))
    await wrapper.setProps(props(renamed))
    await nextTick()
    expect(wrapper.findAll('.node-title').map((t) => t.text())).toContain('Renamed')
    expect(updated.sort()).toStrictEqual(['N6', 'Renamed'])
    wrapper.unmount()
  })
})

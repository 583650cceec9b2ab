// @vitest-environment jsdom
import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { ref } from 'vue'
import { i18n } from '../../i18n'
import { computeRollups } from '../../plan/sums'
import type { PageNode } from '../../plan/types'
import { node } from '../../testing/plans'
import TimelineView from './TimelineView.vue'

// 1 ─ 2 (placed);  3 ─ 4
const plan: PageNode[] = [node(1, null), node(2, 1, { placedAt: '2026-03-02' }), node(3, null), node(4, 3)]

function mountView(nodes: PageNode[]) {
  return mount(TimelineView, {
    props: { nodes, rollups: computeRollups(nodes), conflicts: new Set<number>(), milestones: [], respectWeekends: false },
    global: { plugins: [i18n], provide: { selectedId: ref(null) } },
  })
}

const titles = (wrapper: ReturnType<typeof mountView>) =>
  wrapper.findAll('.timeline-sidebar-row .title').map((w) => w.text())

describe('the automatic fold', () => {
  it('folds the parents with nothing placed once, when the view starts with nodes', async () => {
    const wrapper = mountView(plan)
    expect(titles(wrapper)).toStrictEqual(['n1', 'n2', 'n3'])
    await wrapper.find('.toolbar button').trigger('click') // Expand all
    await wrapper.setProps({ nodes: [...plan, node(5, 3)], rollups: computeRollups([...plan, node(5, 3)]) })
    expect(titles(wrapper)).toStrictEqual(['n1', 'n2', 'n3', 'n4', 'n5'])
  })

  it('waits for the first plan with nodes, and then never runs again', async () => {
    const wrapper = mountView([])
    expect(wrapper.find('.empty').exists()).toBe(true)
    await wrapper.setProps({ nodes: plan, rollups: computeRollups(plan) })
    expect(titles(wrapper)).toStrictEqual(['n1', 'n2', 'n3'])
    await wrapper.findAll('.chevron')[2].trigger('click')
    await wrapper.setProps({ nodes: [], rollups: new Map() })
    await wrapper.setProps({ nodes: plan, rollups: computeRollups(plan) })
    expect(titles(wrapper)).toStrictEqual(['n1', 'n2', 'n3', 'n4'])
  })
})

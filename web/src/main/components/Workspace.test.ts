import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'

vi.mock('../api/invoke', () => ({ invoke: vi.fn() }))

import { invoke } from '../api/invoke'
import { i18n } from '../i18n'
import Workspace from './Workspace.vue'
import { helpPaneInitialWidth, type WorkspaceState } from '../workspace/useWorkspace'
import type { StoredNode } from '../plan/types'
import { storedNode } from '../testing/plans'
import { READS, READS_KEEPING_SNAPSHOTS } from '../testing/reads'

const invokeMock = vi.mocked(invoke)

// A snapshot of an empty plan.
const snapshot = (id: number) => ({
  id,
  taken_at: 0,
  label: null,
  data: { nodes: [], milestones: [], people: [], tiers: [], respect_weekends: false, note: '' },
})

// A small in-memory native side; `hold` keeps update_node answers back until released.
function fakeBackend() {
  const plan = {
    nodes: [] as StoredNode[],
    note: '',
    snapshots: [] as { id: number; taken_at: number; label: string | null; data: unknown }[],
    milestones: [{ id: 6, title: 'M', date: '2026-04-01' }],
    people: [{ id: 2, name: 'Ann', roles: [] as string[], blocks: [] }],
    print: { rows: 'all' } as Record<string, unknown>,
  }
  const held: (() => void)[] = []
  const calls: [string, Record<string, unknown>][] = []
  const failing: Record<string, string> = {}
  let nextId = 0
  const node = (id: unknown) => plan.nodes.find((n) => n.id === id)
  invokeMock.mockImplementation(async (cmd: string, args: Record<string, unknown> = {}) => {
    calls.push([cmd, args])
    if (cmd in failing) throw failing[cmd]
    switch (cmd) {
      case 'list_nodes':
        return plan.nodes.map((n) => ({ ...n }))
      case 'list_snapshots':
        return plan.snapshots
      case 'list_milestones':
        return plan.milestones
      case 'list_people':
        return plan.people
      case 'get_plan_note':
        return plan.note
      case 'get_print_settings':
        return plan.print
      case 'get_auto_snapshot_on_restore':
        return true
      case 'create_node': {
        const parent = args.parentId as number | null
        const order = plan.nodes.filter((n) => n.parent_id === parent).length
        plan.nodes.push(storedNode(++nextId, parent, { order, title: args.title as string }))
        return null
      }
      case 'update_node':
        await new Promise<void>((r) => held.push(r))
        Object.assign(node(args.id)!, { title: args.title, roles: args.roles, guesstimate_days: args.guesstimateDays,
          note: args.note, placed_at: args.placedAt })
        return null
      case 'delete_node':
        plan.nodes = plan.nodes.filter((n) => n.id !== args.id && n.parent_id !== args.id)
        return null
      case 'set_plan_note':
        plan.note = args.note as string
        return null
      case 'set_print_settings':
        plan.print = args.settings as Record<string, unknown>
        return null
      case 'create_snapshot':
        plan.snapshots.push(snapshot(++nextId))
        return plan.snapshots.at(-1)
      case 'rename_snapshot': {
        const renamed = plan.snapshots.find((s) => s.id === args.id)
        if (!renamed) throw `no snapshot with id ${args.id}`
        renamed.label = args.label as string | null
        return renamed
      }
      default:
        return cmd.startsWith('list_') ? [] : cmd.startsWith('get_') ? false : null
    }
  })
  return { plan, held, calls, failing, release: () => held.splice(0).forEach((r) => r()) }
}

let wrapper: VueWrapper | null = null

// The test mounts reach the component's own state.
async function mountWorkspace(): Promise<WorkspaceState> {
  wrapper = mount(Workspace, { global: { plugins: [i18n] } })
  await flushPromises()
  return (wrapper.vm as unknown as { ws: WorkspaceState }).ws
}

beforeEach(() => {
  invokeMock.mockReset()
})
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
})

describe('Workspace', () => {
  it('reads the plan at start, then titles the document and counts snapshots', async () => {
    const backend = fakeBackend()
    backend.plan.note = 'intro\n# Moon base\n'
    backend.plan.snapshots.push(snapshot(50))
    const ws = await mountWorkspace()
    expect(ws.loading.value).toBe(false)
    expect(document.title).toBe('Moon base — Quorvel')
    const history = () => wrapper!.findAll('.view-switcher .icon-btn')[1].text()
    expect(history()).toBe('History (1)')
    await wrapper!.find('.view-switcher .icon-btn.primary').trigger('click')
    await flushPromises()
    expect(history()).toBe('History (2)')
    await ws.detail.updatePlanNote('no heading')
    expect(document.title).toBe('Quorvel')
  })

  it('shows a web link the desktop could not open in the banner', async () => {
    fakeBackend()
    await mountWorkspace()
    window.dispatchEvent(
      new CustomEvent('quorvel:open-failed', { detail: { address: 'https://example.org/', message: 'no browser' } }),
    )
    await flushPromises()
    expect(wrapper!.find('.error-banner').text()).toBe('Could not open https://example.org/: no browser')
  })

  it('shows a failure in the banner until the next command starts', async () => {
    const backend = fakeBackend()
    const ws = await mountWorkspace()
    backend.failing.delete_node = 'no node with id 9'
    const before = backend.calls.length
    await ws.tree.delete(9)
    expect(backend.calls.slice(before).map((c) => c[0])).toStrictEqual(['delete_node'])
    expect(wrapper!.find('.error-banner').text()).toBe('no node with id 9')
    delete backend.failing.delete_node
    await ws.tree.addChild(null, 'A')
    expect(wrapper!.find('.error-banner').exists()).toBe(false)
  })

  it('follows the detail tab rules', async () => {
    const backend = fakeBackend()
    const ws = await mountWorkspace()
    await ws.tree.addChild(null, 'A')
    await ws.tree.addChild(1, 'B')
    const tabs = () => wrapper!.findAll('.detail-tabs .tab')
    expect(tabs().map((t) => t.attributes('disabled') !== undefined)).toStrictEqual([false, true])
    expect(ws.activeTab.value).toBe('plan')

    ws.timeline.select(2)
    await flushPromises()
    expect([ws.activeTab.value, ws.detailContent.value, ws.hasChildren.value]).toStrictEqual(['selected', 'node', false])
    await tabs()[0].trigger('click')
    ws.timeline.select(2) // the same node again is no change
    await flushPromises()
    expect(ws.activeTab.value).toBe('plan')

    ws.view.value = 'print'
    ws.detailTab.value = 'selected'
    await flushPromises()
    expect(tabs()).toHaveLength(1)
    expect(ws.activeTab.value).toBe('plan')
    ws.view.value = 'tree'
    await flushPromises()
    expect(ws.detailContent.value).toBe('node')

    ws.detailTab.value = 'plan'
    ws.view.value = 'person-fit'
    await flushPromises()
    expect(ws.detailContent.value).toBe('fit-overview')
    ws.personFit.selectFit({ kind: 'role', role: 'dev' })
    expect(ws.detailContent.value).toBe('fit-summary')

    // Deleting the parent leaves the selection naming a node that is gone.
    ws.view.value = 'tree'
    await ws.tree.delete(1)
    expect([ws.selectedId.value, ws.selectedNode.value, ws.detailContent.value]).toStrictEqual([2, null, 'plan-note'])
    expect(backend.plan.nodes).toHaveLength(0)
  })

  it('carries a change in flight into the next change of the same node', async () => {
    const backend = fakeBackend()
    const ws = await mountWorkspace()
    await ws.tree.addChild(null, 'Old')
    const first = ws.tree.rename(1, 'New')
    const second = ws.timeline.reschedule(1, '2026-03-02')
    await flushPromises()
    backend.release()
    await flushPromises()
    backend.release()
    await Promise.all([first, second])
    const updates = backend.calls.filter((c) => c[0] === 'update_node').map((c) => c[1])
    expect(updates[1]).toStrictEqual({ id: 1, title: 'New', roles: [], guesstimateDays: null, note: null, placedAt: '2026-03-02' })
    expect(ws.nodes.value[0]).toMatchObject({ title: 'New', placedAt: '2026-03-02' })
  })

  it('closes History and clears both selections after a restore, even a failed one', async () => {
    const backend = fakeBackend()
    const ws = await mountWorkspace()
    backend.failing.restore_snapshot = 'no snapshot with id 4'
    ws.timeline.select(7)
    ws.personFit.selectFit({ kind: 'person', id: 3 })
    ws.history.open()
    await ws.history.restore(4)
    expect([ws.selectedId.value, ws.fitSelection.value, ws.historyOpen.value]).toStrictEqual([null, null, false])
    expect(ws.error.value).toBe('no snapshot with id 4')
  })

  it('keeps an accepted import recorded when the reads after it fail', async () => {
    const backend = fakeBackend()
    const ws = await mountWorkspace()
    const answer = invokeMock.getMockImplementation()!
    invokeMock.mockImplementation(async (cmd: string, args?: Record<string, unknown>) =>
      cmd === 'plugin:dialog|open' ? '/tmp/in.json' : answer(cmd, args),
    )
    ws.settingsOpen.value = true
    backend.failing.list_people = 'people are unavailable'
    await ws.settings.openPlan()
    expect(backend.calls.map((c) => c[0])).toContain('import_plan')
    expect([ws.importedFromPath.value, ws.settingsOpen.value, ws.error.value]).toStrictEqual([
      '/tmp/in.json',
      false,
      'people are unavailable',
    ])
  })

  it('keeps chosen print settings when saving them fails', async () => {
    const backend = fakeBackend()
    const ws = await mountWorkspace()
    backend.failing.set_print_settings = 'disk full'
    const chosen = { ...ws.printSettings.value!, rows: 'leaves' }
    await ws.print.update(chosen)
    expect(ws.printSettings.value).toStrictEqual(chosen)
    delete backend.failing.set_print_settings
    await ws.tree.addChild(null, 'A')
    expect(ws.printSettings.value).toStrictEqual({ rows: 'all' })
  })
})

// A handler by its path, as "tree.addChild" or "saveSnapshot".
function handler(ws: WorkspaceState, path: string): (...args: unknown[]) => unknown {
  const [group, name] = path.split('.')
  const member = (ws as unknown as Record<string, unknown>)[group]
  return (name ? (member as Record<string, unknown>)[name] : member) as (...args: unknown[]) => unknown
}

describe('events to commands', () => {
  // The other snapshot commands' answers tell what changed; a restore of a
  // snapshot that does not hold the live plan may have taken one more.
  const tier = { name: 'Epic', short: 'E', note: '' }
  it.each([
    ['tree.addChild', [3, 'A'], 'create_node', { parentId: 3, title: 'A' }],
    ['tree.move', [4, null, 2], 'move_node', { id: 4, parentId: null, index: 2 }],
    ['tree.delete', [4], 'delete_node', { id: 4 }],
    ['timeline.addMilestone', ['M', '2026-04-01'], 'create_milestone', { title: 'M', date: '2026-04-01' }],
    ['timeline.updateMilestone', [6, { date: '2026-04-02' }], 'update_milestone', { id: 6, title: 'M', date: '2026-04-02' }],
    ['timeline.deleteMilestone', [6], 'delete_milestone', { id: 6 }],
    ['timeline.updateRespectWeekends', [true], 'set_respect_weekends', { value: true }],
    ['personFit.addPerson', ['Ann'], 'create_person', { name: 'Ann' }],
    ['personFit.updatePerson', [2, { roles: ['qa'] }], 'update_person', { id: 2, name: 'Ann', roles: ['qa'], blocks: [] }],
    ['personFit.deletePerson', [2], 'delete_person', { id: 2 }],
    ['detail.updatePlanNote', [' n '], 'set_plan_note', { note: ' n ' }],
    ['print.update', [{ rows: 'leaves' }], 'set_print_settings', { settings: { rows: 'leaves' } }],
    ['history.enableAutoSnapshot', [], 'enable_auto_snapshot_on_restore', {}],
    ['history.rename', [5, null], 'rename_snapshot', { id: 5, label: null }],
    ['history.delete', [5], 'delete_snapshot', { id: 5 }],
    ['history.restore', [5], 'restore_snapshot', { id: 5 }],
    ['settings.updateTiers', [[tier]], 'set_tiers', { tiers: [tier] }],
    ['saveSnapshot', [], 'create_snapshot', { label: null }],
  ])('%s runs %s, then the reads', async (path, args, cmd, sent) => {
    const backend = fakeBackend()
    backend.plan.snapshots.push(snapshot(5))
    const ws = await mountWorkspace()
    const before = backend.calls.length
    await handler(ws, path)(...args)
    const reads = cmd === 'restore_snapshot' ? READS : READS_KEEPING_SNAPSHOTS
    expect(backend.calls.slice(before)).toStrictEqual([[cmd, sent], ...reads.map((r) => [r, {}])])
  })

  it('sends nothing for a node that is not in the plan', async () => {
    const backend = fakeBackend()
    const ws = await mountWorkspace()
    const before = backend.calls.length
    await ws.tree.rename(8, 'x')
    await ws.timeline.reschedule(8, '2026-03-02')
    expect(backend.calls.slice(before)).toStrictEqual([])
  })

  it.each([
    ['tree.openHelp', 'Tree'],
    ['timeline.openHelp', 'Timeline'],
    ['personFit.openHelp', 'Person-fit'],
    ['settings.openHelp', 'Settings'],
  ])('%s opens help at %s and closes Settings', async (path, category) => {
    const backend = fakeBackend()
    const ws = await mountWorkspace()
    ws.settingsOpen.value = true
    const before = backend.calls.length
    handler(ws, path)()
    expect([ws.helpOpen.value, ws.helpCategory.value, ws.settingsOpen.value]).toStrictEqual([true, category, false])
    expect(backend.calls.slice(before)).toStrictEqual([])
  })
})

describe('panes', () => {
  it('opens help at the asking view, closing Settings, and sizes both panes', async () => {
    fakeBackend()
    const ws = await mountWorkspace()
    ws.settingsOpen.value = true
    ws.timeline.openHelp()
    await flushPromises()
    expect([ws.settingsOpen.value, ws.helpOpen.value, ws.helpCategory.value]).toStrictEqual([false, true, 'Timeline'])
    const style = (cls: string) => wrapper!.find(cls).attributes('style')
    expect(style('.detail-pane')).toBe('width: 320px;')
    expect(style('.help-pane')).toBe(`width: ${helpPaneInitialWidth(window.innerWidth)}px;`)

    ws.detailPane.toggleCollapsed()
    await flushPromises()
    expect(style('.detail-pane')).toBe('width: 0px;')
    expect(wrapper!.find('.detail-pane').classes()).toContain('collapsed')

    ws.help.close()
    await flushPromises()
    expect(wrapper!.find('.help-pane').exists()).toBe(false)
  })
})

describe('helpPaneInitialWidth', () => {
  it.each([
    [700, 245],
    [1400, 420],
    [30, 11], // 0.35 × 30 is 10.499… in floating point
    [1199, 420],
    [1100, 385],
  ])('%d px gives %d px', (inner, width) => {
    expect(helpPaneInitialWidth(inner)).toBe(width)
  })
})

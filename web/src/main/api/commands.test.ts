import { beforeEach, describe, expect, it, vi } from 'vitest'

vi.mock('./invoke', () => ({ invoke: vi.fn() }))

import { invoke } from './invoke'
import * as api from './commands'

const invokeMock = vi.mocked(invoke)

const storedNode = {
  id: 4,
  parent_id: null,
  order: 0,
  title: 'Root',
  roles: ['dev'],
  guesstimate_days: 2.5,
  note: null,
  placed_at: '2026-03-02',
}

const printSettings = {
  rows: 'all',
  layout: 'outline',
  density: 'normal',
  tier: 'all',
  days: 'rollup',
  page_per_phase: false,
  roles: true,
  dates: true,
  notes: false,
  ticks: true,
  milestones: true,
  plan_note: true,
  part: null,
  stage: null,
  who: null,
}

describe('mappings', () => {
  it('maps a node to the page form with every field', () => {
    expect(api.toPageNode(storedNode)).toStrictEqual({
      id: 4,
      parentId: null,
      order: 0,
      title: 'Root',
      roles: ['dev'],
      guesstimateDays: 2.5,
      note: null,
      placedAt: '2026-03-02',
    })
  })

  it('tells page nodes apart by every field of the page form', () => {
    const held = api.toPageNode(storedNode)
    expect(api.samePageNode(held, api.toPageNode(structuredClone(storedNode)))).toBe(true)
    const other: Record<string, unknown> = { id: 5, parentId: 1, order: 1, title: 'R', guesstimateDays: null, note: '', placedAt: null }
    for (const key of Object.keys(held) as (keyof typeof held)[]) {
      const changed = key === 'roles' ? [['qa'], ['dev', 'qa'], []] : [other[key]]
      for (const value of changed) expect(api.samePageNode(held, { ...held, [key]: value }), `${key} ${JSON.stringify(value)}`).toBe(false)
    }
  })

  it('maps a snapshot and leaves its data as answered', () => {
    const data = {
      nodes: [{ ...storedNode, parent_id: 1 }],
      milestones: [],
      people: [],
      tiers: [],
      respect_weekends: true,
      note: 'n',
    }
    expect(api.toPageSnapshot({ id: 9, taken_at: 1700, label: null, data })).toStrictEqual({
      id: 9,
      takenAt: 1700,
      label: null,
      data,
    })
  })
})

describe('command client', () => {
  beforeEach(() => {
    invokeMock.mockReset()
  })

  it('sends exactly the argument keys, nulls written out', async () => {
    // The two snapshot commands answer the snapshot; the rest as if null.
    const answered = { id: 5, taken_at: 0, label: null, data: {} }
    invokeMock.mockImplementation(async (cmd: string) => (cmd.endsWith('_snapshot') ? answered : null))
    await api.createNode(null, 'T')
    await api.updateNode(3, 'T', [], null, null, null)
    await api.moveNode(3, null, 0)
    await api.createSnapshot(null)
    await api.renameSnapshot(5, null)
    await api.updatePerson(2, 'Ann', ['qa'], [{ from: '2026-01-01', to: '2026-01-02' }])
    await api.enableAutoSnapshotOnRestore()
    await api.writeTextFile('/tmp/p.json', '{}')
    await api.deleteNode(3)
    await api.createMilestone('M', '2026-04-01')
    await api.updateMilestone(6, 'M2', '2026-04-02')
    await api.deleteMilestone(6)
    await api.createPerson('Bo')
    await api.deletePerson(2)
    await api.setPlanNote('# N')
    await api.setPrintSettings(printSettings)
    await api.setRespectWeekends(true)
    await api.deleteSnapshot(5)
    await api.restoreSnapshot(5)
    await api.setTiers([{ name: 'Epic', short: 'E', note: '' }])
    await api.exportPlan()
    await api.importPlan('{}')
    await api.readTextFile('/tmp/p.json')
    await api.toggleDevtools()
    expect(invokeMock.mock.calls).toStrictEqual([
      ['create_node', { parentId: null, title: 'T' }],
      ['update_node', { id: 3, title: 'T', roles: [], guesstimateDays: null, note: null, placedAt: null }],
      ['move_node', { id: 3, parentId: null, index: 0 }],
      ['create_snapshot', { label: null }],
      ['rename_snapshot', { id: 5, label: null }],
      ['update_person', { id: 2, name: 'Ann', roles: ['qa'], blocks: [{ from: '2026-01-01', to: '2026-01-02' }] }],
      ['enable_auto_snapshot_on_restore', {}],
      ['write_text_file', { path: '/tmp/p.json', contents: '{}' }],
      ['delete_node', { id: 3 }],
      ['create_milestone', { title: 'M', date: '2026-04-01' }],
      ['update_milestone', { id: 6, title: 'M2', date: '2026-04-02' }],
      ['delete_milestone', { id: 6 }],
      ['create_person', { name: 'Bo' }],
      ['delete_person', { id: 2 }],
      ['set_plan_note', { note: '# N' }],
      ['set_print_settings', { settings: printSettings }],
      ['set_respect_weekends', { value: true }],
      ['delete_snapshot', { id: 5 }],
      ['restore_snapshot', { id: 5 }],
      ['set_tiers', { tiers: [{ name: 'Epic', short: 'E', note: '' }] }],
      ['export_plan', {}],
      ['import_plan', { json: '{}' }],
      ['read_text_file', { path: '/tmp/p.json' }],
      ['toggle_devtools', {}],
    ])
  })

  it('maps the program information', async () => {
    invokeMock.mockResolvedValue({
      name: 'Quorvel',
      version: '0.1.0',
      identifier: 'com.quorvel.app',
      data_dir: '/d',
      debug_build: false,
    })
    expect(await api.appInfo()).toStrictEqual({
      name: 'Quorvel',
      version: '0.1.0',
      identifier: 'com.quorvel.app',
      dataDir: '/d',
      debugBuild: false,
    })
  })

  it('asks the dialogs for one plan file', async () => {
    invokeMock.mockResolvedValue(null)
    await api.openFileDialog([api.planFileFilter])
    await api.saveFileDialog('plan.json', [api.planFileFilter])
    const filters = [{ name: 'Quorvel plan', extensions: ['json'] }]
    expect(invokeMock.mock.calls).toStrictEqual([
      ['plugin:dialog|open', { options: { multiple: false, directory: false, filters } }],
      ['plugin:dialog|save', { options: { defaultPath: 'plan.json', filters } }],
    ])
  })
})

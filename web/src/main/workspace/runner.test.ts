import { beforeEach, describe, expect, it, vi } from 'vitest'

vi.mock('../api/invoke', () => ({ invoke: vi.fn() }))

import { invoke } from '../api/invoke'
import * as api from '../api/commands'
import { createRunner, emptyPlanState, exportPlanToFile, importPlanFromFile, planReads, type PlanRead } from './runner'
import { storedNode } from '../testing/plans'
import { READS } from '../testing/reads'
import { usePlanState } from './usePlanState'

const invokeMock = vi.mocked(invoke)

// Answers every read of an empty plan; `failing` maps names to messages.
function backend(answers: Record<string, unknown> = {}, failing: Record<string, string> = {}) {
  invokeMock.mockImplementation(async (cmd: string) => {
    if (cmd in failing) throw failing[cmd]
    if (cmd in answers) return answers[cmd]
    if (cmd.startsWith('list_')) return []
    if (cmd === 'get_plan_note') return ''
    if (cmd === 'get_print_settings') return { rows: 'all' }
    return cmd.startsWith('get_') ? false : null
  })
}
const calls = () => invokeMock.mock.calls.map((c) => c[0])

function harness() {
  const applied: PlanRead[] = []
  const errors: (string | null)[] = []
  const run = createRunner({
    read: planReads,
    apply: (s) => applied.push(s),
    setError: (m) => errors.push(m),
  })
  return { run, applied, errors }
}

beforeEach(() => {
  invokeMock.mockReset()
})

describe('runAndRefresh', () => {
  it('issues the nine reads together, in order, after the command', async () => {
    backend()
    const answer = invokeMock.getMockImplementation()!
    const held: (() => void)[] = []
    invokeMock.mockImplementation((cmd: string, args?: Record<string, unknown>) =>
      READS.includes(cmd)
        ? new Promise((resolve) => held.push(() => resolve(answer(cmd, args))))
        : answer(cmd, args),
    )
    const { run, applied } = harness()
    const done = run(() => invoke('create_node', { parentId: null, title: 'A' }))
    await vi.waitFor(() => expect(held).toHaveLength(9))
    expect(calls()).toStrictEqual(['create_node', ...READS])
    held.slice(0, 8).forEach((r) => r())
    await Promise.resolve()
    expect(applied).toHaveLength(0)
    held[8]()
    await done
    expect(applied).toHaveLength(1)
  })

  it('maps the reads into one plan state', async () => {
    backend({
      list_nodes: [{ id: 1, parent_id: null, order: 0, title: 'A', roles: [], guesstimate_days: null, note: null, placed_at: null }],
      get_plan_note: '# T',
      get_auto_snapshot_on_restore: true,
    })
    expect(await planReads()).toStrictEqual({
      ...emptyPlanState(),
      nodes: [{ id: 1, parentId: null, order: 0, title: 'A', roles: [], guesstimateDays: null, note: null, placedAt: null }],
      planNote: '# T',
      printSettings: { rows: 'all' },
    })
  })

  it('puts a failing command in the banner and reads nothing', async () => {
    backend({}, { delete_node: 'no node with id 7' })
    const { run, applied, errors } = harness()
    expect(await run(() => invoke('delete_node', { id: 7 }))).toBe(false)
    expect(calls()).toStrictEqual(['delete_node'])
    expect(applied).toHaveLength(0)
    expect(errors).toStrictEqual([null, 'no node with id 7'])
  })

  it('keeps the state when a read fails, reporting the first failure in read order', async () => {
    backend({}, { get_plan_note: 'note broke', list_people: 'people broke' })
    const { run, applied, errors } = harness()
    expect(await run()).toBe(false)
    expect(applied).toHaveLength(0)
    expect(errors).toStrictEqual([null, 'people broke'])
  })

  it('takes an error object by its message', async () => {
    const { run, errors } = harness()
    await run(async () => {
      throw new Error('boom')
    })
    expect(errors.at(-1)).toBe('boom')
  })
})

// The native side's snapshot operations over a small plan, answering as
// the bridge would (fresh objects from JSON). `keepFailing` makes a command
// fail after its change, as a failed save leaves it in memory.
function snapshotStore(autoSnapshot = true) {
  const node = (id: number, title: string) => storedNode(id, null, { title, roles: ['dev'], guesstimate_days: 2 })
  const plan = {
    next_id: 3,
    nodes: [node(1, 'A'), node(2, 'B')],
    milestones: [{ id: 3, title: 'M', date: '2026-05-01' }],
    people: [] as unknown[],
    tiers: [] as unknown[],
    respect_weekends: false,
    note: 'Plan',
    auto: autoSnapshot,
    snapshots: [] as { id: number; taken_at: number; label: string | null; data: unknown }[],
  }
  const keepFailing = new Set<string>()
  const copy = <T>(value: T): T => JSON.parse(JSON.stringify(value))
  const dataOf = () => {
    const { nodes, milestones, people, tiers, respect_weekends, note } = plan
    return copy({ nodes, milestones, people, tiers, respect_weekends, note })
  }
  const snapshot = (label: string | null) => ({ id: ++plan.next_id, taken_at: 1000 * plan.next_id, label, data: dataOf() })
  const find = (id: unknown) => {
    const s = plan.snapshots.find((x) => x.id === id)
    if (!s) throw `no snapshot with id ${id}`
    return s
  }
  const commands: Record<string, (a: any) => unknown> = {
    list_nodes: () => plan.nodes,
    list_milestones: () => plan.milestones,
    list_people: () => plan.people,
    list_snapshots: () => plan.snapshots,
    list_tiers: () => plan.tiers,
    get_respect_weekends: () => plan.respect_weekends,
    get_plan_note: () => plan.note,
    get_auto_snapshot_on_restore: () => plan.auto,
    get_print_settings: () => ({ rows: 'all' }),
    update_node: (a) => Object.assign(plan.nodes.find((n) => n.id === a.id)!, { title: a.title }),
    enable_auto_snapshot_on_restore: () => (plan.auto = true),
    create_snapshot: (a) => {
      const s = snapshot(a.label)
      plan.snapshots.push(s)
      return s
    },
    rename_snapshot: (a) => Object.assign(find(a.id), { label: a.label }),
    delete_snapshot: (a) => {
      plan.snapshots.splice(plan.snapshots.indexOf(find(a.id)), 1)
      return null
    },
    restore_snapshot: (a) => {
      const then = copy(find(a.id).data) as ReturnType<typeof dataOf>
      const now = JSON.stringify(dataOf())
      if (plan.auto && !plan.snapshots.some((s) => JSON.stringify(s.data) === now)) plan.snapshots.push(snapshot(null))
      Object.assign(plan, then)
      return null
    },
    import_plan: () => {
      plan.snapshots = [snapshot('imported')]
      return null
    },
  }
  invokeMock.mockImplementation(async (cmd: string, args?: Record<string, unknown>) => {
    const answer = copy(commands[cmd](args ?? {}) ?? null)
    if (keepFailing.has(cmd)) throw 'could not save'
    return answer
  })
  return { keepFailing }
}

describe('the snapshot list', () => {
  // The held list against a full read of the native one, and whether the
  // run read the list itself.
  async function check(state: ReturnType<typeof usePlanState>) {
    const read = calls().includes('list_snapshots')
    expect(state.snapshots.value).toStrictEqual(await api.listSnapshots())
    invokeMock.mockClear()
    return read
  }

  async function started(autoSnapshot = true) {
    const store = snapshotStore(autoSnapshot)
    const state = usePlanState()
    await state.start()
    expect(await check(state)).toBe(true)
    return { store, state, run: state.runAndRefresh }
  }

  it('follows a take, a rename and a delete from their answers alone', async () => {
    const { store, state, run } = await started()
    const steps: [string, () => Promise<unknown>][] = [
      ['take', () => api.createSnapshot(null)],
      ['take labelled', () => api.createSnapshot('')],
      ['rename', () => api.renameSnapshot(4, 'Before')],
      ['clear label', () => api.renameSnapshot(5, null)],
      ['take', () => api.createSnapshot('third')],
      ['delete', () => api.deleteSnapshot(4)],
    ]
    for (const [step, command] of steps) {
      expect(await run(command)).toBe(true)
      expect([step, await check(state)]).toStrictEqual([step, false])
    }
    expect(state.snapshots.value.map((s) => s.label)).toStrictEqual([null, 'third'])
  })

  it('reads the list after a restore only where an automatic snapshot may have been taken', async () => {
    const { state, run } = await started()
    await run(() => api.createSnapshot('one'))
    const rename = (title: string) => () => api.updateNode(1, title, ['dev'], 2, null, null)
    await run(rename('A2'))
    await check(state)
    // The plan changed since the snapshot: the restore takes one.
    const steps: [string, () => Promise<unknown>, boolean][] = [
      ['restore after a change', () => api.restoreSnapshot(4), true],
      ['the same again', () => api.restoreSnapshot(4), false],
      ['the automatic one', () => api.restoreSnapshot(5), false],
      ['back', () => api.restoreSnapshot(4), false],
      ['right after a take', () => api.createSnapshot(null), false],
      ['restore it', () => api.restoreSnapshot(6), false],
    ]
    for (const [step, command, read] of steps) {
      expect(await run(command)).toBe(true)
      expect([step, await check(state)]).toStrictEqual([step, read])
    }
    expect(state.snapshots.value.map((s) => s.id)).toStrictEqual([4, 5, 6])
  })

  it('keeps the list through a restore when automatic snapshots are off', async () => {
    const { store, state, run } = await started(false)
    await run(() => api.createSnapshot(null))
    await run(() => api.updateNode(1, 'A2', ['dev'], 2, null, null))
    await run(() => api.restoreSnapshot(4))
    expect(await check(state)).toBe(false)
    await run(api.enableAutoSnapshotOnRestore)
    await run(() => api.updateNode(1, 'A3', ['dev'], 2, null, null))
    await run(() => api.restoreSnapshot(4))
    expect(await check(state)).toBe(true)
    expect(state.snapshots.value).toHaveLength(2)
  })

  it('reads the list when a restore is sent while another command is on its way', async () => {
    const { store, state, run } = await started()
    await run(() => api.createSnapshot(null))
    // Both restores would keep the list, judged by the plan held.
    const edit = run(() => api.updateNode(1, 'A2', ['dev'], 2, null, null))
    const restore = run(() => api.restoreSnapshot(4))
    await Promise.all([edit, restore])
    await run()
    expect(await check(state)).toBe(true)
    expect(state.snapshots.value).toHaveLength(2)
  })

  it('follows snapshot commands that overlap', async () => {
    const { store, state, run } = await started()
    await Promise.all([run(() => api.createSnapshot('a')), run(() => api.createSnapshot('b')), run(() => api.renameSnapshot(4, 'c'))])
    expect(await check(state)).toBe(false)
    expect(state.snapshots.value.map((s) => s.label)).toStrictEqual(['c', 'b'])
  })

  it.each(['create_snapshot', 'rename_snapshot', 'delete_snapshot', 'restore_snapshot'])(
    'reads the list again at the next run after %s failed',
    async (cmd) => {
      const { store, state, run } = await started()
      await run(() => api.createSnapshot(null))
      await run(() => api.updateNode(1, 'A2', ['dev'], 2, null, null))
      store.keepFailing.add(cmd)
      const command = { create_snapshot: () => api.createSnapshot(null), rename_snapshot: () => api.renameSnapshot(4, 'x'), delete_snapshot: () => api.deleteSnapshot(4), restore_snapshot: () => api.restoreSnapshot(4) }[cmd]!
      expect(await run(command)).toBe(false)
      store.keepFailing.clear()
      invokeMock.mockClear()
      await run()
      expect(await check(state)).toBe(true)
    },
  )

  it('reads the list after an import, and after a snapshot command that names no snapshot', async () => {
    const { store, state, run } = await started()
    await run(() => api.importPlan('{}'))
    expect(await check(state)).toBe(true)
    expect(await run(() => api.deleteSnapshot(99))).toBe(false)
    await run()
    expect(await check(state)).toBe(true)
  })

  it('is read again after reads that failed', async () => {
    const { store, state, run } = await started()
    const answer = invokeMock.getMockImplementation()!
    invokeMock.mockImplementation((cmd: string, args?: Record<string, unknown>) =>
      cmd === 'list_snapshots' ? Promise.reject('list broke') : answer(cmd, args),
    )
    store.keepFailing.add('create_snapshot')
    expect(await run(() => api.createSnapshot(null))).toBe(false)
    store.keepFailing.clear()
    expect(await run()).toBe(false)
    invokeMock.mockImplementation(answer)
    await run()
    expect(await check(state)).toBe(true)
    await run()
    expect(await check(state)).toBe(false)
  })
})

describe('plan-file flows', () => {
  it('saves the exported text at the chosen path', async () => {
    backend({ export_plan: '{"x":1}', 'plugin:dialog|save': '/tmp/out.json' })
    await exportPlanToFile()()
    expect(invokeMock.mock.calls.map((c) => c.slice(0, 2))).toStrictEqual([
      ['export_plan', {}],
      ['plugin:dialog|save', { options: { defaultPath: 'plan.json', filters: [{ name: 'Quorvel plan', extensions: ['json'] }] } }],
      ['write_text_file', { path: '/tmp/out.json', contents: '{"x":1}' }],
    ])
  })

  it('writes nothing when the save dialog is cancelled', async () => {
    backend({ export_plan: '{}', 'plugin:dialog|save': null })
    await exportPlanToFile()()
    expect(calls()).toStrictEqual(['export_plan', 'plugin:dialog|save'])
  })

  it('imports the chosen file and reports its path only after the import', async () => {
    const imported = vi.fn()
    backend({ 'plugin:dialog|open': '/tmp/in.json', read_text_file: 'TEXT' })
    await importPlanFromFile(imported)()
    expect(invokeMock.mock.calls.slice(1).map((c) => c.slice(0, 2))).toStrictEqual([
      ['read_text_file', { path: '/tmp/in.json' }],
      ['import_plan', { json: 'TEXT' }],
    ])
    expect(imported).toHaveBeenCalledWith('/tmp/in.json')
  })

  it.each([
    ['cancelled', null],
    ['a list', ['/a.json', '/b.json']],
  ])('stops when the open dialog answers %s', async (_, answer) => {
    const imported = vi.fn()
    backend({ 'plugin:dialog|open': answer })
    await importPlanFromFile(imported)()
    expect(calls()).toStrictEqual(['plugin:dialog|open'])
    expect(imported).not.toHaveBeenCalled()
  })

  it('leaves the path unreported when the import is refused', async () => {
    const imported = vi.fn()
    backend({ 'plugin:dialog|open': '/tmp/in.json', read_text_file: '{' }, { import_plan: 'not a valid plan file: x' })
    await expect(importPlanFromFile(imported)()).rejects.toBe('not a valid plan file: x')
    expect(imported).not.toHaveBeenCalled()
  })
})

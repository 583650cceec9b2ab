import { beforeEach, describe, expect, it, vi } from 'vitest'

vi.mock('./api/invoke', () => ({ invoke: vi.fn() }))

import { invoke } from './api/invoke'
import * as api from './api/commands'
import { createPlanReader, createRunner, emptyPlanState, exportPlanToFile, importPlanFromFile, planReads, type PlanRead } from './runner'
import { READS, READS_KEEPING_SNAPSHOTS } from './testing/reads'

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

describe('the snapshot list', () => {
  const changes: [string, () => Promise<unknown>][] = [
    ['create_snapshot', () => api.createSnapshot(null)],
    ['rename_snapshot', () => api.renameSnapshot(3, 'x')],
    ['delete_snapshot', () => api.deleteSnapshot(3)],
    ['restore_snapshot', () => api.restoreSnapshot(3)],
    ['import_plan', () => api.importPlan('{}')],
  ]

  it('is read at start and after each command that may change it, not after a rename', async () => {
    backend()
    const run = createRunner({ read: createPlanReader(), apply: () => {}, setError: () => {} })
    const after = async (command?: () => Promise<unknown>) => {
      invokeMock.mockClear()
      await run(command)
      return calls().slice(command ? 1 : 0)
    }
    expect(await after()).toStrictEqual(READS)
    for (const [cmd, command] of changes) expect([cmd, await after(command)]).toStrictEqual([cmd, READS])
    const rename = () => api.updateNode(1, 'B', [], null, null, null)
    expect(await after(rename)).toStrictEqual(READS_KEEPING_SNAPSHOTS)
    expect(changes.map((c) => c[0])).toStrictEqual([...api.kSnapshotListChanges])
  })

  it('is read again after a change that failed, and after reads that failed', async () => {
    backend({}, { create_snapshot: 'disk full' })
    let failReads = false
    const answer = invokeMock.getMockImplementation()!
    invokeMock.mockImplementation((cmd: string, args?: Record<string, unknown>) =>
      failReads && cmd === 'list_tiers' ? Promise.reject('tiers broke') : answer(cmd, args),
    )
    const run = createRunner({ read: createPlanReader(), apply: () => {}, setError: () => {} })
    await run()
    expect(await run(() => api.createSnapshot(null))).toBe(false)
    failReads = true
    expect(await run()).toBe(false)
    failReads = false
    invokeMock.mockClear()
    await run()
    expect(calls()).toStrictEqual(READS)
    invokeMock.mockClear()
    await run()
    expect(calls()).toStrictEqual(READS_KEEPING_SNAPSHOTS)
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

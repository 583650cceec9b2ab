// The guided tour is an ordinary plan file: the real dispatcher takes it in, and its
// snapshots read as a contents page that restoring walks through without adding to it.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { afterEach, expect, it } from 'vitest'

const webDir = resolve(dirname(fileURLToPath(import.meta.url)), '..')
const runnerPath = join(resolve(webDir, process.env.QUORVEL_BIN_DIR ?? '../build/bin'), 'quorvel-cmd')
const tour = readFileSync(join(webDir, '..', 'examples', 'tour.en.json'), 'utf8')

let dataHome: string | null = null
afterEach(() => {
  if (dataHome) rmSync(dataHome, { recursive: true, force: true })
  dataHome = null
})

// One run of the runner over the given requests; every answer must be a success.
function run(requests: { cmd: string; args?: Record<string, unknown> }[]): unknown[] {
  dataHome ??= mkdtempSync(join(tmpdir(), 'quorvel-tour-'))
  const input = requests.map((r) => JSON.stringify(r)).join('\n') + '\n'
  const out = execFileSync(runnerPath, [], { input, env: { ...process.env, XDG_DATA_HOME: dataHome }, encoding: 'utf8' })
  return out
    .trim()
    .split('\n')
    .map((line) => {
      const answer = JSON.parse(line) as { ok?: unknown; err?: string }
      if (answer.err !== undefined) throw new Error(answer.err)
      return answer.ok
    })
}

it('imports as a plan of nine chapters, 27 nodes and automatic snapshots off', () => {
  const [, snapshots, nodes, auto] = run([
    { cmd: 'import_plan', args: { json: tour } },
    { cmd: 'list_snapshots' },
    { cmd: 'list_nodes' },
    { cmd: 'get_auto_snapshot_on_restore' },
  ]) as [null, { label: string; data: { nodes: unknown[] } }[], unknown[], boolean]
  expect(snapshots.map((s) => s.label)).toEqual([
    '0 · The whole elephant',
    '1 · Carve it up',
    '2 · Guess, do not estimate',
    '3 · Name the levels',
    '4 · Who does what',
    '5 · Put it on the calendar',
    '6 · Spot the clash',
    '7 · Re-plan',
    '8 · Print and go',
  ])
  expect(snapshots[0].data.nodes).toHaveLength(1)
  expect(nodes).toHaveLength(27)
  expect(auto).toBe(false)
})

it('restores its first chapter without adding a snapshot', () => {
  const [, before] = run([{ cmd: 'import_plan', args: { json: tour } }, { cmd: 'list_snapshots' }]) as [null, { id: number }[]]
  const [, nodes, note, after] = run([
    { cmd: 'restore_snapshot', args: { id: before[0].id } },
    { cmd: 'list_nodes' },
    { cmd: 'get_plan_note' },
    { cmd: 'list_snapshots' },
  ]) as [null, { title: string }[], string, unknown[]]
  expect(nodes.map((n) => n.title)).toEqual(['Move house'])
  expect(note).toMatch(/^# Moving house\n\n## 0 · The whole elephant\n/)
  expect(after).toHaveLength(9)
})

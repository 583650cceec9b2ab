// Helpers for the page-shell tests: a record of every call the page makes,
// scripted failures, the workspace's handlers, and plan files to start from.
import type { Page } from 'playwright-core'
import type { StoredNode } from '../src/main/plan/types'
import { launchApp, type AppHandle, type LaunchOptions } from './harness'

import { planFile, storedNode, writePlan } from '../../native/tests/shell/plan_files.mjs'

export { READS, READS_KEEPING_SNAPSHOTS } from '../src/main/testing/reads'
// Plan files and their nodes: the same builders as the unit and window tests'.
export { planFile, storedNode, writePlan }

// The page's test hook (src/main/testing/exposeWorkspace.ts).
interface WorkspaceHook {
  raise(path: string, ...args: unknown[]): Promise<void>
  read(name: string): unknown
}

export interface RecordedCall {
  cmd: string
  args: Record<string, unknown>
}

// Runs after the bridge and before the page: wraps it so the test sees every
// call, can make chosen commands fail with a chosen message, and can hold
// every answer back for a while (each by the same time, so they keep their order).
function recorder(failing: Record<string, string>): string {
  return `
window.__QUORVEL_E2E__ = true
window.__calls = []
window.__answered = []
window.__pending = 0
window.__failing = ${JSON.stringify(failing)}
window.__holdMs = 0
{
  const real = window.__QUORVEL_INTERNALS__
  const held = (answer) => {
    const ms = window.__holdMs
    if (ms === 0) return answer
    const later = (settle) => (v) => new Promise((ok, fail) => setTimeout(() => (settle ? ok : fail)(v), ms))
    return answer.then(later(true), later(false))
  }
  window.__QUORVEL_INTERNALS__ = Object.freeze({
    shell: real.shell,
    invoke(cmd, args) {
      window.__calls.push({ cmd, args })
      const answer = held(cmd in window.__failing ? Promise.reject(window.__failing[cmd]) : real.invoke(cmd, args))
      window.__pending += 1
      const done = () => {
        window.__pending -= 1
        window.__answered.push(cmd)
      }
      answer.then(done, done)
      return answer
    },
  })
}`
}

export async function launchWorkspace(
  opts: LaunchOptions & { failing?: Record<string, string> } = {},
): Promise<AppHandle> {
  const initScript = [opts.initScript, recorder(opts.failing ?? {})].filter(Boolean).join('\n')
  const app = await launchApp({ ...opts, initScript })
  await app.page.waitForFunction(() => {
    const ws = (window as unknown as { __quorvelWorkspace?: WorkspaceHook }).__quorvelWorkspace
    return ws !== undefined && ws.read('loading') === false
  })
  return app
}

export const calls = (page: Page): Promise<RecordedCall[]> =>
  page.evaluate(() => (window as unknown as { __calls: RecordedCall[] }).__calls)

export const clearCalls = (page: Page): Promise<void> =>
  page.evaluate(() => {
    ;(window as unknown as { __calls: RecordedCall[] }).__calls.length = 0
  })

// Whether every call the page has made so far has been answered.
export const idle = (page: Page): Promise<boolean> =>
  page.evaluate(() => (window as unknown as { __pending: number }).__pending === 0)

// The commands answered so far, in the order their answers arrived.
export const answered = (page: Page): Promise<string[]> =>
  page.evaluate(() => [...(window as unknown as { __answered: string[] }).__answered])

// Every answer from now on arrives `ms` milliseconds after the native side gave it.
export const holdAnswers = (page: Page, ms: number): Promise<void> =>
  page.evaluate((ms) => {
    ;(window as unknown as { __holdMs: number }).__holdMs = ms
  }, ms)

export const setFailing = (page: Page, failing: Record<string, string>): Promise<void> =>
  page.evaluate((f) => {
    ;(window as unknown as { __failing: Record<string, string> }).__failing = f
  }, failing)

// Raises the event a view would, by its handler's path ("tree.rename"), and
// waits for the run it started.
export async function act(page: Page, path: string, ...args: unknown[]): Promise<void> {
  await page.evaluate(
    ({ path, args }) => (window as unknown as { __quorvelWorkspace: WorkspaceHook }).__quorvelWorkspace.raise(path, ...args),
    { path, args },
  )
}

// Raises several events in one go, as a user's quick succession does, and
// waits for all their runs.
export async function actTogether(page: Page, events: [path: string, ...args: unknown[]][]): Promise<void> {
  await page.evaluate(async (events) => {
    const ws = (window as unknown as { __quorvelWorkspace: WorkspaceHook }).__quorvelWorkspace
    await Promise.all(events.map(([path, ...args]) => ws.raise(path, ...args)))
  }, events)
}

// A workspace value as plain data.
export function value<T>(page: Page, name: string): Promise<T> {
  return page.evaluate((name) => {
    const ws = (window as unknown as { __quorvelWorkspace: WorkspaceHook }).__quorvelWorkspace
    return JSON.parse(JSON.stringify(ws.read(name) ?? null))
  }, name) as Promise<T>
}

// The open snapshot's detail rows, each as the texts of its cells.
export const snapshotDetails = (page: Page): Promise<(string | null)[][]> =>
  page.locator('.snap-detail-row').evaluateAll((els) => els.map((el) => [...el.children].map((c) => c.textContent)))

// A node titled by its id, at `order` among its siblings.
export function node(id: number, parent: number | null, order: number, fields: Partial<StoredNode> = {}): StoredNode {
  return storedNode(id, parent, { order, title: `Node ${id}`, ...fields })
}

// A plan with `count` nodes (ten top-level branches, the rest leaves under
// them) and `snapshots` copies of it in its history.
export function seedPlan(count: number, snapshots: number, note = ''): Record<string, unknown> {
  const nodes: StoredNode[] = []
  const branches = Math.min(10, count)
  for (let i = 1; i <= count; i++) {
    const top = i <= branches
    nodes.push(storedNode(i, top ? null : ((i - 1) % branches) + 1, {
      order: top ? i - 1 : Math.floor((i - branches - 1) / branches),
      title: `Node ${i}`,
      roles: [`role${i % 7}`],
      guesstimate_days: top ? null : (i % 5) + 0.5,
      placed_at: top ? null : `2026-0${(i % 9) + 1}-1${i % 9}`,
    }))
  }
  const data = { nodes, milestones: [], people: [], tiers: [], respect_weekends: false, note }
  return planFile({
    next_id: count + snapshots,
    nodes,
    snapshots: Array.from({ length: snapshots }, (_, k) => ({
      id: count + k + 1,
      taken_at: 1_700_000_000_000 + k,
      label: null,
      data,
    })),
    note,
  })
}


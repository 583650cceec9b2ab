// The tree view in the real window: quorvel-automation driven through
// WebKitWebDriver. Start until the rows are on screen (from the launch, as the
// user waits for it), the switch to the Tree, the unfolding of a 500-row and
// of a 5,000-row branch and Expand all, fast scrolling, and the resident
// memory after load and right after view switches, moves and restores. Not part of the test run:
// after `make build`, under a display,
//   xvfb-run -a -s "-screen 0 1280x1024x24" npm run bench:window
// QUORVEL_AUTOMATION_BIN defaults to ../build/tests/quorvel-automation (point
// it at another build to compare); QUORVEL_TREE_SIZES (1000,10000,50000) and
// QUORVEL_TREE_ROUNDS (7) narrow a run.
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { it } from 'vitest'
import { writePlan } from '../e2e/workspace'
import { branchPlan, scrollFrames, switchToTree, treePlan, unfold } from './treeProbes.mjs'
import { Driver, median, memoryOf, monotonicMs, programPid, type Session, settledMemory } from './windowBench'

const SIZES = (process.env.QUORVEL_TREE_SIZES ?? '1000,10000,50000').split(',').map(Number)
const ROUNDS = Number(process.env.QUORVEL_TREE_ROUNDS ?? 7)
const SNAPSHOTS = 20

// The resident memory in MiB of the program and every process below it, now and once it has settled.
const rssMiB = (pid: number): number => memoryOf(pid).total
const settledRss = async (pid: number): Promise<number> => (await settledMemory(pid)).total

const quantile = (xs: number[], q: number) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(q * xs.length))]
const range = (xs: number[]) => `${median(xs).toFixed(0)} ms (${Math.min(...xs).toFixed(0)}–${Math.max(...xs).toFixed(0)})`

// Runs one probe in the page and hands back what it resolved to.
function probe(session: Session, fn: (...args: any[]) => unknown, arg?: unknown): Promise<any> {
  return session.command('POST', '/execute/async', {
    script: `const done = arguments[arguments.length - 1];
      (${fn})(arguments[0]).then(done, (e) => done({ failed: String(e) }))`,
    args: [arg ?? null],
  })
}

// Launches the program on `plan`; `onScreen` is the time from the launch until
// the first rows have been painted. `hook` exposes the page's test hook.
async function launch(plan: Record<string, unknown>, hook = false) {
  const base = mkdtempSync(join(tmpdir(), 'quorvel-tree-bench-'))
  writePlan(join(base, 'data', 'com.quorvel.app'), plan)
  if (hook) process.env.QUORVEL_TEST_SCRIPT = 'window.__QUORVEL_E2E__ = true'
  else delete process.env.QUORVEL_TEST_SCRIPT
  const driver = new Driver(base)
  await driver.start()
  const from = monotonicMs()
  const session: Session = await driver.newSession()
  await session.command('POST', '/timeouts', { script: 600_000 })
  // The window starts no frame until the one before is composited, and the
  // first frame with rows takes long to composite (about half a second under
  // xvfb, whatever the page holds). The rows are on screen once a second
  // frame has begun since they were found: the first alone is the very frame
  // that lays them out when they are made after this script started, and
  // comes only after their compositing when they were made before it.
  await session.command('POST', '/execute/async', {
    script: `const done = arguments[arguments.length - 1];
      const look = () => document.querySelector('.tree-scroll .node-row')
        ? requestAnimationFrame(() => requestAnimationFrame(() => {
            const c = new MessageChannel(); c.port1.onmessage = () => done(true); c.port2.postMessage(null) }))
        : setTimeout(look, 5);
      look();`,
    args: [],
  })
  const onScreen = monotonicMs() - from
  const pid = programPid(driver)
  const stop = async () => {
    await session.close()
    await driver.stop()
    rmSync(base, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 })
  }
  return { session, pid, onScreen, stop }
}

const starts = new Map<number, number[]>()
for (const count of SIZES) {
  it(`the Tree of ${count} nodes x ${SNAPSHOTS} snapshots in the real window`, async () => {
    const launches = count > 20_000 ? 1 : 3
    const times: number[] = []
    for (let round = 0; round < launches; round++) {
      const run = await launch(treePlan(count, SNAPSHOTS))
      times.push(run.onScreen)
      if (round < launches - 1) {
        await run.stop()
        continue
      }
      const { session, pid } = run
      try {
        const loaded = (await settledMemory(pid)).total
        const rounds = count > 20_000 ? 3 : ROUNDS
        const switches: number[] = []
        let peak = 0
        let rows = 0
        for (let i = 0; i < rounds + 1; i++) {
          const r = await probe(session, switchToTree)
          peak = Math.max(peak, memoryOf(pid).total)
          rows = r.rows
          if (i > 0) switches.push(r.ms)
        }
        const settled = (await settledMemory(pid)).total
        const scroll = await probe(session, scrollFrames, [150, 300])
        const gaps: number[] = scroll.gaps.slice(3)
        starts.set(count, times)
        console.log(
          `${String(count).padStart(6)} nodes: start -> rows on screen ${range(times)}; switch to the Tree ${range(switches)} ` +
            `(${rows} rows made); memory ${loaded.toFixed(0)} MiB after load, ${peak.toFixed(0)} MiB at most right after ` +
            `the switches (x${(peak / settled).toFixed(2)} of the ${settled.toFixed(0)} MiB settled after them); ` +
            `scrolling 300 px a frame: frames ${median(gaps).toFixed(1)} ms median, ${quantile(gaps, 0.95).toFixed(1)} ms p95, ` +
            `${Math.max(...gaps).toFixed(1)} ms worst`,
        )
        const small = starts.get(1000)
        if (small && count !== 1000) {
          console.log(`${String(count).padStart(6)} nodes: start -> rows on screen x${(median(times) / median(small)).toFixed(2)} of 1,000`)
        }
      } finally {
        await run.stop()
      }
    }
  }, 1_800_000)
}

it(`unfolds a 500-row and a 5,000-row branch of 10,000 nodes x ${SNAPSHOTS} snapshots in the real window`, async () => {
  const run = await launch(branchPlan(SNAPSHOTS))
  try {
    const small: number[] = []
    const large: number[] = []
    const all: number[] = []
    for (let i = 0; i < ROUNDS + 1; i++) {
      const s = await probe(run.session, unfold, 'Small')
      const l = await probe(run.session, unfold, 'Large')
      const e = await probe(run.session, unfold, null)
      if (s.failed || l.failed || e.failed) throw new Error(s.failed ?? l.failed ?? e.failed)
      if (i === 0) continue
      small.push(s.ms)
      large.push(l.ms)
      all.push(e.ms)
    }
    console.log(
      `unfold a 500-row branch ${range(small)}, a 5,000-row branch ${range(large)} (x${(median(large) / median(small)).toFixed(2)}); ` +
        `Expand all of 10,000 ${range(all)}`,
    )
  } finally {
    await run.stop()
  }
}, 1_800_000)

// Runs the page hook's handler `path` with `args` and waits for its run and
// the next frame; what it answered.
async function raise(session: Session, path: string, ...args: unknown[]): Promise<any> {
  const r = await session.command('POST', '/execute/async', {
    script: `const [path, args, done] = arguments;
      const ws = window.__quorvelWorkspace;
      (path === 'snapshots' ? Promise.resolve(ws.read('snapshots').map((s) => s.id)) : ws.raise(path, ...args))
        .then(async (r) => { await new Promise(requestAnimationFrame); done(r ?? null) }, (e) => done({ failed: String(e) }))`,
    args: [path, args],
  })
  if (r === false || r?.failed) throw new Error(`${path} failed: ${r?.failed ?? 'answered false'}`)
  return r
}

// The highest resident memory seen, sampled every 50 ms while `work` runs.
async function peakDuring(pid: number, work: () => Promise<unknown>): Promise<number> {
  let peak = rssMiB(pid)
  const timer = setInterval(() => (peak = Math.max(peak, rssMiB(pid))), 50)
  try {
    await work()
  } finally {
    clearInterval(timer)
  }
  return Math.max(peak, rssMiB(pid))
}

const MEMORY_NODES = Number(process.env.QUORVEL_TREE_MEMORY_NODES ?? 10_000)
it(`memory right after view switches, moves and restores at ${MEMORY_NODES} nodes x ${SNAPSHOTS} snapshots in the real window`, async () => {
  const run = await launch(treePlan(MEMORY_NODES, SNAPSHOTS), true)
  const { session, pid } = run
  try {
    const loaded = await settledRss(pid)
    // Two snapshots a rename apart, so each restore replaces the plan.
    await raise(session, 'tree.rename', 1, 'Restore B')
    await raise(session, 'saveSnapshot')
    const ids: number[] = await raise(session, 'snapshots')
    const [a, b] = [ids.at(-2), ids.at(-1)]
    let before = await settledRss(pid)
    const lines: string[] = []
    const phases: [string, () => Promise<unknown>][] = [
      ['view switches', async () => { for (let i = 0; i < 8; i++) await probe(session, switchToTree) }],
      // The first row's first child, with its subtree, back and forth between the first two rows.
      ['moves', async () => { for (let i = 0; i < 10; i++) await raise(session, 'tree.move', 8, i % 2 ? 1 : 2, 0) }],
      ['restores', async () => { for (let i = 0; i < 6; i++) await raise(session, 'history.restore', i % 2 ? b : a) }],
    ]
    for (const [name, work] of phases) {
      const peak = await peakDuring(pid, work)
      const settled = await settledRss(pid)
      lines.push(`${name}: ${peak.toFixed(0)} MiB at most (x${(peak / settled).toFixed(2)} of the ${settled.toFixed(0)} MiB settled after them, ` +
        `${before.toFixed(0)} MiB before)`)
      before = settled
    }
    console.log(`${MEMORY_NODES} nodes x ${SNAPSHOTS} snapshots: memory ${loaded.toFixed(0)} MiB settled after load; ${lines.join('; ')}`)
  } finally {
    await run.stop()
  }
}, 1_800_000)

// Edits in the real window: quorvel-automation driven through WebKitWebDriver,
// each edit through the page's own handlers (as a click would start it), from
// the call to the next animation frame after the state is replaced. Also the
// longest stretch the program's event loop was busy during each edit, and the
// resident memory of the program and its web processes after loading and
// after 50 renames. Run by hand after `make build`, under a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" node native/bench/window/window_bench.mjs
// QUORVEL_AUTOMATION_BIN defaults to build/tests/quorvel-automation.
import { execFileSync } from 'node:child_process'
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..')
process.env.QUORVEL_AUTOMATION_BIN ??= join(root, 'build/tests/quorvel-automation')
const { Driver, until } = await import('../../tests/shell/webdriver_support.mjs')

const ROUNDS = Number(process.env.QUORVEL_BENCH_ROUNDS ?? 15)
const WARM_UP = 2
const SIZES = (process.env.QUORVEL_BENCH_SIZES ?? '1000,10000').split(',').map(Number)
const SNAPSHOTS = 20

// Ten top-level branches and the rest below them, every leaf estimated and placed.
function seedPlan(count, snapshots) {
  const nodes = []
  const branches = Math.min(10, count)
  for (let i = 1; i <= count; i++) {
    const top = i <= branches
    nodes.push({
      id: i,
      parent_id: top ? null : ((i - 1) % branches) + 1,
      order: top ? i - 1 : Math.floor((i - branches - 1) / branches),
      title: `Node ${i}`,
      roles: [`role${i % 7}`],
      guesstimate_days: top ? null : (i % 5) + 0.5,
      note: null,
      placed_at: top ? null : `2026-0${(i % 9) + 1}-1${i % 9}`,
    })
  }
  const data = { nodes, milestones: [], people: [], tiers: [], respect_weekends: false, note: '# Bench plan' }
  return {
    next_id: count + snapshots,
    nodes,
    milestones: [],
    people: [],
    snapshots: Array.from({ length: snapshots }, (_, k) => ({
      id: count + k + 1, taken_at: 1_700_000_000_000 + k, label: null, data,
    })),
    tiers: [],
    respect_weekends: false,
    note: '# Bench plan',
    auto_snapshot_on_restore: true,
    schema_version: 1,
  }
}

const monotonicMs = () => Number(process.hrtime.bigint()) / 1e6

function median(xs) {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

// Resident memory in MiB of `pid` and every process below it, in all and by process name.
function treeRssMiB(pid) {
  const children = new Map()
  const rss = new Map()
  const names = new Map()
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue
    try {
      const status = readFileSync(`/proc/${name}/status`, 'utf8')
      const ppid = Number(/^PPid:\s+(\d+)/m.exec(status)?.[1])
      rss.set(Number(name), Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0))
      names.set(Number(name), /^Name:\s+(\S+)/m.exec(status)?.[1])
      if (!children.has(ppid)) children.set(ppid, [])
      children.get(ppid).push(Number(name))
    } catch {
      // gone meanwhile
    }
  }
  let total = 0
  const parts = {}
  const todo = [pid]
  while (todo.length) {
    const p = todo.pop()
    total += rss.get(p) ?? 0
    const n = names.get(p)
    parts[n] = (parts[n] ?? 0) + (rss.get(p) ?? 0) / 1024
    todo.push(...(children.get(p) ?? []))
  }
  return { total: total / 1024, parts }
}

function programPid(driver) {
  const out = execFileSync('pgrep', ['-P', String(driver.process.pid)], { encoding: 'utf8' }).trim().split('\n')
  return Number(out[0])
}

async function settledRss(pid) {
  await new Promise((r) => setTimeout(r, 3000))
  return treeRssMiB(pid)
}

// The longest busy stretch of the event loop that ended within [from, to].
function longestBlock(probeFile, from, to) {
  let longest = 0
  for (const line of readFileSync(probeFile, 'utf8').split('\n')) {
    const [end, gap] = line.split(' ').map(Number)
    if (end >= from && end <= to + 5) longest = Math.max(longest, gap)
  }
  return longest
}

const EDITS = ['rename', 'add a child', 'reschedule', 'take a snapshot']

// Each edit as the view's event would start it; no eval, which the page's policy forbids.
async function edit(session, kind, round, count) {
  return session.command('POST', '/execute/async', {
    script: `const [kind, round, n, done] = arguments;
      const ws = window.__quorvelWorkspace;
      const start = performance.now();
      const run = kind === 'rename' ? ws.tree.rename(n, 'Renamed ' + round)
        : kind === 'add a child' ? ws.tree.addChild(1, 'Child ' + round)
        : kind === 'reschedule' ? ws.timeline.reschedule(n, round % 2 ? '2026-05-04' : '2026-05-05')
        : ws.saveSnapshot();
      run.then(async (ok) => {
        await new Promise(requestAnimationFrame);
        done({ ok, ms: performance.now() - start });
      }, (e) => done({ ok: false, error: String(e) }));`,
    args: [kind, round, count],
  })
}

async function benchSize(count) {
  const base = mkdtempSync(join(tmpdir(), 'quorvel-window-bench-'))
  const dataDir = join(base, 'data', 'com.quorvel.app')
  mkdirSync(dataDir, { recursive: true })
  writeFileSync(join(dataDir, 'plan.json'), JSON.stringify(seedPlan(count, SNAPSHOTS), null, 2))
  const probe = join(base, 'probe.txt')
  process.env.QUORVEL_TEST_SCRIPT = 'window.__QUORVEL_E2E__ = true'
  process.env.QUORVEL_LOOP_PROBE = probe
  const driver = new Driver(base)
  await driver.start()
  const result = { count, edits: {} }
  try {
    const session = await driver.newSession()
    await session.command('POST', '/timeouts', { script: 600_000 })
    await until('the plan', async () =>
      session.script('const ws = window.__quorvelWorkspace; return !!ws && !ws.loading.value && ws.nodes.value.length > 0'),
    )
    const pid = programPid(driver)
    result.rssAfterLoad = await settledRss(pid)
    for (let i = 0; i < 50; i++) await edit(session, 'rename', 1000 + i, count)
    result.rssAfter50 = await settledRss(pid)
    for (const kind of ROUNDS > 0 ? EDITS : []) {
      const times = []
      const blocks = []
      for (let round = 0; round < ROUNDS + WARM_UP; round++) {
        const from = monotonicMs()
        const r = await edit(session, kind, round, count)
        const to = monotonicMs()
        if (!r.ok) throw new Error(`${kind} failed: ${r.error}`)
        if (round < WARM_UP) continue
        times.push(r.ms)
        blocks.push(longestBlock(probe, from, to))
      }
      result.edits[kind] = { times, blocks }
    }
    await session.close()
  } finally {
    await driver.stop()
    rmSync(base, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 })
  }
  return result
}

const fmt = (x) => x.toFixed(0).padStart(5)
const rows = []
for (const count of SIZES) {
  const r = await benchSize(count)
  const parts = (m) => Object.entries(m.parts).map(([n, v]) => `${n} ${v.toFixed(0)}`).join(', ')
  console.log(`${count} nodes x ${SNAPSHOTS} snapshots: memory ${r.rssAfterLoad.total.toFixed(0)} MiB after load ` +
    `(${parts(r.rssAfterLoad)}), ${r.rssAfter50.total.toFixed(0)} MiB after 50 renames (${parts(r.rssAfter50)}), ` +
    `x${(r.rssAfter50.total / r.rssAfterLoad.total).toFixed(2)}`)
  for (const [kind, { times, blocks }] of Object.entries(r.edits)) {
    rows.push(`${String(count).padStart(6)}  ${kind.padEnd(16)} median ${fmt(median(times))} ms ` +
      `(${fmt(Math.min(...times))} to ${fmt(Math.max(...times))}), longest loop block ${fmt(median(blocks))} ms ` +
      `median, ${fmt(Math.max(...blocks))} ms worst`)
    console.log(rows.at(-1))
  }
}

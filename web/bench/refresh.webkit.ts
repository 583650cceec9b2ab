// Edits in the real window: quorvel-automation driven through WebKitWebDriver,
// each edit through the page's own handlers (as a click would start it), from
// the call to the next animation frame after the state is replaced. Also the
// longest stretch the program's event loop was busy during each edit, and the
// resident memory of the program and its web processes after loading and
// after 50 renames. Not part of the test run: after `make build`, under a display,
//   xvfb-run -a -s "-screen 0 1280x1024x24" npm run bench:window
// QUORVEL_AUTOMATION_BIN defaults to ../build/tests/quorvel-automation;
// QUORVEL_BENCH_SIZES (1000,10000), QUORVEL_BENCH_SNAPSHOTS (20) and QUORVEL_BENCH_ROUNDS (15) narrow a run.
import { it } from 'vitest'
import { seedPlan } from '../e2e/workspace'
import { longestBlock, median, type Memory, monotonicMs, type Session, settledMemory, withProbedWindow } from './windowBench'

const ROUNDS = Number(process.env.QUORVEL_BENCH_ROUNDS ?? 15)
const WARM_UP = 2
const SIZES = (process.env.QUORVEL_BENCH_SIZES ?? '1000,10000').split(',').map(Number)
const SNAPSHOTS = Number(process.env.QUORVEL_BENCH_SNAPSHOTS ?? 20)

// A restore goes back and forth between two snapshots a rename apart (taken
// first, not timed), so a snapshot always holds the plan it replaces; one
// after an edit (not timed) keeps the edited plan in an automatic snapshot.
const EDITS = ['rename', 'add a child', 'reschedule', 'take a snapshot', 'restore', 'restore after edit'] as const
type Edit = (typeof EDITS)[number]

// Each edit as the view's event would start it; no eval, which the page's policy forbids.
function edit(session: Session, kind: Edit, round: number, n: number): Promise<{ ok: boolean; ms: number; error?: string }> {
  return session.command('POST', '/execute/async', {
    script: `const [kind, round, n, done] = arguments;
      const ws = window.__quorvelWorkspace;
      const ready = kind === 'restore' && round === 0
        ? ws.raise('tree.rename', n, 'Restore B').then(() => ws.raise('saveSnapshot'))
        : kind === 'restore after edit' ? ws.raise('tree.rename', n, 'Edited ' + round) : Promise.resolve();
      let start = 0;
      ready.then(() => {
        const snapshots = ws.read('snapshots');
        start = performance.now();
        return kind === 'rename' ? ws.raise('tree.rename', n, 'Renamed ' + round)
          : kind === 'add a child' ? ws.raise('tree.addChild', 1, 'Child ' + round)
          : kind === 'reschedule' ? ws.raise('timeline.reschedule', n, round % 2 ? '2026-05-04' : '2026-05-05')
          : kind === 'restore' ? ws.raise('history.restore', snapshots.at(round % 2 ? -2 : -1).id).then(() => true)
          : kind === 'restore after edit' ? ws.raise('history.restore', snapshots[0].id).then(() => true)
          : ws.raise('saveSnapshot');
      }).then(async (ok) => {
        await new Promise(requestAnimationFrame);
        done({ ok, ms: performance.now() - start });
      }, (e) => done({ ok: false, error: String(e) }));`,
    args: [kind, round, n],
  })
}

const fmt = (x: number) => x.toFixed(0).padStart(5)
const parts = (m: Memory) =>
  Object.entries(m.parts)
    .map(([n, v]) => `${n} ${v.toFixed(0)}`)
    .join(', ')

for (const count of SIZES) {
  it(`edits on ${count} nodes with ${SNAPSHOTS} snapshots in the real window`, async () => {
    await withProbedWindow(seedPlan(count, SNAPSHOTS, '# Bench plan'), async ({ session, pid, probe }) => {
      const loaded = await settledMemory(pid)
      for (let i = 0; i < 50; i++) await edit(session, 'rename', 1000 + i, count)
      const edited = await settledMemory(pid)
      console.log(
        `${count} nodes x ${SNAPSHOTS} snapshots: memory ${loaded.total.toFixed(0)} MiB after load (${parts(loaded)}), ` +
          `${edited.total.toFixed(0)} MiB after 50 renames (${parts(edited)}), x${(edited.total / loaded.total).toFixed(2)}`,
      )
      for (const kind of ROUNDS > 0 ? EDITS : []) {
        const times: number[] = []
        const blocks: number[] = []
        for (let round = 0; round < ROUNDS + WARM_UP; round++) {
          const from = monotonicMs()
          const r = await edit(session, kind, round, count)
          const to = monotonicMs()
          if (!r.ok) throw new Error(`${kind} failed: ${r.error}`)
          if (round < WARM_UP) continue
          times.push(r.ms)
          blocks.push(longestBlock(probe, from, to))
        }
        console.log(
          `${String(count).padStart(6)}  ${kind.padEnd(16)} median ${fmt(median(times))} ms ` +
            `(${fmt(Math.min(...times))} to ${fmt(Math.max(...times))}), longest loop block median ` +
            `${fmt(median(blocks))} ms, worst ${fmt(Math.max(...blocks))} ms`,
        )
      }
    })
  }, 1_800_000)
}

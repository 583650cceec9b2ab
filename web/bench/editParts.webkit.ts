// Where an edit's time goes in the real window, on a large plan: the whole
// edit through the page's handler (as refresh.webkit.ts times it), its command
// alone sent straight through the bridge (the native change with its save, and
// the answer's way back), and the reads the page makes after it (all but the
// snapshot list, as the page reads them at once, and the snapshot list alone).
// What is left of the whole edit is the page's own work. Not part of the test
// run: after `make build`, under a display,
//   xvfb-run -a -s "-screen 0 1280x1024x24" npx vitest run --config vitest.bench.config.ts editParts
// QUORVEL_AUTOMATION_BIN defaults to ../build/tests/quorvel-automation;
// QUORVEL_PARTS_SIZES (50000) and QUORVEL_PARTS_ROUNDS (5) narrow a run.
import { it } from 'vitest'
import { seedPlan } from '../e2e/workspace'
import { median, type Session, withProbedWindow } from './windowBench'

const SIZES = (process.env.QUORVEL_PARTS_SIZES ?? '50000').split(',').map(Number)
const ROUNDS = Number(process.env.QUORVEL_PARTS_ROUNDS ?? 5)
const SNAPSHOTS = 20

const range = (xs: number[]) => `${median(xs).toFixed(0).padStart(5)} (${Math.min(...xs).toFixed(0)}–${Math.max(...xs).toFixed(0)})`

const KINDS = ['rename', 'add a child', 'reschedule', 'take a snapshot', 'restore'] as const
type Kind = (typeof KINDS)[number]

// One round of `kind`: `whole` through the page's handler to the next frame,
// `command` the same command sent straight to the bridge; ms.
// One `kind` through the page's handler, to the next frame; ms. A restore
// goes between snapshots `pair`, a rename apart.
function whole(session: Session, kind: Kind, r: number, n: number, pair: number[]): Promise<{ ms: number; error?: string }> {
  return session.command('POST', '/execute/async', {
    script: `const [kind, r, n, [a, b], done] = arguments;
      const ws = window.__quorvelWorkspace;
      (async () => {
        const start = performance.now();
        if (kind === 'rename') await ws.raise('tree.rename', n, 'Renamed ' + r);
        else if (kind === 'add a child') await ws.raise('tree.addChild', 1, 'Child ' + r);
        else if (kind === 'reschedule') await ws.raise('timeline.reschedule', n, r % 2 ? '2026-05-04' : '2026-05-05');
        else if (kind === 'take a snapshot') await ws.raise('saveSnapshot');
        else await ws.raise('history.restore', r % 2 ? a : b);
        await new Promise(requestAnimationFrame);
        done({ ms: performance.now() - start });
      })().catch((e) => done({ ms: 0, error: String(e) }));`,
    args: [kind, r, n, pair],
  })
}

// The command of one `kind` sent straight through the bridge, with its
// answer decoded; ms. The page does not learn of it, so these come last.
function command(session: Session, kind: Kind, r: number, n: number, pair: number[]): Promise<{ ms: number; error?: string }> {
  return session.command('POST', '/execute/async', {
    script: `const [kind, r, n, [a, b], done] = arguments;
      const invoke = (cmd, args) => window.__QUORVEL_INTERNALS__.invoke(cmd, args);
      const node = window.__quorvelWorkspace.read('nodes').find((x) => x.id === n);
      const record = { id: n, title: node.title, roles: node.roles, guesstimateDays: node.guesstimateDays,
        note: node.note, placedAt: node.placedAt };
      const start = performance.now();
      (kind === 'rename' ? invoke('update_node', { ...record, title: 'Direct ' + r })
        : kind === 'add a child' ? invoke('create_node', { parentId: 1, title: 'Direct child ' + r })
        : kind === 'reschedule' ? invoke('update_node', { ...record, placedAt: r % 2 ? '2026-06-04' : '2026-06-05' })
        : kind === 'take a snapshot' ? invoke('create_snapshot', { label: null })
        : invoke('restore_snapshot', { id: r % 2 ? a : b })
      ).then(() => done({ ms: performance.now() - start }), (e) => done({ ms: 0, error: String(e) }));`,
    args: [kind, r, n, pair],
  })
}

// The reads the page makes after an edit: every read but the snapshot list
// sent at once, as the page sends them, then the snapshot list alone; ms.
function reads(session: Session): Promise<{ others: number; nodes: number; snapshots: number }> {
  return session.command('POST', '/execute/async', {
    script: `const done = arguments[arguments.length - 1];
      const invoke = (cmd) => window.__QUORVEL_INTERNALS__.invoke(cmd, {});
      (async () => {
        let start = performance.now();
        await Promise.all(['list_nodes', 'list_milestones', 'list_people', 'list_tiers', 'get_respect_weekends',
          'get_plan_note', 'get_auto_snapshot_on_restore', 'get_print_settings'].map(invoke));
        const others = performance.now() - start;
        start = performance.now();
        await invoke('list_nodes');
        const nodes = performance.now() - start;
        start = performance.now();
        await invoke('list_snapshots');
        done({ others, nodes, snapshots: performance.now() - start });
      })().catch((e) => done({ failed: String(e) }));`,
    args: [],
  })
}

for (const count of SIZES) {
  it(`where an edit's time goes on ${count} nodes with ${SNAPSHOTS} snapshots in the real window`, async () => {
    await withProbedWindow(seedPlan(count, SNAPSHOTS, '# Bench plan'), async ({ session }) => {
      // The second of the two snapshots a restore goes between.
      const pair: number[] = await session.command('POST', '/execute/async', {
        script: `const done = arguments[arguments.length - 1]; const ws = window.__quorvelWorkspace;
          ws.raise('tree.rename', ${count}, 'Restore B').then(() => ws.raise('saveSnapshot'))
            .then(() => done(ws.read('snapshots').slice(-2).map((s) => s.id)), (e) => done(String(e)))`,
        args: [],
      })
      if (!Array.isArray(pair)) throw new Error(`no snapshots to restore: ${pair}`)
      const lines: string[] = []
      const times = async (what: typeof whole, kind: Kind) => {
        const ms: number[] = []
        for (let r = 0; r < ROUNDS + 1; r++) {
          const x = await what(session, kind, r, count, pair)
          if (x.error) throw new Error(`${kind}: ${x.error}`)
          if (r > 0) ms.push(x.ms)
        }
        return ms
      }
      const wholes = new Map<Kind, number[]>()
      for (const kind of KINDS) wholes.set(kind, await times(whole, kind))
      for (const kind of KINDS) {
        lines.push(`${String(count).padStart(6)}  ${kind.padEnd(16)} whole edit ${range(wholes.get(kind)!)} ms, ` +
          `its command alone ${range(await times(command, kind))} ms`)
      }
      const others: number[] = []
      const nodes: number[] = []
      const snapshots: number[] = []
      for (let r = 0; r < ROUNDS + 1; r++) {
        const x = await reads(session)
        if (r === 0) continue
        others.push(x.others)
        nodes.push(x.nodes)
        snapshots.push(x.snapshots)
      }
      lines.push(
        `${String(count).padStart(6)}  reads after an edit: all but the snapshot list ${range(others)} ms ` +
          `(list_nodes alone ${range(nodes)} ms), the snapshot list ${range(snapshots)} ms`,
      )
      console.log(lines.join('\n'))
    })
  }, 1_800_000)
}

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
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { it } from 'vitest'
import { seedPlan, writePlan } from '../e2e/workspace'

process.env.QUORVEL_AUTOMATION_BIN ??= resolve(__dirname, '../../build/tests/quorvel-automation')
// @ts-expect-error: the shell tests' plain-JavaScript support module has no types
const { Driver, until } = await import('../../native/tests/shell/webdriver_support.mjs')

const SIZES = (process.env.QUORVEL_PARTS_SIZES ?? '50000').split(',').map(Number)
const ROUNDS = Number(process.env.QUORVEL_PARTS_ROUNDS ?? 5)
const SNAPSHOTS = 20

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}
const range = (xs: number[]) => `${median(xs).toFixed(0).padStart(5)} (${Math.min(...xs).toFixed(0)}–${Math.max(...xs).toFixed(0)})`

interface Session {
  command(method: string, path: string, body?: unknown): Promise<any>
  script(source: string, args?: unknown[]): Promise<any>
  close(): Promise<unknown>
}

const KINDS = ['rename', 'add a child', 'reschedule', 'take a snapshot', 'restore'] as const
type Kind = (typeof KINDS)[number]

// One round of `kind`: `whole` through the page's handler to the next frame,
// `command` the same command sent straight to the bridge; ms.
// A restore goes between snapshots `pair`, a rename apart.
function round(session: Session, kind: Kind, r: number, n: number, pair: number[]): Promise<{ whole: number; command: number; error?: string }> {
  return session.command('POST', '/execute/async', {
    script: `const [kind, r, n, [a, b], done] = arguments;
      const ws = window.__quorvelWorkspace;
      const invoke = (cmd, args) => window.__QUORVEL_INTERNALS__.invoke(cmd, args);
      (async () => {
        let start = performance.now();
        if (kind === 'rename') await ws.raise('tree.rename', n, 'Renamed ' + r);
        else if (kind === 'add a child') await ws.raise('tree.addChild', 1, 'Child ' + r);
        else if (kind === 'reschedule') await ws.raise('timeline.reschedule', n, r % 2 ? '2026-05-04' : '2026-05-05');
        else if (kind === 'take a snapshot') await ws.raise('saveSnapshot');
        else await ws.raise('history.restore', r % 2 ? a : b);
        await new Promise(requestAnimationFrame);
        const whole = performance.now() - start;
        const node = ws.read('nodes').find((x) => x.id === n);
        const record = { id: n, title: node.title, roles: node.roles, guesstimateDays: node.guesstimateDays,
          note: node.note, placedAt: node.placedAt };
        // The page's next reads follow a command it sent itself: each of these
        // is redone through the page's handler below, so the page knows the plan.
        start = performance.now();
        if (kind === 'rename') await invoke('update_node', { ...record, title: 'Direct ' + r });
        else if (kind === 'add a child') await invoke('create_node', { parentId: 1, title: 'Direct child ' + r });
        else if (kind === 'reschedule') await invoke('update_node', { ...record, placedAt: r % 2 ? '2026-06-04' : '2026-06-05' });
        else if (kind === 'take a snapshot') await invoke('create_snapshot', { label: null });
        else await invoke('restore_snapshot', { id: r % 2 ? b : a });
        const command = performance.now() - start;
        // The page learns of the snapshot list's change only by reading it
        // again, which a failed snapshot command makes it do; the rename
        // reads the rest and puts the title back.
        if (kind === 'take a snapshot' || kind === 'restore') await ws.raise('history.rename', -1, null);
        await ws.raise('tree.rename', n, node.title);
        done({ whole, command });
      })().catch((e) => done({ whole: 0, command: 0, error: String(e) }));`,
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
    const base = mkdtempSync(join(tmpdir(), 'quorvel-parts-bench-'))
    writePlan(join(base, 'data', 'com.quorvel.app'), seedPlan(count, SNAPSHOTS, '# Bench plan'))
    process.env.QUORVEL_TEST_SCRIPT = 'window.__QUORVEL_E2E__ = true'
    const driver = new Driver(base)
    await driver.start()
    try {
      const session: Session = await driver.newSession()
      await session.command('POST', '/timeouts', { script: 600_000 })
      await until('the plan', () =>
        session.script('const ws = window.__quorvelWorkspace; return !!ws && ws.read("loading") === false && ws.read("nodes").length > 0'),
      )
      // The second of the two snapshots a restore goes between.
      const pair: number[] = await session.command('POST', '/execute/async', {
        script: `const done = arguments[arguments.length - 1]; const ws = window.__quorvelWorkspace;
          ws.raise('tree.rename', ${count}, 'Restore B').then(() => ws.raise('saveSnapshot'))
            .then(() => done(ws.read('snapshots').slice(-2).map((s) => s.id)), (e) => done(String(e)))`,
        args: [],
      })
      if (!Array.isArray(pair)) throw new Error(`no snapshots to restore: ${pair}`)
      const lines: string[] = []
      for (const kind of KINDS) {
        const whole: number[] = []
        const command: number[] = []
        for (let r = 0; r < ROUNDS + 1; r++) {
          const x = await round(session, kind, r, count, pair)
          if (x.error) throw new Error(`${kind}: ${x.error}`)
          if (r === 0) continue
          whole.push(x.whole)
          command.push(x.command)
        }
        lines.push(`${String(count).padStart(6)}  ${kind.padEnd(16)} whole edit ${range(whole)} ms, its command alone ${range(command)} ms`)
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
      await session.close()
    } finally {
      await driver.stop()
      rmSync(base, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 })
    }
  }, 1_800_000)
}

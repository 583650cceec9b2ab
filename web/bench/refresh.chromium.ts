// From a change command to the redrawn page, on large plans, in headless
// Chromium against the real dispatcher. Not part of the test run:
// `npm run bench:page` after `make build`. Prints the medians: the rename in
// detail, then adding a child and rescheduling.
import { mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { expect, it } from 'vitest'
import { launchWorkspace, seedPlan, writePlan } from '../e2e/workspace'

const ROUNDS = 15

// The page's test hook (src/main/testing/exposeWorkspace.ts).
interface Hook {
  raise(path: string, ...args: unknown[]): Promise<void>
  read(name: string): unknown
}

interface Sample {
  applied: number
  drawn: number
}

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

for (const count of [1_000, 10_000]) {
  it(`edits on ${count} nodes with 20 snapshots`, async () => {
    const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-bench-')), 'com.quorvel.app')
    writePlan(dataDir, seedPlan(count, 20, '# Bench plan'))
    const app = await launchWorkspace({ dataDir })
    try {
      const samples: Sample[] = []
      for (let round = 0; round < ROUNDS + 2; round++) {
        const sample = await app.page.evaluate(async ({ round, id }) => {
          const ws = (window as unknown as { __quorvelWorkspace: Hook }).__quorvelWorkspace
          const start = performance.now()
          await ws.raise('tree.rename', id, `Renamed ${round}`)
          // What the views read once the state is replaced.
          for (const name of ['rollups', 'conflicts', 'roleSuggestions', 'selectedNode']) ws.read(name)
          const applied = performance.now() - start
          await new Promise(requestAnimationFrame)
          return { applied, drawn: performance.now() - start }
        }, { round, id: count })
        if (round >= 2) samples.push(sample) // the first two warm the page up
      }
      // Where one round's time goes: each call as the page sees it, then the page's own work.
      const parts = await app.page.evaluate(async (id) => {
        const w = window as unknown as { __QUORVEL_INTERNALS__: any; __quorvelWorkspace: Hook }
        const real = w.__QUORVEL_INTERNALS__
        const spent: Record<string, number> = {}
        w.__QUORVEL_INTERNALS__ = {
          async invoke(cmd: string, args: unknown) {
            const t = performance.now()
            try {
              return await real.invoke(cmd, args)
            } finally {
              spent[cmd] = performance.now() - t
            }
          },
        }
        await w.__quorvelWorkspace.raise('tree.rename', id, 'Split')
        w.__QUORVEL_INTERNALS__ = real
        return spent
      }, count)
      console.log(
        Object.entries(parts)
          .map(([k, v]) => `${k} ${v.toFixed(1)}`)
          .join(', '),
      )
      // The page alone: the same answers replayed from memory, their JSON decoded anew each time,
      // so the harness's pipe and the native save drop out.
      const pageOnly = await app.page.evaluate(async ({ id, rounds }) => {
        const w = window as unknown as { __QUORVEL_INTERNALS__: any; __quorvelWorkspace: Hook }
        const real = w.__QUORVEL_INTERNALS__
        const texts: Record<string, string> = {}
        const reads = ['list_nodes', 'list_milestones', 'list_people', 'list_snapshots', 'list_tiers',
          'get_respect_weekends', 'get_plan_note', 'get_auto_snapshot_on_restore', 'get_print_settings']
        for (const cmd of reads) texts[cmd] = JSON.stringify(await real.invoke(cmd, {}))
        w.__QUORVEL_INTERNALS__ = {
          invoke: async (cmd: string) => (cmd in texts ? JSON.parse(texts[cmd]) : null),
        }
        const times: number[] = []
        for (let round = 0; round < rounds; round++) {
          const start = performance.now()
          const ws = w.__quorvelWorkspace
          await ws.raise('tree.rename', id, `Replayed ${round}`)
          for (const name of ['rollups', 'conflicts', 'roleSuggestions', 'selectedNode']) ws.read(name)
          await new Promise(requestAnimationFrame)
          times.push(performance.now() - start)
        }
        w.__QUORVEL_INTERNALS__ = real
        return times
      }, { id: count, rounds: ROUNDS })
      console.log(`${count} nodes, page alone: median ${median(pageOnly).toFixed(1)} ms to the next frame`)
      const nodes = await app.page.evaluate(
        () => ((window as unknown as { __quorvelWorkspace: Hook }).__quorvelWorkspace.read('nodes') as unknown[]).length,
      )
      expect(nodes).toBe(count)
      console.log(
        `${count} nodes, 20 snapshots: median ${median(samples.map((s) => s.drawn)).toFixed(1)} ms to the next frame ` +
          `(${median(samples.map((s) => s.applied)).toFixed(1)} ms to the state replaced and derived values computed), ` +
          `${ROUNDS} rounds`,
      )
      // The other edits the window benchmark times, raised as their views would. A restore
      // goes back and forth between two snapshots a rename apart, taken first; one after an
      // edit (not timed) keeps the edited plan in an automatic snapshot.
      for (const kind of ['add a child', 'reschedule', 'take a snapshot', 'restore', 'restore after edit'] as const) {
        const times: number[] = []
        // Each restore after an edit adds a snapshot, and each makes the list read slower.
        const rounds = kind === 'restore after edit' ? 5 : ROUNDS
        for (let round = 0; round < rounds + 2; round++) {
          const ms = await app.page.evaluate(async ({ kind, round, id }) => {
            const ws = (window as unknown as { __quorvelWorkspace: Hook }).__quorvelWorkspace
            if (kind === 'restore' && round === 0) {
              await ws.raise('tree.rename', id, 'Restore B')
              await ws.raise('saveSnapshot')
            }
            if (kind === 'restore after edit') await ws.raise('tree.rename', id, `Edited ${round}`)
            const snapshots = ws.read('snapshots') as { id: number }[]
            const start = performance.now()
            if (kind === 'add a child') await ws.raise('tree.addChild', 1, `Child ${round}`)
            else if (kind === 'reschedule') await ws.raise('timeline.reschedule', id, round % 2 ? '2026-05-04' : '2026-05-05')
            else if (kind === 'take a snapshot') await ws.raise('saveSnapshot')
            else if (kind === 'restore') await ws.raise('history.restore', snapshots.at(round % 2 ? -2 : -1)!.id)
            else await ws.raise('history.restore', snapshots[0].id)
            await new Promise(requestAnimationFrame)
            return performance.now() - start
          }, { kind, round, id: count })
          if (round >= 2) times.push(ms)
        }
        console.log(`${count} nodes, 20 snapshots: ${kind} median ${median(times).toFixed(1)} ms to the next frame, ${rounds} rounds`)
      }
    } finally {
      await app.close()
    }
  }, 1_200_000)
}

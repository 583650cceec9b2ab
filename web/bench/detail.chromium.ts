// The detail pane on large plans, in headless Chromium against the real
// dispatcher: showing a newly selected node, and a field's commit from the
// command to the next frame. `npm run bench:page` after `make build`.
import { mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { expect, it } from 'vitest'
import { launchWorkspace, seedPlan, writePlan } from '../e2e/workspace'
import { hugeNodePlan } from './hugeNodePlan.mjs'

const ROUNDS = 15

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

for (const count of [1_000, 10_000]) {
  it(`select and commit on ${count} nodes with 20 snapshots`, async () => {
    const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-bench-')), 'com.quorvel.app')
    writePlan(dataDir, seedPlan(count, 20, '# Bench plan'))
    const app = await launchWorkspace({ dataDir })
    try {
      const rounds = await app.page.evaluate(
        async ({ count, rounds }) => {
          type Hook = { raise(path: string, ...args: unknown[]): Promise<void> }
          const ws = (window as unknown as { __quorvelWorkspace: Hook }).__quorvelWorkspace
          const frame = () => new Promise(requestAnimationFrame)
          const out: { select: number; commit: number }[] = []
          for (let round = 0; round < rounds + 2; round++) {
            const id = count - (round % 50)
            let start = performance.now()
            await ws.raise('timeline.select', id)
            await frame()
            if (!document.querySelector('.detail-body')) throw new Error('no node editor')
            const select = performance.now() - start
            start = performance.now()
            await ws.raise('detail.updateNode', id, { guesstimateDays: round + 0.5 })
            await frame()
            out.push({ select, commit: performance.now() - start })
          }
          return out.slice(2) // the first two warm the page up
        },
        { count, rounds: ROUNDS },
      )
      expect(rounds).toHaveLength(ROUNDS)
      // The page alone: the reads' answers replayed from memory, their JSON decoded anew each
      // time, so the harness's pipe and the native save drop out.
      const pageOnly = await app.page.evaluate(
        async ({ count, rounds }) => {
          type Hook = { raise(path: string, ...args: unknown[]): Promise<void> }
          const w = window as unknown as { __QUORVEL_INTERNALS__: any; __quorvelWorkspace: Hook }
          const real = w.__QUORVEL_INTERNALS__
          const texts: Record<string, string> = {}
          for (const cmd of ['list_nodes', 'list_milestones', 'list_people', 'list_snapshots', 'list_tiers',
            'get_respect_weekends', 'get_plan_note', 'get_auto_snapshot_on_restore', 'get_print_settings'])
            texts[cmd] = JSON.stringify(await real.invoke(cmd, {}))
          w.__QUORVEL_INTERNALS__ = { invoke: async (cmd: string) => (cmd in texts ? JSON.parse(texts[cmd]) : null) }
          const times: number[] = []
          for (let round = 0; round < rounds; round++) {
            const start = performance.now()
            await w.__quorvelWorkspace.raise('detail.updateNode', count, { guesstimateDays: round })
            await new Promise(requestAnimationFrame)
            times.push(performance.now() - start)
          }
          w.__QUORVEL_INTERNALS__ = real
          return times
        },
        { count, rounds: ROUNDS },
      )
      console.log(`${count} nodes, page alone: commit to the next frame median ${median(pageOnly).toFixed(1)} ms`)
      console.log(
        `${count} nodes, 20 snapshots: select to the next frame median ${median(rounds.map((r) => r.select)).toFixed(1)} ms, ` +
          `commit to the next frame median ${median(rounds.map((r) => r.commit)).toFixed(1)} ms ` +
          `(range ${Math.min(...rounds.map((r) => r.commit)).toFixed(1)}–${Math.max(...rounds.map((r) => r.commit)).toFixed(1)}), ${ROUNDS} rounds`,
      )
    } finally {
      await app.close()
    }
  }, 600_000)
}

it('selects a node with a 10 MB note and 100,000 roles', async () => {
  const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-bench-')), 'com.quorvel.app')
  writePlan(dataDir, hugeNodePlan())
  const app = await launchWorkspace({ dataDir })
  try {
    const heap = () =>
      app.page.evaluate(() => (performance as unknown as { memory?: { usedJSHeapSize: number } }).memory?.usedJSHeapSize ?? 0)
    const before = await heap()
    const rounds = await app.page.evaluate(async () => {
      type Hook = { raise(path: string, ...args: unknown[]): Promise<void> }
      const ws = (window as unknown as { __quorvelWorkspace: Hook }).__quorvelWorkspace
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)))
      const out: { id: number; ms: number; nodes: number }[] = []
      for (const id of [21, 1, 21]) {
        const start = performance.now()
        await ws.raise('timeline.select', id)
        await frame()
        await frame()
        out.push({ id, ms: performance.now() - start, nodes: document.querySelectorAll('.node-detail *').length })
      }
      return out
    })
    const after = await heap()
    console.log(
      `10 MB note, 100,000 roles (Chromium): ` +
        rounds.map((r) => `select ${r.id} ${r.ms.toFixed(0)} ms (${r.nodes} elements in the editor)`).join(', ') +
        `; JS heap ${(before / 2 ** 20).toFixed(0)} → ${(after / 2 ** 20).toFixed(0)} MiB`,
    )
  } finally {
    await app.close()
  }
}, 600_000)

// The tree view on large plans in headless Chromium against the real
// dispatcher: the first render, the redraw after a rename, and one pointer
// move during a row drag. Not part of the test run: `npm run bench:page`
// after `make build`. Prints the medians.
import { mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { expect, it } from 'vitest'
import { launchWorkspace, writePlan } from '../e2e/workspace'
// Plain JavaScript, shared with the real-window benchmark.
import { branchPlan, firstRender, pointerMoves, renameRedraw, scrollFrames, switchToTree, treePlan, unfold } from './treeProbes.mjs'


function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

for (const count of [1_000, 10_000]) {
  it(`tree of ${count} nodes on five levels, 20 snapshots`, async () => {
    const ROUNDS = count > 5_000 ? 5 : 10
    const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-bench-')), 'com.quorvel.app')
    writePlan(dataDir, treePlan(count, 20))
    const app = await launchWorkspace({ dataDir })
    const { page } = app
    try {
      const renders: number[] = []
      for (let round = 0; round < 3; round++) {
        const { ms, rows } = await page.evaluate(firstRender)
        expect(rows).toBeGreaterThan(0)
        renders.push(ms)
      }

      const full: number[] = []
      for (let round = 0; round < ROUNDS + 2; round++) {
        full.push((await page.evaluate(renameRedraw, ['Node 1', 'Node 1!'])).ms)
        await page.evaluate(renameRedraw, ['Node 1!', 'Node 1'])
      }

      // The page alone: the reads answered from memory, their JSON decoded anew
      // each time and the renamed title in place, so the pipe and the native
      // save drop out.
      await page.evaluate(() => {
        const w = window as unknown as { __QUORVEL_INTERNALS__: any; __replay?: unknown }
        const real = w.__QUORVEL_INTERNALS__
        const texts: Record<string, string> = {}
        let renamed: { id: number; title: string } | null = null
        w.__replay = Promise.all(
          ['list_nodes', 'list_milestones', 'list_people', 'list_snapshots', 'list_tiers', 'get_respect_weekends',
            'get_plan_note', 'get_auto_snapshot_on_restore', 'get_print_settings'].map(async (cmd) => {
            texts[cmd] = JSON.stringify(await real.invoke(cmd, {}))
          }),
        ).then(() => {
          w.__QUORVEL_INTERNALS__ = {
            invoke: async (cmd: string, args: { id: number; title: string }) => {
              if (cmd === 'update_node') renamed = { id: args.id, title: args.title }
              if (!(cmd in texts)) return null
              const answer = JSON.parse(texts[cmd])
              if (cmd === 'list_nodes' && renamed) {
                const i = answer.findIndex((n: { id: number }) => n.id === renamed!.id)
                answer[i].title = renamed.title
              }
              return answer
            },
          }
        })
      })
      await page.evaluate(() => (window as any).__replay)
      const own: { ms: number; patched: number }[] = []
      for (let round = 0; round < ROUNDS + 2; round++) {
        own.push(await page.evaluate(renameRedraw, ['Node 1', `Node 1 r${round}`]))
        await page.evaluate(renameRedraw, [`Node 1 r${round}`, 'Node 1'])
      }

      const { times, handler, bar } = await page.evaluate(pointerMoves, [null, 60])
      expect(bar).toBe(true)

      console.log(
        `${count} nodes: first render ${median(renders).toFixed(1)} ms; rename to the next frame ` +
          `${median(full.slice(2)).toFixed(1)} ms with the dispatcher, ${median(own.slice(2).map((o) => o.ms)).toFixed(1)} ms the page alone ` +
          `(${median(own.slice(2).map((o) => o.patched)).toFixed(1)} ms to the row patched); ` +
          `pointer move ${median(times.slice(5)).toFixed(2)} ms (max ${Math.max(...times.slice(5)).toFixed(2)}), ` +
          `its handler ${median(handler.slice(5)).toFixed(2)} ms`,
      )
    } finally {
      await app.close()
    }
  }, 600_000)
}

// The same measures as tree.webkit.ts takes in the real window, for a figure
// beside it; not at 50,000 nodes, whose snapshots the test harness cannot
// hand to the page in one read.
const quantile = (xs: number[], q: number) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(q * xs.length))]
for (const count of [1_000, 10_000]) {
  it(`switch to the Tree and scroll it, ${count} nodes, 20 snapshots`, async () => {
    const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-bench-')), 'com.quorvel.app')
    writePlan(dataDir, treePlan(count, 20))
    const app = await launchWorkspace({ dataDir })
    try {
      const switches: number[] = []
      for (let round = 0; round < (count > 20_000 ? 4 : 8); round++) {
        const { ms } = await app.page.evaluate(switchToTree)
        if (round > 0) switches.push(ms)
      }
      const { gaps } = await app.page.evaluate(scrollFrames, [150, 300])
      const frames = gaps.slice(3)
      console.log(
        `${count} nodes: switch to the Tree ${median(switches).toFixed(1)} ms; scrolling 300 px a frame: ` +
          `${median(frames).toFixed(1)} ms median, ${quantile(frames, 0.95).toFixed(1)} ms p95, ${Math.max(...frames).toFixed(1)} ms worst`,
      )
    } finally {
      await app.close()
    }
  }, 600_000)
}

it('unfolds a 500-row and a 5,000-row branch of 10,000 nodes, 20 snapshots', async () => {
  const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-bench-')), 'com.quorvel.app')
  writePlan(dataDir, branchPlan(20))
  const app = await launchWorkspace({ dataDir })
  try {
    const small: number[] = []
    const large: number[] = []
    const all: number[] = []
    for (let round = 0; round < 8; round++) {
      const s = (await app.page.evaluate(unfold, 'Small')).ms
      const l = (await app.page.evaluate(unfold, 'Large')).ms
      const e = (await app.page.evaluate(unfold, null)).ms
      if (round === 0) continue
      small.push(s)
      large.push(l)
      all.push(e)
    }
    console.log(
      `unfold a 500-row branch ${median(small).toFixed(1)} ms, a 5,000-row branch ${median(large).toFixed(1)} ms ` +
        `(x${(median(large) / median(small)).toFixed(2)}); Expand all ${median(all).toFixed(1)} ms`,
    )
  } finally {
    await app.close()
  }
}, 600_000)

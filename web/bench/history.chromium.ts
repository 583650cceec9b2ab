// Opening the version history (every snapshot's changes and summary worked
// out and drawn) and showing one snapshot's details, on large plans, in
// headless Chromium against the real dispatcher. Not part of the test run:
// `npm run bench:page` after `make build`. Prints the medians.
import { mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { expect, it } from 'vitest'
import { launchWorkspace, seedPlan, writePlan } from '../e2e/workspace'

const ROUNDS = 15
const SNAPSHOTS = Number(process.env.SNAPS ?? 20)

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

// Each snapshot differs from the live plan a little more than the one after
// it (retitled nodes, a dropped one), so no delta is trivially empty; people
// and milestones give the details something to sort.
function historyPlan(count: number): Record<string, unknown> {
  const plan = seedPlan(count, SNAPSHOTS, '# Bench plan')
  const people = Array.from({ length: 12 }, (_, i) => ({ id: 100_000 + i, name: `Person ${12 - i}`, roles: [`role${i % 7}`], blocks: [] }))
  const milestones = Array.from({ length: 8 }, (_, i) => ({ id: 200_000 + i, title: `M${i}`, date: `2026-0${9 - i}-01` }))
  const snapshots = plan.snapshots as { data: { nodes: { title: string }[]; people: unknown[]; milestones: unknown[] } }[]
  snapshots.forEach((snapshot, k) => {
    const nodes = snapshot.data.nodes.map((node, i) => (i < (SNAPSHOTS - k) * 5 ? { ...node, title: `${node.title} then` } : node))
    snapshot.data = { ...snapshot.data, nodes: nodes.slice(0, count - k), people, milestones }
  })
  return { ...plan, people, milestones }
}

for (const count of [1_000, 10_000]) {
  it(`history on ${count} nodes with ${SNAPSHOTS} snapshots`, async () => {
    const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-bench-')), 'com.quorvel.app')
    writePlan(dataDir, historyPlan(count))
    const app = await launchWorkspace({ dataDir })
    try {
      const { opened, scripted, details, rows } = await app.page.evaluate(async (rounds) => {
        const frame = () => new Promise(requestAnimationFrame)
        const historyButton = document.querySelectorAll<HTMLButtonElement>('.view-switcher .icon-btn')[1]
        const opened: number[] = []
        const scripted: number[] = []
        const details: number[] = []
        let rows = 0
        for (let round = 0; round < rounds + 2; round++) {
          let start = performance.now()
          historyButton.click()
          // Vue draws in a microtask after the click; a timer runs after it, before the frame.
          await new Promise((r) => setTimeout(r, 0))
          const drawn = performance.now() - start
          await frame()
          const open = performance.now() - start
          rows = document.querySelectorAll('.snap-row').length
          start = performance.now()
          document.querySelector<HTMLButtonElement>('.snap-row .snap-expand-toggle')!.click()
          await frame()
          const shown = performance.now() - start
          document.querySelector<HTMLButtonElement>('.modal-close')!.click()
          await frame()
          if (round >= 2) {
            // the first two warm the page up
            opened.push(open)
            scripted.push(drawn)
            details.push(shown)
          }
        }
        return { opened, scripted, details, rows }
      }, ROUNDS)
      expect(rows).toBe(SNAPSHOTS)
      console.log(
        `${count} nodes, ${SNAPSHOTS} snapshots: History opened and drawn, median ${median(opened).toFixed(1)} ms ` +
          `(max ${Math.max(...opened).toFixed(1)}; ${median(scripted).toFixed(1)} ms of it computing and building the rows); one snapshot's details, median ${median(details).toFixed(1)} ms, ` +
          `${ROUNDS} rounds`,
      )
    } finally {
      await app.close()
    }
  }, 600_000)
}

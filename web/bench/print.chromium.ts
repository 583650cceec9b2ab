// The print view on large plans, in headless Chromium against the real
// dispatcher: its first render with every option on, and the redraw after a
// settings change (the page takes the new settings before the native side
// answers). `npm run bench:page` after `make build`.
import { mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { expect, it } from 'vitest'
import { launchWorkspace, seedPlan, writePlan } from '../e2e/workspace'

const ROUNDS = 15

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

for (const count of [1_000, 10_000]) {
  it(`print view on ${count} nodes with 20 snapshots`, async () => {
    const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-bench-')), 'com.quorvel.app')
    const plan = seedPlan(count, 20, '# Bench plan')
    plan.print = {
      rows: 'all', layout: 'indent', density: 'normal', tier: 'code', days: 'rollup', page_per_phase: true,
      roles: true, dates: true, notes: true, ticks: true, milestones: true, plan_note: true, part: null, stage: null, who: null,
    }
    writePlan(dataDir, plan)
    const app = await launchWorkspace({ dataDir })
    try {
      const times = await app.page.evaluate(async (rounds) => {
        const frame = () => new Promise(requestAnimationFrame)
        const buttons = () => [...document.querySelectorAll<HTMLButtonElement>('.view-switcher .segmented button')]
        const first: number[] = []
        const change: number[] = []
        for (let round = 0; round < rounds + 2; round++) {
          buttons()[0].click()
          await frame()
          let start = performance.now()
          buttons()[3].click()
          await frame()
          if (!document.querySelector('.print-view .doc-row')) throw new Error('no sheet')
          first.push(performance.now() - start)
          const density = [...document.querySelectorAll<HTMLButtonElement>('.print-bar .segmented button')].find(
            (b) => b.textContent?.trim() === (round % 2 ? 'Normal' : 'Compact'),
          )!
          start = performance.now()
          density.click()
          await frame()
          change.push(performance.now() - start)
        }
        return { first: first.slice(2), change: change.slice(2) }
      }, ROUNDS)
      expect(times.first).toHaveLength(ROUNDS)
      const rows = await app.page.locator('.doc-row').count()
      console.log(
        `${count} nodes (${rows} rows), every option on: first render median ${median(times.first).toFixed(1)} ms, ` +
          `settings change to the next frame median ${median(times.change).toFixed(1)} ms, ${ROUNDS} rounds`,
      )
    } finally {
      await app.close()
    }
  }, 600_000)
}

// The Timeline on large plans in headless Chromium against the real
// dispatcher: the first render, the redraw after a bar is dragged to a new
// day, one pointer move while dragging, and the page's memory with a range of
// two years against one of millions of days. Not part of the test run:
// `npm run bench:page` after `make build`. Prints medians.
import { mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { expect, it } from 'vitest'
import { launchWorkspace, writePlan } from '../e2e/workspace'
import { timelinePlan } from './timelinePlan'

const ROUNDS = 11

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

async function open(count: number, far = false) {
  const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-bench-')), 'com.quorvel.app')
  const { contents, placed } = timelinePlan(count, 2_000, 20, far)
  writePlan(dataDir, contents)
  const app = await launchWorkspace({ dataDir })
  return { app, placed }
}

// From the click on the view switch to the frame laid out, the view made anew each round.
async function firstRender(page: Page): Promise<number[]> {
  const times: number[] = []
  for (let round = 0; round < 7; round++) {
    times.push(
      await page.evaluate(async () => {
        const buttons = document.querySelectorAll<HTMLButtonElement>('.view-switcher .segmented button')
        buttons[0].click()
        await new Promise(requestAnimationFrame)
        const start = performance.now()
        buttons[1].click()
        await new Promise(requestAnimationFrame)
        document.documentElement.getBoundingClientRect()
        return performance.now() - start
      }),
    )
  }
  return times.slice(2)
}

// Commands answered from memory from here on, their JSON decoded anew each
// time, so the harness's pipe and the native save drop out: the page alone.
// Once the last read of a run has answered, the next frame is timed.
async function replayFromMemory(page: Page): Promise<void> {
  await page.evaluate(async () => {
    const w = window as unknown as {
      __QUORVEL_INTERNALS__: { invoke: (c: string, a: unknown) => Promise<unknown> }
      __redrawn: Promise<number> | null
      __released: number
    }
    const real = w.__QUORVEL_INTERNALS__
    const reads = ['list_nodes', 'list_milestones', 'list_people', 'list_snapshots', 'list_tiers',
      'get_respect_weekends', 'get_plan_note', 'get_auto_snapshot_on_restore', 'get_print_settings']
    const texts: Record<string, string> = {}
    for (const cmd of reads) texts[cmd] = JSON.stringify(await real.invoke(cmd, {}))
    const nodes = JSON.parse(texts.list_nodes) as { id: number; placed_at: string | null }[]
    window.addEventListener('pointerup', () => (w.__released = performance.now()), { capture: true })
    let redrawn: (t: number) => void = () => {}
    w.__redrawn = null
    w.__QUORVEL_INTERNALS__ = {
      invoke: async (cmd: string, args: unknown) => {
        if (cmd === 'update_node') {
          const a = args as { id: number; placedAt: string | null }
          const n = nodes.find((x) => x.id === a.id)
          if (n) n.placed_at = a.placedAt
          texts.list_nodes = JSON.stringify(nodes)
          w.__redrawn = new Promise((r) => (redrawn = r))
          return null
        }
        if (cmd === 'get_print_settings') {
          requestAnimationFrame(() => {
            document.documentElement.getBoundingClientRect()
            redrawn(performance.now() - w.__released)
          })
        }
        return cmd in texts ? JSON.parse(texts[cmd]) : null
      },
    }
  })
}

// A bar scrolled into view, its middle on the screen and its left.
async function barInView(page: Page) {
  return page.evaluate(async () => {
    const chart = document.querySelector('.timeline-chart') as HTMLElement
    const bars = [...document.querySelectorAll<HTMLElement>('.bar')]
    const bar = bars[Math.floor(bars.length / 2)]
    const row = bar.parentElement as HTMLElement
    chart.scrollLeft = bar.offsetLeft - 60
    chart.scrollTop = row.offsetTop - 120
    await new Promise(requestAnimationFrame)
    document.querySelector('[data-bench=bar]')?.removeAttribute('data-bench')
    bar.dataset.bench = 'bar'
    const r = bar.getBoundingClientRect()
    return { x: r.left + 5, y: r.top + r.height / 2, left: bar.style.left, title: bar.textContent?.trim() }
  })
}

// From the release of a bar dragged a day on to the frame after the re-read plan is shown.
async function redraw(page: Page): Promise<number[]> {
  const times: number[] = []
  for (let round = 0; round < ROUNDS + 2; round++) {
    const bar = await barInView(page)
    await page.mouse.move(bar.x, bar.y)
    await page.mouse.down()
    await page.mouse.move(bar.x + 30, bar.y)
    await page.mouse.up()
    const ms = await page.evaluate(async () => {
      const w = window as unknown as { __redrawn: Promise<number> | null }
      while (!w.__redrawn) await new Promise(requestAnimationFrame)
      return w.__redrawn
    })
    const moved = await page.evaluate(() => (document.querySelector('[data-bench=bar]') as HTMLElement | null)?.style.left)
    if (moved !== `${parseFloat(bar.left) + 30}px`) throw new Error(`the bar is at ${moved}, not a day on from ${bar.left}`)
    await page.evaluate(() => ((window as unknown as { __redrawn: null }).__redrawn = null))
    if (round >= 2) times.push(ms)
  }
  return times
}

// One pointer move of a dragged bar to the next day: the handlers, the
// patch of the moved bar and the style and layout it needs.
async function pointerMove(page: Page): Promise<number[]> {
  const bar = await barInView(page)
  await page.evaluate(() => {
    const w = window as unknown as { __moves: number[] }
    w.__moves = []
    let start = 0
    window.addEventListener('pointermove', () => (start = performance.now()), { capture: true })
    window.addEventListener('pointermove', () => {
      queueMicrotask(() =>
        Promise.resolve().then(() => {
          void (document.querySelector('[data-bench=bar]') as HTMLElement).getBoundingClientRect()
          w.__moves.push(performance.now() - start)
        }),
      )
    })
  })
  await page.mouse.move(bar.x, bar.y)
  await page.mouse.down()
  await page.evaluate(() => ((window as unknown as { __moves: number[] }).__moves.length = 0))
  for (let i = 1; i <= 40; i++) await page.mouse.move(bar.x + i * 30, bar.y)
  const times = await page.evaluate(() => (window as unknown as { __moves: number[] }).__moves)
  await page.mouse.move(bar.x, bar.y)
  await page.mouse.up()
  return times
}

async function memory(page: Page) {
  const cdp = await page.context().newCDPSession(page)
  await cdp.send('HeapProfiler.collectGarbage')
  const heap = (await cdp.send('Runtime.getHeapUsage')) as { usedSize: number }
  const elements = await page.evaluate(() => document.querySelectorAll('.timeline-pane *').length)
  const days = await page.evaluate(() => parseFloat((document.querySelector('.timeline-inner') as HTMLElement).style.width) / 30)
  await cdp.detach()
  return { heapMb: heap.usedSize / 1e6, elements, days }
}

for (const count of [1_000, 10_000]) {
  it(`timeline of ${count} nodes, 50 milestones, 20 snapshots`, async () => {
    const { app, placed } = await open(count)
    try {
      const { page } = app
      const first = await firstRender(page)
      const rows = await page.locator('.chart-row').count()
      await replayFromMemory(page)
      const redraws = await redraw(page)
      const moves = await pointerMove(page)
      const mem = await memory(page)
      expect(rows).toBeGreaterThan(0)
      console.log(
        `${count} nodes (${placed} placed, ${rows} rows shown): first render median ${median(first).toFixed(1)} ms; ` +
          `redraw after a reschedule median ${median(redraws).toFixed(1)} ms (max ${Math.max(...redraws).toFixed(1)}); ` +
          `pointer move median ${median(moves).toFixed(2)} ms (max ${Math.max(...moves).toFixed(2)}, ${moves.length} moves); ` +
          `heap ${mem.heapMb.toFixed(1)} MB, ${mem.elements} elements for ${mem.days} days`,
      )
    } finally {
      await app.close()
    }
  }, 600_000)
}

it('memory does not follow the number of days in the range', async () => {
  const figures = []
  for (const far of [false, true]) {
    const { app } = await open(1_000, far)
    try {
      await app.page.locator('.view-switcher .segmented button').nth(1).click()
      await app.page.locator('.chart-row').first().waitFor()
      figures.push(await memory(app.page))
    } finally {
      await app.close()
    }
  }
  for (const f of figures) console.log(`range of ${f.days} days: heap ${f.heapMb.toFixed(1)} MB, ${f.elements} elements`)
  expect(figures[1].elements).toBeLessThanOrEqual(figures[0].elements + 10)
}, 600_000)

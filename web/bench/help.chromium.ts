// The help: parsing and rendering its five pages, and opening the pane, in headless Chromium
// against the real dispatcher. Not part of the test run: `npm run bench:page` after
// `make build`. The goal: a pane opened after the first parse is drawn within one frame.
import { expect, it } from 'vitest'
import { launchApp } from '../e2e/harness'
import { buildHelpIndex, HELP_PAGES } from '../src/main/views/help/helpIndex'

const ROUNDS = 20

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

it('parses the help pages', () => {
  const times: number[] = []
  for (let round = 0; round < ROUNDS + 3; round++) {
    const start = performance.now()
    const index = buildHelpIndex(HELP_PAGES)
    const spent = performance.now() - start
    expect(index).toHaveLength(5)
    if (round >= 3) times.push(spent)
  }
  console.log(`help index, parsed and rendered in Node: median ${median(times).toFixed(2)} ms, ${ROUNDS} rounds`)
})

it('opens the help pane from the Tree', async () => {
  const app = await launchApp()
  try {
    await app.page.locator('.tree-pane').waitFor()
    // From the click on "?" to the pane in the DOM with its layout done (Vue updates in the
    // microtask the click queued), and to the start of the next frame.
    const open = () =>
      app.page.evaluate(async () => {
        const start = performance.now()
        document.querySelector<HTMLButtonElement>('.main-pane .help-btn')!.click()
        await Promise.resolve()
        const root = document.querySelector<HTMLElement>('.help-panel-root')
        if (!root) throw new Error('no help panel')
        const rendered = performance.now() - start
        void root.offsetHeight
        const laidOut = performance.now() - start
        await new Promise(requestAnimationFrame)
        return { rendered, laidOut, frame: performance.now() - start }
      })
    const close = () => app.page.locator('.help-head .icon-btn').click()
    const first = await open()
    await close()
    const later: { rendered: number; laidOut: number; frame: number }[] = []
    for (let round = 0; round < ROUNDS; round++) {
      later.push(await open())
      await close()
    }
    const ms = (x: number) => `${x.toFixed(1)} ms`
    console.log(
      `help pane, first opening (parses the pages): ${ms(first.rendered)} rendered, ${ms(first.laidOut)} laid out, ${ms(first.frame)} to the next frame; ` +
        `later openings, median: ${ms(median(later.map((s) => s.rendered)))} rendered, ` +
        `${ms(median(later.map((s) => s.laidOut)))} laid out, ` +
        `${ms(median(later.map((s) => s.frame)))} to the next frame, ${ROUNDS} rounds`,
    )
  } finally {
    await app.close()
  }
}, 600_000)

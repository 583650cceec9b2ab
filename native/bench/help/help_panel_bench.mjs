// Opening the help pane in the real window: quorvel-automation through WebKitWebDriver, the
// same measure as web/bench/help.chromium.ts. Run by hand after `make build`:
//   QUORVEL_AUTOMATION_BIN=build/tests/quorvel-automation xvfb-run -a node native/bench/help/help_panel_bench.mjs
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { Driver, until } from '../../tests/shell/webdriver_support.mjs'

const ROUNDS = 20
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

const base = mkdtempSync(join(tmpdir(), 'quorvel-help-bench-'))
const driver = new Driver(base)
try {
  await driver.start()
  const session = await driver.newSession()
  await until('the tree', () => session.script("return document.querySelector('.main-pane .help-btn') !== null"))
  const open = () =>
    session.command('POST', '/execute/async', {
      script: `const done = arguments[arguments.length - 1]
        const start = performance.now()
        document.querySelector('.main-pane .help-btn').click()
        Promise.resolve().then(() => {
          const root = document.querySelector('.help-panel-root')
          const rendered = performance.now() - start
          void root.offsetHeight
          const laidOut = performance.now() - start
          requestAnimationFrame(() => done({ rendered, laidOut, frame: performance.now() - start }))
        })`,
      args: [],
    })
  const close = () => session.script("document.querySelector('.help-head .icon-btn').click()")
  const first = await open()
  await close()
  const later = []
  for (let round = 0; round < ROUNDS; round++) {
    later.push(await open())
    await close()
  }
  const ms = (x) => `${x.toFixed(1)} ms`
  const mid = (key) => ms(median(later.map((s) => s[key])))
  console.log(
    `real window, help pane, first opening (parses the pages): ${ms(first.rendered)} rendered, ${ms(first.laidOut)} ` +
      `laid out, ${ms(first.frame)} to the next frame; later openings, median: ${mid('rendered')} rendered, ` +
      `${mid('laidOut')} laid out, ${mid('frame')} to the next frame, ${ROUNDS} rounds`,
  )
  await session.close()
} finally {
  await driver.stop()
  rmSync(base, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 })
}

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
        requestAnimationFrame(() => {
          const frame = performance.now() - start
          setTimeout(() => done({ frame, painted: performance.now() - start, shown: !!document.querySelector('.help-panel-root') }), 0)
        })`,
      args: [],
    })
  const close = () => session.script("document.querySelector('.help-head .icon-btn').click()")
  const first = await open()
  if (!first.shown) throw new Error('no help panel')
  await close()
  const later = []
  for (let round = 0; round < ROUNDS; round++) {
    later.push(await open())
    await close()
  }
  console.log(
    `real window, help pane: first opening ${first.frame.toFixed(1)} ms to the frame, ${first.painted.toFixed(1)} ms ` +
      `painted; later openings median ${median(later.map((s) => s.frame)).toFixed(1)} ms to the frame, ` +
      `${median(later.map((s) => s.painted)).toFixed(1)} ms painted, ${ROUNDS} rounds`,
  )
  await session.close()
} finally {
  await driver.stop()
  rmSync(base, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 })
}

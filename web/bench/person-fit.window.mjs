// Person-fit in the real window: quorvel-automation driven through WebKit's
// WebDriver, on the plans of person-fit.chromium.ts. Run by hand after
// `make build`, from web/:
//   QUORVEL_AUTOMATION_BIN=../build/tests/quorvel-automation xvfb-run -a node bench/person-fit.window.mjs
// The window's bridge cannot be replaced, so the redraw after a role change
// is timed with the real command, save and reads included.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { Driver, until } from '../../native/tests/shell/webdriver_support.mjs'
import { personFitPlan } from './personFitPlan.mjs'

const ROUNDS = 15

function median(xs) {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

// Fixes today to the Tuesday the Chromium benchmark uses.
const kPinClock = `
const fixed = new Date('2026-01-06T12:00:00').getTime()
const RealDate = Date
window.Date = class extends RealDate {
  constructor(...args) { super(...(args.length ? args : [fixed])) }
  static now() { return fixed }
}`

const kFirstRender = `
const [rounds, done] = arguments
const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)))
const buttons = document.querySelectorAll('.view-switcher .segmented button')
;(async () => {
  const times = []
  for (let round = 0; round < rounds + 2; round++) {
    buttons[0].click()
    await frame()
    const start = performance.now()
    buttons[2].click()
    await frame()
    if (!document.querySelector('.role-section')) throw new Error('no chart drawn')
    if (round >= 2) times.push(performance.now() - start)
  }
  return times
})().then(done, (e) => done(String(e)))`

const kRoleChange = `
const [rounds, done] = arguments
const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)))
const firstCard = () => document.querySelector('.person-card')
const benchTag = () => [...firstCard().querySelectorAll('.tag')].find((t) => t.firstChild?.textContent?.trim() === 'bench')
;(async () => {
  const times = []
  for (let round = 0; round < rounds; round++) {
    const adding = !benchTag()
    const start = performance.now()
    if (adding) {
      const input = firstCard().querySelector('.tags input')
      input.focus()
      input.value = 'bench'
      input.dispatchEvent(new Event('input'))
      input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }))
      input.dispatchEvent(new KeyboardEvent('keyup', { key: 'Enter' }))
    } else {
      benchTag().querySelector('button').click()
    }
    while (!!benchTag() !== adding) await new Promise((r) => setTimeout(r, 0))
    await frame()
    times.push(performance.now() - start)
  }
  return times
})().then(done, (e) => done(String(e)))`

const base = mkdtempSync(join(tmpdir(), 'quorvel-fit-window-'))
try {
  for (const count of [1_000, 10_000]) {
    const driver = new Driver(join(base, String(count)))
    const dataDir = join(driver.env.XDG_DATA_HOME, 'com.quorvel.app')
    mkdirSync(dataDir, { recursive: true })
    writeFileSync(join(dataDir, 'plan.json'), JSON.stringify(personFitPlan(count), null, 2))
    await driver.start()
    try {
      const session = await driver.newSession()
      await until('the plan', async () => (await session.script('return document.querySelectorAll(".view-switcher button").length')) > 0)
      await session.script(kPinClock)
      const async = (script, args) => session.command('POST', '/execute/async', { script, args })
      const first = await async(kFirstRender, [ROUNDS])
      await async(kRoleChange, [2])
      const change = await async(kRoleChange, [ROUNDS])
      if (!Array.isArray(first) || !Array.isArray(change)) throw new Error(`${first} ${change}`)
      console.log(
        `${count} nodes, real window: first render median ${median(first).toFixed(1)} ms; ` +
          `redraw after a role change ${median(change).toFixed(1)} ms with the command (${ROUNDS} rounds each)`,
      )
      await session.close()
    } finally {
      await driver.stop()
    }
  }
} finally {
  rmSync(base, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 })
}

#!/usr/bin/env node
// Re-makes the help's three pictures as screenshots of the built program: a fixture plan
// written by the headless runner, the program on a 1000 × 650 virtual display with its window
// filling it, the views switched through WebDriver, the screen taken and written by ImageMagick
// as 8-bit RGB. The plan lives where a user's does, under a throw-away home shown as "~", and
// the page's clock is set to a fixed day, so the same program makes the same pictures. The
// pictures are committed; run this after `make build` when the views change:
//   node tools/help-pictures.mjs [--out dir] [build-dir]
// (--out writes them elsewhere, as the window test that compares them does).
import { execFileSync, spawn } from 'node:child_process'
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { parseArgs } from 'node:util'
import { startRunner } from './headless_runner.mjs'

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..')
const { values: options, positionals } = parseArgs({ options: { out: { type: 'string' } }, allowPositionals: true })
const build = resolve(positionals[0] ?? join(root, 'build'))
const outDir = resolve(options.out ?? join(root, 'web', 'public', 'help', 'en', 'images'))
const kWidth = 1000
const kHeight = 650
// The person-fit picture shows five weeks beside both panes, which takes a wider window
// than the picture: that window is taken at nine tenths of its size.
const kWideWidth = 1111
const kWideHeight = 722

const base = mkdtempSync(join(tmpdir(), 'quorvel-pictures-'))
const home = join(base, 'home')
const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

// A display of its own, numbered by the server.
async function startDisplay() {
  const server = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', `${kWideWidth}x${kWideHeight}x24`, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  })
  const number = await new Promise((resolveNumber, reject) => {
    server.stdout.once('data', (chunk) => resolveNumber(chunk.toString().trim()))
    server.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)))
  })
  return { server, display: `:${number}` }
}

// The page's today: a Wednesday, two days into the week the fixture's work starts in.
const kMonday = [2027, 2, 1]
const kToday = { year: 2027, month: 2, day: 3 }
const dayText = (offset) => new Date(Date.UTC(...kMonday) + offset * 86_400_000).toISOString().slice(0, 10)

// Every clock read of the page without arguments gives noon of kToday; the views read it
// when they are shown, so this goes in before the first view with dates is.
const kFixedClock = `
  const Real = Date
  const fixed = new Real(arguments[0], arguments[1], arguments[2], 12).getTime()
  class FixedDate extends Real {
    constructor(...args) {
      if (args.length === 0) super(fixed)
      else super(...args)
    }
    static now() {
      return fixed
    }
  }
  window.Date = FixedDate`

// The header names the data folder; under the throw-away home it reads as a user's, "~/…".
const kHomeAsTilde = `
  const meta = document.querySelector('.meta')
  const walker = document.createTreeWalker(meta, NodeFilter.SHOW_TEXT)
  for (let n = walker.nextNode(); n; n = walker.nextNode()) n.textContent = n.textContent.split(arguments[0]).join('~')
  return meta.textContent.includes('~/.local/share/com.quorvel.app')`

// Three areas with up to two levels under them (few enough rows to fit the window), three tiers, five placed tasks, two roles: `backend`,
// held by Dana, on two overlapping siblings that warn; `frontend`, held by nobody, all of it in
// the first week.
async function writeFixture(dataHome) {
  const runner = startRunner(join(build, 'bin', 'quorvel-cmd'), dataHome)
  const { call } = runner
  const ids = new Map()
  const add = async (title, parent, fields = {}) => {
    const node = await call('create_node', { parentId: parent ? ids.get(parent) : null, title })
    ids.set(title, node.id)
    if (Object.keys(fields).length > 0) {
      await call('update_node', {
        id: node.id,
        title,
        roles: fields.roles ?? [],
        guesstimateDays: fields.days ?? null,
        note: null,
        placedAt: fields.at ?? null,
      })
    }
  }
  await call('set_tiers', {
    tiers: [
      { name: 'Area', short: '', note: '' },
      { name: 'Feature', short: '', note: '' },
      { name: 'Task', short: '', note: '' },
    ],
  })
  await add('Backend')
  await add('API layer', 'Backend')
  await add('Endpoints', 'API layer', { days: 6, roles: ['backend'], at: dayText(3) })
  await add('Validation', 'API layer', { days: 2, roles: ['backend'], at: dayText(4) })
  await add('Frontend')
  await add('Tree UI', 'Frontend')
  await add('Outline rows', 'Tree UI', { days: 3, roles: ['frontend'], at: dayText(0) })
  await add('Bars', 'Tree UI', { days: 2, roles: ['frontend'], at: dayText(3) })
  await add('Infra')
  await add('CI pipeline', 'Infra', { days: 1.5, at: dayText(8) })
  await call('create_milestone', { title: 'Beta', date: dayText(9) })
  const dana = await call('create_person', { name: 'Dana' })
  // Her days off in the fifth week give the workload chart its five weeks.
  const away = { from: dayText(29), to: dayText(31) }
  await call('update_person', { id: dana.id, name: 'Dana', roles: ['backend'], blocks: [away] })
  await call('set_plan_note', { note: '# Planner app\n\nA small example plan.' })
  await runner.end()
}

// The view paints a while after its elements exist, and the screen may still show the view
// before it: take the screen until it shows something other than one colour and the last
// picture, and two takes in a row are the same.
let previous = null
async function shoot(name, [width, height] = [kWidth, kHeight]) {
  const raw = join(base, `${name}.raw.png`)
  const last = join(base, `${name}.last.png`)
  const grab = (file) =>
    execFileSync('import', ['-display', process.env.DISPLAY, '-window', 'root', '-crop', `${width}x${height}+0+0`, '+repage', file])
  const differing = (a, b) => {
    try {
      execFileSync('compare', ['-metric', 'AE', a, b, 'null:'], { stdio: 'pipe' })
      return 0
    } catch (error) {
      return Number(String(error.stderr).trim().split(' ')[0]) || Infinity
    }
  }
  grab(last)
  await until(`a painted, settled ${name}`, async () => {
    await sleep(250)
    grab(raw)
    const settled =
      Number(execFileSync('identify', ['-format', '%k', raw], { encoding: 'utf8' })) > 16 &&
      (previous === null || differing(previous, raw) > 0) &&
      differing(last, raw) === 0
    execFileSync('cp', [raw, last])
    return settled
  })
  previous = raw
  const size = width === kWidth && height === kHeight ? [] : ['-resize', `${kWidth}x${kHeight}!`]
  execFileSync('convert', [raw, ...size, '-strip', '-alpha', 'off', '-depth', '8', '-define', 'png:color-type=2', join(outDir, name)])
  console.log(`wrote ${join(outDir, name)}`)
}

const { server, display } = await startDisplay()
process.env.DISPLAY = display
process.env.QUORVEL_AUTOMATION_BIN = join(build, 'tests', 'quorvel-automation')
const { Driver, until } = await import('../native/tests/shell/webdriver_support.mjs')
const driver = new Driver(base)
// No XDG_DATA_HOME: the program finds its folder under HOME, as on a user's machine.
delete driver.env.XDG_DATA_HOME
driver.env.HOME = home
try {
  await writeFixture(join(home, '.local', 'share'))
  mkdirSync(outDir, { recursive: true })
  await driver.start()
  const session = await driver.newSession()
  const window = await until('the window', async () =>
    execFileSync('xdotool', ['search', '--onlyvisible', '--class', 'quorvel-automation'], { encoding: 'utf8' })
      .trim()
      .split('\n')[0],
  )
  const size = (width, height) =>
    execFileSync('xdotool', ['windowmove', '--sync', window, '0', '0', 'windowsize', '--sync', window, `${width}`, `${height}`])
  size(kWidth, kHeight)
  const click = (selector, text) =>
    session.script(
      `const el = [...document.querySelectorAll(arguments[0])].find((e) => arguments[1] === null || e.textContent.trim() === arguments[1])
       if (!el) return false
       el.click()
       return true`,
      [selector, text ?? null],
    )
  const shown = (selector) => until(selector, () => session.script('return document.querySelector(arguments[0]) !== null', [selector]))

  await shown('.tree-pane .node-row')
  await session.script(kFixedClock, [kToday.year, kToday.month, kToday.day])
  await until('the header', () => session.script(kHomeAsTilde, [home]))
  await session.script('document.activeElement?.blur()')
  await shoot('tree-overview.png')

  // The calendar gets the detail pane's width, for about three weeks of days.
  const detailToggle = '.workspace > .splitter .splitter-handle'
  await click('.view-switcher button', 'Timeline')
  await shown('.milestone-flag')
  await click(detailToggle)
  await shoot('timeline-milestone.png')

  // The detail pane back, dragged to its narrowest, in the wider window leaves the chart room for five weeks.
  size(kWideWidth, kWideHeight)
  await click('.view-switcher button', 'Person-fit')
  await shown('.role-section')
  await click(detailToggle)
  const [x, y] = await session.script(`const r = document.querySelector('.workspace > .splitter').getBoundingClientRect()
    return [Math.round(r.left + r.width / 2), Math.round(r.top + 40)]`)
  execFileSync('xdotool', ['mousemove', '--sync', `${x}`, `${y}`, 'mousedown', '1', 'mousemove', '--sync', `${x + 50}`, `${y}`,
    'mousemove', '--sync', `${x + 120}`, `${y}`, 'mouseup', '1', 'mousemove', '--sync', '5', `${kWideHeight - 5}`])
  await click('.detail-tabs .tab', 'Selected')
  await shoot('person-fit-chart.png', [kWideWidth, kWideHeight])
  await session.close()
} finally {
  await driver.stop()
  server.kill('SIGTERM')
  rmSync(base, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 })
}

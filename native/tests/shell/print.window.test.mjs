// Printing from the shipped program, as a user does: the Print view's button
// opens the print dialog, "Print to File" writes a PDF. The pointer and keys
// come from xdotool; the PDF is read with Ghostscript. Needs a display (make
// test-window). Automation keeps WebKit from printing, so this drives the
// program itself, at its configured window size. What it clicks, and how it
// looks once ready, is first read off the same page in quorvel-automation.
import assert from 'node:assert/strict'
import { execFileSync, spawn, spawnSync } from 'node:child_process'
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, describe, it } from 'node:test'
import { storedNode, writePlanFile } from './plan_files.mjs'
import { Driver, binary } from './webdriver_support.mjs'

const program = process.env.QUORVEL_PROGRAM_BIN
const kMarginPt = (16 / 25.4) * 72

const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

async function until(what, probe, timeoutMs = 30_000) {
  const deadline = Date.now() + timeoutMs
  for (;;) {
    const value = await Promise.resolve().then(probe).catch(() => undefined)
    if (value !== undefined && value !== false && value !== '') return value
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`)
    await sleep(100)
  }
}

const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim()
const windowNamed = (name) => xdotool('search', '--onlyvisible', '--name', `^${name}$`).split('\n')[0]

// A picture, or its rectangle [x, y, width, height], as 8-bit RGB bytes: a
// PNG file's, or a window's as the display shows it.
const crop = (at) => (at ? ['-crop', `${at[2]}x${at[3]}+${at[0]}+${at[1]}`] : [])
const rgbOf = (png, at) => execFileSync('convert', ['png:-', ...crop(at), '+repage', '-depth', '8', 'rgb:-'], { input: png })
const grab = (window, at) => execFileSync('import', ['-window', window, ...crop(at), '+repage', '-depth', '8', 'rgb:-'])
const sameLook = (a, b) => a.length === b.length && a.every((v, i) => Math.abs(v - b[i]) <= 8)

// In quorvel-automation, on the same plan and window size: where the view
// switch's "Print" and the Print view's "Print…" are, and how each looks once
// the page has drawn it.
async function readLayout(base) {
  const driver = new Driver(join(base, 'automation'))
  mkdirSync(join(base, 'automation', 'data'), { recursive: true })
  cpSync(join(base, 'data'), join(base, 'automation', 'data'), { recursive: true })
  await driver.start()
  try {
    const session = await driver.newSession()
    const rect = (selector) =>
      session.script(
        `const e = document.querySelector(arguments[0]); if (!e) return null;
         const r = e.getBoundingClientRect(); return [r.x, r.y, r.width, r.height].map(Math.round)`,
        [selector],
      )
    // Two frames after the element is there, so that it is painted.
    const drawn = async (selector) => {
      const at = await until(selector, async () => (await rect(selector)) ?? undefined)
      await session.command('POST', '/execute/async', {
        script: 'requestAnimationFrame(() => requestAnimationFrame(arguments[0]))',
        args: [],
      })
      const shot = Buffer.from(await session.command('GET', '/screenshot'), 'base64')
      return { at, look: rgbOf(shot, at) }
    }
    const tab = '.view-switcher .segmented button:nth-child(4)'
    await until('the plan', () => session.script('return document.querySelector(".tree-pane") !== null'))
    const view = await drawn(tab)
    await session.script(`document.querySelector(arguments[0]).click()`, [tab])
    const print = await drawn('.print-view .icon-btn.primary')
    await session.close()
    return { view, print }
  } finally {
    await driver.stop()
  }
}

// Once the window shows `part` as it looked there, a click in its middle.
async function clickWhenDrawn(window, part) {
  await until('the page to draw what is clicked', () => sameLook(grab(window, part.at), part.look))
  const [x, y, w, h] = part.at
  xdotool('mousemove', '--window', window, '--sync', String(x + Math.round(w / 2)), String(y + Math.round(h / 2)))
  xdotool('click', '1')
}

// The dialog fills its list of printers after it appears: keys go to it once
// three grabs in a row show the same picture.
async function settled(window) {
  let last = null
  let same = 0
  await until('the dialog to settle', () => {
    const now = grab(window)
    same = last !== null && now.equals(last) ? same + 1 : 0
    last = now
    return same >= 2
  })
}

describe('printing in the real window', { skip: !(program && binary) && 'QUORVEL_PROGRAM_BIN or QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const base = mkdtempSync(join(tmpdir(), 'quorvel-print-'))
  after(() => rmSync(base, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 }))

  it('prints the sheet alone on A4 with 16 mm margins', async () => {
    const dataDir = join(base, 'data', 'com.quorvel.app')
    writePlanFile(dataDir, {
      next_id: 10,
      nodes: [storedNode(1, null, { title: 'Pack the kitchen', roles: ['mover'], guesstimate_days: 2 })],
      note: '# House move',
      auto_snapshot_on_restore: false,
    })
    const env = {
      ...process.env,
      HOME: join(base, 'home'),
      XDG_DATA_HOME: join(base, 'data'),
      XDG_CONFIG_HOME: join(base, 'config'),
      XDG_CACHE_HOME: join(base, 'cache'),
      MESA_SHADER_CACHE_DISABLE: 'true',
    }
    mkdirSync(env.HOME, { recursive: true })
    // The print-to-file backend proposes output.pdf in the working folder.
    const layout = await readLayout(base)
    const child = spawn(program, [], { cwd: base, env, stdio: 'ignore' })
    try {
      const window = await until('the window', () => windowNamed('Quorvel'))
      xdotool('windowfocus', '--sync', window)
      await clickWhenDrawn(window, layout.view)
      await clickWhenDrawn(window, layout.print)
      const dialog = await until('the print dialog', () => windowNamed('Print'))
      await settled(dialog)
      xdotool('windowfocus', '--sync', dialog, 'key', '--delay', '150', 'Down', 'Return')
      const pdf = join(base, 'output.pdf')
      await until('the PDF', () => existsSync(pdf) && statSync(pdf).size > 0 && readFileSync(pdf, 'latin1').includes('%%EOF'))

      // The bbox device reports on standard error.
      const bbox = spawnSync('gs', ['-q', '-dNOPAUSE', '-dBATCH', '-sDEVICE=bbox', pdf], { encoding: 'utf8' }).stderr
      const text = execFileSync('gs', ['-q', '-dNOPAUSE', '-dBATCH', '-sDEVICE=txtwrite', '-sOutputFile=-', pdf], { encoding: 'utf8' })
      const media = /MediaBox\s*\[\s*0 0 ([\d.]+) ([\d.]+)\s*\]/.exec(readFileSync(pdf, 'latin1'))
      assert.ok(media, 'a page size')
      const [width, height] = [Number(media[1]), Number(media[2])]
      assert.deepEqual([Math.round(width), Math.round(height)], [595, 842], 'A4')
      // The printed marks stay inside the 16 mm margins (half a point for rounding).
      const box = /%%HiResBoundingBox: ([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+)/.exec(bbox)
      assert.ok(box, bbox)
      const [left, bottom, right, top] = box.slice(1).map(Number)
      assert.ok(left >= kMarginPt - 0.5, `left ${left}`)
      assert.ok(bottom >= kMarginPt - 0.5, `bottom ${bottom}`)
      assert.ok(width - right >= kMarginPt - 0.5, `right ${width - right}`)
      assert.ok(height - top >= kMarginPt - 0.5, `top ${height - top}`)
      // The sheet, and nothing of the window around it.
      assert.match(text, /House move/)
      assert.match(text, /Pack the kitchen/)
      for (const absent of ['v0.1.0', 'data in', 'Settings', 'Save snapshot', 'Display', 'DISPLAY', 'Print…', 'About this plan'])
        assert.ok(!text.includes(absent), `"${absent}" printed`)
    } finally {
      child.kill('SIGTERM')
      await new Promise((r) => child.once('exit', r))
    }
  })
})

// The Timeline benchmark in the real window: quorvel-automation (WebKitGTK)
// driven through WebKitWebDriver, the pointer moved on the display with
// xdotool. Run by hand under a display after `make build`:
//   QUORVEL_AUTOMATION_BIN=$PWD/../build/tests/quorvel-automation \
//     xvfb-run -a -s "-screen 0 1280x1024x24" npx vitest run --config vitest.bench.config.ts bench/timeline.webkit.ts
// The page's calls go through the real bridge, which a page script cannot
// replace, so the redraw is reported with the commands' own time beside it.
import { execFileSync } from 'node:child_process'
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { expect, it } from 'vitest'
// @ts-expect-error -- the WebDriver helpers are a plain script
import { Driver } from '../../native/tests/shell/webdriver_support.mjs'
import { timelinePlan } from './timelinePlan'

const binary = process.env.QUORVEL_AUTOMATION_BIN

interface Session {
  script(source: string, args?: unknown[]): Promise<unknown>
  command(method: string, path: string, body: unknown): Promise<unknown>
  close(): Promise<unknown>
}

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

const xdotool = (...args: (string | number)[]) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' })
const pause = (ms: number) => new Promise((r) => setTimeout(r, ms))

function windowOrigin() {
  const id = xdotool('search', '--onlyvisible', '--class', 'quorvel-automation').trim().split('\n').at(-1) as string
  const g = Object.fromEntries(xdotool('getwindowgeometry', '--shell', id).trim().split('\n').map((l) => l.split('=')))
  return { id, x: Number(g.X), y: Number(g.Y) }
}

const asyncScript = (session: Session, body: string, args: unknown[] = []) =>
  session.command('POST', '/execute/async', { script: `const done = arguments[arguments.length - 1]; (async () => { ${body} })().then(done, (e) => done({ error: String(e) }))`, args })

for (const count of [1_000, 10_000]) {
  it.skipIf(!binary)(`timeline of ${count} nodes in the real window`, async () => {
    const base = mkdtempSync(join(tmpdir(), 'quorvel-window-bench-'))
    const dataDir = join(base, 'data', 'com.quorvel.app')
    mkdirSync(dataDir, { recursive: true })
    const { contents, placed } = timelinePlan(count, 2_000, 20)
    writeFileSync(join(dataDir, 'plan.json'), JSON.stringify(contents, null, 2))
    const driver = new Driver(base)
    await driver.start()
    const session: Session = await driver.newSession()
    try {
      await asyncScript(session, `while (!document.querySelector('.view-switcher')) await new Promise(requestAnimationFrame)
        await new Promise((r) => setTimeout(r, 500)); return true`)
      const first: number[] = []
      for (let round = 0; round < 7; round++) {
        const ms = (await asyncScript(session, `
          const buttons = document.querySelectorAll('.view-switcher .segmented button')
          buttons[0].click()
          await new Promise(requestAnimationFrame)
          const start = performance.now()
          buttons[1].click()
          await new Promise(requestAnimationFrame)
          document.documentElement.getBoundingClientRect()
          return performance.now() - start`)) as number
        if (round >= 2) first.push(ms)
      }
      const rows = (await session.script(`return document.querySelectorAll('.chart-row').length`)) as number

      // A bar in view, and listeners that time what follows.
      const barAt = async () =>
        (await asyncScript(session, `
          const chart = document.querySelector('.timeline-chart')
          const bars = [...document.querySelectorAll('.bar')]
          const bar = bars[Math.floor(bars.length / 2)]
          chart.scrollLeft = bar.offsetLeft - 60
          chart.scrollTop = bar.parentElement.offsetTop - 120
          await new Promise(requestAnimationFrame)
          const r = bar.getBoundingClientRect()
          return { x: Math.round(r.left + 5), y: Math.round(r.top + r.height / 2), title: bar.textContent.trim(), left: bar.style.left }`)) as {
          x: number
          y: number
          title: string
          left: string
        }
      const origin = windowOrigin()
      xdotool('windowfocus', '--sync', origin.id)

      const redraws: number[] = []
      const commands: number[] = []
      for (let round = 0; round < 7; round++) {
        const bar = await barAt()
        const moved = `${parseFloat(bar.left) + 30}px`
        await session.script(`
          const w = window; w.__redraw = null
          let start = 0
          window.addEventListener('pointerup', () => (start = performance.now()), { capture: true, once: true })
          const grid = document.querySelector('.grid')
          const observer = new MutationObserver(() => {
            const now = [...grid.querySelectorAll('.bar')].find((b) => b.textContent.trim() === arguments[0])
            if (!now || now.style.left !== arguments[1]) return
            observer.disconnect()
            requestAnimationFrame(() => { document.documentElement.getBoundingClientRect(); w.__redraw = performance.now() - start })
          })
          observer.observe(grid, { attributes: true, subtree: true, childList: true })`, [bar.title, moved])
        xdotool('mousemove', '--sync', origin.x + bar.x, origin.y + bar.y)
        xdotool('mousedown', 1)
        for (let i = 1; i <= 3; i++) {
          xdotool('mousemove', '--sync', origin.x + bar.x + i * 10, origin.y + bar.y)
          await pause(20)
        }
        xdotool('mouseup', 1)
        const ms = (await asyncScript(session, `while (window.__redraw === null) await new Promise(requestAnimationFrame); return window.__redraw`)) as number
        // The same command and reads from the page's bridge, without the page's work.
        const spent = (await asyncScript(session, `
          const i = window.__QUORVEL_INTERNALS__
          const nodes = await i.invoke('list_nodes', {})
          const n = nodes.find((x) => x.placed_at)
          const start = performance.now()
          await i.invoke('update_node', { id: n.id, title: n.title, roles: n.roles, guesstimateDays: n.guesstimate_days, note: n.note, placedAt: n.placed_at })
          await Promise.all(['list_nodes', 'list_milestones', 'list_people', 'list_tiers', 'get_respect_weekends',
            'get_plan_note', 'get_auto_snapshot_on_restore', 'get_print_settings'].map((c) => i.invoke(c, {})))
          return performance.now() - start`)) as number
        if (round >= 2) {
          redraws.push(ms)
          commands.push(spent)
        }
      }

      const bar = await barAt()
      await session.script(`
        window.__moves = []
        let start = 0
        const bar = [...document.querySelectorAll('.bar')].find((b) => b.textContent.trim() === arguments[0])
        window.addEventListener('pointermove', () => (start = performance.now()), { capture: true })
        window.addEventListener('pointermove', () => queueMicrotask(() => Promise.resolve().then(() => {
          bar.getBoundingClientRect(); window.__moves.push(performance.now() - start)
        })))`, [bar.title])
      xdotool('mousemove', '--sync', origin.x + bar.x, origin.y + bar.y)
      xdotool('mousedown', 1)
      for (let i = 1; i <= 30; i++) {
        xdotool('mousemove', '--sync', origin.x + bar.x + i * 30, origin.y + bar.y)
        await pause(30)
      }
      const moves = (await session.script(`return window.__moves`)) as number[]
      xdotool('mousemove', '--sync', origin.x + bar.x, origin.y + bar.y)
      xdotool('mouseup', 1)
      expect(rows).toBeGreaterThan(0)
      console.log(
        `real window, ${count} nodes (${placed} placed, ${rows} rows shown): first render median ${median(first).toFixed(1)} ms; ` +
          `redraw after a reschedule median ${median(redraws).toFixed(1)} ms, of which the command and reads alone ` +
          `median ${median(commands).toFixed(1)} ms; pointer move median ${median(moves).toFixed(2)} ms ` +
          `(max ${Math.max(...moves).toFixed(2)}, ${moves.length} moves)`,
      )
    } finally {
      await session.close()
      await driver.stop()
      rmSync(base, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 })
    }
  }, 900_000)
}

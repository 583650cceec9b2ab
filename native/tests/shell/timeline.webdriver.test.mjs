// The timeline in the real window: a sidebar line dragged onto a lane with
// the pointer of the display (xdotool through XTEST), so the drag goes through
// GTK's own drag-and-drop into the web view, as a user's would.
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { describe, it } from 'node:test'
import { binary, until, useDriver, windowOrigin, xdotool } from './webdriver_support.mjs'
import { storedNode, writePlanFile } from './plan_files.mjs'

const node = (id, parent, title, placed = null) =>
  storedNode(id, parent, { order: id, title, guesstimate_days: 2, placed_at: placed })

const writePlan = (dataDir, nodes) => writePlanFile(dataDir, { next_id: nodes.length, nodes })

const pause = (ms) => new Promise((r) => setTimeout(r, ms))

// Presses on `from`, moves in small steps and releases on `to`; points are
// the page's, the window's origin added. A loaded machine may start GTK's drag
// late, so the motion goes on only once the page has seen the drag start, and
// the release waits until `over` (a script) holds.
async function dragOnDisplay(session, origin, from, to, over = 'return true') {
  await session.script(`window.__drags = []
    if (!window.__dragsWatched) for (const type of ['dragstart', 'drop', 'dragend'])
      document.addEventListener(type, () => window.__drags.push(type), true)
    window.__dragsWatched = true`)
  const at = (t) => [Math.round(origin.x + from.x + (to.x - from.x) * t), Math.round(origin.y + from.y + (to.y - from.y) * t)]
  xdotool('mousemove', '--sync', ...at(0))
  await pause(100)
  xdotool('mousedown', 1)
  const steps = 20
  for (let i = 1; i <= steps; i++) {
    xdotool('mousemove', '--sync', ...at(i / steps))
    await pause(40)
    if (i === 4) await until('the drag to start', async () => (await session.script(`return window.__drags.includes('dragstart')`)) || undefined)
  }
  await until('the pointer over the target', async () => (await session.script(over)) || undefined)
  await pause(100)
  xdotool('mouseup', 1)
  await until('the drag to end', async () => (await session.script(`return window.__drags.includes('dragend')`)) || undefined)
  return session.script('return window.__drags')
}

describe('the timeline in the real window', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const context = useDriver()

  it('places a node dragged from the sidebar onto a lane', async () => {
    const dataDir = join(context.base, 'data', 'com.quorvel.app')
    writePlan(dataDir, [node(1, null, 'Placed', '2026-03-02'), node(2, null, 'Unplaced')])
    const session = await context.driver.newSession()
    try {
      await session.script(`document.querySelectorAll('.view-switcher .segmented button')[1].click()`)
      await until('the timeline rows', () =>
        session.script(`return document.querySelectorAll('.timeline-sidebar-row').length === 2`),
      )
      // Points in the page: the middle of the second sidebar line, and day 4 of the first lane.
      const [from, to] = await session.script(`
        const line = document.querySelectorAll('.timeline-sidebar-row')[1].getBoundingClientRect()
        const lane = document.querySelector('.chart-row').getBoundingClientRect()
        return [
          { x: Math.round(line.x + 40), y: Math.round(line.y + line.height / 2) },
          { x: Math.round(lane.x + 4 * 30 + 10), y: Math.round(lane.y + lane.height / 2) },
        ]`)
      const origin = windowOrigin()
      xdotool('windowfocus', '--sync', origin.id)
      await dragOnDisplay(session, origin, from, to, `return document.querySelector('.chart-row.drop-target') !== null`)

      const placed = await until('the node placed in plan.json', async () => {
        const stored = JSON.parse(readFileSync(join(dataDir, 'plan.json'), 'utf8'))
        return stored.nodes.find((n) => n.id === 2)?.placed_at ?? undefined
      })
      assert.match(placed, /^\d{4}-\d{2}-\d{2}$/)
      // Day 4 of the range, wherever today puts the range.
      // plan.json is written before the page has read the plan back.
      const bar = await until('the bar drawn', () =>
        session.script(`
          const bar = [...document.querySelectorAll('.bar')].find((b) => b.textContent.includes('Unplaced'))
          return bar ? bar.style.left : undefined`),
      )
      assert.equal(bar, `${4 * 30 + 3}px`)

      // Dropped on a text field instead, the line types nothing into it and sends nothing.
      await session.script(`[...document.querySelectorAll('.toolbar button')].find((b) => b.textContent.includes('Add milestone')).click()`)
      // The line opened above the body and moved the sidebar down.
      const [line, field] = await until('the milestone title field', () =>
        session.script(`
          const r = document.querySelector('.add-milestone-row input[type=text]')?.getBoundingClientRect()
          const l = document.querySelectorAll('.timeline-sidebar-row')[1].getBoundingClientRect()
          return r ? [{ x: Math.round(l.x + 40), y: Math.round(l.y + l.height / 2) },
            { x: Math.round(r.x + 20), y: Math.round(r.y + r.height / 2) }] : undefined`),
      )
      const before = readFileSync(join(dataDir, 'plan.json'), 'utf8')
      assert.deepEqual(await dragOnDisplay(session, origin, line, field), ['dragstart', 'dragend'])
      assert.equal(await session.script(`return document.querySelector('.add-milestone-row input[type=text]').value`), '')
      assert.equal(readFileSync(join(dataDir, 'plan.json'), 'utf8'), before)
    } finally {
      await session.close()
    }
  })

  // The window shows a tooltip as it stood at the pointer's last move; one
  // that waited for the re-read would name the old day until the pointer moved again.
  it("moves a bar with the pointer, its tooltip naming the day it is drawn on", async () => {
    const dataDir = join(context.base, 'data', 'com.quorvel.app')
    writePlan(dataDir, [node(1, null, 'Moved', '2026-03-02')])
    const session = await context.driver.newSession()
    try {
      await session.script(`document.querySelectorAll('.view-switcher .segmented button')[1].click()`)
      const start = await until('the bar', () =>
        session.script(`
          const r = document.querySelector('.bar')?.getBoundingClientRect()
          return r ? { x: Math.round(r.x + 10), y: Math.round(r.y + r.height / 2) } : undefined`),
      )
      const origin = windowOrigin()
      xdotool('windowfocus', '--sync', origin.id)
      const at = (dx) => [origin.x + start.x + dx, origin.y + start.y]
      const title = () => session.script(`return document.querySelector('.bar').title`)
      xdotool('mousemove', '--sync', ...at(0))
      await pause(100)
      xdotool('mousedown', 1)
      // Two days on, the last step the one that reaches the second day.
      for (const dx of [10, 20, 30, 45]) {
        xdotool('mousemove', '--sync', ...at(dx))
        await pause(40)
      }
      await until('the bar drawn two days on', () =>
        session.script(`return document.querySelector('.bar').style.transform === 'translateX(60px)'`),
      )
      assert.equal(await title(), 'Moved\n2026-03-04 · 2d')
      xdotool('mouseup', 1)
      await until('the move stored', async () => {
        const stored = JSON.parse(readFileSync(join(dataDir, 'plan.json'), 'utf8'))
        return stored.nodes[0].placed_at === '2026-03-04' || undefined
      })
      // The range starts three days before the bar, wherever it is.
      await until('the plan read back', async () => (await title()) === 'Moved\n2026-03-04 · 2d' || undefined)
      assert.deepEqual(
        await session.script(`const bar = document.querySelector('.bar'); return [bar.style.left, bar.style.transform]`),
        [`${3 * 30 + 3}px`, ''],
      )
    } finally {
      await session.close()
    }
  })
})

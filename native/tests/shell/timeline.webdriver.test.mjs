// The timeline in the real window: a sidebar line dragged onto a lane with
// the pointer of the display (xdotool through XTEST), so the drag goes through
// GTK's own drag-and-drop into the web view, as a user's would.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { describe, it } from 'node:test'
import { binary, until, useDriver } from './webdriver_support.mjs'

const node = (id, parent, title, placed = null) => ({
  id,
  parent_id: parent,
  order: id,
  title,
  roles: [],
  guesstimate_days: 2,
  note: null,
  placed_at: placed,
})

function writePlan(dataDir, nodes) {
  mkdirSync(dataDir, { recursive: true })
  const plan = {
    next_id: nodes.length,
    nodes,
    milestones: [],
    people: [],
    snapshots: [],
    tiers: [],
    respect_weekends: false,
    note: '',
    auto_snapshot_on_restore: true,
    schema_version: 1,
  }
  writeFileSync(join(dataDir, 'plan.json'), JSON.stringify(plan, null, 2))
}

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' })
const pause = (ms) => new Promise((r) => setTimeout(r, ms))

// The program's window origin on the display; the web view fills the window.
function windowOrigin() {
  const id = xdotool('search', '--onlyvisible', '--class', 'quorvel-automation').trim().split('\n').at(-1)
  const geometry = Object.fromEntries(
    xdotool('getwindowgeometry', '--shell', id)
      .trim()
      .split('\n')
      .map((line) => line.split('=')),
  )
  return { id, x: Number(geometry.X), y: Number(geometry.Y) }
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
      xdotool('mousemove', '--sync', origin.x + from.x, origin.y + from.y)
      await pause(100)
      xdotool('mousedown', 1)
      // Small steps, so GTK sees the drag threshold crossed and then the motion over the lane.
      const steps = 20
      for (let i = 1; i <= steps; i++) {
        const x = from.x + ((to.x - from.x) * i) / steps
        const y = from.y + ((to.y - from.y) * i) / steps
        xdotool('mousemove', '--sync', Math.round(origin.x + x), Math.round(origin.y + y))
        await pause(40)
      }
      await pause(200)
      xdotool('mouseup', 1)

      const placed = await until('the node placed in plan.json', async () => {
        const stored = JSON.parse(readFileSync(join(dataDir, 'plan.json'), 'utf8'))
        return stored.nodes.find((n) => n.id === 2)?.placed_at ?? undefined
      })
      assert.match(placed, /^\d{4}-\d{2}-\d{2}$/)
      // Day 4 of the range, wherever today puts the range.
      const bar = await session.script(`
        const bar = [...document.querySelectorAll('.bar')].find((b) => b.textContent.includes('Unplaced'))
        return bar ? bar.style.left : null`)
      assert.equal(bar, `${4 * 30 + 3}px`)
    } finally {
      await session.close()
    }
  })
})

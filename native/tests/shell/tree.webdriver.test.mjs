// The tree's row drag in the real window: WebDriver pointer actions on
// quorvel-automation move a row under a new parent, and plan.json has it.
// Needs a display: run under xvfb-run (make test-window).
import assert from 'node:assert/strict'
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { describe, it } from 'node:test'
import { binary, until, useDriver } from './webdriver_support.mjs'

const node = (id, parent, order, title) => ({
  id, parent_id: parent, order, title, roles: [], guesstimate_days: null, note: null, placed_at: null,
})

function writePlan(dataDir, nodes) {
  mkdirSync(dataDir, { recursive: true })
  const contents = {
    next_id: nodes.length, nodes, milestones: [], people: [], snapshots: [], tiers: [], respect_weekends: false,
    note: '', auto_snapshot_on_restore: true, schema_version: 1,
  }
  writeFileSync(join(dataDir, 'plan.json'), JSON.stringify(contents, null, 2))
}

// The on-screen rectangle of the row line titled `title`.
const rowRect = (session, title) =>
  session.script(
    `const row = [...document.querySelectorAll('.node-row')]
       .find((r) => r.querySelector('.node-title')?.textContent === arguments[0])
     if (!row) return null
     const { left, top, width, height } = row.getBoundingClientRect()
     return { left, top, width, height }`,
    [title],
  )

describe('the tree in the real window', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const context = useDriver()

  it('drags a row under a new parent and saves the move', async () => {
    const dataDir = join(context.base, 'data', 'com.quorvel.app')
    writePlan(dataDir, [node(1, null, 0, 'Alpha'), node(2, null, 1, 'Beta'), node(3, null, 2, 'Gamma')])
    const session = await context.driver.newSession()
    try {
      const alpha = await until('the rows', () => rowRect(session, 'Alpha'))
      const gamma = await rowRect(session, 'Gamma')
      const from = { x: Math.round(gamma.left + gamma.width / 2), y: Math.round(gamma.top + gamma.height / 2) }
      // Just under Alpha's row, one level in: Alpha's first child.
      const to = { x: Math.round(alpha.left + 30), y: Math.round(alpha.top + alpha.height + 2) }
      await session.command('POST', '/actions', {
        actions: [
          {
            type: 'pointer',
            id: 'mouse',
            parameters: { pointerType: 'mouse' },
            actions: [
              { type: 'pointerMove', duration: 0, origin: 'viewport', ...from },
              { type: 'pointerDown', button: 0 },
              { type: 'pointerMove', duration: 100, origin: 'viewport', x: from.x, y: from.y - 10 },
              { type: 'pointerMove', duration: 200, origin: 'viewport', ...to },
              { type: 'pause', duration: 100 },
              { type: 'pointerUp', button: 0 },
            ],
          },
        ],
      })
      const moved = await until('the move in plan.json', async () => {
        const plan = JSON.parse(readFileSync(join(dataDir, 'plan.json'), 'utf8'))
        const gammaNode = plan.nodes.find((n) => n.id === 3)
        return gammaNode.parent_id === 1 ? plan.nodes : false
      })
      assert.deepEqual(
        moved.map((n) => [n.id, n.parent_id, n.order]),
        [[1, null, 0], [2, null, 1], [3, 1, 0]],
      )
      await until('the row under its new parent', async () =>
        (await session.script(
          `return [...document.querySelectorAll('.node-row')].map((r) => r.className.match(/depth-\\d/)[0] + ' ' +
             r.querySelector('.node-title').textContent).join(', ')`,
        )) === 'depth-0 Alpha, depth-1 Gamma, depth-0 Beta',
      )
    } finally {
      await session.close()
    }
  })
})

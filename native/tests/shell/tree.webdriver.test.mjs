// The tree's row drag in the real window: WebDriver pointer actions on
// quorvel-automation move a row under a new parent, and plan.json has it.
// Needs a display: run under xvfb-run (make test-window).
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { describe, it } from 'node:test'
import { binary, until, useDriver, windowOrigin, xdotool } from './webdriver_support.mjs'
import { storedNode, writePlanFile } from './plan_files.mjs'

const node = (id, parent, order, title) => storedNode(id, parent, { order, title })

const writePlan = (dataDir, nodes) => writePlanFile(dataDir, { next_id: nodes.length, nodes })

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

// A reference to the row line titled `title`, for pointer actions that start from it.
async function rowElement(session, title) {
  const found = await session.command('POST', '/element', {
    using: 'xpath',
    value: `//div[contains(@class, 'node-row')][.//span[@class='node-title' and text()='${title}']]`,
  })
  return found
}

const titles = (session) =>
  session.script(`return [...document.querySelectorAll('.node-title')].map((t) => t.textContent).join(',')`)

describe('the tree in the real window', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const context = useDriver()

  it('drags a row under a new parent and saves the move', async () => {
    const dataDir = join(context.base, 'data', 'com.quorvel.app')
    writePlan(dataDir, [node(1, null, 0, 'Alpha'), node(2, null, 1, 'Beta'), node(3, null, 2, 'Gamma')])
    const session = await context.driver.newSession()
    try {
      // Rows that have stopped moving: the first read, the fonts and the panes settle first.
      let last = ''
      await until('the rows to settle', async () => {
        const now = JSON.stringify([await rowRect(session, 'Alpha'), await rowRect(session, 'Gamma')])
        const settled = now === last && !now.includes('null')
        last = now
        if (!settled) await new Promise((r) => setTimeout(r, 200))
        return settled
      })
      const [alpha, gamma] = JSON.parse(last)
      // Offsets from the rows' centres, which the driver finds when it acts: the press on
      // Gamma's row, the drop just under Alpha's row and one level in (Alpha's first child).
      const gammaRow = await rowElement(session, 'Gamma')
      const alphaRow = await rowElement(session, 'Alpha')
      const toX = Math.round(-alpha.width / 2 + 30)
      const toY = Math.round(alpha.height / 2 + 2)
      // What the page received, for the message when the move does not arrive.
      await session.script(`window.__seen = []
        for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'lostpointercapture', 'click'])
          window.addEventListener(type, (e) => window.__seen.push(type + ' ' + e.clientX + ',' + e.clientY), true)`)
      await session.command('POST', '/actions', {
        actions: [
          {
            type: 'pointer',
            id: 'mouse',
            parameters: { pointerType: 'mouse' },
            actions: [
              { type: 'pointerMove', duration: 0, origin: gammaRow, x: 0, y: 0 },
              { type: 'pointerDown', button: 0 },
              { type: 'pointerMove', duration: 100, origin: gammaRow, x: 0, y: -10 },
              { type: 'pointerMove', duration: 200, origin: alphaRow, x: toX, y: toY + 10 },
              { type: 'pointerMove', duration: 100, origin: alphaRow, x: toX, y: toY },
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
      }).catch(async (e) => {
        const seen = await session.script('return window.__seen')
        const rows = await session.script('return [...document.querySelectorAll(".node-row")].map((r) => r.textContent)')
        throw new Error(`${e.message}; rows ${JSON.stringify({ alpha, gamma, toX, toY, rows })}; events ${seen.join(' | ')}`)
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

  it('deletes one row for a double-click on its delete button', async () => {
    const dataDir = join(context.base, 'data', 'com.quorvel.app')
    writePlan(dataDir, [node(1, null, 0, 'Alpha'), node(2, null, 1, 'Beta'), node(3, null, 2, 'Gamma')])
    const session = await context.driver.newSession()
    try {
      await until('the rows', async () => (await titles(session)) === 'Alpha,Beta,Gamma' || undefined)
      // The middle of Alpha's delete button, once it has stopped moving.
      let last = ''
      await until('the rows to settle', async () => {
        const now = JSON.stringify(
          await session.script(`const b = document.querySelector('.node-row .row-actions .danger').getBoundingClientRect()
            return { x: Math.round(b.x + b.width / 2), y: Math.round(b.y + b.height / 2) }`),
        )
        const settled = now === last
        last = now
        if (!settled) await new Promise((r) => setTimeout(r, 200))
        return settled
      })
      const at = JSON.parse(last)
      await session.script(`window.__clicks = []
        window.addEventListener('click', (e) => window.__clicks.push(e.detail), true)`)
      const origin = windowOrigin()
      xdotool('windowfocus', '--sync', origin.id)
      xdotool('mousemove', '--sync', origin.x + at.x, origin.y + at.y)
      // The second click comes once Beta has slid up under the pointer, well
      // within the double-click time.
      xdotool('click', 1)
      await until('Alpha gone', async () => (await titles(session)) === 'Beta,Gamma' || undefined)
      xdotool('click', 1)
      await until('both clicks', async () => (await session.script('return window.__clicks.length')) === 2 || undefined)
      assert.deepEqual(await session.script('return window.__clicks'), [1, 2], 'the two clicks make one double-click')
      // Whatever the second click sent is in plan.json before the node added after it.
      await session.script(`const input = document.querySelector('.root-add-row input')
        input.value = 'After'
        input.dispatchEvent(new Event('input'))
        document.querySelector('.root-add-row button').click()`)
      const stored = await until('the node added after the clicks', async () => {
        const plan = JSON.parse(readFileSync(join(dataDir, 'plan.json'), 'utf8'))
        return plan.nodes.some((n) => n.title === 'After') ? plan.nodes.map((n) => n.title) : undefined
      })
      assert.deepEqual(stored, ['Beta', 'Gamma', 'After'])
    } finally {
      await session.close()
    }
  })
})

// The help in the real window: its pictures served from inside the program, and the pane
// opened by the Tree's "?". Needs a display: run under xvfb-run (make test-window).
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { binary, until, useDriver } from './webdriver_support.mjs'

const kPictures = ['tree-overview.png', 'timeline-milestone.png', 'person-fit-chart.png']

describe('the help in the real window', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const context = useDriver()

  // The page's policy allows no fetch, so each picture is loaded as the help's own pictures are.
  it('serves the help pictures at 1000 × 650', async () => {
    const session = await context.driver.newSession()
    try {
      for (const name of kPictures) {
        const size = await session.command('POST', '/execute/async', {
          script: `const done = arguments[arguments.length - 1]
            const picture = new Image()
            picture.onload = () => done([picture.naturalWidth, picture.naturalHeight])
            picture.onerror = () => done('not loaded')
            picture.src = arguments[0]`,
          args: [`/help/en/images/${name}`],
        })
        assert.deepEqual(size, [1000, 650], name)
      }
    } finally {
      await session.close()
    }
  })

  it("opens the pane at the Tree's category from its \"?\"", async () => {
    const session = await context.driver.newSession()
    try {
      await until('the tree', () => session.script("return document.querySelector('.tree-pane .help-btn') !== null"))
      await session.script("document.querySelector('.tree-pane .help-btn').click()")
      const open = await until('the help pane', () =>
        session.script(`const root = document.querySelector('.help-panel-root')
          return root && [...root.querySelectorAll('details')].filter((d) => d.open).map((d) => d.querySelector('summary').textContent)`),
      )
      assert.deepEqual(open, ['Tree'])
    } finally {
      await session.close()
    }
  })
})

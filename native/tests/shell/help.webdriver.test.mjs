// The help in the real window: its pictures served from inside the program, and the pane
// opened by the Tree's "?". Needs a display: run under xvfb-run (make test-window).
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { binary, until, useDriver } from './webdriver_support.mjs'

const kPictures = ['tree-overview.png', 'timeline-milestone.png', 'person-fit-chart.png']

describe('the help in the real window', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const context = useDriver()

  it('serves the help pictures as 1000 × 650 RGB PNG files', async () => {
    const session = await context.driver.newSession()
    try {
      for (const name of kPictures) {
        const header = await session.command('POST', '/execute/async', {
          script: `const done = arguments[arguments.length - 1]
            fetch(arguments[0]).then(async (response) => {
              const bytes = new Uint8Array(await response.arrayBuffer())
              const view = new DataView(bytes.buffer)
              done({ status: response.status, type: response.headers.get('content-type'),
                width: view.getUint32(16), height: view.getUint32(20), depth: bytes[24], colourType: bytes[25] })
            }, (error) => done({ error: String(error) }))`,
          args: [`/help/en/images/${name}`],
        })
        assert.deepEqual(header, { status: 200, type: 'image/png', width: 1000, height: 650, depth: 8, colourType: 2 }, name)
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

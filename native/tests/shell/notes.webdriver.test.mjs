// Links in a rendered note, clicked in the real window: the window stays on the app.
import assert from 'node:assert/strict'
import { join } from 'node:path'
import { describe, it } from 'node:test'
import { writePlanFile } from './plan_files.mjs'
import { binary, kAppPage, until, useDriver } from './webdriver_support.mjs'

const writePlan = (dataDir, note) => writePlanFile(dataDir, { note, auto_snapshot_on_restore: false })

describe('links in notes', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const context = useDriver()

  it('leave the window on the app page when clicked', async () => {
    // A loopback address: nothing could leave the machine either way.
    writePlan(
      join(context.base, 'data', 'com.quorvel.app'),
      '# Links\n\n[web](http://127.0.0.1:9/x) [relative](notes.md) [scheme](quorvel://localhost/nope)',
    )
    const session = await context.driver.newSession()
    try {
      for (const text of ['web', 'relative', 'scheme']) {
        const link = await until(`the "${text}" link`, async () => {
          const found = await session.command('POST', '/element', {
            using: 'xpath',
            value: `//div[contains(@class,"plan-note-body")]//a[text()="${text}"]`,
          })
          return found && Object.values(found)[0]
        })
        await session.command('POST', `/element/${link}/click`, {})
        await new Promise((r) => setTimeout(r, 300))
        assert.equal(await session.url(), kAppPage, text)
        assert.equal(await session.script('return document.querySelector(".plan-note h1, .plan-note-body h1")?.textContent'), 'Links')
      }
    } finally {
      await session.close()
    }
  })
})

// Date fields in the real window: WebKit's date field, typed into with the
// keyboard of the display (xdotool through XTEST), as a user types.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { join } from 'node:path'
import { describe, it } from 'node:test'
import { binary, until, useDriver } from './webdriver_support.mjs'
import { storedNode, writePlanFile } from './plan_files.mjs'

const kPlan = { next_id: 1, nodes: [storedNode(1, null, { title: 'Walls', guesstimate_days: 2, placed_at: '2026-03-11' })] }

describe('date fields in the real window', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const context = useDriver()

  it("commits the node editor's start date only when its year is within 1000 to 9999", async () => {
    const dataDir = join(context.base, 'data', 'com.quorvel.app')
    writePlanFile(dataDir, kPlan)
    const session = await context.driver.newSession()
    try {
      await until('the node editor', async () =>
        session.script(`
          document.querySelector('.node-row .node-title')?.click()
          return document.getElementById('detail-date') !== null`),
      )
      await session.script(`
        window.__dateChanges = []
        document.getElementById('detail-date').addEventListener('change', (e) => window.__dateChanges.push(e.target.value))`)
      const window = execFileSync('xdotool', ['search', '--onlyvisible', '--class', 'quorvel-automation'], { encoding: 'utf8' })
        .trim()
        .split('\n')
        .at(-1)
      // Month, day, year: two steps to the year; Tab from the year leaves the field.
      const typeYear = async (...digits) => {
        const seen = await session.script('return window.__dateChanges.length')
        await session.script(`document.getElementById('detail-date').focus()`)
        execFileSync('xdotool', ['windowfocus', '--sync', window, 'key', '--delay', '60', 'Tab', 'Tab', ...digits, 'Tab'])
        // The page sends a commit while the change event is handled, so a
        // command after that event is answered after the commit.
        return until('the change event', async () => (await session.script('return window.__dateChanges'))[seen])
      }
      const placedAt = async () => (await session.invoke('list_nodes')).ok[0].placed_at

      assert.equal(await typeYear('0', '9', '9', '9'), '0999-03-11')
      assert.equal(await placedAt(), '2026-03-11')
      assert.equal(await typeYear('2', '0', '2', '5'), '2025-03-11')
      assert.equal(await placedAt(), '2025-03-11')
    } finally {
      await session.close()
    }
  })
})

// Person-fit in the real window: the people pane's fields and the weekly chart
// as WebKit lays them out. Needs a display: run under xvfb-run (make test-window).
import assert from 'node:assert/strict'
import { join } from 'node:path'
import { describe, it } from 'node:test'
import { binary, until, useDriver } from './webdriver_support.mjs'
import { storedNode, writePlanFile } from './plan_files.mjs'

const kPlan = {
  next_id: 3,
  nodes: [storedNode(1, null, { title: 'API', roles: ['dev'], guesstimate_days: 6, placed_at: '2025-03-03' })],
  people: [{ id: 2, name: 'Ann', roles: ['dev'], blocks: [{ from: '2025-03-05', to: '2025-03-07' }] }],
}

describe('person-fit in the real window', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const context = useDriver()

  it('adds a role from the card and draws the weeks of the plan', async () => {
    const dataDir = join(context.base, 'data', 'com.quorvel.app')
    writePlanFile(dataDir, kPlan)
    const session = await context.driver.newSession()
    try {
      await until('the views', async () =>
        session.script(`
          const button = document.querySelectorAll('.view-switcher .segmented button')[2]
          if (!button) return false
          button.click()
          return document.querySelector('.person-card') !== null`),
      )
      // The weeks run from the Monday of the plan's first placed task.
      assert.equal(await session.script(`return document.querySelector('.week-label').textContent`), 'Mar 3–Mar 9')
      assert.deepEqual(
        await session.script(`
          const col = document.querySelector('.week-col')
          const bar = col.querySelector('.demand-bar').getBoundingClientRect()
          const track = col.querySelector('.bar-track').getBoundingClientRect()
          return [col.className, col.querySelector('.week-nums').textContent.trim(), Math.round((bar.height / track.height) * 7)]`),
        ['week-col over', '6d demand4d cap.', 6],
      )
      // The window's own date field takes no typed digits: the ends are typed as text.
      const dates = await session.script(
        `return [...document.querySelectorAll('.add-block-row input')].map((i) => [i.type, i.placeholder, i.maxLength])`,
      )
      assert.deepEqual(dates, [
        ['text', 'yyyy-mm-dd', 10],
        ['text', 'yyyy-mm-dd', 10],
      ])
      const input = await session.command('POST', '/element', { using: 'css selector', value: '.person-card .tags input' })
      const id = Object.values(input)[0]
      await session.command('POST', `/element/${id}/value`, { text: ' qa \uE007' })
      await until('the new role', async () => {
        const tags = await session.script(
          `return [...document.querySelectorAll('.person-card .tag')].map((t) => t.firstChild.textContent.trim())`,
        )
        return tags.length === 2 && tags
      })
      const stored = await session.invoke('list_people')
      assert.deepEqual(stored.ok[0].roles, ['dev', 'qa'])
    } finally {
      await session.close()
    }
  })
})

// Settings › Save plan as… in the real window: the page's button opens the
// real GTK save dialog, a path typed there receives the plan's text.
// Needs a display: run under xvfb-run (make test-window).
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { existsSync, mkdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { describe, it } from 'node:test'
import { binary, dialogWindow, until, useDriver } from './webdriver_support.mjs'
import { storedNode, writePlanFile } from './plan_files.mjs'

function writePlan(dataDir) {
  writePlanFile(dataDir, {
    nodes: [storedNode(1, null, { title: 'Alpha', roles: ['dev'], guesstimate_days: 2.5 })],
    tiers: [{ name: 'Epic', short: 'E', note: '' }],
    note: '# Saved',
    print: {
      rows: 'leaves', layout: 'flat', density: 'tight', tier: 'full', days: 'leaves', page_per_phase: true, roles: false,
      dates: false, notes: false, ticks: true, milestones: false, plan_note: false, part: 1, stage: null, who: 'r:dev',
    },
  })
}

const click = (session, selector) =>
  session.script('document.querySelector(arguments[0]).click()', [selector])

describe('Settings in the real window', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const context = useDriver()

  it('saves the plan as a file chosen in the real save dialog and keeps Settings open', async () => {
    const dataDir = join(context.base, 'data', 'com.quorvel.app')
    writePlan(dataDir)
    const out = join(context.base, 'out')
    mkdirSync(out)
    const target = join(out, 'copy.json')
    const session = await context.driver.newSession()
    try {
      await until('the header', () => session.script("return document.querySelector('.app-header .icon-btn') !== null"))
      await click(session, '.app-header .icon-btn')
      await until('Settings', () => session.script("return document.querySelector('.settings-panel .save-plan-as') !== null"))
      await click(session, '.settings-panel .save-plan-as')

      // The name field has the focus and holds the proposed name; a whole path replaces it.
      const id = await dialogWindow('Save File')
      execFileSync('xdotool', ['windowfocus', '--sync', id, 'key', '--delay', '50', 'ctrl+a'])
      execFileSync('xdotool', ['type', '--delay', '20', target])
      execFileSync('xdotool', ['key', '--delay', '50', 'Return'])

      // The export is the native side's own pretty form of the plan as stored.
      const saved = await until('the whole saved text', async () => {
        const text = existsSync(target) ? readFileSync(target, 'utf8') : ''
        return text.endsWith('}') ? text : false
      })
      assert.deepEqual(JSON.parse(saved), JSON.parse(readFileSync(join(dataDir, 'plan.json'), 'utf8')))
      assert.match(saved, /^\{\n  "next_id": 1,\n  "nodes": \[\n    \{\n      "id": 1,/)
      assert.equal(await session.script("return document.querySelector('.settings-panel') !== null"), true)
      assert.equal(await session.script("return document.querySelector('.error-banner')?.textContent ?? null"), null)
    } finally {
      await session.close()
    }
  })
})

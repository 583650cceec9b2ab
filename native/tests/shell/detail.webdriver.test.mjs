// The node editor's guesstimate typed in the real window: WebKitGTK reads a
// decimal comma in a number field as no value, which must never erase the
// stored days.
import assert from 'node:assert/strict'
import { join } from 'node:path'
import { describe, it } from 'node:test'
import { binary, until, useDriver } from './webdriver_support.mjs'
import { storedNode, writePlanFile } from './plan_files.mjs'

function writePlan(dataDir) {
  const node = storedNode(1, null, { title: 'Leaf', guesstimate_days: 3 })
  writePlanFile(dataDir, { next_id: 2, nodes: [node], auto_snapshot_on_restore: false })
}

const kTab = '\uE004'

describe('the guesstimate field', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const context = useDriver()

  it('reads a decimal comma as a point and sends nothing it cannot read', async () => {
    writePlan(join(context.base, 'data', 'com.quorvel.app'))
    const session = await context.driver.newSession()
    const element = async (what, css) =>
      until(what, async () => Object.values(await session.command('POST', '/element', { using: 'css selector', value: css }))[0])
    const stored = async () => (await session.invoke('list_nodes')).ok[0].guesstimate_days
    try {
      await session.command('POST', `/element/${await element('the row', '.node-row .node-title')}/click`, {})
      const field = await element('the guesstimate field', '#detail-guesstimate')
      for (const [typed, days] of [
        ['1,5', 1.5],
        ['abc', 1.5],
        ['2.25', 2.25],
      ]) {
        await session.command('POST', `/element/${field}/clear`, {})
        await session.command('POST', `/element/${field}/value`, { text: typed + kTab })
        // A field that sends nothing shows the stored value again once it is left.
        await until(`the field after ${typed}`, async () =>
          (await session.script('return document.activeElement?.id !== "detail-guesstimate"')) || undefined,
        )
        await until(`${days} stored after ${typed}`, async () => (await stored()) === days || undefined)
      }
      assert.equal(await session.script('return document.querySelector("#detail-guesstimate").value'), '2.25')
    } finally {
      await session.close()
    }
  })
})

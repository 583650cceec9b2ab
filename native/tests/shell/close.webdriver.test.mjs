// Closing the real window while the page's calls are still queued: every call
// the window received is carried out and saved before the program ends.
import assert from 'node:assert/strict'
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { describe, it } from 'node:test'
import { binary, useDriver } from './webdriver_support.mjs'

const kCalls = 400
const kAnsweredBeforeClose = 40

describe('closing the window', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const context = useDriver()

  it('carries out and saves every call it received, in order', async () => {
    const dataDir = join(context.base, 'data', 'com.quorvel.app')
    mkdirSync(dataDir, { recursive: true })
    // A long note makes every save take milliseconds, so that most of the
    // calls are still queued when the window closes.
    writeFileSync(join(dataDir, 'plan.json'), JSON.stringify({ note: 'x'.repeat(2_000_000) }))
    const session = await context.driver.newSession()
    const answered = await session.command('POST', '/execute/async', {
      script: `const [calls, enough, done] = arguments;
        const invoke = window.__QUORVEL_INTERNALS__.invoke;
        let answers = 0;
        for (let i = 0; i < calls; i++) {
          invoke('create_node', { parentId: null, title: 'n' + i }).then(
            () => { if (++answers === enough) done(answers) },
            (err) => done(String(err)))
        }`,
      args: [kCalls, kAnsweredBeforeClose],
    })
    assert.equal(answered, kAnsweredBeforeClose)
    // Closes the window and waits for the program to end.
    await session.close()
    const plan = JSON.parse(readFileSync(join(dataDir, 'plan.json'), 'utf8'))
    assert.deepEqual(
      plan.nodes.map((n) => n.title),
      Array.from({ length: kCalls }, (_, i) => `n${i}`),
    )
    assert.equal(plan.note.length, 2_000_000)
  })
})

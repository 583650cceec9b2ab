// The tree benchmark in the real window: quorvel-automation (WebKitGTK)
// through WebDriver, the same probes as tree.chromium.ts, the real command
// path included. Run by hand after `make build`, under a display:
//   cd build && QUORVEL_AUTOMATION_BIN=$PWD/tests/quorvel-automation \
//     xvfb-run -a -s "-screen 0 1280x1024x24" node ../web/bench/tree.window.mjs
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { Driver, until } from '../../native/tests/shell/webdriver_support.mjs'
import { firstRender, pointerMoves, renameRedraw, treePlan } from './treeProbes.mjs'

function median(xs) {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

// Runs one probe in the page and hands back what it resolved to.
function probe(session, fn, arg) {
  return session.command('POST', '/execute/async', {
    script: `const done = arguments[arguments.length - 1];
      (${fn})(arguments[0]).then(done, (e) => done({ failed: String(e) }))`,
    args: [arg ?? null],
  })
}

for (const count of [1_000, 10_000]) {
  const base = mkdtempSync(join(tmpdir(), 'quorvel-window-bench-'))
  const dataDir = join(base, 'data', 'com.quorvel.app')
  mkdirSync(dataDir, { recursive: true })
  writeFileSync(join(dataDir, 'plan.json'), JSON.stringify(treePlan(count, 20), null, 2))
  const driver = new Driver(base)
  await driver.start()
  const session = await driver.newSession()
  try {
    await session.command('POST', '/timeouts', { script: 600_000 })
    await until('the rows', async () =>
      (await session.script('return document.querySelectorAll(".tree-scroll .node-row").length')) > 0 || undefined,
    )
    const renders = []
    for (let i = 0; i < 3; i++) renders.push((await probe(session, firstRender)).ms)
    const rounds = count > 5_000 ? 7 : 12
    const renames = []
    for (let i = 0; i < rounds; i++) {
      renames.push(await probe(session, renameRedraw, ['Node 1', `Node 1 r${i}`]))
      await probe(session, renameRedraw, [`Node 1 r${i}`, 'Node 1'])
    }
    const warm = renames.slice(2)
    const { times, handler, bar } = await probe(session, pointerMoves, [null, 60])
    console.log(
      `${count} nodes (real window): first render ${median(renders).toFixed(1)} ms; rename to the next frame ` +
        `${median(warm.map((r) => r.ms)).toFixed(1)} ms (${median(warm.map((r) => r.patched)).toFixed(1)} ms to the row patched), ` +
        `command and reads included; pointer move ${median(times.slice(5)).toFixed(2)} ms ` +
        `(max ${Math.max(...times.slice(5)).toFixed(2)}), its handler ${median(handler.slice(5)).toFixed(2)} ms` +
        (bar ? '' : ', NO insertion bar'),
    )
  } finally {
    await session.close()
    await driver.stop()
    rmSync(base, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 })
  }
}

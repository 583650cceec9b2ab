// A node with a huge note and role list in the real window: quorvel-automation
// driven through WebKitWebDriver. Times each selection from the page's handler
// to the second animation frame after the node editor is in the document, the
// longest stretch the program's event loop was busy meanwhile, and the
// resident memory of the web process before and after. A second run starts on
// a plan whose first row is that node, placed, then switches to the Timeline,
// scrolls the node's row out of view and back, and opens Person-fit and Print.
// Not part of the test run: after `make build`, under a display,
//   xvfb-run -a -s "-screen 0 1280x1024x24" npx vitest run --config vitest.bench.config.ts hugeNode.webkit
// QUORVEL_BENCH_NOTE_BYTES (10000000) and QUORVEL_BENCH_ROLES (100000) set the node's size.
import { it } from 'vitest'
import { hugeNodePlan } from './hugeNodePlan.mjs'
import {
  longestBlock,
  monotonicMs,
  programPid,
  type Session,
  settledMemory,
  webMiB,
  withProbedWindow,
  withWindow,
} from './windowBench'

const NOTE_BYTES = Number(process.env.QUORVEL_BENCH_NOTE_BYTES ?? 10_000_000)
const ROLES = Number(process.env.QUORVEL_BENCH_ROLES ?? 100_000)
const HUGE = 21

// The web processes' memory in MiB, once it has settled.
const settledRss = async (pid: number): Promise<number> => webMiB(await settledMemory(pid, 1500, webMiB))

// Starts the selection and answers at once; the page keeps the time in
// `__selected`, read once the page answers again (a frozen page answers late).
function startSelect(session: Session, id: number): Promise<unknown> {
  return session.script(
    `const id = arguments[0];
    window.__selected = null;
    setTimeout(() => {
      const start = performance.now();
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      window.__quorvelWorkspace.raise('timeline.select', id).then(async () => {
        await frame();
        await frame();
        const body = document.querySelector('.node-detail');
        window.__selected = {
          ms: performance.now() - start,
          shown: body !== null && document.querySelector('#detail-title').value !== '',
          tags: document.querySelectorAll('.node-detail .tag').length,
          noteChars: document.querySelector('.node-detail .note-field-body')?.textContent.length ?? 0,
        };
      });
    }, 0);
    return true`,
    [id],
  )
}

// The support module's `until` gives up after 30 s; a frozen page may take longer.
async function selected(session: Session, id: number): Promise<any> {
  const deadline = Date.now() + 300_000
  for (;;) {
    const value = await session.script('return window.__selected').catch(() => null)
    if (value) return value
    if (Date.now() > deadline) throw new Error(`the selection of ${id} took over 300 s`)
    await new Promise((r) => setTimeout(r, 100))
  }
}

async function select(session: Session, id: number, probe: string) {
  const from = monotonicMs()
  // A page that freezes at once may answer the starting script only late, or not within the driver's time.
  await startSelect(session, id).catch(() => undefined)
  const result = await selected(session, id)
  return { ...result, block: longestBlock(probe, from, monotonicMs()) }
}

it(`selects a node with a ${NOTE_BYTES / 1e6} MB note and ${ROLES} roles in the real window`, async () => {
  await withProbedWindow(hugeNodePlan(NOTE_BYTES, ROLES), async ({ session, pid, probe }) => {
    const loaded = await settledRss(pid)
    const rounds: string[] = []
    let previous = loaded
    for (const [label, id] of [
      ['select the huge node', HUGE],
      ['select a small node', 1],
      ['select the huge node again', HUGE],
    ] as const) {
      const r = await select(session, id, probe)
      const rss = await settledRss(pid)
      rounds.push(
        `${label.padEnd(27)} ${r.ms.toFixed(0).padStart(6)} ms to the second frame, longest loop block ` +
          `${r.block.toFixed(0).padStart(6)} ms, web process ${rss.toFixed(0)} MiB (${rss - previous >= 0 ? '+' : ''}` +
          `${(rss - previous).toFixed(0)}), ${r.tags} tags and ${r.noteChars} note characters in the document` +
          (r.shown ? '' : ', NO node editor'),
      )
      previous = rss
    }
    console.log(
      `${NOTE_BYTES / 1e6} MB note, ${ROLES} roles (real window): web process ${loaded.toFixed(0)} MiB after load\n  ` +
        rounds.join('\n  '),
    )
  })
}, 1_800_000)

// Runs `action` (an async function's body) in the page and answers at once;
// the page keeps in `__timed` the time to the second frame after it and what
// the document then holds, read once the page answers again.
function startTimed(session: Session, action: string): Promise<unknown> {
  return session.script(
    `window.__timed = null;
    setTimeout(async () => {
      const start = performance.now();
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      await (async () => { ${action} })();
      await frame();
      await frame();
      let longestTitle = 0;
      for (const el of document.querySelectorAll('[title]')) longestTitle = Math.max(longestTitle, el.getAttribute('title').length);
      window.__timed = {
        ms: performance.now() - start,
        pills: document.querySelectorAll('.role-pill').length,
        elements: document.querySelectorAll('*').length,
        longestTitle,
      };
    }, 0);
    return true`,
  )
}

async function timed(session: Session, probe: string, label: string, action: string) {
  const from = monotonicMs()
  await startTimed(session, action).catch(() => undefined)
  const deadline = Date.now() + 300_000
  for (;;) {
    const value = await session.script('return window.__timed').catch(() => null)
    if (value) return { label, ...value, block: longestBlock(probe, from, monotonicMs()) }
    if (Date.now() > deadline) throw new Error(`${label} took over 300 s`)
    await new Promise((r) => setTimeout(r, 100))
  }
}

const until2 = (what: string) => `while (!(${what})) await new Promise((r) => requestAnimationFrame(r));`
const SWITCH = (index: number, pane: string) =>
  `document.querySelectorAll('.view-switcher .segmented button')[${index}].click(); ${until2(`document.querySelector('${pane}')`)}`

it(`starts with a ${NOTE_BYTES / 1e6} MB note and ${ROLES} roles on the first row, and shows it in every view, in the real window`, async () => {
  const small = 200
  const huge = small + 1
  const today = new Date().toISOString().slice(0, 10)
  await withWindow(hugeNodePlan(NOTE_BYTES, ROLES, { small, first: true, placedAt: today }), async ({ driver, probe }) => {
    const from = monotonicMs()
    const session: Session = await driver.newSession()
    await session.command('POST', '/timeouts', { script: 600_000 })
    const row = `document.querySelector('.node-row[data-node-id="${huge}"]')`
    const deadline = Date.now() + 300_000
    while (!(await session.script(`return !!${row}`).catch(() => false))) {
      if (Date.now() > deadline) throw new Error('the first row took over 300 s')
      await new Promise((r) => setTimeout(r, 50))
    }
    const shownAt = monotonicMs()
    const startup = await timed(session, probe, 'start-up', '')
    const pid = programPid(driver)
    const lines = [
      `start-up to the first row   ${(shownAt - from).toFixed(0).padStart(6)} ms from the session, longest loop block ` +
        `${longestBlock(probe, from, monotonicMs()).toFixed(0).padStart(6)} ms, ${startup.pills} pills, ` +
        `${startup.elements} elements, longest tooltip ${startup.longestTitle} characters, web process ${(await settledRss(pid)).toFixed(0)} MiB`,
    ]
    const chart = `document.querySelector('.timeline-chart')`
    const sidebarRow = `document.querySelector('.timeline-sidebar-row.selected, .timeline-sidebar-row:not(.compact)')`
    for (const [label, action] of [
      ['switch to the Timeline', SWITCH(1, '.timeline-pane') + until2(sidebarRow)],
      ['scroll the row away', `${chart}.scrollTop = ${chart}.scrollHeight; ${until2(`!${sidebarRow}`)}`],
      ['scroll it back into view', `${chart}.scrollTop = 0; ${until2(sidebarRow)}`],
      ['switch to Person-fit', SWITCH(2, '.fit-view')],
      ['switch to Print', SWITCH(3, '.print-view')],
      ['switch back to the Tree', SWITCH(0, '.tree-pane') + until2(row)],
    ] as const) {
      const r = await timed(session, probe, label, action)
      lines.push(
        `${label.padEnd(27)} ${r.ms.toFixed(0).padStart(6)} ms to the second frame, longest loop block ` +
          `${r.block.toFixed(0).padStart(6)} ms, ${r.pills} pills, ${r.elements} elements, ` +
          `longest tooltip ${r.longestTitle} characters, web process ${(await settledRss(pid)).toFixed(0)} MiB`,
      )
    }
    console.log(`${NOTE_BYTES / 1e6} MB note, ${ROLES} roles on the first of ${huge} rows (real window)\n  ` + lines.join('\n  '))
    await session.close()
  })
}, 1_800_000)

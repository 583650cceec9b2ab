// Selecting a node with a huge note and role list in the real window:
// quorvel-automation driven through WebKitWebDriver. Times each selection
// from the page's handler to the second animation frame after the node editor
// is in the document, the longest stretch the program's event loop was busy
// meanwhile, and the resident memory of the web process before and after.
// Not part of the test run: after `make build`, under a display,
//   xvfb-run -a -s "-screen 0 1280x1024x24" npx vitest run --config vitest.bench.config.ts hugeNode.webkit
// QUORVEL_BENCH_NOTE_BYTES (10000000) and QUORVEL_BENCH_ROLES (100000) set the node's size.
import { it } from 'vitest'
import { hugeNodePlan } from './hugeNodePlan.mjs'
import { longestBlock, monotonicMs, type Session, settledMemory, webMiB, withProbedWindow } from './windowBench'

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

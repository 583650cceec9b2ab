// In-page measurements of the tree view, shared by the Chromium benchmark
// and the real-window one. Each probe is sent to the page as source text, so
// it must not use anything from its module.
import { planFile, storedNode } from '../../native/tests/shell/plan_files.mjs'

// A plan of `count` nodes on five levels (breadth first, `branching` children
// each) and `snapshots` copies of it in the history, as plan.json holds it.
export function treePlan(count, snapshots) {
  // The fewest children per node that reach `count` in five levels.
  let branching = 1
  while (branching + branching ** 2 + branching ** 3 + branching ** 4 + branching ** 5 < count) branching++
  const nodes = []
  let level = [null]
  let id = 0
  for (let depth = 0; depth < 5 && id < count; depth++) {
    const next = []
    for (const parent of level) {
      for (let k = 0; k < branching && id < count; k++) {
        id += 1
        nodes.push(storedNode(id, parent, { order: k, title: `Node ${id}`, note: id % 11 === 0 ? `Note ${id}` : null }))
        next.push(id)
      }
    }
    level = next
  }
  const parents = new Set(nodes.map((n) => n.parent_id))
  for (const n of nodes) {
    if (parents.has(n.id)) continue
    n.roles = [['dev'], ['qa'], ['ux', 'dev']][n.id % 3]
    n.guesstimate_days = (n.id % 5) + 0.5
    n.placed_at = `2026-0${(n.id % 9) + 1}-1${n.id % 9}`
  }
  const data = { nodes, milestones: [], people: [], tiers: [], respect_weekends: false, note: '' }
  return planFile({
    next_id: count + snapshots,
    nodes,
    people: [{ id: count + snapshots + 1, name: 'Ann', roles: ['dev'], blocks: [] }],
    snapshots: Array.from({ length: snapshots }, (_, k) => ({ id: count + k + 1, taken_at: 1_700_000_000_000 + k, label: null, data })),
    note: '# Bench',
  })
}

// From a click on the Tree switch (another view shown) to the next frame
// with its layout done; ms.
export async function firstRender() {
  const buttons = [...document.querySelectorAll('.view-switcher .segmented button')]
  buttons[1].click()
  await new Promise(requestAnimationFrame)
  const start = performance.now()
  buttons[0].click()
  await new Promise(requestAnimationFrame)
  void document.body.offsetHeight
  const ms = performance.now() - start
  return { ms, rows: document.querySelectorAll('.tree-scroll .node-row').length }
}

// Renames the row titled `from` through its rename field: from the Enter to
// the next frame after the new title is shown; ms.
export async function renameRedraw([from, to]) {
  const row = [...document.querySelectorAll('.node-row')].find((r) => r.querySelector('.node-title')?.textContent === from)
  row.querySelector('.node-title').dispatchEvent(new MouseEvent('dblclick', { bubbles: true }))
  await new Promise(requestAnimationFrame)
  const input = row.querySelector('.title-input')
  input.value = to
  input.dispatchEvent(new Event('input', { bubbles: true }))
  const shown = new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      if (row.querySelector('.node-title')?.textContent === to) {
        observer.disconnect()
        resolve()
      }
    })
    observer.observe(row, { subtree: true, childList: true, characterData: true })
  })
  const start = performance.now()
  input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))
  input.dispatchEvent(new KeyboardEvent('keyup', { key: 'Enter', bubbles: true }))
  await shown
  const patched = performance.now()
  void document.body.offsetHeight
  const laidOut = performance.now()
  await new Promise(requestAnimationFrame)
  const end = performance.now()
  return { ms: end - start, patched: patched - start, layout: laidOut - patched }
}

// Presses the row titled `title` (the second row for none), drags it past the
// threshold, then times `moves` pointer moves over the tree: the handler alone
// (it finds the rows under the pointer), and with the bar's redraw and its
// layout; releases outside the tree. ms each.
export async function pointerMoves([title, moves]) {
  const row = title === null
    ? document.querySelectorAll('.tree-scroll .node-row')[1]
    : [...document.querySelectorAll('.node-row')].find((r) => r.querySelector('.node-title')?.textContent === title)
  const box = document.querySelector('.tree-scroll').getBoundingClientRect()
  const r = row.getBoundingClientRect()
  const at = (x, y) => ({ clientX: x, clientY: y, button: 0, buttons: 1, pointerId: 1, isPrimary: true, bubbles: true })
  row.dispatchEvent(new PointerEvent('pointerdown', at(r.left + 40, r.top + 5)))
  window.dispatchEvent(new PointerEvent('pointermove', at(r.left + 40, r.top + 15)))
  await new Promise(requestAnimationFrame)
  const times = []
  const handler = []
  for (let i = 0; i < moves; i++) {
    const y = box.top + 5 + ((i * 37) % Math.max(1, box.height - 10))
    const start = performance.now()
    window.dispatchEvent(new PointerEvent('pointermove', at(box.left + 60 + (i % 4) * 25, y)))
    handler.push(performance.now() - start)
    await Promise.resolve()
    void document.querySelector('.insertion-bar')?.getBoundingClientRect()
    times.push(performance.now() - start)
  }
  const bar = document.querySelector('.insertion-bar') !== null
  window.dispatchEvent(new PointerEvent('pointermove', at(box.left - 50, box.top - 50)))
  window.dispatchEvent(new PointerEvent('pointerup', at(box.left - 50, box.top - 50)))
  return { times, handler, bar }
}

// A plan of 10,000 nodes whose top level is "Small" with 500 children,
// "Large" with 5,000 and "Rest" with the others, for the unfolding of a
// 500-row and a 5,000-row branch.
export function branchPlan(snapshots) {
  const nodes = []
  const tops = [['Small', 500], ['Large', 5_000], ['Rest', 10_000 - 5_503]]
  let id = tops.length
  tops.forEach(([title, children], order) => {
    const parent = order + 1
    nodes.push(storedNode(parent, null, { order, title }))
    for (let k = 0; k < children; k++) {
      id += 1
      nodes.push(storedNode(id, parent, { order: k, title: `${title} ${k}`, roles: [['dev'], ['qa']][k % 2],
        guesstimate_days: (k % 5) + 0.5 }))
    }
  })
  const data = { nodes, milestones: [], people: [], tiers: [], respect_weekends: false, note: '' }
  return planFile({
    next_id: id + snapshots,
    nodes,
    snapshots: Array.from({ length: snapshots }, (_, k) => ({ id: id + k + 1, taken_at: 1_700_000_000_000 + k, label: null, data })),
  })
}

// From a click on the Tree switch (another view shown) until the frame after
// it has been painted; ms. Also the rows made.
export async function switchToTree() {
  const painted = () =>
    new Promise((resolve) =>
      requestAnimationFrame(() => {
        const channel = new MessageChannel()
        channel.port1.onmessage = resolve
        channel.port2.postMessage(null)
      }),
    )
  const buttons = [...document.querySelectorAll('.view-switcher .segmented button')]
  buttons[1].click()
  await painted()
  const start = performance.now()
  buttons[0].click()
  await painted()
  return { ms: performance.now() - start, rows: document.querySelectorAll('.tree-scroll .node-row').length }
}

// Collapse all, then a click on the chevron of the top-level row titled
// `title` (or on Expand all for none) until the frame after it has been
// painted; ms, and the rows made after it.
export async function unfold(title) {
  const painted = () =>
    new Promise((resolve) =>
      requestAnimationFrame(() => {
        const channel = new MessageChannel()
        channel.port1.onmessage = resolve
        channel.port2.postMessage(null)
      }),
    )
  const [expandAll, collapseAll] = document.querySelectorAll('.tree-pane .toolbar .icon-btn')
  document.querySelector('.tree-scroll').scrollTop = 0
  collapseAll.click()
  await painted()
  const row = [...document.querySelectorAll('.node-row')].find((r) => r.querySelector('.node-title')?.textContent === title)
  const start = performance.now()
  if (title === null) expandAll.click()
  else row.querySelector('.chevron').click()
  await painted()
  return { ms: performance.now() - start, rows: document.querySelectorAll('.tree-scroll .node-row').length }
}

// Scrolls the tree `step` px a frame for `frames` frames; the time between
// frames, ms each.
export async function scrollFrames([frames, step]) {
  const box = document.querySelector('.tree-scroll')
  box.scrollTop = 0
  await new Promise(requestAnimationFrame)
  const gaps = []
  let last = performance.now()
  for (let i = 0; i < frames; i++) {
    box.scrollTop += step
    await new Promise(requestAnimationFrame)
    const now = performance.now()
    gaps.push(now - last)
    last = now
  }
  return { gaps, rows: document.querySelectorAll('.tree-scroll .node-row').length, at: box.scrollTop }
}

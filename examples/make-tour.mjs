#!/usr/bin/env node
// Writes examples/tour.en.json, the guided tour, with the program itself: each chapter is a
// few commands to the headless runner and ends in a labelled snapshot, so the file is an
// ordinary plan the program made. Run after `make build`:
//   node examples/make-tour.mjs [path/to/quorvel-cmd]
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { startRunner } from '../tools/headless_runner.mjs'

const here = dirname(fileURLToPath(import.meta.url))
const runnerPath = resolve(process.argv[2] ?? join(here, '..', 'build', 'bin', 'quorvel-cmd'))
const outPath = join(here, 'tour.en.json')

const dataHome = mkdtempSync(join(tmpdir(), 'quorvel-tour-'))
const runner = startRunner(runnerPath, dataHome)
const call = runner.call

// The plan as the tour builds it, looked up by title.
const ids = new Map()
const nodes = new Map()
const people = new Map()
const milestones = new Map()

async function add(title, parent = null) {
  const node = await call('create_node', { parentId: parent === null ? null : ids.get(parent), title })
  ids.set(title, node.id)
  nodes.set(node.id, node)
  return node
}

async function change(title, fields) {
  const node = { ...nodes.get(ids.get(title)), ...fields }
  const saved = await call('update_node', {
    id: node.id,
    title: node.title,
    roles: node.roles,
    guesstimateDays: node.guesstimate_days,
    note: node.note,
    placedAt: node.placed_at,
  })
  nodes.set(saved.id, saved)
}

async function addUnder(parent, leaves) {
  for (const [title, days, roles = []] of leaves) {
    await add(title, parent)
    await change(title, { guesstimate_days: days, roles })
  }
}

async function person(name, roles, blocks = []) {
  const existing = people.get(name) ?? (await call('create_person', { name }))
  const saved = await call('update_person', { id: existing.id, name, roles, blocks })
  people.set(name, saved)
}

async function milestone(title, date) {
  const existing = milestones.get(title)
  const saved = existing
    ? await call('update_milestone', { id: existing.id, title, date })
    : await call('create_milestone', { title, date })
  milestones.set(title, saved)
}

async function chapter(label, note) {
  await call('set_plan_note', { note: note.join('\n') })
  await call('create_snapshot', { label })
}

const TITLE = '# Moving house'

await add('Move house')
await change('Move house', { guesstimate_days: 20 })
await chapter('0 · The whole elephant', [
  TITLE,
  '',
  '## 0 · The whole elephant',
  '',
  'Every plan starts as one lump of work. Here it is a single node, **Move house**, with a first gut feeling',
  'of 20 days typed into its guesstimate in the detail pane.',
  '',
  'You eat an elephant one bite at a time, so the next chapters cut it up. Open **History**, show the',
  'oldest first and restore the next snapshot, "1 · Carve it up", when you are ready.',
])

for (const phase of ['Find the new place', 'Pack', 'Moving day', 'Settle in']) await add(phase, 'Move house')
await chapter('1 · Carve it up', [
  TITLE,
  '',
  '## 1 · Carve it up',
  '',
  'The move now has four parts under it. In the **Tree** view each row has a **+** to add a child, and you',
  'drag a row by its grip to reorder it or to nest it deeper.',
  '',
  'Look at Move house: it shows — now, not 20 days. A parent counts only what is under it, and none of its',
  'parts has a guesstimate yet; its own 20 days are kept, dormant.',
])

await addUnder('Find the new place', [['Set a budget', 1], ['View flats', 5], ['Sign the lease', 1]])
await addUnder('Pack', [['Get boxes', 0.5], ['Pack books', 2], ['Pack kitchen', 3], ['Pack clothes', 1]])
await addUnder('Moving day', [['Book a van', 0.5], ['Load the van', 1], ['Drive and unload', 1]])
await addUnder('Settle in', [['Unpack kitchen', 2], ['Assemble furniture', 2], ['Housewarming', 1]])
await chapter('2 · Guess, do not estimate', [
  TITLE,
  '',
  '## 2 · Guess, do not estimate',
  '',
  'Each part is broken into small tasks with a rough number of days. Only leaves count: every parent shows',
  'the sum of what is under it with Σ.',
  '',
  'Select **Move house**: its own 20 days are still there, marked dormant. The tasks add up to 21 days, and',
  'that is the number that counts now. Half days are fine, and nobody needs 3.75.',
])

await call('set_tiers', {
  tiers: [
    { name: 'Goal', short: 'G', note: 'The whole thing you are after' },
    { name: 'Phase', short: 'P', note: 'A stretch of the work' },
    { name: 'Task', short: 'T', note: 'Something one person can just do' },
  ],
})
await addUnder('Pack', [['Label boxes', 0.5]])
await chapter('3 · Name the levels', [
  TITLE,
  '',
  '## 3 · Name the levels',
  '',
  'Settings › Node tiers now names the three levels Goal, Phase and Task. Every row carries its tier badge,',
  'and a Task has no **+**: the tree cannot grow deeper than the last tier.',
  '',
  'Drag **Label boxes** around and watch the label on the insertion line name the level it would land at.',
])

await add('Paperwork', 'Move house')
await addUnder('Paperwork', [
  ['Change address', 0.5, ['admin']],
  ['Transfer utilities', 1, ['admin']],
  ['Give notice on the old flat', 0.5, ['admin']],
])
const roles = {
  'Set a budget': ['planner'],
  'View flats': ['planner'],
  'Sign the lease': ['admin'],
  'Get boxes': ['packer'],
  'Pack books': ['packer'],
  'Pack kitchen': ['packer'],
  'Pack clothes': ['packer'],
  'Label boxes': ['packer'],
  'Book a van': ['admin'],
  'Load the van': ['packer', 'driver'],
  'Drive and unload': ['driver'],
  'Unpack kitchen': ['packer'],
  'Assemble furniture': ['handy'],
  Housewarming: ['planner'],
}
for (const [title, list] of Object.entries(roles)) await change(title, { roles: list })
await person('Alex', ['planner', 'admin'])
await person('Sam', ['packer', 'handy'], [{ from: '2027-03-15', to: '2027-03-17' }])
await chapter('4 · Who does what', [
  TITLE,
  '',
  '## 4 · Who does what',
  '',
  'Roles are just tags: `planner`, `admin`, `packer`, `driver`, `handy`. They sit on the tasks, and the same',
  'words sit on the people in **Person-fit**: Alex plans and does the admin, Sam packs and assembles, and',
  'Sam is away from 15 to 17 March.',
  '',
  'In the Tree, switch **Sum by** to Role or Person to see the days each one carries. A new phase,',
  'Paperwork, came in with its admin tasks.',
])

await call('set_respect_weekends', { value: true })
await addUnder('Moving day', [['Clean the old flat', 1, ['packer']]])
const dates = {
  'Set a budget': '2027-03-01',
  'View flats': '2027-03-02',
  'Sign the lease': '2027-03-09',
  'Give notice on the old flat': '2027-03-10',
  'Get boxes': '2027-03-10',
  'Pack books': '2027-03-15',
  'Pack kitchen': '2027-03-16',
  'Pack clothes': '2027-03-19',
  'Book a van': '2027-03-11',
  'Load the van': '2027-03-26',
  'Drive and unload': '2027-03-29',
  'Clean the old flat': '2027-03-30',
  'Unpack kitchen': '2027-03-31',
}
for (const [title, date] of Object.entries(dates)) await change(title, { placed_at: date })
await milestone('Lease signed', '2027-03-09')
await milestone('Moving day', '2027-03-26')
await chapter('5 · Put it on the calendar', [
  TITLE,
  '',
  '## 5 · Put it on the calendar',
  '',
  'In the **Timeline** most tasks now have a start date, and their bars are as long as their guesstimates.',
  '**Respect weekends** is on, so a bar stretches over the Saturdays and Sundays it meets.',
  '',
  'Two milestones, Lease signed and Moving day, have their flags in the row just below the day numbers. Drag',
  'a sidebar row onto a day to place a task, drag a bar to move it, and drag a flag to move a milestone.',
])

await chapter('6 · Spot the clash', [
  TITLE,
  '',
  '## 6 · Spot the clash',
  '',
  'Nothing changed since the last chapter, but look again. **Pack books** and **Pack kitchen** share the',
  '`packer` role, sit under the same parent and overlap on the calendar: both show the warning icon.',
  '',
  'In **Person-fit** the packer week is over capacity, and `driver` is held by nobody, so the overview',
  'lists it as unfilled. A warning is a nudge, not a block: the plan saves as it is. The next chapter',
  'fixes it.',
])

await milestone('Moving day', '2027-04-02')
await change('Pack books', { placed_at: '2027-03-18' })
await change('Pack kitchen', { placed_at: '2027-03-22' })
await change('Load the van', { placed_at: '2027-04-01' })
await change('Drive and unload', { placed_at: '2027-04-02' })
await change('Clean the old flat', { placed_at: '2027-04-05' })
await change('Unpack kitchen', { placed_at: '2027-04-06' })
await change('Pack clothes', { placed_at: '2027-03-25' })
await person('Alex', ['planner', 'admin', 'driver'])
await call('move_node', { id: ids.get('Book a van'), parentId: ids.get('Paperwork'), index: 3 })
await addUnder('Settle in', [['Unpack books', 1, ['packer']], ['Hang pictures', 0.5, ['handy']]])
await chapter('7 · Re-plan', [
  TITLE,
  '',
  '## 7 · Re-plan',
  '',
  'The landlord hands over the new flat a week later, so the plan moves: the Moving day flag went a week on,',
  'from 26 March to 2 April, and loading the van, driving, cleaning the old flat and unpacking the kitchen',
  'each start four working days later. The packing waits until Sam is back and no longer overlaps, and Alex',
  'can drive.',
  '',
  '**Book a van** was dragged from Moving day to Paperwork, where the admin lives. Open History: each row',
  'lists how the plan you have open differs from that snapshot, so the row of chapter 6 shows what the',
  're-plan changed.',
])

await addUnder('Moving day', [['Return the keys', 0.5, ['admin']]])
await change('Return the keys', { placed_at: '2027-04-07' })
await call('set_print_settings', {
  settings: {
    rows: 'all',
    layout: 'indent',
    density: 'compact',
    tier: 'code',
    days: 'rollup',
    page_per_phase: false,
    roles: true,
    dates: true,
    notes: true,
    ticks: true,
    milestones: true,
    plan_note: false,
    part: null,
    stage: null,
    who: null,
  },
})
await chapter('8 · Print and go', [
  TITLE,
  '',
  '## 8 · Print and go',
  '',
  'The plan is done: 27 nodes, every task guesstimated, the move on the calendar. The **Print** view makes',
  'a checklist of it, with tick boxes; filter it by part, by stage or by who does the work.',
  '',
  'This was the last chapter. When you are finished, open your own plan again with Settings › Open plan…,',
  'or start afresh.',
])

// No command switches automatic snapshots off, so the tour goes out and in once more: restoring
// one chapter after another must not add snapshots to its contents page.
const exported = JSON.parse(await call('export_plan'))
exported.auto_snapshot_on_restore = false
await call('import_plan', { json: JSON.stringify(exported) })
const text = await call('export_plan')
await runner.end()
rmSync(dataHome, { recursive: true, force: true })

const plan = JSON.parse(text)
if (plan.nodes.length !== 27 || plan.snapshots.length !== 9) throw new Error('the tour lost its shape')
writeFileSync(outPath, text)
console.log(`wrote ${outPath}`)

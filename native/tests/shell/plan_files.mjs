// The plan files the tests of the real program and the window benchmarks
// start from. Plain JavaScript that starts nothing, so the page's tests and
// benchmarks can read it too (typed beside it in plan_files.d.mts).
import { mkdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'

// A stored node; the fields a test does not name are empty.
export function storedNode(id, parent, fields = {}) {
  return {
    id,
    parent_id: parent,
    order: 0,
    title: `n${id}`,
    roles: [],
    guesstimate_days: null,
    note: null,
    placed_at: null,
    ...fields,
  }
}

// A plan file's contents: an empty plan but for `fields`.
export function planFile(fields = {}) {
  return {
    next_id: 1,
    nodes: [],
    milestones: [],
    people: [],
    snapshots: [],
    tiers: [],
    respect_weekends: false,
    note: '',
    auto_snapshot_on_restore: true,
    schema_version: 1,
    ...fields,
  }
}

// Writes `contents` as the program's plan.json in `dataDir`.
export function writePlan(dataDir, contents) {
  mkdirSync(dataDir, { recursive: true })
  writeFileSync(join(dataDir, 'plan.json'), JSON.stringify(contents, null, 2))
}

// Writes that plan as the program's plan.json in `dataDir`.
export function writePlanFile(dataDir, fields = {}) {
  writePlan(dataDir, planFile(fields))
}

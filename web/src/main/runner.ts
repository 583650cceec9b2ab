import * as api from './api/commands'
import { messageOf } from './api/messageOf'
import type { Milestone, PageNode, PageSnapshot, Person, PrintSettings, Tier } from './plan/types'

// The plan as the nine reads answer it.
export interface PlanState {
  nodes: PageNode[]
  milestones: Milestone[]
  people: Person[]
  snapshots: PageSnapshot[]
  tiers: Tier[]
  respectWeekends: boolean
  planNote: string
  autoSnapshotOnRestore: boolean
  printSettings: PrintSettings | null
}

export function emptyPlanState(): PlanState {
  return {
    nodes: [],
    milestones: [],
    people: [],
    snapshots: [],
    tiers: [],
    respectWeekends: false,
    planNote: '',
    autoSnapshotOnRestore: true,
    printSettings: null,
  }
}

// The answers of one round of reads; `snapshots` is absent when the list was
// not read, and the state then keeps the list it holds.
export type PlanRead = Omit<PlanState, 'snapshots'> & { snapshots?: PageSnapshot[] }

// Issued together; when several fail, the first in read order is reported.
export async function planReads(withSnapshots = true): Promise<PlanRead> {
  const settled = await Promise.allSettled([
    api.listNodes(),
    api.listMilestones(),
    api.listPeople(),
    withSnapshots ? api.listSnapshots() : undefined,
    api.listTiers(),
    api.getRespectWeekends(),
    api.getPlanNote(),
    api.getAutoSnapshotOnRestore(),
    api.getPrintSettings(),
  ] as const)
  for (const s of settled) if (s.status === 'rejected') throw s.reason
  const v = settled.map((s) => (s as PromiseFulfilledResult<unknown>).value)
  const read: PlanRead = {
    nodes: v[0] as PageNode[],
    milestones: v[1] as Milestone[],
    people: v[2] as Person[],
    tiers: v[4] as Tier[],
    respectWeekends: v[5] as boolean,
    planNote: v[6] as string,
    autoSnapshotOnRestore: v[7] as boolean,
    printSettings: v[8] as PrintSettings,
  }
  if (withSnapshots) read.snapshots = v[3] as PageSnapshot[]
  return read
}

// The reads of each run: the snapshot list only at the first run and after a
// command that may have changed it was sent, until a read of it succeeds.
export function createPlanReader(): () => Promise<PlanRead> {
  let readAfter = -1
  return async () => {
    const sent = api.snapshotListChangeCount()
    const withSnapshots = sent > readAfter
    const read = await planReads(withSnapshots)
    if (withSnapshots) readAfter = Math.max(readAfter, sent)
    return read
  }
}

export interface RunnerHooks<T> {
  read: () => Promise<T>
  apply: (answer: T) => void
  setError: (message: string | null) => void
}

export type Command = () => Promise<unknown>

// Runs are neither queued nor cancelled: each replaces the state when its own
// reads have all arrived. Resolves to whether the run succeeded; never rejects.
export function createRunner<T>(hooks: RunnerHooks<T>): (command?: Command) => Promise<boolean> {
  return async function runAndRefresh(command) {
    hooks.setError(null)
    try {
      if (command) await command()
      hooks.apply(await hooks.read())
      return true
    } catch (e) {
      hooks.setError(messageOf(e))
      return false
    }
  }
}

export function exportPlanToFile(): Command {
  return async () => {
    const text = await api.exportPlan()
    const path = await api.saveFileDialog('plan.json', [api.planFileFilter])
    if (path == null) return
    await api.writeTextFile(path, text)
  }
}

// `imported` runs once the native side has taken the file, before the reads.
export function importPlanFromFile(imported: (path: string) => void): Command {
  return async () => {
    const path = await api.openFileDialog([api.planFileFilter])
    if (path == null || Array.isArray(path)) return
    const text = await api.readTextFile(path)
    await api.importPlan(text)
    imported(path)
  }
}

import * as api from '../api/commands'
import { messageOf } from '../api/messageOf'
import { sameData } from './keepUnchanged'
import type { Milestone, PageNode, PageSnapshot, Person, PlanData, PrintSettings, StoredNode, Tier } from '../plan/types'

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

// The live plan as the page holds it, when it is sure that the native side
// holds the same.
export interface LivePlan {
  nodes: readonly PageNode[]
  milestones: readonly Milestone[]
  people: readonly Person[]
  tiers: readonly Tier[]
  respectWeekends: boolean
  planNote: string
  autoSnapshotOnRestore: boolean
}

function sameStoredNode(now: PageNode, then: StoredNode): boolean {
  return (
    now.id === then.id &&
    now.parentId === (then.parent_id ?? null) &&
    now.order === then.order &&
    now.title === then.title &&
    now.guesstimateDays === (then.guesstimate_days ?? null) &&
    now.note === (then.note ?? null) &&
    now.placedAt === (then.placed_at ?? null) &&
    sameData(now.roles, then.roles)
  )
}

// The native side's equality of plan data: every part, in list order.
export function holdsLivePlan(data: PlanData, live: LivePlan): boolean {
  return (
    data.note === live.planNote &&
    data.respect_weekends === live.respectWeekends &&
    data.nodes.length === live.nodes.length &&
    data.nodes.every((node, i) => sameStoredNode(live.nodes[i], node)) &&
    sameData(data.milestones, live.milestones) &&
    sameData(data.people, live.people) &&
    sameData(data.tiers, live.tiers)
  )
}

// The reads of each run. The snapshot list is read at the first run; after
// that the page follows it from the answers of the commands that change it,
// and reads it again only where an answer does not tell: after a failure, an
// import, and a restore that may have taken an automatic snapshot (whose id
// and time only the native side knows). `livePlan` gives the plan the page
// holds while the restore is sent, or null when it may be out of date.
export function createPlanReader(livePlan: () => LivePlan | null = () => null): () => Promise<PlanRead> {
  let known: PageSnapshot[] | null = null
  // Snapshot commands sent and not answered yet.
  let pending = 0
  // Bumped by every send, answer and failure: a list read that saw none
  // of them in its time answers the list as it stands.
  let moves = 0
  // The restores sent while the list held was sure to stay as it was.
  const keeping = new WeakSet<Record<string, unknown>>()

  api.watchSnapshotList({
    sent(cmd, args) {
      if (cmd === 'restore_snapshot' && known !== null && pending === 0) {
        const live = livePlan()
        const list = known
        if (live && (!live.autoSnapshotOnRestore || list.some((s) => holdsLivePlan(s.data, live)))) keeping.add(args)
      }
      pending += 1
      moves += 1
    },
    answered(cmd, args, answer) {
      pending -= 1
      moves += 1
      if (known === null) return
      // Rename and delete act on the first snapshot with the id.
      const at = known.findIndex((s) => s.id === args.id)
      if (cmd === 'create_snapshot') {
        known = [...known, answer as PageSnapshot]
      } else if ((cmd === 'rename_snapshot' || cmd === 'delete_snapshot') && at >= 0) {
        known = [...known]
        if (cmd === 'rename_snapshot') known[at] = answer as PageSnapshot
        else known.splice(at, 1)
      } else if (!(cmd === 'restore_snapshot' && keeping.has(args))) {
        known = null
      }
    },
    failed() {
      pending -= 1
      moves += 1
      known = null
    },
  })

  return async () => {
    const withSnapshots = known === null
    const before = moves
    const read = await planReads(withSnapshots)
    if (withSnapshots) {
      if (moves === before) known = read.snapshots!
    } else if (known !== null) {
      // Taken when the reads have arrived, so that the last run to apply
      // holds every answer followed by then.
      read.snapshots = known
    }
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

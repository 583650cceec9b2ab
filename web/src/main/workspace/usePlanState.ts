import { computed, ref, shallowRef, type Ref } from 'vue'
import * as api from '../api/commands'
import { createEditQueue } from './editQueue'
import { keepUnchanged, keepUnchangedRecords } from './keepUnchanged'
import { createPendingEdits } from './pendingEdits'
import { createConflictFinder } from '../plan/conflicts'
import { collectRoles, createRollupsKeeper } from '../plan/sums'
import type { Milestone, PageNode, PageSnapshot, Person, PrintSettings, Tier } from '../plan/types'
import { createPlanReader, createRunner, emptyPlanState, type Command, type PlanRead } from './runner'
import type { NodeChange } from '../views/detail/NodeDetailPanel'
import type { PersonChange } from '../views/person-fit/PersonFitView'
import type { MilestoneChange } from '../views/timeline/TimelineView'

// The plan as last read, the values derived from it, and the one runner that
// changes it.
export function usePlanState() {
  const initial = emptyPlanState()
  const nodes = shallowRef<readonly PageNode[]>(initial.nodes)
  const milestones = shallowRef<readonly Milestone[]>(initial.milestones)
  const people = shallowRef<readonly Person[]>(initial.people)
  const snapshots = shallowRef<readonly PageSnapshot[]>(initial.snapshots)
  const tiers = shallowRef<readonly Tier[]>(initial.tiers)
  const respectWeekends = ref(initial.respectWeekends)
  const planNote = ref(initial.planNote)
  const autoSnapshotOnRestore = ref(initial.autoSnapshotOnRestore)
  const printSettings = shallowRef<PrintSettings | null>(initial.printSettings)
  const error = ref<string | null>(null)
  const loading = ref(true)
  // Counts the reads applied. A read that changes nothing keeps every value
  // above as it was; what must be redone after each read watches this.
  const planReads = ref(0)

  const keepRollups = createRollupsKeeper()
  const rollups = computed(() => keepRollups(nodes.value))
  const roleSuggestions = computed(() => collectRoles(nodes.value))
  const findConflicts = createConflictFinder()
  const conflicts = computed(() => findConflicts(nodes.value, rollups.value, respectWeekends.value))

  const edits = createPendingEdits()
  const PRINT = 'print'

  // One step, and records that did not change keep their objects.
  function apply(read: PlanRead): void {
    nodes.value = keepUnchangedRecords(nodes.value, read.nodes, api.samePageNode)
    milestones.value = keepUnchangedRecords(milestones.value, read.milestones)
    people.value = keepUnchangedRecords(people.value, read.people)
    if (read.snapshots) snapshots.value = keepUnchangedRecords(snapshots.value, read.snapshots)
    tiers.value = keepUnchanged(tiers.value, read.tiers)
    respectWeekends.value = read.respectWeekends
    planNote.value = read.planNote
    autoSnapshotOnRestore.value = read.autoSnapshotOnRestore
    // Reads that predate a print change still on its way would flip the
    // options the user just chose back for a moment.
    printSettings.value = keepUnchanged(printSettings.value, edits.inFlight<PrintSettings>(PRINT) ?? read.printSettings)
    planReads.value += 1
  }

  // The held plan is the native one while no command has started since
  // the reads it came from were issued, with no command in flight then.
  let started = 0
  let running = 0
  let heldAsOf = -1
  // Asked while a restore is sent: that restore is the one command running.
  const readPlan = createPlanReader(() =>
    running === 1 && heldAsOf === started - 1
      ? {
          nodes: nodes.value,
          milestones: milestones.value,
          people: people.value,
          tiers: tiers.value,
          respectWeekends: respectWeekends.value,
          planNote: planNote.value,
          autoSnapshotOnRestore: autoSnapshotOnRestore.value,
        }
      : null,
  )
  const runner = createRunner({
    read: async () => {
      const mark = edits.mark()
      const asOf = running === 0 ? started : -1
      return { mark, asOf, read: await readPlan() }
    },
    apply: ({ mark, asOf, read }) => {
      edits.settle(mark)
      heldAsOf = asOf
      apply(read)
    },
    setError: (message) => {
      error.value = message
    },
  })
  const runAndRefresh = (command?: Command) =>
    runner(
      command &&
        (async () => {
          started += 1
          running += 1
          try {
            return await command()
          } finally {
            running -= 1
          }
        }),
    )

  // Shown at once, then saved; a failed save leaves them shown until the next run.
  function updatePrintSettings(settings: PrintSettings): Promise<boolean> {
    printSettings.value = settings
    const token = edits.begin(PRINT, settings)
    return runAndRefresh(async () => {
      try {
        await api.setPrintSettings(settings)
      } catch (e) {
        edits.failed(token)
        throw e
      }
      edits.succeeded(token)
    })
  }

  const queue = createEditQueue()

  // Sends the whole record the command needs: the record as it stands when
  // every earlier change of it has ended, with `change` on top. Nothing is
  // sent when the record is not in the plan by then.
  function editRecord<T extends { id: number }>(
    kind: string,
    list: Ref<readonly T[]>,
    id: number,
    change: Partial<T>,
    send: (record: T) => Promise<unknown>,
  ): Promise<boolean> {
    return queue(`${kind}:${id}`, () => {
      const record = list.value.find((r) => r.id === id)
      if (!record) return Promise.resolve(false)
      return runAndRefresh(() => send({ ...record, ...change }))
    })
  }

  const editNode = (id: number, change: NodeChange) =>
    editRecord<PageNode>('node', nodes, id, change, (n) =>
      api.updateNode(n.id, n.title, n.roles, n.guesstimateDays, n.note, n.placedAt),
    )
  const editPerson = (id: number, change: PersonChange) =>
    editRecord<Person>('person', people, id, change, (p) => api.updatePerson(p.id, p.name, p.roles, p.blocks))
  const editMilestone = (id: number, change: MilestoneChange) =>
    editRecord<Milestone>('milestone', milestones, id, change, (m) => api.updateMilestone(m.id, m.title, m.date))

  function start(): Promise<void> {
    return runAndRefresh().then(() => {
      loading.value = false
    })
  }

  return {
    nodes,
    milestones,
    people,
    snapshots,
    tiers,
    respectWeekends,
    planNote,
    autoSnapshotOnRestore,
    printSettings,
    error,
    loading,
    planReads,
    rollups,
    roleSuggestions,
    conflicts,
    runAndRefresh,
    updatePrintSettings,
    editNode,
    editPerson,
    editMilestone,
    start,
  }
}

export type WorkspacePlan = ReturnType<typeof usePlanState>

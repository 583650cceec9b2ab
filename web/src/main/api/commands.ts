// One call per native command. Each sends exactly the keys the native side
// decodes, optional ones written out as null, so a missing key never means
// something different from an explicit "none".
import { invoke } from './invoke'
import { appMeta } from '../appMeta'
import { sameRoles } from '../plan/nodeChanges'
import type {
  AppInfo,
  DateRange,
  Milestone,
  PageNode,
  PageSnapshot,
  Person,
  PlanData,
  PrintSettings,
  StoredNode,
  Tier,
} from '../plan/types'

interface StoredSnapshot {
  id: number
  taken_at: number
  label: string | null
  data: PlanData
}

interface StoredAppInfo {
  name: string
  version: string
  identifier: string
  data_dir: string
  debug_build: boolean
}

export function toPageNode(n: StoredNode): PageNode {
  return {
    id: n.id,
    parentId: n.parent_id ?? null,
    order: n.order,
    title: n.title,
    roles: n.roles,
    guesstimateDays: n.guesstimate_days ?? null,
    note: n.note ?? null,
    placedAt: n.placed_at ?? null,
  }
}

// Equality of two page nodes, field by field: a plan read compares every
// node with the one held, and the generic comparison costs a key list per object.
export function samePageNode(a: PageNode, b: PageNode): boolean {
  return (
    a.id === b.id &&
    a.parentId === b.parentId &&
    a.order === b.order &&
    a.title === b.title &&
    a.guesstimateDays === b.guesstimateDays &&
    a.note === b.note &&
    a.placedAt === b.placedAt &&
    sameRoles(a.roles, b.roles)
  )
}

// The data stays as answered: the history compares it with its own mapping.
export function toPageSnapshot(s: StoredSnapshot): PageSnapshot {
  return { id: s.id, takenAt: s.taken_at, label: s.label ?? null, data: s.data }
}

export function toAppInfo(a: StoredAppInfo): AppInfo {
  return {
    name: a.name,
    version: a.version,
    identifier: a.identifier,
    dataDir: a.data_dir,
    debugBuild: a.debug_build,
  }
}

export const appInfo = async (): Promise<AppInfo> => toAppInfo(await invoke<StoredAppInfo>('app_info', {}))
export const toggleDevtools = () => invoke<null>('toggle_devtools', {})

export const listNodes = async (): Promise<PageNode[]> =>
  (await invoke<StoredNode[]>('list_nodes', {})).map(toPageNode)
export const listMilestones = () => invoke<Milestone[]>('list_milestones', {})
export const listPeople = () => invoke<Person[]>('list_people', {})
export const listTiers = () => invoke<Tier[]>('list_tiers', {})
export const listSnapshots = async (): Promise<PageSnapshot[]> =>
  (await invoke<StoredSnapshot[]>('list_snapshots', {})).map(toPageSnapshot)
export const getRespectWeekends = () => invoke<boolean>('get_respect_weekends', {})
export const getAutoSnapshotOnRestore = () => invoke<boolean>('get_auto_snapshot_on_restore', {})
export const getPlanNote = () => invoke<string>('get_plan_note', {})
export const getPrintSettings = () => invoke<PrintSettings>('get_print_settings', {})

export const createNode = (parentId: number | null, title: string) =>
  invoke<unknown>('create_node', { parentId, title })
export const updateNode = (
  id: number,
  title: string,
  roles: string[],
  guesstimateDays: number | null,
  note: string | null,
  placedAt: string | null,
) => invoke<unknown>('update_node', { id, title, roles, guesstimateDays, note, placedAt })
export const moveNode = (id: number, parentId: number | null, index: number) =>
  invoke<unknown>('move_node', { id, parentId, index })
export const deleteNode = (id: number) => invoke<unknown>('delete_node', { id })

export const createMilestone = (title: string, date: string) =>
  invoke<unknown>('create_milestone', { title, date })
export const updateMilestone = (id: number, title: string, date: string) =>
  invoke<unknown>('update_milestone', { id, title, date })
export const deleteMilestone = (id: number) => invoke<unknown>('delete_milestone', { id })

export const createPerson = (name: string) => invoke<unknown>('create_person', { name })
export const updatePerson = (id: number, name: string, roles: string[], blocks: DateRange[]) =>
  invoke<unknown>('update_person', { id, name, roles, blocks })
export const deletePerson = (id: number) => invoke<unknown>('delete_person', { id })

export const setPlanNote = (note: string) => invoke<unknown>('set_plan_note', { note })
export const setPrintSettings = (settings: PrintSettings) =>
  invoke<unknown>('set_print_settings', { settings })
export const setRespectWeekends = (value: boolean) => invoke<unknown>('set_respect_weekends', { value })

// The commands after which the snapshot list may differ. The list is the
// largest read by far: the page follows these from their answers and reads
// the list again only where an answer cannot tell what changed.
export const kSnapshotListChanges = [
  'create_snapshot',
  'rename_snapshot',
  'delete_snapshot',
  'restore_snapshot',
  'import_plan',
] as const
export type SnapshotListChange = (typeof kSnapshotListChanges)[number]

// Told of each such command when it is sent, and again when it has been
// answered (`answer` mapped to the page's form) or has failed. A failed one
// may still have changed the list: a snapshot kept in memory whose save failed.
export interface SnapshotListWatcher {
  sent(cmd: SnapshotListChange, args: Record<string, unknown>): void
  answered(cmd: SnapshotListChange, args: Record<string, unknown>, answer: unknown): void
  failed(cmd: SnapshotListChange, args: Record<string, unknown>): void
}

const snapshotListWatchers = new Set<SnapshotListWatcher>()

// Returns the call that stops the watching.
export function watchSnapshotList(watcher: SnapshotListWatcher): () => void {
  snapshotListWatchers.add(watcher)
  return () => snapshotListWatchers.delete(watcher)
}

async function changeSnapshotList<T>(
  cmd: SnapshotListChange,
  args: Record<string, unknown>,
  map: (answer: unknown) => T = (answer) => answer as T,
): Promise<T> {
  for (const w of snapshotListWatchers) w.sent(cmd, args)
  let answer: T
  try {
    answer = map(await invoke<unknown>(cmd, args))
  } catch (e) {
    for (const w of snapshotListWatchers) w.failed(cmd, args)
    throw e
  }
  for (const w of snapshotListWatchers) w.answered(cmd, args, answer)
  return answer
}

const asPageSnapshot = (answer: unknown) => toPageSnapshot(answer as StoredSnapshot)

export const createSnapshot = (label: string | null) =>
  changeSnapshotList('create_snapshot', { label }, asPageSnapshot)
export const renameSnapshot = (id: number, label: string | null) =>
  changeSnapshotList('rename_snapshot', { id, label }, asPageSnapshot)
export const deleteSnapshot = (id: number) => changeSnapshotList('delete_snapshot', { id })
export const restoreSnapshot = (id: number) => changeSnapshotList('restore_snapshot', { id })
export const enableAutoSnapshotOnRestore = () => invoke<unknown>('enable_auto_snapshot_on_restore', {})

export const setTiers = (tiers: Tier[]) => invoke<unknown>('set_tiers', { tiers })

export const exportPlan = () => invoke<string>('export_plan', {})
export const importPlan = (json: string) => changeSnapshotList('import_plan', { json })
export const readTextFile = (path: string) => invoke<string>('read_text_file', { path })
export const writeTextFile = (path: string, contents: string) =>
  invoke<unknown>('write_text_file', { path, contents })

export interface FileFilter {
  name: string
  extensions: string[]
}

export const planFileFilter: FileFilter = { name: `${appMeta.name} plan`, extensions: ['json'] }

// The shell's dialogs: a path, or null when the user cancelled.
export const openFileDialog = (filters: FileFilter[]) =>
  invoke<string | string[] | null>('plugin:dialog|open', {
    options: { multiple: false, directory: false, filters },
  })
export const saveFileDialog = (defaultPath: string, filters: FileFilter[]) =>
  invoke<string | null>('plugin:dialog|save', { options: { defaultPath, filters } })

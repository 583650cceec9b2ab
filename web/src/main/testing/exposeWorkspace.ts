import { unref } from 'vue'
import type { WorkspaceState } from '../workspace/useWorkspace'

const kGroups = ['tree', 'timeline', 'personFit', 'print', 'detail', 'history', 'settings', 'help'] as const

// End-to-end tests raise here the events of views that do not exist yet, and
// read the workspace's values; a view that lands takes its flows off this.
// Present only when the harness asked for it before the page started.
export function exposeWorkspaceForTests(ws: WorkspaceState): void {
  const w = window as unknown as { __QUORVEL_E2E__?: boolean; __quorvelWorkspace?: unknown }
  if (!w.__QUORVEL_E2E__) return
  w.__quorvelWorkspace = {
    // A view's event by its handler's path ("tree.rename"), or the header's
    // "saveSnapshot"; waits for the run it started and answers what it did.
    raise: async (path: string, ...args: unknown[]): Promise<unknown> => {
      if (path === 'saveSnapshot') return ws.saveSnapshot()
      const [group, name] = path.split('.')
      if (!(kGroups as readonly string[]).includes(group)) throw new Error(`no handler group ${group}`)
      const handlers = ws[group as (typeof kGroups)[number]] as Record<string, (...a: unknown[]) => unknown>
      return handlers[name](...args)
    },
    read: (name: string): unknown => unref((ws as Record<string, unknown>)[name]),
  }
}

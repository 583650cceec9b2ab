import { afterEach, describe, expect, it } from 'vitest'
import { invoke, kShellMissing, shellName } from './invoke'

describe('invoke', () => {
  afterEach(() => {
    delete window.__QUORVEL_INTERNALS__
  })

  it('passes name and arguments through and resolves with the answer', async () => {
    const calls: unknown[] = []
    window.__QUORVEL_INTERNALS__ = {
      invoke: async (cmd, args) => {
        calls.push([cmd, args])
        return { name: 'Quorvel' }
      },
    }
    await expect(invoke('app_info')).resolves.toEqual({ name: 'Quorvel' })
    await expect(invoke('delete_node', { id: 3 })).resolves.toEqual({ name: 'Quorvel' })
    expect(calls).toEqual([
      ['app_info', {}],
      ['delete_node', { id: 3 }],
    ])
  })

  it('rejects with the message string whatever the shell threw', async () => {
    const thrown: unknown[] = ['Command list_Nodes not found', new Error('boom'), 42]
    const got: unknown[] = []
    for (const reason of thrown) {
      window.__QUORVEL_INTERNALS__ = { invoke: () => Promise.reject(reason) }
      got.push(await invoke('x').catch((e: unknown) => e))
    }
    expect(got).toEqual(['Command list_Nodes not found', 'boom', '42'])
  })

  it('rejects with a message when no shell is there', async () => {
    await expect(invoke('app_info')).rejects.toBe(kShellMissing)
  })

  it('names the shell as the shell names itself, in lower case', () => {
    expect(shellName()).toBeNull()
    const names: Array<string | null> = []
    for (const shell of ['webkitgtk', 'WebView2', undefined]) {
      window.__QUORVEL_INTERNALS__ = { shell, invoke: async () => null }
      names.push(shellName())
    }
    expect(names).toStrictEqual(['webkitgtk', 'webview2', null])
  })
})

// The page's one way to the native side. The desktop shell injects
// `window.__QUORVEL_INTERNALS__` into the app's own page; nothing else on the
// page touches it.

import { messageOf } from './messageOf'

export interface QuorvelInternals {
  // The desktop shell's own name ("webkitgtk").
  readonly shell?: string
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>
}

declare global {
  interface Window {
    __QUORVEL_INTERNALS__?: QuorvelInternals
  }
}

export const kShellMissing = 'the desktop shell is not available'

// Resolves with the command's decoded JSON answer; rejects with its message
// string, exactly as the native side wrote it.
export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const internals = window.__QUORVEL_INTERNALS__
  if (!internals) throw kShellMissing
  try {
    return (await internals.invoke(cmd, args)) as T
  } catch (reason) {
    throw messageOf(reason)
  }
}

// The name of the desktop shell the page runs in, in lower case; null
// outside one.
export function shellName(): string | null {
  const name = window.__QUORVEL_INTERNALS__?.shell
  return typeof name === 'string' ? name.toLowerCase() : null
}

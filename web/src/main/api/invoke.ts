// The page's one way to the native side. The desktop shell injects
// `window.__QUORVEL_INTERNALS__` into the app's own page; nothing else on the
// page touches it.

import { messageOf } from './messageOf'

export interface QuorvelInternals {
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

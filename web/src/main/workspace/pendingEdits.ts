// Changes shown before they are saved (the print settings, which the print
// view shows at once) whose effect has not been read back yet. Reads issued
// before such a change answered would show the old value again for a moment;
// while an entry lasts the page shows what was sent instead. An entry ends
// when reads issued after its command answered have replaced the state (they
// hold it), or when its command failed.

interface Entry {
  seq: number
  sent: Record<string, unknown>
  doneAt: number | null
}

export interface EditToken {
  key: string
  seq: number
}

export function createPendingEdits() {
  const entries = new Map<string, Entry>()
  let seq = 0
  let clock = 0

  function begin(key: string, sent: object): EditToken {
    entries.set(key, { seq: ++seq, sent: { ...sent } as Record<string, unknown>, doneAt: null })
    return { key, seq }
  }

  function succeeded(token: EditToken): void {
    const entry = entries.get(token.key)
    if (entry && entry.seq === token.seq) entry.doneAt = ++clock
  }

  function failed(token: EditToken): void {
    const entry = entries.get(token.key)
    if (entry && entry.seq === token.seq) entries.delete(token.key)
  }

  // Taken just before the reads are issued; handed to `settle` once they replaced the state.
  function mark(): number {
    return clock
  }

  function settle(mark: number): void {
    for (const [key, entry] of entries) {
      if (entry.doneAt !== null && entry.doneAt <= mark) entries.delete(key)
    }
  }

  function inFlight<T>(key: string): T | undefined {
    return entries.get(key)?.sent as T | undefined
  }

  return { begin, succeeded, failed, mark, settle, inFlight }
}

export type PendingEdits = ReturnType<typeof createPendingEdits>

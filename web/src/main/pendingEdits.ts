// Changes of whole records (a node, a person, a milestone, the print
// settings) that were sent but whose effect has not been read back yet.
//
// A view builds each change from the record as last read. When a second
// change of the same record follows before the first one's reads arrive, it
// would carry the first one's fields as they were and undo it. So a field the
// second change leaves at its last-read value is taken from the change in
// flight. Such an entry ends when reads issued after its command answered have
// replaced the state (they hold it), or when its command failed.

interface Entry {
  seq: number
  sent: Record<string, unknown>
  doneAt: number | null
}

export interface EditToken {
  key: string
  seq: number
}

function same(a: unknown, b: unknown): boolean {
  if (a === b) return true
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false
  return JSON.stringify(a) === JSON.stringify(b)
}

export function createPendingEdits() {
  const entries = new Map<string, Entry>()
  let seq = 0
  let clock = 0

  function merge<T extends object>(key: string, base: T | undefined, next: T): T {
    const entry = entries.get(key)
    if (!entry || !base) return next
    const merged = { ...next } as Record<string, unknown>
    const last = base as Record<string, unknown>
    for (const field of Object.keys(merged)) {
      if (field in entry.sent && same(merged[field], last[field])) merged[field] = entry.sent[field]
    }
    return merged as T
  }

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

  return { merge, begin, succeeded, failed, mark, settle, inFlight }
}

export type PendingEdits = ReturnType<typeof createPendingEdits>

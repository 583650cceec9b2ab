// A fresh read with every record that did not change replaced by the object
// the page already holds, so that views and cached values that look at
// identity redo only the records that changed.

// Equality of decoded JSON data: the same keys in the same order, lists
// element by element, everything else by `===`.
export function sameData(a: unknown, b: unknown): boolean {
  if (a === b) return true
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false
    for (let i = 0; i < a.length; i++) if (!sameData(a[i], b[i])) return false
    return true
  }
  if (Array.isArray(b)) return false
  const keys = Object.keys(a)
  const otherKeys = Object.keys(b)
  if (keys.length !== otherKeys.length) return false
  for (let i = 0; i < keys.length; i++) {
    const key = keys[i]
    if (key !== otherKeys[i]) return false
    if (!sameData((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key])) return false
  }
  return true
}

// The list held when nothing changed; otherwise the fresh list in its own
// order, each record that equals a held one of the same id taken from the
// held list. Ids may repeat in a hand-edited plan: each held record is used
// at most once, in list order, so no object appears twice.
export function keepUnchangedRecords<T extends { id: number }>(held: readonly T[], fresh: T[]): readonly T[] {
  const byId = new Map<number, T[]>()
  for (const record of held) {
    const same = byId.get(record.id)
    if (same) same.push(record)
    else byId.set(record.id, [record])
  }
  let unchanged = held.length === fresh.length
  const result = fresh.map((record, i) => {
    const candidates = byId.get(record.id)
    const candidate = candidates?.[0]
    if (candidate !== undefined && sameData(candidate, record)) {
      candidates!.shift()
      if (held[i] !== candidate) unchanged = false
      return candidate
    }
    unchanged = false
    return record
  })
  return unchanged ? held : result
}

// The value held when the fresh one equals it.
export function keepUnchanged<T>(held: T, fresh: T): T {
  return sameData(held, fresh) ? held : fresh
}

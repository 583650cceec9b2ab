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
// at most once, in list order, so no object appears twice. `same` may be a
// faster test for records of one known shape.
export function keepUnchangedRecords<T extends { id: number }>(
  held: readonly T[],
  fresh: T[],
  same: (a: T, b: T) => boolean = sameData,
): readonly T[] {
  // Most reads list the records in the held order: those are matched by
  // position, and the index by id is built only from the first record that
  // is not, over the held records not used yet.
  let matched = 0
  while (matched < fresh.length && matched < held.length) {
    const candidate = held[matched]
    if (candidate.id !== fresh[matched].id || !same(candidate, fresh[matched])) break
    matched += 1
  }
  if (matched === fresh.length && matched === held.length) return held
  const byId = new Map<number, T[]>()
  for (let i = matched; i < held.length; i++) {
    const record = held[i]
    const twins = byId.get(record.id)
    if (twins) twins.push(record)
    else byId.set(record.id, [record])
  }
  const result = held.slice(0, matched)
  for (let i = matched; i < fresh.length; i++) {
    const record = fresh[i]
    const candidates = byId.get(record.id)
    const candidate = candidates?.[0]
    if (candidate !== undefined && same(candidate, record)) {
      candidates!.shift()
      result.push(candidate)
    } else {
      result.push(record)
    }
  }
  return result
}

// The value held when the fresh one equals it.
export function keepUnchanged<T>(held: T, fresh: T): T {
  return sameData(held, fresh) ? held : fresh
}

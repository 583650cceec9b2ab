// Changes of one record (a node, a person, a milestone), sent one at a time.
//
// A change built from the record as last read, sent while an earlier change
// of the same record is still on its way, carries the earlier one's fields as
// they were and undoes it. So each change names only the fields it sets, and
// is built from the record as it stands once every earlier change of that
// record has answered and its reads have replaced the state, whether it
// succeeded or failed.
export function createEditQueue() {
  const tails = new Map<string, Promise<unknown>>()

  // Runs `step` at once when nothing of `key` is queued, else after the last
  // queued step of `key` has ended.
  return function queue<R>(key: string, step: () => Promise<R>): Promise<R> {
    const before = tails.get(key)
    const run = before ? before.then(step, step) : step()
    tails.set(key, run)
    const forget = () => {
      if (tails.get(key) === run) tails.delete(key)
    }
    run.then(forget, forget)
    return run
  }
}

export type EditQueue = ReturnType<typeof createEditQueue>

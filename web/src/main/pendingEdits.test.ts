import { describe, expect, it } from 'vitest'
import { createPendingEdits } from './pendingEdits'

const base = { id: 1, title: 'Old', roles: ['dev'], placedAt: null as string | null }

describe('pending edits', () => {
  it('carries a change in flight into the next change of the same record', () => {
    const edits = createPendingEdits()
    edits.begin('node:1', { ...base, title: 'New' })
    expect(edits.merge('node:1', base, { ...base, placedAt: '2026-03-02' })).toStrictEqual({
      ...base,
      title: 'New',
      placedAt: '2026-03-02',
    })
    // Another record, or one without a base, is left alone.
    expect(edits.merge('node:2', { ...base, id: 2 }, { ...base, id: 2 })).toStrictEqual({ ...base, id: 2 })
    expect(edits.merge('node:1', undefined, base)).toStrictEqual(base)
  })

  it('lets the newer change win a field both changed, comparing lists by value', () => {
    const edits = createPendingEdits()
    edits.begin('node:1', { ...base, title: 'New', roles: ['dev', 'qa'] })
    expect(edits.merge('node:1', base, { ...base, title: 'Newer', roles: ['dev'] })).toStrictEqual({
      ...base,
      title: 'Newer',
      roles: ['dev', 'qa'],
    })
  })

  it('ends an entry once reads issued after its answer replaced the state', () => {
    const edits = createPendingEdits()
    const token = edits.begin('node:1', { ...base, title: 'New' })
    const early = edits.mark()
    edits.succeeded(token)
    edits.settle(early) // reads that may predate the change
    expect(edits.inFlight('node:1')).toBeDefined()
    edits.settle(edits.mark())
    expect(edits.inFlight('node:1')).toBeUndefined()
  })

  it('drops a failed change, but not a newer one that replaced it', () => {
    const edits = createPendingEdits()
    const first = edits.begin('p:1', { name: 'A' })
    edits.failed(first)
    expect(edits.inFlight('p:1')).toBeUndefined()

    const a = edits.begin('p:1', { name: 'A' })
    edits.begin('p:1', { name: 'A', roles: ['x'] })
    edits.failed(a)
    edits.succeeded(a)
    edits.settle(edits.mark())
    expect(edits.inFlight('p:1')).toStrictEqual({ name: 'A', roles: ['x'] })
  })
})

import { describe, expect, it } from 'vitest'
import { createPendingEdits } from './pendingEdits'

const base = { id: 1, title: 'Old', roles: ['dev'], placedAt: null as string | null }

describe('pending edits', () => {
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

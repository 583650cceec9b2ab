import { describe, expect, it } from 'vitest'
import { keepUnchanged, keepUnchangedRecords, sameData } from './keepUnchanged'

const a = { id: 1, title: 'A', roles: ['dev'] }
const b = { id: 2, title: 'B', roles: [] }
const c = { id: 3, title: 'C', roles: ['qa'] }
const copy = <T>(value: T): T => JSON.parse(JSON.stringify(value))

describe('keepUnchangedRecords', () => {
  it('gives the held list itself when nothing changed', () => {
    const held = [a, b, c]
    expect(keepUnchangedRecords(held, copy(held))).toBe(held)
  })

  it('keeps each unchanged record and takes the changed ones as read', () => {
    const renamed = { ...copy(b), title: 'B2' }
    const got = keepUnchangedRecords([a, b, c], [copy(a), renamed, copy(c)])
    expect(got).not.toBe([a, b, c])
    expect(got[0]).toBe(a)
    expect(got[1]).toBe(renamed)
    expect(got[2]).toBe(c)
  })

  it.each([
    ['a record added', [a, b], [a, b, c]],
    ['a record removed', [a, b, c], [a, c]],
    ['records reordered', [a, b, c], [c, a, b]],
  ])('gives a new list for %s, still keeping the records', (_, held, fresh) => {
    const got = keepUnchangedRecords(held, copy(fresh))
    expect(got).not.toBe(held)
    expect(got).toStrictEqual(fresh)
    for (const record of got) if (held.some((h) => h.id === record.id)) expect(held).toContain(record)
  })

  it('uses each held record once when ids repeat', () => {
    const twin = { ...a }
    const got = keepUnchangedRecords([a, twin], [copy(a), copy(a)])
    expect(got).toStrictEqual([a, a])
    expect(got[0]).not.toBe(got[1])
  })
})

describe('sameData', () => {
  it.each([
    [{ x: [1, { y: null }] }, { x: [1, { y: null }] }, true],
    [{ x: 1, y: 2 }, { y: 2, x: 1 }, false], // the native side writes keys in one order
    [{ x: [1] }, { x: { 0: 1 } }, false],
    [{ x: null }, { x: undefined }, false],
    [{ x: 1 }, { x: 1, y: 1 }, false],
    [[1, 2], [1, 2, 3], false],
    ['a', 'a', true],
  ])('%j and %j: %s', (x, y, same) => {
    expect(sameData(x, y)).toBe(same)
  })

  it('keeps an equal value held', () => {
    const held = { rows: 'all', part: null }
    expect(keepUnchanged(held, copy(held))).toBe(held)
    const fresh = { rows: 'leaves', part: null }
    expect(keepUnchanged(held, fresh)).toBe(fresh)
  })
})

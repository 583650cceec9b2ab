import { describe, expect, it } from 'vitest'
import { isOutsideLink, ownValues, readGuesstimate, stepGuesstimate } from './NodeDetailPanel'

describe('readGuesstimate', () => {
  it.each([
    ['2.5', 2.5],
    ['-1', -1],
    ['0.3', 0.3],
    ['1,5', 1.5],
    [' 0,25 ', 0.25],
    [',5', 0.5],
    ['3.', 3],
    ['1e2', 100],
    ['', null],
    ['  ', null],
    ['abc', undefined],
    ['1,5,0', undefined],
    ['1.5,0', undefined],
    ['1 5', undefined],
    ['0x10', undefined],
    ['Infinity', undefined],
    ['1e999', undefined],
    ['2d', undefined],
  ] as const)('%j gives %j', (text, days) => {
    expect(readGuesstimate(text)).toBe(days)
  })

  it.each([
    ['3', true, 3.5],
    ['3', false, 2.5],
    ['0,7', true, 1],
    ['0,7', false, 0.5],
    ['0.2', false, 0],
    ['0', false, 0],
    ['-3', true, 0],
    ['', true, 0.5],
    ['x', true, undefined],
  ] as const)('steps %j %s to %j', (text, up, next) => {
    expect(stepGuesstimate(text, up)).toBe(next)
  })
})

describe('ownValues', () => {
  it('takes the stored value, each value sent and nothing else as its own', () => {
    const own = ownValues('T0')
    own.sent('T1')
    own.sent('T2')
    // Reads may come back with the value before, between and after the commits.
    expect(own.isOwn('T0')).toBe(true)
    expect(own.isOwn('T1')).toBe(true)
    expect(own.isOwn('T2')).toBe(true)
    // Once T2 is read back, T1 is somebody else's.
    expect(own.isOwn('T1')).toBe(false)
    expect(own.isOwn('T1')).toBe(true)
    expect(own.isOwn('X')).toBe(false)
  })
})

describe('isOutsideLink', () => {
  it.each([
    ['https://example.org', true],
    ['HTTP://example.org', true],
    ['mailto:ann@example.org', true],
    ['notes.md', false],
    ['/index.html', false],
    ['quorvel://localhost/nope', false],
    ['#top', false],
    ['', false],
  ])('%s: %s', (href, outside) => {
    expect(isOutsideLink(href)).toBe(outside)
  })
})

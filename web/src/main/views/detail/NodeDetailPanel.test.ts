import { describe, expect, it } from 'vitest'
import { isOutsideLink, parseGuesstimate } from './NodeDetailPanel'

describe('parseGuesstimate', () => {
  it.each([
    ['2.5', 2.5],
    [2.5, 2.5],
    ['-1', -1],
    ['0.3', 0.3],
    ['', null],
    ['  ', null],
    ['abc', null],
    [Number.NaN, null],
    [null, null],
  ] as const)('%j gives %j', (text, days) => {
    expect(parseGuesstimate(text)).toBe(days)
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

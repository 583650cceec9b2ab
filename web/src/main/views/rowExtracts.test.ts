import { describe, expect, it } from 'vitest'
import { clipped, firstRoles, joinedRoles } from './rowExtracts'

describe('row extracts', () => {
  it.each([
    ['short', 10, 'short'],
    ['exactly10!', 10, 'exactly10!'],
    ['eleven char', 10, 'eleven cha…'],
    // The high half of a pair at the cut goes with its low half.
    ['abcdefghi\u{1F600}z', 10, 'abcdefghi…'],
    ['', 10, ''],
  ])('clips %j to %i characters', (text, limit, expected) => {
    expect(clipped(text, limit)).toBe(expected)
  })

  it('joins roles whole when short, and cuts a long list without joining it all', () => {
    expect(joinedRoles(['dev', 'qa'])).toBe('dev, qa')
    const many = Array.from({ length: 100_000 }, (_, i) => `role-${i}`)
    const text = joinedRoles(many, 30)
    expect(text).toBe(many.join(', ').slice(0, 30) + '…')
    expect(joinedRoles(['abcd', 'efgh'], 10)).toBe('abcd, efgh')
  })

  it('keeps the same list when it is short enough', () => {
    const roles = ['a', 'b']
    expect(firstRoles(roles, 2)).toBe(roles)
    expect(firstRoles(['a', 'b', 'c'], 2)).toStrictEqual(['a', 'b'])
  })
})

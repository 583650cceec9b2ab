import { describe, expect, it } from 'vitest'
import { dayFigure, roundDays } from './dayFigures'

describe('day figures', () => {
  it.each([
    [0.1 + 0.2, '0.3'],
    [0.2 + 2.2 + 0.6, '3'],
    [1.6 - 1, '0.6'],
    [2.5, '2.5'],
    [3, '3'],
    [0, '0'],
    [-0, '0'],
    [-1.5, '-1.5'],
    [1 / 3, '0.333333333333'],
    [123456.789, '123456.789'],
    [1234567890123.4, '1234567890120'],
    [0.000001 + 0.000002, '0.000003'],
    [1e21, '1e+21'],
    [2.0000000001, '2.0000000001'],
  ])('%s shows as %s', (days, text) => {
    expect(dayFigure(days)).toBe(text)
  })

  it('gives the shown number, which reads back as itself', () => {
    for (const days of [0.1 + 0.2, 0.2 + 2.2 + 0.6, 7.000000000000001, 1 / 7]) {
      const shown = roundDays(days)
      expect(roundDays(shown)).toBe(shown)
      expect(String(shown)).toBe(dayFigure(days))
    }
  })
})

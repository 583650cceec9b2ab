import { describe, expect, it } from 'vitest'
import { dateOrderOf, parseTypedDate } from './dateEntry'

describe('parseTypedDate', () => {
  it.each([
    ['2026-03-01', 'mdy', '2026-03-01'],
    ['2026-3-1', 'dmy', '2026-03-01'],
    [' 2026-03-01 ', 'dmy', '2026-03-01'],
    ['20260301', 'dmy', '2026-03-01'],
    ['3/1/2026', 'mdy', '2026-03-01'],
    ['03/01/2026', 'dmy', '2026-01-03'],
    ['01.03.2026', 'dmy', '2026-03-01'],
    ['03012026', 'mdy', '2026-03-01'],
    ['01032026', 'dmy', '2026-03-01'],
    ['2024-02-29', 'dmy', '2024-02-29'],
    ['2025-02-29', 'dmy', null],
    ['2026-13-01', 'dmy', null],
    ['2026-00-10', 'dmy', null],
    ['13/01/2026', 'mdy', null],
    ['0999-01-01', 'dmy', null],
    ['03/01/26', 'mdy', null],
    ['', 'dmy', null],
    ['tomorrow', 'mdy', null],
  ] as const)('%s (%s) is %s', (text, order, iso) => {
    expect(parseTypedDate(text, order)).toBe(iso)
  })

  it('writes English dates month first and every other language day first', () => {
    expect([dateOrderOf('en'), dateOrderOf('ru'), dateOrderOf('eo')]).toStrictEqual(['mdy', 'dmy', 'dmy'])
  })
})

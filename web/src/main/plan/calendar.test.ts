import { afterEach, describe, expect, it, vi } from 'vitest'
import { addDays, daysBetween, formatDate, isWeekend, isWholeDate, MS_PER_DAY, parseDate, spanDays, todayUtc } from './calendar'
import { day } from '../testing/plans'

describe('calendar days', () => {
  afterEach(() => {
    vi.useRealTimers()
    vi.unstubAllEnvs()
  })

  it('reads and writes dates as UTC midnights', () => {
    expect(parseDate('2024-06-03')).toBe(Date.UTC(2024, 5, 3))
    expect(parseDate('2024-6-3')).toBe(Date.UTC(2024, 5, 3))
    expect(formatDate(Date.UTC(2024, 5, 3))).toBe('2024-06-03')
    expect(formatDate(addDays(day('2024-03-01'), -1))).toBe('2024-02-29')
  })

  it.each(['0099-12-31', '0000-01-01', '0005-03-04', '12345-01-02', '2024-02-29', '2000-02-29'])(
    'reads %s as that day, keeping years below 100',
    (text) => {
      expect(formatDate(day(text))).toBe(text)
    },
  )

  it.each(['2025-02-30', '2024-02-30', '2023-02-29', '1900-02-29', '2024-13-01', '2024-00-10', '2024-01-32',
    '2024-03-00', '2024-04-31'])('reads the impossible %s as no date, never as a neighbouring day', (text) => {
    expect(parseDate(text)).toBeNull()
  })

  it('agrees with the platform calendar from the year 100 on', () => {
    // One assertion over every case: tens of thousands of expect calls take seconds on a loaded machine.
    const disagreements: string[] = []
    for (let year = 100; year <= 3000; year += 7) {
      for (let month = 0; month <= 14; month++) {
        for (const date of [0, 1, 15, 28, 29, 30, 31, 32, 60]) {
          const text = `${year}-${month}-${date}`
          const utc = Date.UTC(year, month - 1, date)
          const real = new Date(utc).getUTCMonth() === month - 1 && new Date(utc).getUTCDate() === date
          if (parseDate(text) !== (real ? utc : null)) disagreements.push(text)
        }
      }
    }
    expect(disagreements).toStrictEqual([])
  })

  it.each(['', 'soon', '2024-06', '2024-06-03-01', '2024-06-03T10:00', ' 2024-06-03', '2024--03', '2024-06-x3',
    '+2024-06-03', '2024-1e1-03', '999999999-01-01'])('reads %j as no date', (text) => {
    expect(parseDate(text)).toBeNull()
  })

  it('counts whole days between days and adds days either way', () => {
    const a = day('2024-03-30')
    expect(daysBetween(a, addDays(a, 40))).toBe(40)
    expect(daysBetween(addDays(a, 40), a)).toBe(-40)
    expect(Object.is(daysBetween(a, a + MS_PER_DAY * 0.4), 0)).toBe(true)
    expect(Object.is(daysBetween(a, a - MS_PER_DAY * 0.4), 0)).toBe(true)
    expect(daysBetween(a, a + MS_PER_DAY / 2)).toBe(1)
    expect(daysBetween(a, a - MS_PER_DAY / 2)).toBe(0)
  })

  it('tells weekends apart, before 1970 too', () => {
    const week = ['2024-06-01', '2024-06-02', '2024-06-03', '2024-06-07', '1969-12-27', '1969-12-29']
    expect(week.map((text) => isWeekend(day(text)))).toEqual([true, true, false, false, true, false])
  })

  // Kiritimati is UTC+14, Pago Pago UTC−11: the local date differs from UTC's
  // for most of the day.
  it.each([
    { tz: 'Pacific/Kiritimati', utc: '2024-06-03T10:05:00Z', today: '2024-06-04' },
    { tz: 'Pacific/Kiritimati', utc: '2024-06-03T09:55:00Z', today: '2024-06-03' },
    { tz: 'Pacific/Pago_Pago', utc: '2024-06-04T10:30:00Z', today: '2024-06-03' },
    { tz: 'Pacific/Pago_Pago', utc: '2024-06-04T11:05:00Z', today: '2024-06-04' },
    { tz: 'Pacific/Pago_Pago', utc: '2025-01-01T10:59:59Z', today: '2024-12-31' },
    { tz: 'Europe/Berlin', utc: '2024-03-30T23:30:00Z', today: '2024-03-31' },
  ])('takes the local date in $tz at $utc', ({ tz, utc, today }) => {
    vi.stubEnv('TZ', tz)
    vi.useFakeTimers({ now: new Date(utc) })
    expect(formatDate(todayUtc())).toBe(today)
    expect(todayUtc() % MS_PER_DAY).toBe(0)
  })

  it('keeps a local year below 100', () => {
    vi.stubEnv('TZ', 'UTC')
    const now = new Date(0)
    now.setUTCFullYear(42, 4, 6)
    vi.useFakeTimers({ now })
    expect(formatDate(todayUtc())).toBe('0042-05-06')
  })
})

describe('isWholeDate', () => {
  it.each([
    ['2025-03-11', true],
    ['1000-01-01', true],
    ['9999-12-31', true],
    ['2024-02-29', true],
    ['0999-12-31', false],
    ['0202-03-11', false],
    ['10000-01-01', false],
    ['2025-02-29', false],
    ['2025-13-01', false],
    ['2025-3-11', false],
    ['', false],
  ])('%s: %s', (text, whole) => {
    expect(isWholeDate(text)).toBe(whole)
  })
})

describe('spanDays', () => {
  const monday = day('2024-06-03')
  const weekday = (offset: number) => addDays(monday, offset)

  it.each([
    { days: null, want: 1 },
    { days: 0, want: 1 },
    { days: -3, want: 1 },
    { days: 0.5, want: 1 },
    { days: 1, want: 1 },
    { days: 2.5, want: 3 },
    { days: 10, want: 10 },
  ])('counts $days days as $want without weekends', ({ days, want }) => {
    for (let offset = 0; offset < 7; offset++) expect(spanDays(days, weekday(offset), false)).toBe(want)
  })

  // Rows: days, then the span for a start on Monday to Sunday.
  it.each([
    [null, [1, 1, 1, 1, 1, 3, 2]],
    [-2, [1, 1, 1, 1, 1, 3, 2]],
    [0.5, [1, 1, 1, 1, 1, 3, 2]],
    [1, [1, 1, 1, 1, 1, 3, 2]],
    [2, [2, 2, 2, 2, 4, 4, 3]],
    [2.5, [3, 3, 3, 5, 5, 5, 4]],
    [5, [5, 7, 7, 7, 7, 7, 6]],
    [6, [8, 8, 8, 8, 8, 10, 9]],
    [10, [12, 14, 14, 14, 14, 14, 13]],
  ])('counts %s days from each weekday with weekends', (days, want) => {
    expect(want.map((_, offset) => spanDays(days, weekday(offset), true))).toEqual(want)
  })

  it('matches a day-by-day walk for every start and many lengths', () => {
    const walk = (days: number, start: number) => {
      let n = Math.max(1, Math.ceil(days))
      let walked = 0
      for (let d = start; n > 0; d = addDays(d, 1)) {
        walked += 1
        if (!isWeekend(d)) n -= 1
      }
      return walked
    }
    for (let offset = -400; offset < 400; offset += 3) {
      const start = weekday(offset)
      for (let days = -1; days <= 60; days += 0.75) expect(spanDays(days, start, true)).toBe(walk(days, start))
    }
  })

  it('does not add a day for floating-point noise', () => {
    const sum = 0.2 + 2.2 + 0.6
    expect(sum).not.toBe(3)
    expect(spanDays(sum, monday, false)).toBe(3)
    expect(spanDays(0.1 + 0.2, monday, false)).toBe(1)
    expect(spanDays(3.001, monday, false)).toBe(4)
  })

  it('follows the figure shown for the days: twelve significant digits, rounded up', () => {
    expect(spanDays(3.0000000001, monday, false)).toBe(4)
    expect(spanDays(1000.0000001, monday, false)).toBe(1001)
    expect(spanDays(2.0000000000001, monday, false)).toBe(2)
  })

  it('answers at once for a huge guesstimate', () => {
    expect(spanDays(1e9, monday, true)).toBe(1_400_000_000 - 2)
    expect(spanDays(1e9, monday, false)).toBe(1e9)
  })
})

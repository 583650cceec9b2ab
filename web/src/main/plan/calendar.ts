// Calendar days as UTC midnights, so day arithmetic never meets a time-zone
// or daylight-saving shift.

import { roundDays } from './dayFigures'
import type { Day } from './types'

export const MS_PER_DAY = 86_400_000

// Days from 1970-01-01 to the first of a month, any year, month index
// rolling over into neighbouring years (after H. Hinnant's days_from_civil).
// Unlike Date.UTC it does not map the years 0 to 99 into the 1900s.
function daysToMonth(year: number, monthIndex: number): number {
  const y0 = year + Math.floor(monthIndex / 12)
  const m = monthIndex - Math.floor(monthIndex / 12) * 12 + 1 // 1 to 12
  const y = m <= 2 ? y0 - 1 : y0
  const era = Math.floor(y / 400)
  const yearOfEra = y - era * 400
  const dayOfYear = Math.floor((153 * (m > 2 ? m - 3 : m + 9) + 2) / 5)
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear
  return era * 146097 + dayOfEra - 719468
}

// The range a Date can hold, in days either side of 1970.
const kMaxDays = 100_000_000

function utcDay(year: number, monthIndex: number, date: number): Day | null {
  const days = daysToMonth(year, monthIndex) + date - 1
  return Number.isFinite(days) && Math.abs(days) <= kMaxDays ? days * MS_PER_DAY : null
}

// The value of text[from, to) when it is a non-empty run of ASCII digits.
function digits(text: string, from: number, to: number): number | null {
  if (from >= to) return null
  let value = 0
  for (let i = from; i < to; i++) {
    const code = text.charCodeAt(i) - 48
    if (code < 0 || code > 9) return null
    value = value * 10 + code
  }
  return value
}

function isLeapYear(year: number): boolean {
  return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0)
}

const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]

function daysInMonth(year: number, month: number): number {
  return month === 2 && isLeapYear(year) ? 29 : DAYS_IN_MONTH[month - 1]
}

// The day of a "YYYY-MM-DD" text. The native side stores any text it is given,
// so a date that is no calendar day (a 30th of February, a 13th month) gives
// null, as does a text that is not three runs of digits joined by "-" or that
// lies outside the calendar's range: every view then shows it as unreadable
// rather than on a neighbouring day.
export function parseDate(text: string | null | undefined): Day | null {
  if (text == null) return null
  const first = text.indexOf('-')
  const second = first < 0 ? -1 : text.indexOf('-', first + 1)
  if (second < 0 || text.indexOf('-', second + 1) >= 0) return null
  const year = digits(text, 0, first)
  const month = digits(text, first + 1, second)
  const date = digits(text, second + 1, text.length)
  if (year === null || month === null || date === null) return null
  if (month < 1 || month > 12 || date < 1 || date > daysInMonth(year, month)) return null
  return utcDay(year, month - 1, date)
}

// The earliest and latest days a date field offers: the stored form has
// four-digit years, so no typed date stretches the calendar without bound.
export const DATE_MIN = '1000-01-01'
export const DATE_MAX = '9999-12-31'

// Whether a date text is one a date field may commit: "YYYY-MM-DD" naming a
// real day, its year within 1000 to 9999. A date field reports every step of
// a year typed digit by digit (0002, 0020, 0202, 2025); only the last is one.
export function isWholeDate(text: string): boolean {
  if (!/^[1-9]\d{3}-\d{2}-\d{2}$/.test(text)) return false
  const day = parseDate(text)
  return day !== null && formatDate(day) === text
}

function pad(value: number, width: number): string {
  return String(value).padStart(width, '0')
}

export function formatDate(day: Day): string {
  const date = new Date(day)
  const year = date.getUTCFullYear()
  const yearText = year < 0 ? '-' + pad(-year, 4) : pad(year, 4)
  return `${yearText}-${pad(date.getUTCMonth() + 1, 2)}-${pad(date.getUTCDate(), 2)}`
}

export function addDays(day: Day, n: number): Day {
  return day + n * MS_PER_DAY
}

export function daysBetween(a: Day, b: Day): number {
  // Math.round rounds halves upwards; adding 0 turns -0 into 0.
  return Math.round((b - a) / MS_PER_DAY) + 0
}

export function todayUtc(): Day {
  const now = new Date()
  return (daysToMonth(now.getFullYear(), now.getMonth()) + now.getDate() - 1) * MS_PER_DAY
}

// 0 for Sunday to 6 for Saturday; 1970-01-01 was a Thursday.
function weekdayOf(day: Day): number {
  return (((Math.floor(day / MS_PER_DAY) + 4) % 7) + 7) % 7
}

export function isWeekend(day: Day): boolean {
  const weekday = weekdayOf(day)
  return weekday === 0 || weekday === 6
}

// Whole working days a guesstimate takes: its figure as the page shows it,
// rounded up, so that a bar is as long as its tooltip says. A sum such as
// 0.2 + 2.2 + 0.6 lands a hair above 3 and shows, and takes, 3.
export function workingDays(days: number | null): number {
  if (days == null || Number.isNaN(days)) return 1
  return Math.max(1, Math.ceil(roundDays(days)))
}

// Calendar days covered by work starting on `start`. With weekends respected
// the result equals walking day by day until the working days are used up,
// worked out in closed form so that a huge guesstimate costs nothing.
export function spanDays(days: number | null, start: Day, respectWeekends: boolean): number {
  const n = workingDays(days)
  if (!respectWeekends) return n
  const weekday = weekdayOf(start)
  const lead = weekday === 6 ? 2 : weekday === 0 ? 1 : 0
  const firstWorkday = lead > 0 ? 0 : weekday - 1 // Monday = 0
  const rest = (n - 1) % 5
  const weeks = (n - 1 - rest) / 5
  const crossesWeekend = firstWorkday + rest > 4 ? 2 : 0
  return lead + weeks * 7 + rest + crossesWeekend + 1
}

// Reading a date typed into a blocked-range field. The field shows and keeps
// the ISO form (year-month-day), the same in every language; it also takes the
// form people write in the page's language and a run of eight digits.

import { isWholeDate } from '../../plan/calendar'

export type DateOrder = 'mdy' | 'dmy'

// The order of day and month in the written form of a page language.
export function dateOrderOf(locale: string): DateOrder {
  return locale.startsWith('en') ? 'mdy' : 'dmy'
}

const pad = (n: number, width: number) => String(n).padStart(width, '0')

// The ISO text of a day a date field may commit, else null.
function isoOf(year: number, month: number, day: number): string | null {
  const text = `${pad(year, 4)}-${pad(month, 2)}-${pad(day, 2)}`
  return isWholeDate(text) ? text : null
}

// The ISO text of what was typed, or null when it is no whole date. Accepts
// "2026-03-01", "2026-3-1", "20260301", and in the language's own order
// "3/1/2026" or "03012026" (English: month first), "01.03.2026" or
// "01032026" (Russian: day first); "/", "." and "-" all separate.
export function parseTypedDate(text: string, order: DateOrder): string | null {
  const t = text.trim()
  let m = /^(\d{4})[-./](\d{1,2})[-./](\d{1,2})$/.exec(t)
  if (m) return isoOf(+m[1], +m[2], +m[3])
  m = /^(\d{1,2})[-./](\d{1,2})[-./](\d{4})$/.exec(t)
  if (m) return order === 'mdy' ? isoOf(+m[3], +m[1], +m[2]) : isoOf(+m[3], +m[2], +m[1])
  m = /^(\d{8})$/.exec(t)
  if (m) {
    const s = m[1]
    const yearFirst = isoOf(+s.slice(0, 4), +s.slice(4, 6), +s.slice(6, 8))
    if (yearFirst) return yearFirst
    const a = +s.slice(0, 2)
    const b = +s.slice(2, 4)
    const year = +s.slice(4, 8)
    return order === 'mdy' ? isoOf(year, a, b) : isoOf(year, b, a)
  }
  return null
}

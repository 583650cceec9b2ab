// Day figures as the page shows them. Sums of fractions carry binary noise
// (0.1 + 0.2 is 0.30000000000000004, 0.2 + 2.2 + 0.6 a hair above 3), so a
// figure is shown as the sum rounded to 12 significant digits, in the
// shortest form that reads back as that number: 0.3, 3, 2.5. Stored values
// and the sums themselves stay exact; only what is shown, and what must
// agree with it (a bar's length), goes through here.

const kSignificantDigits = 12

// The number a day figure shows.
export function roundDays(days: number): number {
  if (!Number.isFinite(days)) return days
  // Adding 0 turns -0 into 0.
  return Number(days.toPrecision(kSignificantDigits)) + 0
}

// The text of a day figure, without its unit.
export function dayFigure(days: number): string {
  return String(roundDays(days))
}

// A day figure with its unit.
export function formatDays(days: number): string {
  return `${dayFigure(days)}d`
}

// The people pane's edits, each as the one field it changes, or null when the
// pane refuses it and sends nothing.
import { isWholeDate } from '../../plan/calendar'
import type { DateRange, Person } from '../../plan/types'

function compareCodeUnits(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0
}

// The role cards: every role of the plan's nodes and of its people, sorted.
export function roleLibrary(roleSuggestions: readonly string[], people: readonly Person[]): string[] {
  const roles = new Set(roleSuggestions)
  for (const person of people) for (const role of person.roles) roles.add(role)
  return [...roles].sort(compareCodeUnits)
}

export function renamed(person: Person, text: string): string | null {
  const name = text.trim()
  return name === '' || name === person.name ? null : name
}

export function withRole(person: Person, text: string): string[] | null {
  const role = text.trim()
  return role === '' || person.roles.includes(role) ? null : [...person.roles, role]
}

export function withoutRole(person: Person, role: string): string[] {
  return person.roles.filter((r) => r !== role)
}

// Date inputs give ISO texts, whose order as texts is the order of the dates.
export function withBlock(person: Person, from: string, to: string): DateRange[] | null {
  return !isWholeDate(from) || !isWholeDate(to) || to < from ? null : [...person.blocks, { from, to }]
}

export function withoutBlock(person: Person, index: number): DateRange[] {
  return person.blocks.filter((_, i) => i !== index)
}

// A role card's person input: the first person of that name, in any letter case.
export function personNamed(people: readonly Person[], text: string): Person | null {
  const wanted = text.trim().toLowerCase()
  if (wanted === '') return null
  return people.find((person) => person.name.toLowerCase() === wanted) ?? null
}

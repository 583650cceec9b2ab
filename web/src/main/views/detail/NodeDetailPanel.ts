import type { PageNode } from '../../plan/types'

export interface NodeDetailPanelProps {
  node: PageNode
  roleSuggestions: readonly string[]
  rollup: number | null
  hasChildren: boolean
}

// Only the fields the user changed; the Workspace adds the rest as they then stand.
export type NodeChange = Partial<Pick<PageNode, 'title' | 'roles' | 'guesstimateDays' | 'note' | 'placedAt'>>

export type NodeDetailPanelEmits = {
  update: [id: number, change: NodeChange]
}

// Links in rendered notes may only leave for the web or mail; anything else
// (a relative path, another scheme) would replace the app's page.
export function isOutsideLink(href: string): boolean {
  return /^(https?|mailto):/i.test(href.trim())
}

export function guardNoteLinks(event: MouseEvent): void {
  const link = (event.target as Element | null)?.closest?.('a')
  if (link && !isOutsideLink(link.getAttribute('href') ?? '')) event.preventDefault()
}

export function numberText(n: number | null): string {
  return n === null ? '' : String(n)
}

const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i

// The guesstimate field's text as days: blank is none, and a decimal comma
// reads as a point ("1,5" is 1.5). Undefined when the text is no number.
export function readGuesstimate(text: string): number | null | undefined {
  const trimmed = text.trim()
  if (trimmed === '') return null
  const decimal = trimmed.indexOf('.') < 0 && trimmed.split(',').length === 2 ? trimmed.replace(',', '.') : trimmed
  if (!DECIMAL.test(decimal)) return undefined
  const n = Number(decimal)
  return Number.isFinite(n) ? n : undefined
}

export const GUESSTIMATE_STEP = 0.5

// The arrow keys' next value, as a number field with a step of 0.5 from a
// minimum of 0 gives it; undefined when the text is no number.
export function stepGuesstimate(text: string, up: boolean): number | undefined {
  const days = readGuesstimate(text)
  if (days === undefined) return undefined
  const steps = (days ?? 0) / GUESSTIMATE_STEP
  const next = up ? Math.floor(steps) + 1 : Math.ceil(steps) - 1
  return Math.max(0, next * GUESSTIMATE_STEP)
}

// Per field, the values one editor sent that a re-read may still show: the
// value stored before them and each one sent since, oldest first.
export function ownValues<T>(stored: T, same: (a: T, b: T) => boolean = Object.is) {
  let values: T[] = [stored]
  return {
    sent(value: T): void {
      values.push(value)
    },
    // Whether a re-read value is one of these; the ones before it will not be
    // read again. Any other value starts the list afresh.
    isOwn(value: T): boolean {
      for (let i = values.length - 1; i >= 0; i--) {
        if (same(values[i], value)) {
          values = values.slice(i)
          return true
        }
      }
      values = [value]
      return false
    },
  }
}

// A note's editor opens with the caret after its last character.
export function focusAtEnd(area: HTMLTextAreaElement | null): void {
  if (!area) return
  area.focus()
  area.setSelectionRange(area.value.length, area.value.length)
}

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

// The earliest and latest days a date field offers: the stored form has four-digit years.
export const DATE_MIN = '1000-01-01'
export const DATE_MAX = '9999-12-31'

// Links in rendered notes may only leave for the web or mail; anything else
// (a relative path, another scheme) would replace the app's page.
export function isOutsideLink(href: string): boolean {
  return /^(https?|mailto):/i.test(href.trim())
}

export function guardNoteLinks(event: MouseEvent): void {
  const link = (event.target as Element | null)?.closest?.('a')
  if (link && !isOutsideLink(link.getAttribute('href') ?? '')) event.preventDefault()
}

// A number field's text as a guesstimate: anything that is not a number is none.
export function parseGuesstimate(text: string | number | null | undefined): number | null {
  if (typeof text === 'number') return Number.isNaN(text) ? null : text
  if (text === null || text === undefined || text.trim() === '') return null
  const n = Number(text)
  return Number.isNaN(n) ? null : n
}

// A note's editor opens with the caret after its last character.
export function focusAtEnd(area: HTMLTextAreaElement | null): void {
  if (!area) return
  area.focus()
  area.setSelectionRange(area.value.length, area.value.length)
}

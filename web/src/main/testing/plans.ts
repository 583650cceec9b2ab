// Small plans for the computation tests.
import { parseDate } from '../plan/calendar'
import type { PageNode } from '../plan/types'

export function node(id: number, parentId: number | null, fields: Partial<PageNode> = {}): PageNode {
  return {
    id,
    parentId,
    order: 0,
    title: `n${id}`,
    roles: [],
    guesstimateDays: null,
    note: null,
    placedAt: null,
    ...fields,
  }
}

// A node as the native side hands it over: the same builder as the plan files'.
export { storedNode } from '../../../../native/tests/shell/plan_files.mjs'

export function day(text: string): number {
  const parsed = parseDate(text)
  if (parsed === null) throw new Error(`not a date: ${text}`)
  return parsed
}

export function ids(list: readonly { id: number }[]): number[] {
  return list.map((item) => item.id)
}

export function deepFreeze<T>(value: T): T {
  if (value && typeof value === 'object') {
    Object.values(value).forEach(deepFreeze)
    Object.freeze(value)
  }
  return value
}

// 1 ─┬─ 2 ─┬─ 4
//    │     └─ 5
//    └─ 3
// 6
// Orders are given out of list order to check that children follow `order`.
export function smallTree(): PageNode[] {
  return deepFreeze([
    node(1, null, { order: 0, title: 'Build' }),
    node(3, 1, { order: 1, title: 'Docs' }),
    node(2, 1, { order: 0, title: 'Code' }),
    node(5, 2, { order: 1, title: 'Back' }),
    node(4, 2, { order: 0, title: 'Front' }),
    node(6, null, { order: 1, title: 'Ship' }),
  ])
}

// Two nodes that are each other's parent, and one under them.
export function cycle(): PageNode[] {
  return deepFreeze([
    node(1, 2, { guesstimateDays: 1, placedAt: null }),
    node(2, 1, { guesstimateDays: 2 }),
    node(3, 1, { guesstimateDays: 3 }),
  ])
}

// Where each of the tree's rows sits, worked out from the rows alone: only the
// rows in view are made, and a drag finds its place without any row on the page.
import type { PageNode } from '../../plan/types'

// A row line: a 22 px button, 0.3 rem padding above and below at the 15 px
// root size and a 1 px border each side; 1 px of margin between two lines.
export const ROW_PX = 33
export const ROW_PITCH_PX = ROW_PX + 1
// One level of the outline as drawn: the child list's 0.9 rem margin, its
// 1 px guide line and 0.75 rem padding. The guide line sits 0.9 rem in.
export const INDENT_PX = 25.75
export const GUIDE_PX = 13.5

// The top of each row's slot from the top of the list, and after the last one
// the height of them all. `extra` holds what a row with an open editor is
// taller than the rest.
export function rowTops(nodes: readonly PageNode[], extra: ReadonlyMap<number, number>): Float64Array {
  const tops = new Float64Array(nodes.length + 1)
  let top = 0
  if (extra.size === 0) {
    for (let i = 0; i < nodes.length; i++) tops[i + 1] = top += ROW_PITCH_PX
    return tops
  }
  for (let i = 0; i < nodes.length; i++) tops[i + 1] = top += ROW_PITCH_PX + (extra.get(nodes[i].id) ?? 0)
  return tops
}

// The list is as tall as its slots and the last line's lower margin.
export const listHeight = (tops: Float64Array): number => tops[tops.length - 1] + 1

// The on-screen rectangle of row i's line, for a list whose top-left corner is at (left, top).
export function rowLineRect(tops: Float64Array, i: number, depth: number, list: { left: number; top: number; right: number }) {
  return { left: list.left + depth * INDENT_PX, top: list.top + tops[i] + 1, right: list.right, bottom: list.top + tops[i + 1] }
}

// The row after the last of node i's descendants shown below it.
export function subtreeEnd(depths: readonly number[], i: number): number {
  let end = i + 1
  while (end < depths.length && depths[end] > depths[i]) end++
  return end
}

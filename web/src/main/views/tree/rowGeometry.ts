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

// A child list's margin above and below, 0.15 rem: the extra space where the
// rows enter a level, and for each level they leave.
export const LIST_MARGIN_PX = 2.25
// The add-child line's lower margin, 0.2 rem.
export const ADD_LINE_MARGIN_PX = 3
const ROW_MARGIN_PX = 1

export interface RowPlaces {
  // The top of each row's slot (its line's upper margin) from the top of the
  // list, and after the last one where a next row would go.
  tops: Float64Array
  // The bottom of each row's line, its add-child line included.
  bottoms: Float64Array
  height: number
}

// `extra` holds what a row with an open editor is taller than the rest, its
// add-child line's margins included; `addLines` the rows with that line open.
export function rowPlaces(
  nodes: readonly PageNode[],
  depths: readonly number[],
  extra: ReadonlyMap<number, number>,
  addLines: ReadonlySet<number> = new Set(),
): RowPlaces {
  const count = nodes.length
  const tops = new Float64Array(count + 1)
  const bottoms = new Float64Array(count)
  let top = 0
  for (let i = 0; i < count; i++) {
    const line = ROW_PX + (extra.size === 0 ? 0 : (extra.get(nodes[i].id) ?? 0))
    bottoms[i] = top + 1 + line
    const step = i + 1 < count ? depths[i + 1] - depths[i] : -depths[i]
    // Where the rows enter a level, the child list's upper margin and the
    // lower margin of what ends the row (its line, or an open add-child line)
    // collapse into the larger; the child's own 1 px follows.
    const lower = addLines.size > 0 && addLines.has(nodes[i].id) ? ADD_LINE_MARGIN_PX : ROW_MARGIN_PX
    const entering = Math.max(lower, LIST_MARGIN_PX) - lower + ROW_MARGIN_PX
    top += line + 1 + (step > 0 ? entering : -step * LIST_MARGIN_PX)
    tops[i + 1] = top
  }
  // The last line's lower margin.
  return { tops, bottoms, height: count === 0 ? 0 : top + 1 }
}

// The on-screen rectangle of row i's line, for a list whose top-left corner is at (left, top).
export function rowLineRect(places: RowPlaces, i: number, depth: number, list: { left: number; top: number; right: number }) {
  return { left: list.left + depth * INDENT_PX, top: list.top + places.tops[i] + 1, right: list.right, bottom: list.top + places.bottoms[i] }
}

// The row after the last of node i's descendants shown below it.
export function subtreeEnd(depths: readonly number[], i: number): number {
  let end = i + 1
  while (end < depths.length && depths[end] > depths[i]) end++
  return end
}

// The rows to make: those of the window [first, end), and the kept ones
// (`kept` in row order) wherever they are, all in row order.
export function madeRows(first: number, end: number, kept: readonly number[]): number[] {
  const indices: number[] = []
  for (const i of kept) if (i < first) indices.push(i)
  for (let i = first; i < end; i++) indices.push(i)
  for (const i of kept) if (i >= end) indices.push(i)
  return indices
}

// Where a dragged row would land, from the rows as they stand on screen.
// Pure: the tree measures and passes the numbers in, so the geometry can be
// checked without a browser.
import { subtreeEnd } from './rowGeometry'

// A press turns into a drag once the pointer is this far from where it went down.
export const DRAG_THRESHOLD_PX = 4

// One level of the outline: the child list's indent (0.9 rem margin and
// 0.75 rem padding at the 15 px root size). The guide line's 1 px is left out.
export const LEVEL_PX = 24.75

export function passesThreshold(startX: number, startY: number, x: number, y: number): boolean {
  return Math.hypot(x - startX, y - startY) >= DRAG_THRESHOLD_PX
}

export interface Rect {
  left: number
  top: number
  right: number
  bottom: number
}

// A row the node may be dropped beside: visible, and not the dragged node or below it.
export interface Candidate {
  id: number
  depth: number
}

// The rows shown, less the dragged node and the rows below it, each with the
// index of the row it stands for.
export function dropCandidates(
  rows: { nodes: readonly { id: number }[]; depths: readonly number[] },
  id: number,
): { candidates: Candidate[]; rows: number[] } {
  const at = rows.nodes.findIndex((node) => node.id === id)
  const skipEnd = at < 0 ? at : subtreeEnd(rows.depths, at)
  const candidates: Candidate[] = []
  const indices: number[] = []
  for (let i = 0; i < rows.nodes.length; i++) {
    if (i === at) i = skipEnd
    if (i >= rows.nodes.length) break
    candidates.push({ id: rows.nodes[i].id, depth: rows.depths[i] })
    indices.push(i)
  }
  return { candidates, rows: indices }
}

export interface DropTarget {
  afterId: number | null
  depth: number
  // Where the insertion bar goes, inside the tree box's scrolled content.
  topPx: number
  leftPx: number
}

export interface DropGeometry {
  // In pre-order, which is also their order from top to bottom on screen.
  candidates: readonly Candidate[]
  // The on-screen rectangle of candidate i's row line; null when it has none.
  rowRect: (index: number) => Rect | null
  box: Rect
  scrollLeft: number
  scrollTop: number
  x: number
  y: number
  tierCount: number
}

const middle = (r: Rect) => r.top + (r.bottom - r.top) / 2

// The last candidate with a rectangle whose middle is at or above y, or -1.
// Rows are drawn top to bottom in candidate order, so the middles rise with
// the index and a binary search finds the same row as a scan of all of them,
// measuring a handful instead of thousands at every pointer move.
function lastRowAbove(g: DropGeometry): number {
  let lo = 0
  let hi = g.candidates.length - 1
  let found = -1
  while (lo <= hi) {
    const mid = (lo + hi) >> 1
    let probe = mid
    let rect = g.rowRect(probe)
    while (!rect && probe < hi) rect = g.rowRect(++probe)
    if (!rect) {
      probe = mid
      while (!rect && probe > lo) rect = g.rowRect(--probe)
      if (!rect) break
      // Nothing is measured from here to hi, so the search ends at probe.
      hi = mid - 1
    }
    if (middle(rect) <= g.y) {
      found = probe
      lo = probe + 1
    } else {
      hi = probe - 1
    }
  }
  return found
}

export function dropTarget(g: DropGeometry): DropTarget | null {
  const { box, candidates, x, y } = g
  if (x < box.left || x > box.right || y < box.top || y > box.bottom) return null
  if (candidates.length === 0) return null

  const afterIndex = lastRowAbove(g)
  const after = afterIndex >= 0 ? candidates[afterIndex] : null
  const next = candidates[afterIndex + 1] ?? null

  let deepest = after ? after.depth + 1 : 0
  if (g.tierCount > 0) deepest = Math.min(deepest, g.tierCount - 1)
  const shallowest = next ? next.depth : 0
  if (shallowest > deepest) return null

  const anchor = g.rowRect(after ? afterIndex : 0)
  if (!anchor) return null

  let depth = 0
  if (after) {
    const wanted = after.depth + Math.round((x - anchor.left) / LEVEL_PX)
    depth = Math.min(deepest, Math.max(shallowest, wanted))
  }
  const top = after ? anchor.bottom + 1 : anchor.top - 1
  const left = anchor.left + (after ? (depth - after.depth) * LEVEL_PX : 0)
  return {
    afterId: after ? after.id : null,
    depth,
    topPx: top - box.top + g.scrollTop,
    leftPx: left - box.left + g.scrollLeft,
  }
}

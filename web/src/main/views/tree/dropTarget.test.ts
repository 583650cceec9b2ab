import { describe, expect, it } from 'vitest'
import { dropCandidates, dropTarget, passesThreshold, type Candidate, type DropGeometry, type Rect } from './dropTarget'

// Rows 30 px high, one under the other from y = 100, each indented by its
// depth as the tree draws it; the box starts at (50, 90).
const BOX: Rect = { left: 50, top: 90, right: 650, bottom: 500 }
function rowAt(i: number, depth: number): Rect {
  const left = 58 + depth * 24.75
  return { left, top: 100 + i * 30, right: 640, bottom: 130 + i * 30 }
}

function geometry(candidates: Candidate[], x: number, y: number, extra: Partial<DropGeometry> = {}): DropGeometry {
  const rects = candidates.map((c, i) => rowAt(i, c.depth))
  return {
    candidates,
    rowRect: (i) => rects[i] ?? null,
    box: BOX,
    scrollLeft: 0,
    scrollTop: 0,
    x,
    y,
    tierCount: 0,
    ...extra,
  }
}

// A (1) with children B (2) and C (3), then D (4) at the top level.
const PLAN: Candidate[] = [
  { id: 1, depth: 0 },
  { id: 2, depth: 1 },
  { id: 3, depth: 1 },
  { id: 4, depth: 0 },
]
const tiers = (n: number) => ({ tierCount: n })

describe('passesThreshold', () => {
  it.each([
    [3, 0, false],
    [4, 0, true],
    [0, -4, true],
    [2.8, 2.8, false],
    [2.9, 2.9, true],
  ])('a move of (%d, %d) starts a drag: %s', (dx, dy, starts) => {
    expect(passesThreshold(10, 20, 10 + dx, 20 + dy)).toBe(starts)
  })
})

describe('dropTarget', () => {
  it.each<[string, Candidate[], number, number, Partial<DropGeometry>, ReturnType<typeof dropTarget>]>([
    // Above the middle of the first row: the top, 1 px above that row.
    ['the top of the tree', PLAN, 300, 110, {}, { afterId: null, depth: 0, topPx: 9, leftPx: 8 }],
    ['the top with tiers', PLAN, 300, 101, tiers(2), { afterId: null, depth: 0, topPx: 9, leftPx: 8 }],
    // Below D, the last row: x at its left edge keeps its depth, one level right nests.
    ['under the last row', PLAN, 58, 220, {}, { afterId: 4, depth: 0, topPx: 131, leftPx: 8 }],
    ['nested under the last row', PLAN, 58 + 24.75, 220, {}, { afterId: 4, depth: 1, topPx: 131, leftPx: 32.75 }],
    // Far right offers one level deeper than the after row at most.
    ['as deep as allowed', PLAN, 640, 220, {}, { afterId: 4, depth: 1, topPx: 131, leftPx: 32.75 }],
    // Half a level rounds up; just under half stays.
    ['half a level rounds up', PLAN, 58 + 12.375, 220, {}, { afterId: 4, depth: 1, topPx: 131, leftPx: 32.75 }],
    ['under half a level', PLAN, 58 + 12, 220, {}, { afterId: 4, depth: 0, topPx: 131, leftPx: 8 }],
    // Between C (depth 1) and D (depth 0): left of C goes out to the top level, no further.
    ['out of a branch', PLAN, 60, 175, {}, { afterId: 3, depth: 0, topPx: 101, leftPx: 8 }],
    ['far left of a branch', PLAN, 50, 175, {}, { afterId: 3, depth: 0, topPx: 101, leftPx: 8 }],
    ['under a nested row', PLAN, 82.75, 175, {}, { afterId: 3, depth: 1, topPx: 101, leftPx: 32.75 }],
    // Between A and its first child B, moving left stops at B's depth.
    ['above a first child', PLAN, 50, 125, {}, { afterId: 1, depth: 1, topPx: 41, leftPx: 32.75 }],
    // Tiers cap the depth: with two tiers nothing goes below depth 1.
    ['capped by the tiers', PLAN, 640, 175, tiers(2), { afterId: 3, depth: 1, topPx: 101, leftPx: 32.75 }],
    // One tier: between a node and its first child (depth 1 > cap 0) there is no place.
    ['one tier, above a first child', PLAN, 300, 125, tiers(1), null],
    ['one tier, under the last row', PLAN, 640, 220, tiers(1), { afterId: 4, depth: 0, topPx: 131, leftPx: 8 }],
    // A collapsed A: its children are no candidates, so under A one level deeper is its first child.
    ['under a collapsed row', [PLAN[0], PLAN[3]], 90, 120, {}, { afterId: 1, depth: 1, topPx: 41, leftPx: 32.75 }],
    // Dragging the only top-level node leaves no candidate.
    ['no candidate', [], 300, 200, {}, null],
    // The box's edges count as inside.
    ['on the box edge', PLAN, 50, 90, {}, { afterId: null, depth: 0, topPx: 9, leftPx: 8 }],
    ['left of the box', PLAN, 49, 220, {}, null],
    ['below the box', PLAN, 300, 501, {}, null],
    // A scrolled box puts the bar in the scrolled content.
    ['scrolled', PLAN, 58, 220, { scrollTop: 400, scrollLeft: 30 }, { afterId: 4, depth: 0, topPx: 531, leftPx: 38 }],
  ])('%s', (_name, candidates, x, y, extra, expected) => {
    expect(dropTarget(geometry(candidates, x, y, extra))).toStrictEqual(expected)
  })

  it('skips rows that have no rectangle', () => {
    // C is not on screen: under it counts as under B, and C is still the next row.
    const g = geometry(PLAN, 300, 185)
    const rects = PLAN.map((c, i) => rowAt(i, c.depth))
    const target = dropTarget({ ...g, rowRect: (i) => (i === 2 ? null : rects[i]) })
    expect(target).toStrictEqual({ afterId: 2, depth: 2, topPx: 71, leftPx: 57.5 })
  })

  it.each([
    ['in the middle', [3, 4, 5, 6, 7]],
    ['at the end', [7, 8, 9, 10, 11]],
    ['at the start', [1, 2, 3, 4]],
  ])('searches past several rows in a row that have no rectangle yet, %s', (_, unmeasured) => {
    const many: Candidate[] = Array.from({ length: 12 }, (_, i) => ({ id: i + 1, depth: 0 }))
    const rowRect = (i: number) => (unmeasured.includes(i) ? null : rowAt(i, 0))
    for (let y = 100; y < 460; y += 10) {
      const t = dropTarget({ ...geometry(many, 300, y), rowRect })
      let scan = -1
      many.forEach((_, i) => {
        const r = rowRect(i)
        if (r !== null && r.top + 15 <= y) scan = i
      })
      expect(t?.afterId ?? null, `y = ${y}`).toBe(scan < 0 ? null : scan + 1)
    }
  })

  it('gives no target when the anchor has no rectangle', () => {
    const g = geometry(PLAN, 300, 50 + 60)
    expect(dropTarget({ ...g, rowRect: (i) => (i === 0 ? null : rowAt(i, PLAN[i].depth)) })).toBeNull()
  })

  it('finds the same row as a scan over many rows', () => {
    const many: Candidate[] = Array.from({ length: 1000 }, (_, i) => ({ id: i + 1, depth: i % 3 }))
    const box = { left: 50, top: 90, right: 650, bottom: 100_000 }
    for (const y of [99, 114, 115, 116, 5_000, 29_999, 30_200]) {
      const t = dropTarget({ ...geometry(many, 640, y), box })
      const scan = many.map((_, i) => rowAt(i, many[i].depth)).filter((r) => r.top + 15 <= y).length
      expect(t?.afterId ?? null, `y = ${y}`).toBe(scan === 0 ? null : scan)
    }
  })
})

describe('dropCandidates', () => {
  // A (1) > B (2) > C (3), D (4) under A, then E (5) at the top level.
  const rows = { nodes: [1, 2, 3, 4, 5].map((id) => ({ id })), depths: [0, 1, 2, 1, 0] }
  it.each([
    ['a row with children: it and its subtree are left out', 2, [1, 4, 5], [0, 3, 4]],
    ['the first row: all below it too', 1, [5], [4]],
    ['the last row', 5, [1, 2, 3, 4], [0, 1, 2, 3]],
    ['a node not shown: every row', 9, [1, 2, 3, 4, 5], [0, 1, 2, 3, 4]],
  ])('%s', (_name, id, ids, indices) => {
    const { candidates, rows: at } = dropCandidates(rows, id)
    expect(candidates.map((c) => c.id)).toStrictEqual(ids)
    expect(candidates.map((c) => c.depth)).toStrictEqual(indices.map((i) => rows.depths[i]))
    expect(at).toStrictEqual(indices)
  })
})

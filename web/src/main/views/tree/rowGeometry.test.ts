import { describe, expect, it } from 'vitest'
import { node } from '../../testing/plans'
import { INDENT_PX, LIST_MARGIN_PX, madeRows, ROW_PITCH_PX, ROW_PX, rowLineRect, rowPlaces, subtreeEnd } from './rowGeometry'

// A (1) > B (2) > C (3), D (4) under A, then E (5) at the top level.
const NODES = [1, 2, 3, 4, 5].map((id) => node(id, null))
const DEPTHS = [0, 1, 2, 1, 0]

describe('rowPlaces', () => {
  it('steps a row pitch down a level, and a list margin more for each level entered or left', () => {
    const { tops, bottoms, height } = rowPlaces(NODES, DEPTHS, new Map())
    const m = LIST_MARGIN_PX
    const p = ROW_PITCH_PX
    expect(Array.from(tops)).toStrictEqual([0, p + m, 2 * p + 2 * m, 3 * p + 3 * m, 4 * p + 4 * m, 5 * p + 4 * m])
    expect(Array.from(bottoms)).toStrictEqual(Array.from(tops.slice(0, 5), (top) => top + 1 + ROW_PX))
    expect(height).toBe(tops[5] + 1)
  })

  it('makes a row with an open editor taller, and moves the rows below it down', () => {
    const plain = rowPlaces(NODES, DEPTHS, new Map())
    const open = rowPlaces(NODES, DEPTHS, new Map([[2, 40]]))
    expect(Array.from(open.tops.slice(0, 2))).toStrictEqual(Array.from(plain.tops.slice(0, 2)))
    expect(open.bottoms[1]).toBe(plain.bottoms[1] + 40)
    expect(Array.from(open.tops.slice(2))).toStrictEqual(Array.from(plain.tops.slice(2), (top) => top + 40))
  })

  it('has no height without rows', () => {
    expect(rowPlaces([], [], new Map()).height).toBe(0)
  })

  it('places a row line by its depth within the list', () => {
    const places = rowPlaces(NODES, DEPTHS, new Map())
    const rect = rowLineRect(places, 2, 2, { left: 10, top: 100, right: 500 })
    expect(rect).toStrictEqual({ left: 10 + 2 * INDENT_PX, top: 100 + places.tops[2] + 1, right: 500, bottom: 100 + places.bottoms[2] })
  })
})

describe('subtreeEnd', () => {
  it.each([
    [0, 4],
    [1, 3],
    [2, 3],
    [4, 5],
  ])('row %d’s subtree ends before row %d', (i, end) => {
    expect(subtreeEnd(DEPTHS, i)).toBe(end)
  })
})

describe('madeRows', () => {
  it.each([
    ['the window alone', 3, 6, [], [3, 4, 5]],
    ['kept rows above and below it, in row order', 3, 6, [1, 4, 8], [1, 3, 4, 5, 8]],
    ['an empty window', 0, 0, [7], [7]],
  ])('%s', (_name, first, end, kept, made) => {
    expect(madeRows(first, end, kept)).toStrictEqual(made)
  })
})

describe('row places', () => {
  // Row 1 with an editor open that makes it 40 px taller; the space from the
  // bottom of row 1's line, or of its add-child line, to the line of row 2, as
  // the nested lists leave it.
  it.each([
    { case: 'a child below the row', depths: [0, 1], addLine: false, gap: 1 + 2.25 },
    { case: 'a child below an open add-child line', depths: [0, 1], addLine: true, gap: 3 + 1 },
    { case: 'a sibling below an open add-child line', depths: [0, 0], addLine: true, gap: 3 },
    { case: 'a row two levels up below an open add-child line', depths: [2, 0], addLine: true, gap: 3 + 2 * 2.25 },
  ])('leaves the nested lists’ space before $case', ({ depths, addLine, gap }) => {
    const places = rowPlaces([node(1, null), node(2, null)], depths, new Map([[1, 40]]), new Set(addLine ? [1] : []))
    // The extra height holds the add-child line's margins, the 3 px above it
    // in place of the row's 1 px and the 3 px below; a slot's top, the line's 1 px margin.
    const end = places.bottoms[0] - (addLine ? 2 : 0)
    expect(places.tops[1] + 1 - end).toBeCloseTo(gap)
  })
})

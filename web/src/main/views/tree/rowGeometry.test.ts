import { describe, expect, it } from 'vitest'
import type { PageNode } from '../../plan/types'
import { rowPlaces } from './rowGeometry'

const node = (id: number): PageNode => ({
  id, parentId: null, order: id, title: `N${id}`, roles: [], guesstimateDays: null, note: null, placedAt: null,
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
    const places = rowPlaces([node(1), node(2)], depths, new Map([[1, 40]]), new Set(addLine ? [1] : []))
    // The extra height holds the add-child line's margins, the 3 px above it
    // in place of the row's 1 px and the 3 px below; a slot's top, the line's 1 px margin.
    const end = places.bottoms[0] - (addLine ? 2 : 0)
    expect(places.tops[1] + 1 - end).toBeCloseTo(gap)
  })
})

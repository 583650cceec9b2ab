import { describe, expect, it } from 'vitest'
import type { Person } from '../../plan/types'
import { personNamed, renamed, roleLibrary, withBlock, withoutBlock, withoutRole, withRole } from './peopleEdits'

const ada: Person = {
  id: 1,
  name: 'Ada',
  roles: ['dev', 'ops', 'dev'],
  blocks: [
    { from: '2025-03-03', to: '2025-03-04' },
    { from: '2025-03-10', to: '2025-03-10' },
  ],
}
const people: Person[] = [ada, { id: 2, name: 'ADA', roles: [], blocks: [] }, { id: 3, name: 'Bo', roles: ['Ux'], blocks: [] }]

describe('people pane edits', () => {
  it('lists the roles of nodes and people once, in code-unit order', () => {
    expect(roleLibrary(['qa', 'dev', 'Zed'], people)).toEqual(['Ux', 'Zed', 'dev', 'ops', 'qa'])
    expect(roleLibrary([], [])).toEqual([])
  })

  it.each([
    ['  Grace ', 'Grace'],
    ['Ada', null],
    [' Ada ', null],
    ['   ', null],
  ])('renames to %j: %j', (text, name) => {
    expect(renamed(ada, text)).toBe(name)
  })

  it('adds a trimmed role once and removes every copy of one', () => {
    expect(withRole(ada, ' qa ')).toEqual(['dev', 'ops', 'dev', 'qa'])
    expect(withRole(ada, 'dev ')).toBeNull()
    expect(withRole(ada, ' ')).toBeNull()
    expect(withRole(ada, 'Dev')).toEqual(['dev', 'ops', 'dev', 'Dev'])
    expect(withoutRole(ada, 'dev')).toEqual(['ops'])
  })

  it.each([
    ['2025-04-01', '2025-04-03', true],
    ['2025-04-01', '2025-04-01', true],
    ['2025-04-03', '2025-04-01', false],
    ['2025-04-03', '', false],
    ['0999-04-01', '2025-04-01', false],
    ['2025-04-01', '0202-04-01', false],
  ])('adds the range %s to %s: %s', (from, to, added) => {
    expect(withBlock(ada, from, to)).toEqual(added ? [...ada.blocks, { from, to }] : null)
  })

  it('removes the range at one position only', () => {
    const twice = { ...ada, blocks: [ada.blocks[0], ada.blocks[0]] }
    expect(withoutBlock(twice, 1)).toEqual([ada.blocks[0]])
    expect(withoutBlock(ada, 0)).toEqual([ada.blocks[1]])
  })

  it('finds the first person of a name in any letter case', () => {
    expect(personNamed(people, ' ada')?.id).toBe(1)
    expect(personNamed(people, 'bo')?.id).toBe(3)
    expect(personNamed(people, 'Cy')).toBeNull()
    expect(personNamed(people, '')).toBeNull()
  })
})

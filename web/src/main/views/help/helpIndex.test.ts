import { readFileSync, readdirSync } from 'node:fs'
import { join } from 'node:path'
import { describe, expect, it } from 'vitest'
import { buildHelpIndex, helpIndex } from './helpIndex'

const pagesDir = join(__dirname, 'pages')

describe('helpIndex', () => {
  it('parses once and answers the same list after', () => {
    expect(helpIndex()).toBe(helpIndex())
    expect(Object.isFrozen(helpIndex()[0].topics[0])).toBe(true)
  })

  it('holds the five categories with their topics in page order', () => {
    expect(helpIndex().map((c) => [c.name, c.topics.length])).toEqual([
      ['Tree', 6],
      ['Timeline', 6],
      ['Person-fit', 5],
      ['Settings', 2],
      ['Concepts', 5],
    ])
    for (const category of helpIndex()) {
      for (const topic of category.topics) {
        expect(topic.category).toBe(category.name)
        expect(topic.whatIs, topic.heading).toBeTruthy()
        expect(topic.inShort, topic.heading).toBeTruthy()
      }
    }
  })

  it('gives How to use it and Example to the topics that have them', () => {
    const sections = (field: 'howToUse' | 'example', present: boolean) =>
      helpIndex().flatMap((c) => c.topics.filter((t) => Boolean(t[field]) === present).map((t) => `${c.name} › ${t.heading}`))
    expect(sections('howToUse', false)).toEqual([
      'Timeline › Dependency-violation warnings',
      'Concepts › Guesstimates, not estimates',
      'Concepts › Roles are just tags',
    ])
    expect(sections('example', true)).toEqual([
      'Tree › Adding and organizing nodes',
      'Tree › Reordering and nesting by dragging',
      'Tree › Guesstimates and rollups',
      'Tree › Sum by: All, Role, or Person',
      'Timeline › Respect weekends',
      'Settings › Node tiers',
      'Settings › Where your plan lives',
    ])
  })

  it.each([
    ['Tree', 'Adding and organizing nodes', '<p>Type a title, hit Add or press +, then fill in the details on the right.</p>\n'],
    ['Timeline', 'Respect weekends', "<p>Off: 1 guesstimate-day = 1 calendar day, always. On: weekends don't count toward a task's length anywhere in the app.</p>\n"],
    ['Person-fit', 'The people library', "<p>Name, roles, blocked-out dates — that's the whole person record.</p>\n"],
    [
      'Concepts',
      'The guided tour',
      '<p>A real example plan that teaches the app by being one. <code>examples/tour.en.json</code>, opened like any other plan; read its History as a contents page.</p>\n',
    ],
  ])('renders the In short line of %s › %s', (category, heading, html) => {
    const topic = helpIndex()
      .find((c) => c.name === category)
      ?.topics.find((t) => t.heading === heading)
    expect(topic?.inShort).toBe(html)
  })

  it('leaves out a page without topics', () => {
    const index = buildHelpIndex(['# Nothing here\r\n### What is\r\nstray\r\n', '# Kept\r\n## Only\r\n### What is\r\nx\r\n'])
    expect(index.map((c) => [c.name, c.topics.map((t) => t.heading)])).toEqual([['Kept', ['Only']]])
  })
})

describe('help pages', () => {
  const pages = readdirSync(pagesDir).filter((name) => name.endsWith('.md'))

  it('end every line with CR LF', () => {
    expect(pages).toHaveLength(5)
    for (const name of pages) {
      const text = readFileSync(join(pagesDir, name), 'utf8')
      expect(text.endsWith('\r\n'), name).toBe(true)
      expect(/(^|[^\r])\n/.test(text), name).toBe(false)
    }
  })

  it('keep lines beginning with "#" out of fenced code', () => {
    for (const name of pages) {
      let fenced = false
      for (const line of readFileSync(join(pagesDir, name), 'utf8').split('\r\n')) {
        if (line.startsWith('```')) fenced = !fenced
        else if (fenced) expect(line.startsWith('#'), `${name}: ${line}`).toBe(false)
      }
    }
  })
})

import { describe, expect, it } from 'vitest'
import { helpSectionKind, parseHelpPage } from './helpPage'

describe('helpSectionKind', () => {
  it.each([
    ['What is', 'whatIs'],
    ['  WHAT IS the tour?  ', 'whatIs'],
    ['What island', 'whatIs'],
    ['How to use it', 'howToUse'],
    ['how to use it::', 'howToUse'],
    ['How to use', null],
    ['Example', 'example'],
    ['Examples', null],
    ['In short', 'inShort'],
    ['In short:', 'inShort'],
    ['In short :', null],
    ['Notes', null],
    ['', null],
  ])('%j gives %j', (heading, kind) => {
    expect(helpSectionKind(heading)).toBe(kind)
  })
})

describe('parseHelpPage', () => {
  const crlf = (lines: string[]) => lines.join('\r\n') + '\r\n'

  it('splits a CR LF page into topics and keeps only the recognised sections', () => {
    const page = crlf([
      'dropped before any category',
      '#   Tour  ',
      'dropped before any topic',
      '## First',
      'dropped before any section',
      '### What island',
      'Opening *words*.',
      '### In short :',
      'dropped under an unrecognised heading',
      '### Notes',
      'dropped too',
      '### In short:',
      'Short `code`.',
      '#### kept as a lower heading',
      '##No blank, so an ordinary line',
      ' ## Indented, so an ordinary line',
      '## Second',
      '### Example',
      'First example.',
      '### Example',
      '',
      '   ',
      '### How to use it',
      '   ',
      '### what is the rest?',
      'Last line, no break at the end',
    ]).replace(/\r\n$/, '')
    expect(parseHelpPage(page)).toEqual([
      {
        category: 'Tour',
        heading: 'First',
        whatIs: '<p>Opening <em>words</em>.</p>\n',
        howToUse: null,
        example: null,
        inShort:
          '<p>Short <code>code</code>.</p>\n<h4>kept as a lower heading</h4>\n' +
          '<p>##No blank, so an ordinary line</p>\n<h2>Indented, so an ordinary line</h2>\n',
      },
      // A section of blank lines replaces the earlier one with nothing to show.
      { category: 'Tour', heading: 'Second', whatIs: '<p>Last line, no break at the end</p>\n', howToUse: '', example: '', inShort: null },
    ])
  })

  it('takes a "# " line inside a fence as a new category', () => {
    const topics = parseHelpPage(crlf(['# A', '## One', '### Example', '```', '# B', '```', '## Two']))
    expect(topics.map((t) => [t.category, t.heading, t.example])).toEqual([
      ['A', 'One', '<pre><code></code></pre>\n'],
      ['B', 'Two', null],
    ])
  })

  it('gives no topic for a page without a "## " heading', () => {
    expect(parseHelpPage(crlf(['# Empty', '### What is', 'text']))).toEqual([])
    expect(parseHelpPage('')).toEqual([])
  })
})

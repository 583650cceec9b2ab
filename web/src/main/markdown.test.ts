import { describe, expect, it } from 'vitest'
import { markdownPieces, planTitle, renderMarkdown } from './markdown'

describe('planTitle', () => {
  it.each([
    ['# Moon base\nmore', 'Moon base'],
    ['intro\n\n#   Later heading  \n', 'Later heading'],
    ['intro\r# After CR', 'After CR'],
    ['intro\u2028# After LS', 'After LS'],
    ['#\n\nNext line', 'Next line'],
    ['## Second level', null],
    ['#x', null],
    ['  # indented', null],
    ['a # not at start', null],
    ['', null],
    [null, null],
    ['# \t ', null],
    ['## two\n# one', 'one'],
  ])('%j gives %j', (note, title) => {
    expect(planTitle(note)).toBe(title)
  })
})

describe('renderMarkdown', () => {
  it('links bare web addresses', () => {
    expect(renderMarkdown('see www.example.org and https://example.org/a')).toBe(
      '<p>see <a href="http://www.example.org">www.example.org</a> and ' +
        '<a href="https://example.org/a">https://example.org/a</a></p>\n',
    )
  })

  it('escapes raw HTML', () => {
    expect(renderMarkdown('<b>x</b> <script>alert(1)</script>')).toBe(
      '<p>&lt;b&gt;x&lt;/b&gt; &lt;script&gt;alert(1)&lt;/script&gt;</p>\n',
    )
  })

  it('joins single line breaks and keeps quotes and dashes as typed', () => {
    expect(renderMarkdown('one\ntwo -- "three" (c)')).toBe('<p>one\ntwo -- &quot;three&quot; (c)</p>\n')
  })

  it('renders strikethrough and tables', () => {
    expect(renderMarkdown('~~gone~~')).toBe('<p><s>gone</s></p>\n')
    expect(renderMarkdown('| a |\n|---|\n| b |')).toContain('<td>b</td>')
  })
})

describe('markdownPieces', () => {
  const blocks = [
    '# Heading\n\nA paragraph with **bold**, `code` and www.example.org.\n',
    '- tight\n- list\n',
    '1. loose\n\n2. list\n\n   continued item\n',
    '```\nfenced\n\ncode with a blank line\n```\n',
    '> quote\ncontinued lazily\n',
    '| a | b |\n|---|---|\n| 1 | 2 |\n',
    'Setext heading\n===\n',
    'See [the ref][r] and [later].\n',
    '    indented code\n\n    more\n',
    '[r]: https://example.org/r "Title"\n',
    '---\n',
    'line\r\nwith CRLF\r\n',
    'old\rline ends\r\r- and a list\r',
    'nul \0 character\n',
  ]
  const note = Array.from({ length: 40 }, (_, i) => blocks[i % blocks.length]).join('\n') + '\n[later]: /later\n'

  it.each([16, 64, 200, 100_000])('joins pieces of %i characters into the note rendered whole', (size) => {
    const next = markdownPieces(note, size)
    const pieces: string[] = []
    for (let html = next(); html !== null; html = next()) pieces.push(html)
    expect(pieces.join('')).toBe(renderMarkdown(note))
    if (size < 100) expect(pieces.length).toBeGreaterThan(20)
    else if (size > note.length) expect(pieces).toHaveLength(1)
  })

  it('gives nothing for an empty note', () => {
    expect(markdownPieces('')()).toBeNull()
  })
})

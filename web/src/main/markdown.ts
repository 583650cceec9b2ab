import MarkdownIt from 'markdown-it'

// Raw HTML stays off: notes come from plan files the user may have been sent.
const md = new MarkdownIt('default', {
  html: false,
  linkify: true,
  breaks: false,
  typographer: false,
  maxNesting: 100,
})
// This linkify version wants a scheme unless told otherwise; "www.example.org" is a web address too.
md.linkify.set({ fuzzyLink: true })

export function renderMarkdown(text: string): string {
  return md.render(text)
}

// `^` and `$` under the m flag stop at \n, \r, U+2028 and U+2029, and `.`
// never crosses them; `\s+` may, so a bare "#" takes the next line with text.
const TITLE = /^#\s+(.+)$/m

export function planTitle(note: string | null): string | null {
  if (!note) return null
  const match = TITLE.exec(note)
  const title = match ? match[1].trim() : ''
  return title === '' ? null : title
}

// A candidate link reference definition ("[label]: …") at a line start.
const REFERENCE = /^ {0,3}\[[^\n]*\]:/m

// A line break as the Markdown parser counts them.
const LINE_BREAK = /\r\n?|\n/g

// A note rendered in pieces, for notes too long to render at once: each call
// gives the HTML of the next piece, null after the last. A piece ends where a
// top-level block begins, so the pieces joined are the note rendered whole;
// link reference definitions apply to every piece wherever they stand. The
// note is only read a piece at a time, never copied whole.
export function markdownPieces(text: string, pieceChars = 8192): () => string | null {
  const env = {}
  // Only a text holding "]:" can define a reference; the parser collects them all.
  if (text.includes(']:') && REFERENCE.test(text)) md.block.parse(text.replace(/\r\n?/g, '\n'), md, env, [])
  let from = 0
  const render = (tokens: ReturnType<typeof md.parse>) => md.renderer.render(tokens, md.options, env)
  return () => {
    if (from >= text.length) return null
    for (let size = pieceChars; ; size *= 2) {
      const end = from + size >= text.length ? -1 : lineEnd(text, from + size)
      if (end < 0) {
        const rest = text.slice(from)
        from = text.length
        return render(md.parse(rest, env))
      }
      const chunk = text.slice(from, end)
      const tokens = md.parse(chunk, env)
      // The last top-level block may go on past the chunk: it starts the next piece.
      let last = -1
      for (let i = tokens.length - 1; i >= 0 && last < 0; i--) {
        const t = tokens[i]
        if (t.level === 0 && t.nesting !== -1 && t.map) last = i
      }
      if (last > 0) {
        from += lineOffset(chunk, tokens[last].map![0])
        return render(tokens.slice(0, last))
      }
    }
  }
}

// One past the first line break at or after `at`, or -1.
function lineEnd(text: string, at: number): number {
  LINE_BREAK.lastIndex = at
  const found = LINE_BREAK.exec(text)
  return found ? found.index + found[0].length : -1
}

// Where line `line` (from 0) of `text` begins.
function lineOffset(text: string, line: number): number {
  LINE_BREAK.lastIndex = 0
  let at = 0
  for (let i = 0; i < line; i++) {
    const found = LINE_BREAK.exec(text)
    if (!found) return text.length
    at = found.index + found[0].length
  }
  return at
}

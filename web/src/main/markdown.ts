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

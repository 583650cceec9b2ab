import { renderMarkdown } from '../../markdown'

export type HelpSectionKind = 'whatIs' | 'howToUse' | 'example' | 'inShort'

// Each section is the renderer's HTML, or null when the page has none.
export interface HelpTopic {
  readonly category: string
  readonly heading: string
  readonly whatIs: string | null
  readonly howToUse: string | null
  readonly example: string | null
  readonly inShort: string | null
}

type MutableTopic = { -readonly [K in keyof HelpTopic]: HelpTopic[K] }

export function helpSectionKind(heading: string): HelpSectionKind | null {
  const text = heading.trim().toLowerCase().replace(/:+$/, '')
  if (text.startsWith('what is')) return 'whatIs'
  if (text === 'how to use it') return 'howToUse'
  if (text === 'example') return 'example'
  if (text === 'in short') return 'inShort'
  return null
}

// `.` stops at every line break, so a CR left at a line's end never becomes part of a heading.
const CATEGORY = /^#\s+(.+)/
const TOPIC = /^##\s+(.+)/
const SECTION = /^###\s+(.+)/

// One topic per "## " heading. The parser knows nothing of fenced code, so the pages keep
// lines beginning with "#" out of their code blocks.
export function parseHelpPage(text: string): HelpTopic[] {
  const topics: MutableTopic[] = []
  let category = ''
  let topic: MutableTopic | null = null
  let kind: HelpSectionKind | null = null
  let lines: string[] = []

  const endSection = () => {
    if (topic && kind && lines.length > 0) topic[kind] = renderMarkdown(lines.join('\n').trim())
    lines = []
  }

  for (const line of text.split('\n')) {
    let match: RegExpExecArray | null
    if ((match = CATEGORY.exec(line))) {
      endSection()
      category = match[1].trim()
      topic = null
      kind = null
    } else if ((match = TOPIC.exec(line))) {
      endSection()
      topic = { category, heading: match[1].trim(), whatIs: null, howToUse: null, example: null, inShort: null }
      topics.push(topic)
      kind = null
    } else if ((match = SECTION.exec(line))) {
      endSection()
      kind = helpSectionKind(match[1])
    } else if (kind) {
      lines.push(line)
    }
  }
  endSection()
  return topics
}

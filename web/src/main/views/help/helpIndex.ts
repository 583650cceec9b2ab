import { parseHelpPage, type HelpTopic } from './helpPage'
import tree from './pages/tree.md?raw'
import timeline from './pages/timeline.md?raw'
import personFit from './pages/person-fit.md?raw'
import settings from './pages/settings.md?raw'
import concepts from './pages/concepts.md?raw'

export interface HelpCategory {
  readonly name: string
  readonly topics: readonly HelpTopic[]
}

// In the order the panel lists them.
export const HELP_PAGES: readonly string[] = [tree, timeline, personFit, settings, concepts]

export function buildHelpIndex(pages: readonly string[]): readonly HelpCategory[] {
  const categories: HelpCategory[] = []
  for (const page of pages) {
    const topics = parseHelpPage(page)
    if (topics.length === 0) continue
    for (const topic of topics) Object.freeze(topic)
    categories.push(Object.freeze({ name: topics[0].category, topics: Object.freeze(topics) }))
  }
  return Object.freeze(categories)
}

let index: readonly HelpCategory[] | null = null

// Parsed and rendered on first use, then the same list for the life of the page.
export function helpIndex(): readonly HelpCategory[] {
  index ??= buildHelpIndex(HELP_PAGES)
  return index
}

// The help pane as the user meets it: opened by the views' and Settings' "?" buttons,
// browsed by hand, searched, and its pictures shown full size.
import { afterEach, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { launchApp, type AppHandle } from './harness'

let app: AppHandle | null = null
afterEach(async () => {
  await app?.close()
  app = null
})

async function start(locale?: string): Promise<Page> {
  const initScript = locale ? `localStorage.setItem('quorvel:locale', ${JSON.stringify(locale)})` : undefined
  app = await launchApp({ initScript })
  // Room for every view's toolbar beside the detail and help panes.
  await app.page.setViewportSize({ width: 1280, height: 800 })
  await app.page.locator('.tree-pane').waitFor()
  return app.page
}

const panel = (page: Page) => page.locator('.help-panel-root')
const category = (page: Page, name: string) =>
  panel(page).locator('details.help-category').filter({ has: page.locator(`summary:text-is("${name}")`) })
const topic = (page: Page, categoryName: string, heading: string) =>
  category(page, categoryName).locator('details.help-topic').filter({ has: page.locator(`summary:text-is("${heading}")`) })

// Names of the open categories, and "category › topic" of the open topics, in panel order.
const openParts = (page: Page) =>
  panel(page).evaluate((root) => {
    const categories: string[] = []
    const topics: string[] = []
    for (const c of root.querySelectorAll<HTMLDetailsElement>('details.help-category')) {
      const name = c.querySelector('summary')!.textContent!.trim()
      if (c.open) categories.push(name)
      for (const t of c.querySelectorAll<HTMLDetailsElement>('details.help-topic')) {
        if (t.open) topics.push(`${name} › ${t.querySelector('summary')!.textContent!.trim()}`)
      }
    }
    return { categories, topics }
  })

async function showView(page: Page, label: string): Promise<void> {
  await page.locator('.view-switcher button', { hasText: label }).click()
}

// Each "?" of a view, as the user finds it.
async function pressHelp(page: Page, view: 'Tree' | 'Timeline' | 'Person-fit' | 'Settings'): Promise<void> {
  if (view === 'Settings') {
    await page.locator('.app-header button', { hasText: 'Settings' }).click()
    await page.locator('.modal-head .help-btn').click()
    return
  }
  await showView(page, view)
  await page.locator('.main-pane .help-btn').click()
  await panel(page).waitFor()
}

// Returns once the panel has answered the element's toggle event, which comes
// in a task of its own after the click.
async function toggleByHand(page: Page, details: ReturnType<typeof category>): Promise<void> {
  await details.evaluate((el) => {
    ;(el as unknown as { toggled: Promise<void> }).toggled = new Promise((resolve) =>
      el.addEventListener('toggle', () => setTimeout(resolve, 0), { once: true }),
    )
  })
  await details.locator(':scope > summary').click()
  await details.evaluate((el) => (el as unknown as { toggled: Promise<void> }).toggled)
}

describe('the "?" buttons', () => {
  it('open their own category only, with every topic closed', async () => {
    const page = await start()
    for (const view of ['Tree', 'Timeline', 'Person-fit'] as const) {
      await pressHelp(page, view)
      expect(await openParts(page)).toEqual({ categories: [view], topics: [] })
      await panel(page).locator('.help-head .icon-btn').click()
      expect(await panel(page).count()).toBe(0)
    }
  })

  it('close Settings before opening its category', async () => {
    const page = await start()
    await pressHelp(page, 'Settings')
    await panel(page).waitFor()
    expect(await page.locator('.modal').count()).toBe(0)
    expect(await openParts(page)).toEqual({ categories: ['Settings'], topics: [] })
  })

  it('switch the open category while the pane stays, and leave the topics alone', async () => {
    const page = await start()
    await pressHelp(page, 'Tree')
    await toggleByHand(page, topic(page, 'Tree', 'Guesstimates and rollups'))
    await toggleByHand(page, category(page, 'Concepts'))
    // Asking again for the category last asked for changes nothing.
    await page.locator('.main-pane .help-btn').click()
    expect((await openParts(page)).categories).toEqual(['Tree', 'Concepts'])

    await pressHelp(page, 'Timeline')
    expect((await openParts(page)).categories).toEqual(['Timeline'])
    await toggleByHand(page, category(page, 'Tree'))
    expect(await openParts(page)).toEqual({
      categories: ['Tree', 'Timeline'],
      topics: ['Tree › Guesstimates and rollups'],
    })
  })
})

describe('browsing by hand', () => {
  it('opens and closes same-heading topics together', async () => {
    const page = await start()
    await pressHelp(page, 'Tree')
    await toggleByHand(page, category(page, 'Settings'))
    await toggleByHand(page, topic(page, 'Tree', 'Node tiers'))
    expect((await openParts(page)).topics).toEqual(['Tree › Node tiers', 'Settings › Node tiers'])
    await toggleByHand(page, topic(page, 'Settings', 'Node tiers'))
    expect((await openParts(page)).topics).toEqual([])
  })

  it('shows a section label only where the topic has the section', async () => {
    const page = await start()
    await pressHelp(page, 'Timeline')
    await toggleByHand(page, topic(page, 'Timeline', 'Respect weekends'))
    await toggleByHand(page, topic(page, 'Timeline', 'Dependency-violation warnings'))
    const labels = (heading: string) => topic(page, 'Timeline', heading).locator('.help-label').allTextContents()
    expect(await labels('Respect weekends')).toEqual(['How to use it', 'Example'])
    expect(await labels('Dependency-violation warnings')).toEqual([])
  })

  it('starts afresh on every opening', async () => {
    const page = await start()
    await pressHelp(page, 'Tree')
    await toggleByHand(page, topic(page, 'Tree', 'Node tiers'))
    await toggleByHand(page, category(page, 'Concepts'))
    await panel(page).locator('.help-search-row input').fill('tiers')
    await panel(page).locator('.help-head .icon-btn').click()

    await page.locator('.main-pane .help-btn').click()
    expect(await panel(page).locator('.help-search-row input').inputValue()).toBe('')
    expect(await openParts(page)).toEqual({ categories: ['Tree'], topics: [] })
  })
})

describe('search', () => {
  it('matches topic headings only, ignoring case and blanks, and opens what it finds', async () => {
    const page = await start()
    await pressHelp(page, 'Tree')
    const search = panel(page).locator('.help-search-row input')
    await search.fill('  WeeKEND ')
    expect(await openParts(page)).toEqual({ categories: ['Timeline'], topics: ['Timeline › Respect weekends'] })
    expect(await panel(page).locator('details.help-topic').count()).toBe(1)

    for (const query of [' leaf ', 'Concepts']) {
      await search.fill(query)
      expect(await panel(page).locator('details').count()).toBe(0)
      expect(await panel(page).locator('.empty-inline').textContent()).toBe(`No help topics match "${query}".`)
    }
  })

  it('brings back the open states from before the search when emptied', async () => {
    const page = await start()
    await pressHelp(page, 'Tree')
    await toggleByHand(page, topic(page, 'Tree', 'Guesstimates and rollups'))
    const before = await openParts(page)
    const search = panel(page).locator('.help-search-row input')
    await search.fill('warnings')
    // Closing a found topic by hand is not remembered.
    await toggleByHand(page, topic(page, 'Concepts', 'Dependency-violation warnings'))
    await search.fill('')
    expect(await openParts(page)).toEqual(before)
  })

  it('opens again what was closed by hand once the query is refined', async () => {
    const page = await start()
    await pressHelp(page, 'Tree')
    const search = panel(page).locator('.help-search-row input')
    await search.fill('role')
    await toggleByHand(page, topic(page, 'Concepts', 'Roles are just tags'))
    await toggleByHand(page, category(page, 'Tree'))
    await search.fill('roles')
    expect(await openParts(page)).toEqual({
      categories: ['Tree', 'Concepts'],
      topics: ['Tree › Roles and dependency warnings', 'Concepts › Roles are just tags'],
    })
    await search.fill('roles are')
    expect(await openParts(page)).toEqual({ categories: ['Concepts'], topics: ['Concepts › Roles are just tags'] })
  })
})

describe('languages', () => {
  it.each([
    ['ru', ['Справка', 'Поиск по справке…', 'По запросу «zz» ничего не найдено.', 'Как пользоваться', 'Пример']],
    ['eo', ['help.title', 'help.searchPlaceholder', 'help.noMatches', 'help.howToUseIt', 'help.example']],
  ])('labels the pane in %s and keeps the content English', async (locale, [title, placeholder, none, how, example]) => {
    const page = await start(locale)
    await page.locator('.main-pane .help-btn').click()
    expect(await panel(page).locator('.help-head h2').textContent()).toBe(title)
    const search = panel(page).locator('.help-search-row input')
    expect(await search.getAttribute('placeholder')).toBe(placeholder)
    await toggleByHand(page, topic(page, 'Tree', 'Sum by: All, Role, or Person'))
    expect(await topic(page, 'Tree', 'Sum by: All, Role, or Person').locator('.help-label').allTextContents()).toEqual([how, example])
    expect(await topic(page, 'Tree', 'Sum by: All, Role, or Person').locator('.help-in-short').textContent()).toContain(
      'All = one number.',
    )
    await search.fill('zz')
    expect(await panel(page).locator('.empty-inline').textContent()).toBe(none)
  })
})

describe('pictures', () => {
  const pictures = [
    ['Tree', 'Adding and organizing nodes', 'tree-overview.png', 'The tree, with tier badges, role tags, and per-depth coloring'],
    ['Timeline', 'Milestones', 'timeline-milestone.png', 'A milestone flag on the calendar, above the day header'],
    ['Person-fit', 'Workload vs. availability, by week', 'person-fit-chart.png', "The workload chart, one role's bars across several weeks"],
  ] as const

  it('are served as 1000 × 650 RGB PNG files and shown with their alternative texts', async () => {
    const page = await start()
    for (const [view, heading, file, alt] of pictures) {
      await pressHelp(page, view)
      await toggleByHand(page, topic(page, view, heading))
      const img = topic(page, view, heading).locator('.help-section img')
      expect(await img.getAttribute('alt')).toBe(alt)
      expect(await img.evaluate((el: HTMLImageElement) => new URL(el.src).pathname)).toBe(`/help/en/images/${file}`)
      const header = await page.evaluate(async (path) => {
        const response = await fetch(path)
        const bytes = new Uint8Array(await response.arrayBuffer())
        const view = new DataView(bytes.buffer)
        return {
          type: response.headers.get('content-type'),
          chunk: String.fromCharCode(...bytes.slice(12, 16)),
          width: view.getUint32(16),
          height: view.getUint32(20),
          depth: bytes[24],
          colourType: bytes[25],
        }
      }, `/help/en/images/${file}`)
      expect(header).toEqual({ type: 'image/png', chunk: 'IHDR', width: 1000, height: 650, depth: 8, colourType: 2 })
    }
  })

  it('open in the lightbox on a click and close on a click, not on Escape', async () => {
    const page = await start()
    await pressHelp(page, 'Tree')
    const t = topic(page, 'Tree', 'Adding and organizing nodes')
    await toggleByHand(page, t)
    await t.locator('.help-section p').first().click()
    expect(await page.locator('.help-lightbox-backdrop').count()).toBe(0)

    await t.locator('.help-section img').click()
    const shown = page.locator('.help-lightbox-backdrop img')
    expect(new URL((await shown.getAttribute('src'))!).pathname).toBe('/help/en/images/tree-overview.png')
    expect(await shown.getAttribute('alt')).toBe('The tree, with tier badges, role tags, and per-depth coloring')
    await page.keyboard.press('Escape')
    expect(await shown.count()).toBe(1)
    await shown.click()
    expect(await page.locator('.help-lightbox-backdrop').count()).toBe(0)

    await t.locator('.help-section img').click()
    await page.locator('.help-lightbox-backdrop').click({ position: { x: 5, y: 5 } })
    expect(await page.locator('.help-lightbox-backdrop').count()).toBe(0)
  })
})

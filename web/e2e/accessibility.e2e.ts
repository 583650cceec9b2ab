import { afterEach, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import type { AppHandle } from './harness'
import { launchWorkspace } from './workspace'

let app: AppHandle | null = null
afterEach(async () => {
  await app?.close()
  app = null
})

const switchButtons = (page: Page) => page.locator('.view-switcher .segmented button')

// Where the focused element's ring is drawn, and whether all of it shows: it
// must lie within every clipping ancestor, and the element itself must be
// what is hit on each of its sides (nothing covers it).
function focusRing(page: Page) {
  return page.evaluate(() => {
    const el = document.activeElement as HTMLElement
    const style = getComputedStyle(el)
    const width = parseFloat(style.outlineWidth)
    const reach = width + parseFloat(style.outlineOffset)
    const box = el.getBoundingClientRect()
    const ring = { left: box.left - reach, top: box.top - reach, right: box.right + reach, bottom: box.bottom + reach }
    let clipped = false
    for (let a = el.parentElement; a; a = a.parentElement) {
      const s = getComputedStyle(a)
      if (s.overflowX === 'visible' && s.overflowY === 'visible') continue
      const r = a.getBoundingClientRect()
      const inner = {
        left: r.left + parseFloat(s.borderLeftWidth),
        top: r.top + parseFloat(s.borderTopWidth),
        right: r.right - parseFloat(s.borderRightWidth),
        bottom: r.bottom - parseFloat(s.borderBottomWidth),
      }
      if (ring.left < inner.left || ring.top < inner.top || ring.right > inner.right || ring.bottom > inner.bottom) clipped = true
    }
    // On the ring's four sides, a pixel and a half in: hit testing rounds to whole pixels.
    const midX = (ring.left + ring.right) / 2
    const midY = (ring.top + ring.bottom) / 2
    const sides = [
      [ring.left + 1.5, midY],
      [ring.right - 1.5, midY],
      [midX, ring.top + 1.5],
      [midX, ring.bottom - 1.5],
    ]
    const hit = sides.every(([x, y]) => document.elementFromPoint(x, y) === el)
    return { text: el.textContent?.trim(), style: style.outlineStyle, width, clipped, hit }
  })
}

describe('keyboard focus', () => {
  it('rings every view-switch button in full, for the keyboard only', async () => {
    app = await launchWorkspace()
    const { page } = app
    await switchButtons(page).first().click()
    // A click gives no ring.
    expect((await focusRing(page)).style).toBe('none')
    for (const text of ['Timeline', 'Person-fit', 'Print']) {
      await page.keyboard.press('Tab')
      expect(await focusRing(page)).toStrictEqual({ text, style: 'solid', width: 2, clipped: false, hit: true })
    }
    await page.keyboard.press('Shift+Tab')
    await page.keyboard.press('Shift+Tab')
    await page.keyboard.press('Shift+Tab')
    expect(await focusRing(page)).toStrictEqual({ text: 'Tree', style: 'solid', width: 2, clipped: false, hit: true })
  })

  it('draws the ring on the chosen segment in a colour that differs from its fill', async () => {
    app = await launchWorkspace()
    const { page } = app
    await switchButtons(page).first().focus()
    await page.keyboard.press('Tab')
    await page.keyboard.press('Shift+Tab')
    const colours = await page.evaluate(() => {
      const s = getComputedStyle(document.activeElement as HTMLElement)
      return [s.outlineColor, s.backgroundColor]
    })
    expect(colours[0]).not.toBe(colours[1])
  })
})

describe('collapsed panes', () => {
  it.each(['dark', 'light'] as const)('show their expand handle whole (%s)', async (scheme) => {
    app = await launchWorkspace()
    const { page } = app
    await page.emulateMedia({ colorScheme: scheme })
    await page.locator('.tree-pane .toolbar .help-btn').click()
    const handles = page.locator('.splitter-handle')
    // At 900 px the detail pane has folded to leave the main pane room; it
    // comes back once the help pane is folded.
    await page.locator('.detail-pane.collapsed').waitFor({ state: 'attached' })
    await handles.nth(1).click()
    await page.locator('.detail-pane:not(.collapsed)').waitFor()
    await handles.nth(0).click()
    expect(await page.locator('.collapsed').count()).toBe(2 * 2) // each strip and its pane
    const shown = await page.evaluate(() => {
      const workspace = document.querySelector('.workspace')!.getBoundingClientRect()
      return [...document.querySelectorAll('.splitter-handle')].map((h) => {
        const r = h.getBoundingClientRect()
        const inside = r.left >= workspace.left + 1 && r.right <= workspace.right - 1
        const hit = document.elementFromPoint(r.right - 1, r.top + r.height / 2)
        return inside && (hit === h || h.contains(hit))
      })
    })
    expect(shown).toStrictEqual([true, true])
  })
})

describe('state for assistive technology', () => {
  it('marks the shown view pressed and the detail tabs as a tab list', async () => {
    app = await launchWorkspace()
    const { page } = app
    const pressed = () => switchButtons(page).evaluateAll((els) => els.map((el) => el.getAttribute('aria-pressed')))
    expect(await pressed()).toStrictEqual(['true', 'false', 'false', 'false'])
    await switchButtons(page).nth(2).click()
    expect(await pressed()).toStrictEqual(['false', 'false', 'true', 'false'])
    await switchButtons(page).nth(0).click()

    expect(await page.locator('.detail-tabs').getAttribute('role')).toBe('tablist')
    const tabs = await page
      .locator('.detail-tabs .tab')
      .evaluateAll((els) => els.map((el) => [el.getAttribute('role'), el.getAttribute('aria-selected'), el.getAttribute('aria-disabled')]))
    expect(tabs).toStrictEqual([
      ['tab', 'true', null],
      ['tab', 'false', 'true'],
    ])
  })

  it('names the document language after the locale', async () => {
    app = await launchWorkspace()
    expect(await app.page.evaluate(() => document.documentElement.lang)).toBe('en')
    await app.page.evaluate(() => localStorage.setItem('quorvel:locale', 'ru'))
    await app.restart()
    await app.page.waitForFunction(() => document.documentElement.lang === 'ru')
    expect(await app.page.locator('.view-switcher .segmented button').first().textContent()).not.toContain('Tree')
  })
})

describe('dialogs hold the keyboard', () => {
  const inDialog = (page: Page) =>
    page.evaluate(() => {
      const el = document.activeElement
      return el !== null && el.closest('.modal') !== null
    })
  const focusedText = (page: Page) =>
    page.evaluate(() => {
      const el = document.activeElement as HTMLElement
      return el.getAttribute('aria-label') ?? el.getAttribute('title') ?? el.textContent?.trim() ?? el.tagName
    })

  it.each([
    ['Settings', '.app-header .icon-btn', '.settings-panel'],
    ['History', '.view-switcher .icon-btn:not(.primary)', '.snapshot-history'],
  ])('%s takes the focus, keeps Tab and Shift+Tab inside and gives the focus back', async (_name, opener, dialog) => {
    app = await launchWorkspace()
    const { page } = app
    await page.locator(opener).focus()
    await page.keyboard.press('Enter')
    await page.locator(dialog).waitFor()
    await page.waitForFunction(() => document.activeElement?.classList.contains('modal') === true)

    const count = await page.locator(`${dialog} .modal`).evaluate((box) =>
      [...box.querySelectorAll<HTMLElement>('button:not([disabled]), input:not([disabled]), select, textarea, a[href], summary')]
        .filter((el) => el.getClientRects().length > 0).length,
    )
    expect(count).toBeGreaterThan(0)
    const forward: string[] = []
    for (let i = 0; i < count + 2; i++) {
      await page.keyboard.press('Tab')
      expect(await inDialog(page)).toBe(true)
      forward.push(await focusedText(page))
    }
    // Round once and on to the same controls again.
    expect(forward.slice(count)).toStrictEqual(forward.slice(0, 2))
    for (let i = 0; i < count + 2; i++) {
      await page.keyboard.press('Shift+Tab')
      expect(await inDialog(page)).toBe(true)
    }

    // No key closes it.
    await page.keyboard.press('Escape')
    expect(await page.locator(dialog).count()).toBe(1)

    await page.locator(`${dialog} .modal-close`).click()
    await page.locator(dialog).waitFor({ state: 'detached' })
    expect(await page.evaluate((sel) => document.activeElement === document.querySelector(sel), opener)).toBe(true)
  })
})

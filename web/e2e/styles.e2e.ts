// The looks the views' own rules give, where a more general rule could win: the
// node editor's fields, the History order button, the print legend and bands,
// the person-fit weeks and the tree's rows, in both languages at 900 × 640.
import { mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import type { Locator, Page } from 'playwright-core'
import { afterEach, describe, expect, it } from 'vitest'
import type { StoredNode } from '../src/main/plan/types'
import type { AppHandle } from './harness'
import { act, launchWorkspace, node, planFile, writePlan } from './workspace'

let app: AppHandle | null = null
afterEach(async () => {
  await app?.close()
  app = null
})

const today = new Date().toISOString().slice(0, 10)
const NODES = [
  node(1, null, 0, { title: 'Build', guesstimate_days: 2 }),
  node(2, 1, 0, { title: 'Walls', roles: ['dev'], guesstimate_days: 2, placed_at: today }),
  node(3, 1, 1, { title: 'Roof', roles: ['qa'], guesstimate_days: 1.5, placed_at: today }),
]
const CONTENT = {
  nodes: NODES,
  milestones: [],
  people: [{ id: 30, name: 'Ann', roles: ['dev'], blocks: [] }],
  tiers: [
    { name: 'Phase', short: '', note: '' },
    { name: 'Task', short: 'T', note: '' },
  ],
  respect_weekends: false,
  note: '',
}

async function open(locale: 'en' | 'ru' = 'en'): Promise<Page> {
  const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-styles-')), 'com.quorvel.app')
  writePlan(
    dataDir,
    planFile({
      next_id: 100,
      ...CONTENT,
      snapshots: [
        { id: 40, taken_at: Date.now() - 7_200_000, label: 'One', data: CONTENT },
        { id: 41, taken_at: Date.now() - 3_600_000, label: 'Two', data: CONTENT },
      ],
      auto_snapshot_on_restore: false,
    }),
  )
  app = await launchWorkspace({ dataDir, initScript: `localStorage.setItem('quorvel:locale', '${locale}')` })
  return app.page
}

async function showView(page: Page, index: number, shown: string): Promise<void> {
  await page.locator('.view-switcher .segmented button').nth(index).click()
  await page.locator(shown).first().waitFor()
}

// A theme variable as the element's own computed colour would be.
const themeColour = (el: Locator, variable: string) =>
  el.evaluate((e, v) => {
    const probe = document.createElement('span')
    probe.style.color = `var(${v})`
    e.parentElement!.append(probe)
    const colour = getComputedStyle(probe).color
    probe.remove()
    return colour
  }, variable)

const style = (el: Locator, ...names: string[]) =>
  el.evaluate((e, names) => {
    const s = getComputedStyle(e)
    return Object.fromEntries(names.map((n) => [n, s.getPropertyValue(n)]))
  }, names)

const box = async (el: Locator) => (await el.boundingBox())!
const middle = (b: { y: number; height: number }) => b.y + b.height / 2

describe('the node editor', () => {
  it('draws a parent’s own guesstimate dormant: dashed, in faint text', async () => {
    const page = await open()
    await act(page, 'timeline.select', 1)
    const field = page.locator('#detail-guesstimate')
    expect(await style(field, 'border-top-style', 'border-left-style', 'color')).toStrictEqual({
      'border-top-style': 'dashed',
      'border-left-style': 'dashed',
      color: await themeColour(field, '--text-faint'),
    })
    await act(page, 'timeline.select', 2)
    expect((await style(page.locator('#detail-guesstimate'), 'border-top-style'))['border-top-style']).toBe('solid')
  })

  it('draws the role field inside the tags box bare, taking the free width', async () => {
    const page = await open()
    await act(page, 'timeline.select', 2)
    const field = page.locator('#detail-role')
    expect(
      await style(field, 'border-top-style', 'background-color', 'padding-top', 'padding-left', 'padding-right'),
    ).toStrictEqual({
      'border-top-style': 'none',
      'background-color': 'rgba(0, 0, 0, 0)',
      'padding-top': '2.25px',
      'padding-left': '4.5px',
      'padding-right': '4.5px',
    })
    // The one tag and the field fill the box's row.
    const tags = await box(page.locator('.tags'))
    const input = await box(field)
    expect(input.width).toBeGreaterThanOrEqual(90)
    expect(tags.x + tags.width - (input.x + input.width)).toBeLessThan(8)
  })

  it.each(['en', 'ru'] as const)('keeps the days label to its text, level with the field (%s)', async (locale) => {
    const page = await open(locale)
    for (const id of [1, 2]) {
      await act(page, 'timeline.select', id)
      const unit = page.locator('.row-2 .unit')
      const row = await box(page.locator('.row-2'))
      const u = await box(unit)
      const text = await unit.evaluate((e) => {
        const range = document.createRange()
        range.selectNodeContents(e)
        return range.getBoundingClientRect().width
      })
      expect(u.width).toBeLessThan(text + 1)
      expect(u.width).toBeLessThan(row.width / 4)
      expect(Math.abs(middle(u) - middle(await box(page.locator('#detail-guesstimate'))))).toBeLessThanOrEqual(1)
    }
  })
})

describe('the History order button', () => {
  it('is set in its own size and padding, not the quiet buttons’', async () => {
    const page = await open()
    await page.locator('.view-switcher .icon-btn').nth(1).click()
    const order = page.locator('.snap-order')
    expect(await style(order, 'font-size', 'padding-top', 'padding-bottom', 'padding-left', 'padding-right')).toStrictEqual({
      'font-size': '10.8px',
      'padding-top': '3px',
      'padding-bottom': '3px',
      'padding-left': '6.75px',
      'padding-right': '6.75px',
    })
  })
})

describe('the print view', () => {
  it('bolds the legend’s codes with their brackets', async () => {
    const page = await open()
    await showView(page, 3, '.doc-legend')
    const legend = page.locator('.doc-legend')
    expect(await legend.locator('> span').allTextContents()).toStrictEqual(['[P] Phase', '[T] Task'])
    const ink = await legend.evaluate((e) => getComputedStyle(e.closest('.page')!).getPropertyValue('--ink').trim())
    const marks = await legend.evaluate((e) => {
      const walker = document.createTreeWalker(e, NodeFilter.SHOW_TEXT)
      const found: { text: string; weight: string; colour: string }[] = []
      for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        if (!/[[\]]/.test(n.textContent!)) continue
        const s = getComputedStyle(n.parentElement!)
        found.push({ text: n.textContent!, weight: s.fontWeight, colour: s.color })
      }
      return found
    })
    expect(marks.length).toBeGreaterThan(0)
    const probe = await legend.evaluate((e, ink) => {
      const span = document.createElement('span')
      span.style.color = ink
      e.append(span)
      const colour = getComputedStyle(span).color
      span.remove()
      return colour
    }, ink)
    for (const mark of marks) {
      expect(Number(mark.weight), mark.text).toBeGreaterThanOrEqual(700)
      expect(mark.colour, mark.text).toBe(probe)
    }
  })

  it.each(['en', 'ru'] as const)('gives each band heading its text’s width, before the first control (%s)', async (locale) => {
    const page = await open(locale)
    await showView(page, 3, '.print-bar .band')
    const bands = await page.locator('.print-bar .band').evaluateAll((els) =>
      els.map((e) => {
        const range = document.createRange()
        range.selectNodeContents(e)
        return {
          text: range.getBoundingClientRect().right,
          box: e.getBoundingClientRect().right,
          next: e.nextElementSibling!.getBoundingClientRect().left,
        }
      }),
    )
    expect(bands).toHaveLength(3)
    for (const band of bands) {
      expect(band.text).toBeLessThanOrEqual(band.box + 0.5)
      expect(band.box).toBeLessThan(band.next)
    }
  })
})

describe('the person-fit chart', () => {
  it.each(['en', 'ru'] as const)('sets the weeks .5rem apart and shows each figure whole (%s)', async (locale) => {
    const page = await open(locale)
    await showView(page, 2, '.week-col')
    const cols = await page.locator('.role-section').first().locator('.week-col').evaluateAll((els) =>
      els.map((e) => {
        const r = e.getBoundingClientRect()
        return [r.left, r.right]
      }),
    )
    expect(cols.length).toBeGreaterThanOrEqual(4)
    for (let i = 1; i < cols.length; i++) expect(cols[i][0] - cols[i - 1][1]).toBeCloseTo(7.5, 2)

    const clipped = await page.locator('.week-nums').evaluateAll((els) =>
      els.flatMap((nums) =>
        [...nums.children].filter((figure) => {
          const range = document.createRange()
          range.selectNodeContents(figure)
          const text = range.getBoundingClientRect()
          const outer = nums.getBoundingClientRect()
          return text.left < outer.left - 0.5 || text.right > outer.right + 0.5 || text.bottom > outer.bottom + 0.5
        }).map((figure) => figure.textContent),
      ),
    )
    expect(clipped).toStrictEqual([])
  })
})

describe('the tree', () => {
  it('draws nothing of the depth colour under a row’s right border', async () => {
    const page = await open()
    await page.mouse.move(1, 639)
    const row = await box(page.locator('.node-row').first())
    const column = (x: number) =>
      page.screenshot({ clip: { x, y: row.y + 8, width: 1, height: row.height - 16 }, animations: 'disabled' })
    // Past its 38 % the gradient is clear: the border should show what the padding beside it shows.
    const right = Math.ceil(row.x + row.width) - 1
    const border = await column(right)
    const padding = await column(right - 3)
    expect(border.equals(padding)).toBe(true)
  })
})

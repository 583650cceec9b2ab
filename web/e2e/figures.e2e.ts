// Day figures in every view: sums of fractions (0.2 + 2.2 + 0.6 is a hair
// above 3) are shown rounded to 12 significant digits, the same in each view,
// and a bar is as long as the figure its tooltip shows.
import { mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import type { StoredNode } from '../src/main/plan/types'
import type { AppHandle } from './harness'
import { act, launchWorkspace, planFile, snapshotDetails, storedNode, writePlan } from './workspace'

const POLL = { timeout: 10_000 }

function node(id: number, parent: number | null, title: string, fields: Partial<StoredNode> = {}): StoredNode {
  return storedNode(id, parent, { order: id, title, ...fields })
}

// Phase sums to 3.0000000000000004 and Fit to 0.6499999999999999; Odd holds
// a figure of eleven digits, which rounds up to four days.
const kNodes = [
  node(1, null, 'Phase', { placed_at: '2026-03-02' }),
  node(2, 1, 'Walls', { roles: ['dev'], guesstimate_days: 0.2 }),
  node(3, 1, 'Roof', { roles: ['dev'], guesstimate_days: 2.2 }),
  node(4, 1, 'Paint', { roles: ['qa'], guesstimate_days: 0.6 }),
  node(5, null, 'Odd', { guesstimate_days: 3.0000000001, placed_at: '2026-03-09' }),
  node(6, null, 'Fit'),
  node(7, 6, 'Sand', { roles: ['ux'], guesstimate_days: 0.3, placed_at: '2026-03-02' }),
  node(8, 6, 'Seal', { roles: ['ux'], guesstimate_days: 0.35, placed_at: '2026-03-02' }),
]

let app: AppHandle | null = null
let page: Page
beforeEach(async () => {
  const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-figures-')), 'com.quorvel.app')
  writePlan(dataDir, planFile({ next_id: 20, nodes: kNodes, people: [{ id: 10, name: 'Ann', roles: ['ux'], blocks: [] }] }))
  app = await launchWorkspace({ dataDir })
  page = app.page
  await page.clock.setFixedTime(new Date(2026, 2, 4, 12, 0, 0))
})
afterEach(async () => {
  await app?.close()
  app = null
})

const showView = async (index: number, selector: string) => {
  await page.locator('.view-switcher .segmented button').nth(index).click()
  await page.locator(selector).waitFor()
}
const texts = (selector: string) => page.locator(selector).allTextContents()
const squeezed = (selector: string) =>
  page.locator(selector).evaluateAll((els) => els.map((el) => (el.textContent ?? '').replace(/\s+/g, ' ').trim()))

describe('day figures', () => {
  it('in the tree: rollups, the total and both breakdowns', async () => {
    expect(await texts('.node-row .rollup')).toStrictEqual(['Σ 3d', 'Σ 0.2d', 'Σ 2.2d', 'Σ 0.6d', 'Σ 3.0000000001d', 'Σ 0.65d', 'Σ 0.3d', 'Σ 0.35d'])
    expect(await page.locator('.toolbar .total b').textContent()).toBe('Σ 6.6500000001d')
    await page.locator('.toolbar .segmented button', { hasText: 'Role' }).click()
    expect(await squeezed('.breakdown-role')).toStrictEqual(['dev 2.4d', 'qa 0.6d', 'ux 0.65d'])
    await page.locator('.toolbar .segmented button', { hasText: 'Person' }).click()
    expect(await squeezed('.breakdown-role')).toStrictEqual(['Ann 0.65d'])
  })

  it("in the node editor's rollup", async () => {
    await act(page, 'timeline.select', 1)
    expect(await page.locator('.rollup-readout strong').textContent()).toBe('Σ 3d')
  })

  it('on the timeline: tooltips, and bars as long as their tooltips say', async () => {
    await showView(1, '.timeline-pane')
    const bar = (title: string) => page.locator('.bar', { hasText: title })
    expect(await bar('Phase').getAttribute('title')).toBe('Phase\n2026-03-02 · 3d')
    expect(await bar('Phase').evaluate((el) => el.style.width)).toBe(`${3 * 30 - 6}px`)
    expect(await bar('Odd').getAttribute('title')).toBe('Odd\n2026-03-09 · 3.0000000001d')
    expect(await bar('Odd').evaluate((el) => el.style.width)).toBe(`${4 * 30 - 6}px`)
  })

  it('in person-fit: the weekly figures and the summary', async () => {
    await showView(2, '.fit-view')
    // 0.3 + 0.35 is 0.6499999999999999: rounded to one decimal from 0.65.
    const firstWeek = page.locator('.role-section', { hasText: 'ux' }).locator('.week-col').first()
    expect(await firstWeek.locator('.demand-num').textContent()).toBe('0.7d demand')
    await page.locator('.person-card', { hasText: 'Ann' }).click({ position: { x: 5, y: 5 } })
    expect(await page.locator('.fit-summary .meta').textContent()).toBe('2 tasks · Σ 0.65d')
    expect(await texts('.fit-summary .task-days')).toStrictEqual(['0.3d', '0.35d'])
  })

  it('in print: rows and totals agree, filtered or not', async () => {
    await showView(3, '.print-view .page')
    const days = () => squeezed('.doc-row .doc-days')
    expect(await days()).toStrictEqual(['3d', '0.2d', '2.2d', '0.6d', '3.0000000001d', '0.65d', '0.3d', '0.35d'])
    expect(await squeezed('.doc-totals > span')).toContain('Total 6.6500000001d')
    // Filtered by a role: the parent shows the matching days of its rollup.
    await page.locator('.print-bar').nth(2).locator('select').nth(2).selectOption({ label: 'dev' })
    await expect.poll(days, POLL).toStrictEqual(['2.4 of 3d', '0.2d', '2.2d'])
    expect(await squeezed('.doc-totals > span')).toContain('Total 2.4d of 6.6500000001d')
  })

  it('in the history: the scope and the role chips', async () => {
    await page.getByRole('button', { name: 'Save snapshot' }).click()
    const history = page.locator('.view-switcher .icon-btn', { hasText: 'History' })
    await expect.poll(() => history.textContent(), POLL).toContain('History (1)')
    await history.click()
    await page.locator('.snap-expand-toggle').click()
    expect(await snapshotDetails(page)).toStrictEqual([
      ['Scope', '6.6500000001 guesstimate-days total'],
      ['People', 'Ann'],
      ['Roles', 'dev 2.4dux 0.65dqa 0.6d'],
    ])
  })
})

import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { afterEach, describe, expect, it } from 'vitest'
import { PRINT_DEFAULTS } from '../src/main/plan/print'
import type { PrintSettings, StoredNode } from '../src/main/plan/types'
import type { AppHandle } from './harness'
import { calls, clearCalls, launchWorkspace, node, planFile, seedPlan, writePlan } from './workspace'

// Saves of large plans are slow on a loaded machine.
const POLL = { timeout: 10_000 }

let app: AppHandle | null = null
afterEach(async () => {
  await app?.close()
  app = null
})

const DEFAULTS = PRINT_DEFAULTS

function housePlan(print_settings: object): Record<string, unknown> {
  return planFile({
    next_id: 100,
    nodes: [
      node(1, null, 0, { title: 'Build' }),
      node(2, 1, 0, { title: 'Walls', roles: ['dev'], guesstimate_days: 2, placed_at: '2026-03-02', note: 'Brick\nnot wood' }),
      node(3, 1, 1, { title: 'Roof', roles: ['qa'], guesstimate_days: 1.5 }),
      node(4, null, 1, { title: 'Move', roles: ['dev'], guesstimate_days: 3, placed_at: '2026-04-01' }),
    ],
    milestones: [{ id: 20, title: 'Frame', date: '2026-03-10' }],
    people: [{ id: 30, name: 'Ann', roles: ['qa'], blocks: [] }],
    tiers: [{ name: 'Phase', short: '', note: '' }, { name: 'Task', short: 'T', note: '' }],
    note: '# House move\n\nAll of it.',
    auto_snapshot_on_restore: false,
    print: print_settings,
  })
}

async function open(print_settings: object = DEFAULTS): Promise<Page> {
  const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-print-')), 'com.quorvel.app')
  writePlan(dataDir, housePlan(print_settings))
  app = await launchWorkspace({ dataDir })
  await app.page.locator('.view-switcher .segmented button').nth(3).click()
  await app.page.locator('.print-view .page').waitFor()
  return app.page
}

const sent = async (page: Page) =>
  (await calls(page)).filter((c) => c.cmd === 'set_print_settings').map((c) => c.args.settings as PrintSettings)
const storedSettings = () => JSON.parse(readFileSync(join(app!.dataDir, 'plan.json'), 'utf8')).print
const rowTexts = (page: Page) =>
  page.locator('.doc-row').evaluateAll((rows) =>
    rows.map((r) =>
      [...r.children]
        .map((c) => (c.textContent ?? '').replace(/\s+/g, ' ').trim())
        .filter(Boolean)
        .join(' '),
    ),
  )

describe('the print view', () => {
  it('sends the whole settings from every control, the current value too, and the sheet follows', async () => {
    const page = await open()
    const bars = page.locator('.print-bar')
    const cases: [string, number, Partial<PrintSettings>][] = [
      ['Tasks only', 0, { rows: 'leaves' }],
      ['All levels', 0, { rows: 'all' }],
      ['All levels', 0, { rows: 'all' }],
      ['Flat', 0, { layout: 'flat' }],
      ['Tight', 0, { density: 'tight' }],
      ['Full', 0, { tier: 'full' }],
      ['Leaves', 0, { days: 'leaves' }],
    ]
    let expected = { ...DEFAULTS }
    for (const [label, bar, change] of cases) {
      await clearCalls(page)
      await bars.nth(bar).getByRole('button', { name: label, exact: true }).click()
      expected = { ...expected, ...change }
      await expect.poll(() => sent(page), { ...POLL, message: label }).toStrictEqual([expected])
    }
    await expect.poll(() => storedSettings(), POLL).toStrictEqual(expected)
    expect(await page.locator('.page').getAttribute('class')).toBe('page tight flat')
    expect(await rowTexts(page)).toStrictEqual(['Phase Build', 'Task Walls dev 2026-03-02 2d', 'Task Roof qa 1.5d', 'Phase Move dev 2026-04-01 3d'])

    await clearCalls(page)
    await bars.nth(1).getByLabel('Tick boxes').check()
    await bars.nth(0).getByLabel('Page per phase').check()
    await expect.poll(async () => (await sent(page)).map((s) => [s.ticks, s.page_per_phase]), POLL).toStrictEqual([
      [true, false],
      [true, true],
    ])
    await expect.poll(() => page.locator('.doc-tick').count(), POLL).toBe(4)
    expect(await page.locator('.doc-tick.hidden').count()).toBe(1)
  })

  it('filters by part, stage and who, and names the filters in the head', async () => {
    const page = await open()
    const filter = page.locator('.print-bar').nth(2)
    await filter.locator('select').nth(0).selectOption({ label: 'Build' })
    await expect.poll(() => storedSettings().part, POLL).toBe(1)
    await filter.locator('select').nth(1).selectOption({ label: 'Frame → …' })
    await expect.poll(() => storedSettings().stage, POLL).toBe(-20)
    // After the last milestone: only the move is dated there; the walls came before.
    await expect.poll(() => rowTexts(page), POLL).toStrictEqual(['[P] Build'].slice(0, 0))
    await filter.locator('select').nth(1).selectOption({ label: '→ Frame' })
    await filter.locator('select').nth(2).selectOption({ label: 'dev' })
    await expect.poll(() => storedSettings().who, POLL).toBe('r:dev')
    expect(await rowTexts(page)).toStrictEqual(['[P] Build 2 of 3.5d', '[T] Walls dev 2026-03-02 2d'])
    const meta = await page.locator('.doc-meta span').allTextContents()
    expect(meta.slice(1)).toStrictEqual(['Part: Build', 'Stage: → Frame', 'Who: dev'])
    expect(await page.locator('.doc-omitted').textContent()).toContain('1 task has no date')
    expect(await page.locator('.doc-totals > span').allTextContents()).toStrictEqual([
      'Total 2d of 3.5d',
      'Guesstimate-days of effort, not calendar days',
    ])
    await filter.locator('select').nth(2).selectOption({ label: 'Ann' })
    await expect.poll(() => rowTexts(page), POLL).toStrictEqual([])
    expect(await page.locator('.doc-empty').textContent()).toBe('Nothing matches the current filter.')
  })

  it('shows no choice for a stored filter that no entry offers, and the empty entry once it is none', async () => {
    const page = await open({ ...DEFAULTS, part: 99, stage: 77, who: 'p:Nobody' })
    const menus = page.locator('.print-bar').nth(2).locator('select')
    const shown = () =>
      menus.evaluateAll((els) => els.map((el) => {
        const select = el as HTMLSelectElement
        return select.selectedIndex < 0 ? null : select.options[select.selectedIndex].text
      }))
    expect(await shown()).toStrictEqual([null, null, null])

    // An imported plan whose filters are none, while the view stays open.
    const file = join(mkdtempSync(join(tmpdir(), 'quorvel-print-')), 'plain.json')
    writeFileSync(file, JSON.stringify(housePlan(DEFAULTS)))
    app!.answerNextOpen(file)
    await page.locator('.app-header .icon-btn').click()
    await page.locator('.settings-panel .open-plan').click()
    await expect.poll(() => page.locator('.settings-panel').count(), POLL).toBe(0)
    await expect.poll(() => storedSettings().who, POLL).toBe(null)
    await expect.poll(shown, POLL).toStrictEqual(['Whole plan', 'Whole schedule', 'Everyone'])
  })

  it('takes stored values it does not know as the defaults', async () => {
    const page = await open({ ...DEFAULTS, rows: 'sideways', density: 'huge' })
    expect(await page.locator('.page').getAttribute('class')).toBe('page normal')
    await clearCalls(page)
    await page.locator('.print-bar').nth(1).getByLabel('Roles').uncheck()
    await expect.poll(() => sent(page), POLL).toStrictEqual([{ ...DEFAULTS, roles: false }])
  })

  it('prints the sheet alone', async () => {
    const page = await open()
    await page.evaluate(() => {
      const banner = document.createElement('p')
      banner.className = 'error-banner'
      banner.textContent = 'x'
      document.querySelector('.main-pane')?.prepend(banner)
    })
    await page.emulateMedia({ media: 'print' })
    const shown = (selector: string) =>
      page.locator(selector).evaluateAll((els) => els.some((el) => getComputedStyle(el).display !== 'none'))
    for (const hidden of ['.app-header', '.meta', '.error-banner', '.view-switcher', '.toolbar', '.detail-pane', '.splitter'])
      expect(await shown(hidden), hidden).toBe(false)
    expect(await shown('.print-view .page')).toBe(true)
    expect(await page.locator('.sheet-scroll').evaluate((el) => getComputedStyle(el).overflow)).toBe('visible')
    expect(await page.locator('.doc-stripe').first().evaluate((el) => getComputedStyle(el).printColorAdjust)).toBe('exact')
  })

  it('builds far rows when they come into view, and every row before printing', async () => {
    const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-print-')), 'com.quorvel.app')
    writePlan(dataDir, seedPlan(450, 0))
    app = await launchWorkspace({ dataDir })
    const { page } = app
    await page.locator('.view-switcher .segmented button').nth(3).click()
    await expect.poll(() => page.locator('.doc-row').count(), POLL).toBe(200)
    await page.locator('.sheet-scroll').evaluate((el) => el.scrollTo(0, el.scrollHeight))
    await expect.poll(() => page.locator('.doc-row').count(), POLL).toBeGreaterThan(300)
    await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')))
    await expect.poll(() => page.locator('.doc-row').count(), POLL).toBe(450)
  })
})

// The Timeline view driven as a user drives it, against the real dispatcher,
// with the clock pinned to Wednesday 2026-03-04.
import { mkdtempSync, readFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import type { Locator, Page } from 'playwright-core'
import { afterEach, describe, expect, it } from 'vitest'
import type { Milestone, StoredNode } from '../src/main/plan/types'
import type { AppHandle } from './harness'
import { calls, clearCalls, launchWorkspace, planFile, storedNode, writePlan } from './workspace'

let app: AppHandle | null = null
afterEach(async () => {
  await app?.close()
  app = null
})

type Fields = Partial<Omit<StoredNode, 'id' | 'parent_id'>>
const n = (id: number, parent: number | null, title: string, fields: Fields = {}): StoredNode =>
  storedNode(id, parent, { order: id, title, ...fields })

// Build (5 days from Thursday) and Test overlap in the role dev; Docs and
// Later are not placed; Solo is a lone top-level leaf.
const kPlan = [
  n(1, null, 'Phase'),
  n(2, 1, 'Build', { roles: ['dev'], guesstimate_days: 5, placed_at: '2026-03-05' }),
  n(3, 1, 'Test', { roles: ['dev'], guesstimate_days: 2, placed_at: '2026-03-06', note: 'Before release' }),
  n(4, 1, 'Docs'),
  n(5, null, 'Later'),
  n(6, 5, 'Someday'),
  n(7, null, 'Solo', { guesstimate_days: 1 }),
]

async function open(nodes: StoredNode[], milestones: Milestone[] = [], respectWeekends = false): Promise<Page> {
  const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-timeline-')), 'com.quorvel.app')
  const maxId = Math.max(0, ...nodes.map((x) => x.id), ...milestones.map((x) => x.id))
  writePlan(dataDir, planFile({ next_id: maxId, nodes, milestones, respect_weekends: respectWeekends }))
  app = await launchWorkspace({ dataDir })
  const { page } = app
  await page.clock.setFixedTime(new Date(2026, 2, 4, 12, 0, 0))
  await page.locator('.view-switcher .segmented button').nth(1).click()
  await page.locator('.timeline-pane').waitFor()
  await clearCalls(page)
  return page
}

const storedPlan = () => JSON.parse(readFileSync(join(app!.dataDir, 'plan.json'), 'utf8'))
const sidebarRow = (page: Page, title: string) => page.locator('.timeline-sidebar-row', { hasText: title })
const bar = (page: Page, title: string) => page.locator('.bar', { hasText: title })
const changes = async (page: Page) =>
  (await calls(page)).filter((c) => !['list_', 'get_'].some((p) => c.cmd.startsWith(p)))

async function box(locator: Locator) {
  const b = await locator.boundingBox()
  if (!b) throw new Error('not shown')
  return b
}

// As long as a save takes on a loaded machine.
const kWait = { timeout: 20_000 }

// Waits until the change has been sent and the plan re-read.
async function settled(page: Page, count = 1): Promise<void> {
  await expect.poll(async () => (await changes(page)).length, kWait).toBe(count)
  await expect
    .poll(async () => (await calls(page)).filter((c) => c.cmd === 'get_print_settings').length, kWait)
    .toBe(count)
}

describe('the view as it opens', () => {
  it('shows the empty states, and a milestone brings the chart up', async () => {
    const page = await open([])
    expect(await page.locator('.timeline-pane .empty').textContent()).toContain('No plan yet.')
    await page.getByRole('button', { name: 'Hide unplaced' }).click()
    expect(await page.locator('.timeline-pane .empty').textContent()).toContain('turn off "Hide unplaced"')
    expect(await page.locator('.unplaced-note').textContent()).toBe('0 placed')

    await page.getByRole('button', { name: 'Add milestone' }).click()
    const title = page.locator('.add-milestone-row input[type=text]')
    const add = page.locator('.add-milestone-row button')
    expect(await title.evaluate((el) => el === document.activeElement)).toBe(true)
    expect(await page.locator('.add-milestone-row input[type=date]').inputValue()).toBe('2026-03-04')
    expect(await page.locator('.add-milestone-row input[type=date]').getAttribute('max')).toBe('9999-12-31')
    await title.fill('   ')
    expect(await add.isDisabled()).toBe(true)
    await title.press('Enter')
    expect(await changes(page)).toStrictEqual([])
    await title.fill('  Beta ')
    await title.press('Enter')
    await settled(page)
    expect(await changes(page)).toStrictEqual([{ cmd: 'create_milestone', args: { title: 'Beta', date: '2026-03-04' } }])
    await page.locator('.milestone-flag').waitFor()
    expect(await page.locator('.add-milestone-row').count()).toBe(0)
    // Nothing placed, one milestone: 43 days from three days before it.
    expect(await page.locator('.timeline-inner').evaluate((el) => el.style.width)).toBe(`${43 * 30}px`)
    expect(await page.locator('.chrono-day.today-col').textContent()).toContain('4')
  })

  it('folds what has nothing placed, counts the placed and hides the unplaced', async () => {
    const page = await open(kPlan)
    const titles = () => page.locator('.timeline-sidebar-row .title').allTextContents()
    expect(await page.locator('.unplaced-note').textContent()).toBe('2 placed')
    expect(await titles()).toStrictEqual(['Phase', 'Build', 'Test', 'Docs', 'Later', 'Solo'])
    expect(await sidebarRow(page, 'Later').locator('.timeline-hidden-count').textContent()).toContain('(1 hidden)')
    expect(await sidebarRow(page, 'Docs').getAttribute('class')).toContain('dimmed')
    expect(await page.locator('.chart-row').count()).toBe(6)
    expect(await page.locator('.empty-lane').count()).toBe(4)

    await page.getByRole('button', { name: 'Hide unplaced' }).click()
    expect(await titles()).toStrictEqual(['Phase', 'Build', 'Test'])
    await page.getByRole('button', { name: 'Hide unplaced' }).click()
    await page.getByRole('button', { name: 'Expand all' }).click()
    expect(await titles()).toContain('Someday')
    await page.getByRole('button', { name: 'Collapse all' }).click()
    expect(await titles()).toStrictEqual(['Phase', 'Later', 'Solo'])
    expect(await sidebarRow(page, 'Phase').locator('.timeline-hidden-count').textContent()).toContain('(1 hidden)')
    await page.getByRole('button', { name: 'Collapse non-timelined' }).click()
    expect(await titles()).toStrictEqual(['Phase', 'Build', 'Test', 'Docs', 'Later', 'Solo'])
    await sidebarRow(page, 'Later').locator('.chevron').click()
    expect(await titles()).toContain('Someday')
    expect(await changes(page)).toStrictEqual([])
  })

  it('marks conflicts and sizes bars by the weekend rule', async () => {
    const page = await open(kPlan)
    expect(await bar(page, 'Build').getAttribute('class')).toContain('conflict')
    expect(await bar(page, 'Build').locator('.bar-conflict-icon').count()).toBe(1)
    expect(await sidebarRow(page, 'Test').locator('.conflict-badge').count()).toBe(1)
    expect(await bar(page, 'Test').getAttribute('title')).toBe('Test\ndev\n2026-03-06 · 2d\n\nBefore release')
    // The range starts on 2026-03-01: Build starts at offset 4.
    const style = () => bar(page, 'Build').evaluate((el) => [el.style.left, el.style.width])
    expect(await style()).toStrictEqual(['123px', `${5 * 30 - 6}px`])

    await page.getByRole('button', { name: 'Respect weekends' }).click()
    await settled(page)
    expect(await changes(page)).toStrictEqual([{ cmd: 'set_respect_weekends', args: { value: true } }])
    await expect.poll(style, kWait).toStrictEqual(['123px', `${7 * 30 - 6}px`])
    expect(await page.getByRole('button', { name: 'Respect weekends' }).getAttribute('class')).toContain('active')
  })
})

describe('dragging', () => {
  it('moves a bar by whole days and sends the whole node', async () => {
    const page = await open(kPlan)
    const b = await box(bar(page, 'Build'))
    const y = b.y + b.height / 2
    // The tooltip names the day the bar is drawn on, while it is dragged too.
    const tooltip = () => bar(page, 'Build').getAttribute('title')
    await page.mouse.move(b.x + 10, y)
    await page.mouse.down()
    await page.mouse.move(b.x + 10 + 15, y)
    expect((await box(bar(page, 'Build'))).x).toBe(b.x + 30)
    expect(await tooltip()).toBe('Build\ndev\n2026-03-06 · 5d')
    await page.mouse.move(b.x + 10 - 15, y)
    expect((await box(bar(page, 'Build'))).x).toBe(b.x)
    expect(await tooltip()).toBe('Build\ndev\n2026-03-05 · 5d')
    await page.mouse.move(b.x + 10 - 45, y)
    expect((await box(bar(page, 'Build'))).x).toBe(b.x - 30)
    expect(await tooltip()).toBe('Build\ndev\n2026-03-04 · 5d')
    await page.mouse.move(b.x + 10 + 45, y)
    expect(await tooltip()).toBe('Build\ndev\n2026-03-07 · 5d')
    await page.mouse.up()
    await settled(page)
    await expect.poll(tooltip, kWait).toBe('Build\ndev\n2026-03-07 · 5d')
    expect(await changes(page)).toStrictEqual([
      {
        cmd: 'update_node',
        args: { id: 2, title: 'Build', roles: ['dev'], guesstimateDays: 5, note: null, placedAt: '2026-03-07' },
      },
    ])
    expect(storedPlan().nodes[1].placed_at).toBe('2026-03-07')

    // Released where it was pressed: nothing.
    const again = await box(bar(page, 'Build'))
    await page.mouse.move(again.x + 10, y)
    await page.mouse.down()
    await page.mouse.move(again.x + 40, y)
    await page.mouse.move(again.x + 10, y)
    await page.mouse.up()
    expect(await changes(page)).toHaveLength(1)
  })

  it('sends nothing for a drag the system cancels, and keeps the context menu off bars and flags', async () => {
    const page = await open(kPlan, [{ id: 20, title: 'Beta', date: '2026-03-10' }])
    // The system takes the pointer away mid-drag: by a cancel, or by ending the capture.
    const ends = {
      pointercancel: (el: Element) =>
        void el.dispatchEvent(new PointerEvent('pointercancel', { pointerId: 1, bubbles: true, isPrimary: true })),
      lostpointercapture: (el: Element) => el.releasePointerCapture(1),
    }
    for (const [target, end] of [
      ['.bar', 'pointercancel'],
      ['.bar', 'lostpointercapture'],
      ['.milestone-flag', 'pointercancel'],
      ['.milestone-flag', 'lostpointercapture'],
    ] as const) {
      const element = page.locator(target).first()
      const before = await element.getAttribute('style')
      const b = await box(element)
      await page.mouse.move(b.x + 4, b.y + 4)
      await page.mouse.down()
      await page.mouse.move(b.x + 4 + 95, b.y + 4)
      expect(await element.getAttribute('style'), `${target} moves`).not.toBe(before)
      await element.evaluate(ends[end] as (el: Element) => void)
      await page.mouse.move(b.x + 4 + 96, b.y + 4)
      expect(await element.getAttribute('style'), `${target} after ${end}`).toBe(before)
      await page.mouse.up()
    }
    for (const target of ['.bar', '.milestone-flag']) {
      const prevented = await page.locator(target).first().evaluate(
        (el) => !el.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 })),
      )
      expect(prevented, target).toBe(true)
    }
    expect(await bar(page, 'Build').evaluate((el) => el.style.left)).toBe('123px')
    expect(await changes(page)).toStrictEqual([])
  })

  it('places the dragged node on the day dropped on, whichever lane, and ignores stray drops', async () => {
    const page = await open(kPlan)
    const lane = page.locator('.chart-row').nth(1) // Build's lane
    await sidebarRow(page, 'Solo').dragTo(lane, { targetPosition: { x: 5 * 30 + 5, y: 10 } })
    await settled(page)
    expect(await changes(page)).toStrictEqual([
      {
        cmd: 'update_node',
        args: { id: 7, title: 'Solo', roles: [], guesstimateDays: 1, note: null, placedAt: '2026-03-06' },
      },
    ])
    expect(await page.locator('.drop-ghost').count()).toBe(0)
    expect(await page.locator('.chart-row.drop-target').count()).toBe(0)
    expect(await bar(page, 'Build').evaluate((el) => el.style.left)).toBe('123px')

    await page.getByRole('button', { name: 'Add milestone' }).click()
    const title = page.locator('.add-milestone-row input[type=text]')
    // No target but a lane may even accept the drop.
    await page.evaluate(() => {
      const w = window as unknown as { __drops: number }
      w.__drops = 0
      document.addEventListener('drop', () => (w.__drops += 1), true)
    })
    await sidebarRow(page, 'Docs').dragTo(title)
    await sidebarRow(page, 'Docs').dragTo(page.locator('.milestone-row'))
    await sidebarRow(page, 'Docs').dragTo(page.locator('.toolbar'))
    expect(await title.inputValue()).toBe('')
    expect(await page.evaluate(() => (window as unknown as { __drops: number }).__drops)).toBe(0)
    expect(await changes(page)).toHaveLength(1)
  })
})

describe('today', () => {
  it('is taken again at every re-read, also one that changes nothing the view shows', async () => {
    const page = await open(kPlan)
    const today = page.locator('.chrono-day.today-col')
    const lineAtToday = async () => (await box(page.locator('.today-line'))).x === (await box(today)).x
    expect([await today.textContent(), await lineAtToday()]).toStrictEqual(['4', true])
    await page.clock.setFixedTime(new Date(2026, 2, 6, 9, 0, 0))
    await page.getByRole('button', { name: 'Save snapshot' }).click()
    await expect.poll(() => today.textContent(), kWait).toBe('6')
    expect(await lineAtToday()).toBe(true)
  })
})

describe('milestones', () => {
  it('are renamed once on Enter, not on Escape or blanks, dragged by days and deleted', async () => {
    const page = await open(kPlan, [
      { id: 20, title: 'Beta', date: '2026-03-10' },
      { id: 21, title: 'Gamma', date: '2026-03-13' },
    ])
    // Three days apart: two lanes.
    expect(await page.locator('.milestone-row').evaluate((el) => el.style.height)).toBe('52px')
    expect(await page.locator('.timeline-sidebar-milestone-spacer').evaluate((el) => el.style.height)).toBe('52px')
    const flag = page.locator('.milestone-flag', { hasText: 'Beta' })
    const input = page.locator('.milestone-title-input')

    await flag.locator('.milestone-label').dblclick()
    expect(await input.evaluate((el: HTMLInputElement) => el === document.activeElement && el.selectionEnd === 4)).toBe(true)
    await input.fill('Beta 2')
    await input.press('Escape')
    expect(await input.count()).toBe(0)
    await flag.locator('.milestone-label').dblclick()
    await input.fill('   ')
    await input.press('Enter')
    await flag.locator('.milestone-label').dblclick()
    await input.fill('Beta')
    await input.press('Enter')
    expect(await changes(page)).toStrictEqual([])
    await flag.locator('.milestone-label').dblclick()
    await input.fill(' Release ')
    await input.press('Enter')
    await settled(page)
    expect(await changes(page)).toStrictEqual([
      { cmd: 'update_milestone', args: { id: 20, title: 'Release', date: '2026-03-10' } },
    ])

    const moved = page.locator('.milestone-flag', { hasText: 'Release' })
    const b = await box(moved.locator('.milestone-diamond'))
    await page.mouse.move(b.x + 2, b.y + 2)
    await page.mouse.down()
    await page.mouse.move(b.x + 2 + 5 * 30, b.y + 2)
    // Five days on it shares Gamma's day and lanes are worked out again.
    expect(await moved.evaluate((el) => el.style.left)).toBe(`${14 * 30}px`)
    await page.mouse.up()
    await settled(page, 2)
    expect((await changes(page))[1]).toStrictEqual({
      cmd: 'update_milestone',
      args: { id: 20, title: 'Release', date: '2026-03-15' },
    })

    await page.locator('.milestone-flag', { hasText: 'Gamma' }).hover()
    await page.locator('.milestone-flag', { hasText: 'Gamma' }).locator('.milestone-delete').click()
    await settled(page, 3)
    expect((await changes(page))[2]).toStrictEqual({ cmd: 'delete_milestone', args: { id: 21 } })
    expect(storedPlan().milestones.map((m: Milestone) => m.title)).toStrictEqual(['Release'])
  })

  it('open the rename field with the whole title selected, so typing replaces it', async () => {
    const page = await open(kPlan, [{ id: 20, title: 'Beta', date: '2026-03-10' }])
    await page.locator('.milestone-flag .milestone-label').dblclick()
    const input = page.locator('.milestone-title-input')
    expect(
      await input.evaluate((el: HTMLInputElement) => [el.value, el.selectionStart, el.selectionEnd, el === document.activeElement]),
    ).toStrictEqual(['Beta', 0, 4, true])
    await page.keyboard.type('GA')
    await page.keyboard.press('Enter')
    await settled(page)
    expect(await changes(page)).toStrictEqual([{ cmd: 'update_milestone', args: { id: 20, title: 'GA', date: '2026-03-10' } }])
  })
})

describe('a long outline', () => {
  it('draws the rows in view, the sidebar and the chart scrolled together', async () => {
    const nodes = Array.from({ length: 400 }, (_, i) =>
      n(i + 1, null, `Row ${i + 1}`, { placed_at: `2026-03-0${(i % 5) + 2}`, guesstimate_days: 1 }),
    )
    const page = await open(nodes)
    const drawn = await page.locator('.chart-row').count()
    expect(drawn).toBeGreaterThan(5)
    expect(drawn).toBeLessThan(100)
    expect(await page.locator('.timeline-sidebar-row').count()).toBe(drawn)
    await page.locator('.timeline-sidebar').evaluate((el) => el.scrollTo({ top: el.scrollHeight }))
    const last = sidebarRow(page, 'Row 400')
    await last.waitFor()
    const lane = page.locator('.chart-row').last()
    expect(await lane.locator('.bar').textContent()).toContain('Row 400')
    await expect.poll(async () => (await box(lane)).y, kWait).toBe((await box(last)).y)
    expect(await page.locator('.timeline-chart').evaluate((el) => el.scrollTop)).toBe(
      await page.locator('.timeline-sidebar').evaluate((el) => el.scrollTop),
    )
  })
})

describe('dates far apart or unreadable', () => {
  it('opens a plan reaching year 9999 with a bad date, and stays responsive', async () => {
    const page = await open(
      [
        n(1, null, 'Early', { placed_at: '2026-03-02' }),
        n(2, null, 'Far', { placed_at: '9999-12-30', guesstimate_days: 1 }),
        n(3, null, 'Broken', { placed_at: 'next week' }),
      ],
      [{ id: 9, title: 'Someday', date: 'not a date' }],
    )
    expect(await page.locator('.unplaced-note').textContent()).toBe('2 placed')
    expect(await sidebarRow(page, 'Broken').getAttribute('class')).toContain('compact')
    // Millions of days in range, a window of them drawn.
    const cells = await page.locator('.chrono-day').count()
    expect(cells).toBeGreaterThan(10)
    expect(cells).toBeLessThan(200)
    expect(await page.locator('.grid-col').count()).toBe(cells)
    // The unreadable milestone sits at the first day and can still go.
    expect(await page.locator('.milestone-flag').evaluate((el) => el.style.left)).toBe('0px')
    await page.locator('.milestone-flag').hover()
    await page.locator('.milestone-delete').click()
    await settled(page)
    expect(await changes(page)).toStrictEqual([{ cmd: 'delete_milestone', args: { id: 9 } }])
    // Scrolling far draws the days there.
    await page.locator('.timeline-chart').evaluate((el) => el.scrollTo({ left: 300_000 }))
    await expect.poll(() => page.locator('.chrono-day').count(), kWait).toBeGreaterThan(10)
    expect(await page.locator('.chrono-day').count()).toBeLessThan(200)
  })
})

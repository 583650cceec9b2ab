// The Person-fit view and its detail panels, driven through their controls
// against the real dispatcher, with the page's clock pinned to a Tuesday.
import { mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { afterEach, describe, expect, it } from 'vitest'
import type { StoredNode } from '../src/main/plan/types'
import type { AppHandle } from './harness'
import { calls, clearCalls, idle, launchWorkspace, planFile, storedNode, writePlan } from './workspace'

let app: AppHandle | null = null
afterEach(async () => {
  await app?.close()
  app = null
})

interface SeedPerson {
  id: number
  name: string
  roles: string[]
  blocks: { from: string; to: string }[]
}

const node = (id: number, parent: number | null, title: string, fields: Partial<StoredNode> = {}) =>
  storedNode(id, parent, { order: id, title, ...fields })

// Ann holds dev and qa and is out Wednesday to Friday of the first week, so
// dev's six days that week are over her four; nobody holds ux.
const ann: SeedPerson = { id: 5, name: 'Ann', roles: ['dev', 'qa'], blocks: [{ from: '2025-03-05', to: '2025-03-07' }] }
const bo: SeedPerson = { id: 6, name: 'Bo', roles: [], blocks: [] }

function plan(people: SeedPerson[] = [ann, bo], lookPlacedAt = '2025-03-10') {
  return planFile({
    next_id: 6,
    nodes: [
      node(1, null, 'Build'),
      node(2, 1, 'API', { roles: ['dev'], guesstimate_days: 6, placed_at: '2025-03-03' }),
      node(3, 1, 'Look', { roles: ['ux'], guesstimate_days: 2, placed_at: lookPlacedAt }),
      node(4, null, 'Later', { roles: ['docs'], guesstimate_days: 1 }),
    ],
    people,
  })
}

async function open(people?: SeedPerson[], lookPlacedAt?: string): Promise<Page> {
  const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-fit-')), 'com.quorvel.app')
  writePlan(dataDir, plan(people, lookPlacedAt))
  app = await launchWorkspace({ dataDir })
  const { page } = app
  await page.clock.setFixedTime(new Date('2025-03-04T12:00:00'))
  await page.reload()
  await page.waitForFunction(
    () => (window as unknown as { __quorvelWorkspace?: { read(n: string): unknown } }).__quorvelWorkspace?.read('loading') === false,
  )
  await page.locator('.view-switcher .segmented button').nth(2).click()
  await page.locator('.fit-view').waitFor()
  await clearCalls(page)
  return page
}

// The change commands the page sent, reads left out.
async function changes(page: Page) {
  return (await calls(page)).filter((c) => !c.cmd.startsWith('list_') && !c.cmd.startsWith('get_'))
}

// Waits until the runs the page started have read the plan back: the last read answered, not only sent.
async function settled(page: Page, count: number) {
  const poll = { timeout: 10_000 }
  await expect.poll(async () => (await calls(page)).filter((c) => c.cmd === 'get_print_settings').length, poll).toBe(count)
  await expect.poll(() => idle(page), poll).toBe(true)
}

const card = (page: Page, name: string) =>
  page.locator('.person-card').filter({ has: page.locator('.person-name', { hasText: new RegExp(`^${name}$`) }) })

const texts = (page: Page, selector: string) => page.locator(selector).allTextContents()

describe('person-fit people', () => {
  it('adds, renames and removes a person', async () => {
    const page = await open()
    const add = page.locator('.add-person-row input')
    await add.fill('   ')
    expect(await page.locator('.add-person-row button').isDisabled()).toBe(true)
    await add.fill('  Cy  ')
    await add.press('Enter')
    await settled(page, 1)
    expect(await add.inputValue()).toBe('')
    expect(await texts(page, '.person-name')).toEqual(['Ann', 'Bo', 'Cy'])

    await card(page, 'Cy').locator('.person-name').dblclick()
    const input = page.locator('.person-name-input')
    expect(await input.evaluate((el: HTMLInputElement) => [el.selectionStart, el.selectionEnd])).toEqual([0, 2])
    await input.fill(' Cyrus ')
    await input.press('Enter')
    await settled(page, 2)
    await card(page, 'Cyrus').locator('.person-delete').click()
    await settled(page, 3)
    expect(await texts(page, '.person-name')).toEqual(['Ann', 'Bo'])
    expect(await changes(page)).toEqual([
      { cmd: 'create_person', args: { name: 'Cy' } },
      { cmd: 'update_person', args: { id: 7, name: 'Cyrus', roles: [], blocks: [] } },
      { cmd: 'delete_person', args: { id: 7 } },
    ])
  })

  it('adds and removes roles and ranges with the whole person', async () => {
    const page = await open()
    const bob = card(page, 'Bo')
    const roleInput = bob.locator('.tags input')
    await roleInput.fill('  dev ')
    await roleInput.press('Enter')
    await settled(page, 1)
    await roleInput.fill('dev')
    await roleInput.press('Enter')
    const [from, to] = [bob.locator('.add-block-row input').nth(0), bob.locator('.add-block-row input').nth(1)]
    await from.fill('2025-03-20')
    await to.fill('2025-03-18')
    await bob.locator('.add-block-row button').click()
    expect(await from.inputValue()).toBe('2025-03-20')
    // A year below 1000, as a year typed digit by digit passes through, is no date to add.
    await from.fill('0202-03-20')
    await to.fill('2025-03-21')
    expect(await bob.locator('.add-block-row button').isDisabled()).toBe(true)
    await from.fill('2025-03-20')
    await bob.locator('.add-block-row button').click()
    await settled(page, 2)
    expect(await bob.locator('.block-chip').allTextContents()).toEqual([expect.stringMatching(/^Mar 20–Mar 21\s+×\s*$/)])
    await bob.getByRole('button', { name: 'Remove blocked range' }).click()
    await settled(page, 3)
    await bob.getByRole('button', { name: 'Remove dev' }).click()
    await settled(page, 4)
    expect(await changes(page)).toEqual([
      { cmd: 'update_person', args: { id: 6, name: 'Bo', roles: ['dev'], blocks: [] } },
      { cmd: 'update_person', args: { id: 6, name: 'Bo', roles: ['dev'], blocks: [{ from: '2025-03-20', to: '2025-03-21' }] } },
      { cmd: 'update_person', args: { id: 6, name: 'Bo', roles: ['dev'], blocks: [] } },
      { cmd: 'update_person', args: { id: 6, name: 'Bo', roles: [], blocks: [] } },
    ])
  })

  it('shows the refusal of a stored range that ends before it starts', async () => {
    const page = await open([{ ...bo, blocks: [{ from: '2025-03-10', to: '2025-03-01' }] }])
    await card(page, 'Bo').locator('.person-name').dblclick()
    await page.locator('.person-name-input').fill('Bob')
    await page.locator('.person-name-input').press('Enter')
    await expect
      .poll(() => page.locator('.error-banner').textContent())
      .toBe('block end (2025-03-01) must not be before its start (2025-03-10)')
    expect(await texts(page, '.person-name')).toEqual(['Bo'])
  })

  it('keeps a rename and a role removed before the rename was read back', async () => {
    const page = await open()
    await card(page, 'Ann').locator('.person-name').dblclick()
    await page.locator('.person-name-input').fill('Anna')
    // The press leaves the name field, which commits the rename; the click removes the role.
    await page.locator('.person-card').first().getByRole('button', { name: 'Remove qa' }).click()
    await settled(page, 2)
    expect(await changes(page)).toEqual([
      { cmd: 'update_person', args: { id: 5, name: 'Anna', roles: ['dev', 'qa'], blocks: ann.blocks } },
      { cmd: 'update_person', args: { id: 5, name: 'Anna', roles: ['dev'], blocks: ann.blocks } },
    ])
    expect(await card(page, 'Anna').locator('.tag').allTextContents()).toEqual([expect.stringMatching(/^\s*dev\s*×\s*$/)])
  })

  it('lists role cards and links people to roles by name', async () => {
    const page = await open()
    await page.locator('.people-pane .segmented button').nth(1).click()
    expect(await texts(page, '.person-name')).toEqual(['dev', 'docs', 'qa', 'ux'])
    expect(await card(page, 'ux').locator('.unfilled-note').textContent()).toBe('no one can fill this role')
    const input = card(page, 'ux').locator('input')
    await input.fill('  bO ')
    await input.press('Enter')
    await settled(page, 1)
    expect(await input.inputValue()).toBe('')
    await input.fill('Nobody')
    await input.press('Enter')
    await card(page, 'qa').getByRole('button', { name: 'Remove Ann' }).click()
    await settled(page, 2)
    expect(await changes(page)).toEqual([
      { cmd: 'update_person', args: { id: 6, name: 'Bo', roles: ['ux'], blocks: [] } },
      { cmd: 'update_person', args: { id: 5, name: 'Ann', roles: ['dev'], blocks: ann.blocks } },
    ])
    expect(await card(page, 'ux').locator('.tag').allTextContents()).toEqual([expect.stringMatching(/^\s*Bo\s*×\s*$/)])
  })
})

describe('person-fit chart and panels', () => {
  it('marks a week over capacity and a week nobody can fill, and lists both in the overview', async () => {
    const page = await open()
    expect(await texts(page, '.role-section .role-name')).toEqual(['dev', 'qa', 'ux'])
    const weeks = (role: string) =>
      page
        .locator('.role-section')
        .filter({ has: page.locator('.role-name', { hasText: role }) })
        .locator('.week-col')
        .evaluateAll((cols) => cols.map((c) => [c.className.replace('week-col', '').trim(), c.querySelector('.week-nums')?.textContent?.trim()]))
    expect(await weeks('dev')).toEqual([
      ['over', '6d demand4d cap.'],
      ['ok', '0d demand7d cap.'],
      ['ok', '0d demand7d cap.'],
      ['ok', '0d demand7d cap.'],
    ])
    expect((await weeks('ux'))[1]).toEqual(['unfillable', '2d demand0d cap.'])
    expect(await texts(page, '.week-label')).toContain('Mar 3–Mar 9')
    expect(await page.locator('.fit-overview').innerText()).toBe(
      'UNFILLED ROLES\nux — no one can fill this\nOVER CAPACITY\ndev — over capacity 1 of 4 weeks',
    )
  })

  it('isolates a person and a role, with the banner and the summary', async () => {
    const page = await open()
    await card(page, 'Ann').click({ position: { x: 5, y: 5 } })
    expect(await page.locator('.isolate-banner').textContent()).toBe('Showing Ann only')
    expect(await texts(page, '.role-section .role-name')).toEqual(['dev', 'qa'])
    expect(await page.locator('.fit-summary .who').textContent()).toBe('Ann')
    expect(await page.locator('.fit-summary .meta').textContent()).toBe('1 task · Σ 6d')
    expect(await texts(page, '.fit-summary .task-path')).toEqual(['Build → API'])
    expect(await texts(page, '.fit-summary .task-days')).toEqual(['6d'])

    await page.locator('.people-pane .segmented button').nth(1).click()
    expect(await page.locator('.isolate-banner').count()).toBe(0)
    await card(page, 'ux').click({ position: { x: 5, y: 5 } })
    expect(await page.locator('.isolate-banner').textContent()).toBe('Showing ux only')
    expect(await page.locator('.fit-summary .meta').textContent()).toBe('1 task · Σ 2d')
    await page.locator('.view-all').click()
    expect(await page.locator('.pane-title').allTextContents()).toContain('Workload vs. availability, by week')
    expect(await page.locator('.fit-overview').count()).toBe(1)
  })

  it('reads a stored date that is no calendar day as unreadable, here and on the timeline', async () => {
    // The native side stores dates as given; 2025-02-30 must not become Mar 2.
    const page = await open([{ ...bo, roles: ['ux'], blocks: [{ from: '2025-02-30', to: '2025-03-01' }] }], '2025-02-30')
    expect(await card(page, 'Bo').locator('.block-chip').allTextContents()).toEqual([
      expect.stringMatching(/^2025-02-30–Mar 1\s+×\s*$/),
    ])
    expect((await texts(page, '.week-label'))[0]).toBe('Mar 3–Mar 9')
    // Look is not on the calendar, so ux has no demand in any week.
    const ux = page.locator('.role-section').filter({ has: page.locator('.role-name', { hasText: 'ux' }) })
    expect(await ux.locator('.demand-num').allTextContents()).toEqual(['0d demand', '0d demand', '0d demand', '0d demand'])

    await page.locator('.view-switcher .segmented button').nth(1).click()
    expect(await page.locator('.unplaced-note').textContent()).toBe('1 placed')
    expect(await page.locator('.bar').allTextContents()).toEqual([expect.stringContaining('API')])
  })
})

describe('a huge role list', () => {
  it('makes the overview lines as far as the pane is scrolled', async () => {
    const roles = Array.from({ length: 100_000 }, (_, i) => `role-${String(i).padStart(6, '0')}`)
    const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-fit-')), 'com.quorvel.app')
    writePlan(dataDir, planFile({ next_id: 2, nodes: [node(1, null, 'Huge', { roles, guesstimate_days: 2, placed_at: new Date().toISOString().slice(0, 10) })] }))
    app = await launchWorkspace({ dataDir })
    const page = app.page
    await page.locator('.view-switcher .segmented button').nth(2).click()
    const lines = page.locator('.fit-overview .overview-list li')
    await lines.first().waitFor()
    const shown = await lines.count()
    expect(shown).toBeLessThan(1000)
    expect(await lines.first().locator('strong').textContent()).toBe('role-000000')
    const pane = page.locator('.fit-overview')
    await pane.evaluate((el) => (el.scrollTop = el.scrollHeight))
    await expect.poll(() => lines.count()).toBeGreaterThan(shown)
  }, 60_000)
})

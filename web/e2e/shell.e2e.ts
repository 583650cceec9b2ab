import { afterEach, describe, expect, it } from 'vitest'
import type { AppHandle } from './harness'
import { addTopLevel } from './treeControls'
import { act, calls, clearCalls, launchWorkspace, READS, seedPlan, setFailing, value, writePlan } from './workspace'
import { mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

let app: AppHandle | null = null
afterEach(async () => {
  await app?.close()
  app = null
})

function seededDataDir(contents: Record<string, unknown>): string {
  const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-shell-')), 'com.quorvel.app')
  writePlan(dataDir, contents)
  return dataDir
}

describe('start-up', () => {
  it('asks for the program information and reads the whole plan once', async () => {
    app = await launchWorkspace({ dataDir: seededDataDir(seedPlan(3, 2, 'About\n\n# Moon base\n')) })
    const made = (await calls(app.page)).map((c) => c.cmd)
    expect(made.filter((c) => c !== 'app_info')).toStrictEqual(READS)
    expect(made.filter((c) => c === 'app_info')).toHaveLength(1)
    expect(await app.page.title()).toBe('Moon base — Quorvel')
    expect(await value<unknown[]>(app.page, 'nodes')).toHaveLength(3)
    expect((await app.page.locator('.view-switcher .icon-btn').nth(1).textContent())?.trim()).toBe('History (2)')
    expect(await app.page.locator('.view-switcher .segmented button.active').textContent()).toContain('Tree')
  })

  it('titles the document with the product name alone without a heading', async () => {
    app = await launchWorkspace()
    expect(await app.page.title()).toBe('Quorvel')
    await act(app.page, 'detail.updatePlanNote', '# Launch\nrest')
    expect(await app.page.title()).toBe('Launch — Quorvel')
    await act(app.page, 'detail.updatePlanNote', '## Not a title')
    expect(await app.page.title()).toBe('Quorvel')
  })
})

describe('error banner', () => {
  it('shows a failing command with no reads after it, and the next command clears it', async () => {
    app = await launchWorkspace()
    const { page } = app
    await addTopLevel(page, 'Alpha')
    await clearCalls(page)
    // No control of the tree sends an id the plan does not hold.
    await act(page, 'tree.delete', 999)
    expect((await calls(page)).map((c) => c.cmd)).toStrictEqual(['delete_node'])
    expect(await page.locator('.error-banner').textContent()).toBe('no node with id 999')
    expect(await value<{ title: string }[]>(page, 'nodes')).toMatchObject([{ title: 'Alpha' }])

    await addTopLevel(page, 'Beta')
    expect(await page.locator('.error-banner').count()).toBe(0)
    expect(await value<unknown[]>(page, 'nodes')).toHaveLength(2)
  })

  it('keeps the plan as last read when a read fails', async () => {
    app = await launchWorkspace()
    const { page } = app
    await setFailing(page, { list_people: 'people are unavailable' })
    await page.locator('.root-add-row input').fill('Alpha')
    await page.locator('.root-add-row button').click()
    expect(await page.locator('.error-banner').textContent()).toBe('people are unavailable')
    expect(await value<unknown[]>(page, 'nodes')).toHaveLength(0)
  })

  it('shows the first run failing, and still ends loading', async () => {
    app = await launchWorkspace({ failing: { get_plan_note: 'store lock was poisoned by an earlier panic' } })
    expect(await app.page.locator('.error-banner').textContent()).toBe('store lock was poisoned by an earlier panic')
    expect(await value(app.page, 'printSettings')).toBeNull()
  })
})

describe('header', () => {
  it('shows name, version, shell and the data line', async () => {
    app = await launchWorkspace()
    const { page } = app
    await page.locator('.meta').waitFor()
    expect(await page.locator('.app-header h1').textContent()).toBe('Quorvel')
    expect(await page.locator('.app-header .badge').allTextContents()).toStrictEqual(['v0.1.0', 'webkitgtk'])
    expect(await page.locator('.app-header button.icon').count()).toBe(0)
    expect(await page.locator('.meta').textContent()).toBe(`com.quorvel.app · data in ${app.dataDir}`)
    await page.locator('.app-header .icon-btn').click()
    expect(await value(page, 'settingsOpen')).toBe(true)
  })

  it('names the failure when the program information cannot be had', async () => {
    app = await launchWorkspace({ failing: { app_info: 'connection refused' } })
    const { page } = app
    await page.locator('.meta').waitFor()
    expect(await page.locator('.meta').textContent()).toBe('Backend unreachable: connection refused')
    expect(await page.locator('.error-banner').count()).toBe(0)
  })
})

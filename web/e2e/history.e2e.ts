import { afterEach, describe, expect, it } from 'vitest'
import { mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import type { AppHandle } from './harness'
import { act, calls, clearCalls, launchWorkspace, planFile, snapshotDetails, storedNode, value, writePlan } from './workspace'

let app: AppHandle | null = null
afterEach(async () => {
  await app?.close()
  app = null
})

const stored = (id: number, parent: number | null, title: string, roles: string[], days: number | null) =>
  storedNode(id, parent, { title, roles, guesstimate_days: days })

// A snapshot of a small plan, and the live plan changed since: one node
// added, one retitled, a milestone removed, the note edited.
function changedPlan(autoSnapshot: boolean): Record<string, unknown> {
  const then = {
    nodes: [stored(1, null, 'Build', ['pm'], 40), stored(2, 1, 'Code', ['dev', 'qa'], 2), stored(3, 1, 'Design', ['ux'], 1.5)],
    milestones: [{ id: 4, title: 'Beta', date: '2026-04-01' }, { id: 5, title: 'Alpha', date: '2026-02-01' }],
    people: [{ id: 6, name: 'Zoe', roles: ['dev'], blocks: [] }, { id: 7, name: 'Ann', roles: ['ux'], blocks: [] }],
    tiers: [],
    respect_weekends: false,
    note: 'Plan',
  }
  const now = {
    nodes: [then.nodes[0], { ...then.nodes[1], title: 'Code it' }, then.nodes[2], stored(9, 1, 'Test', ['qa'], 1)],
    milestones: [then.milestones[0]],
    people: then.people,
    note: 'Plan, edited',
  }
  return planFile({
    next_id: 10,
    ...now,
    snapshots: [{ id: 8, taken_at: Date.now() - 3 * 3_600_000, label: 'Before tests', data: then }],
    auto_snapshot_on_restore: autoSnapshot,
  })
}

async function launchWith(contents?: Record<string, unknown>): Promise<AppHandle> {
  if (!contents) return launchWorkspace()
  const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-history-')), 'com.quorvel.app')
  writePlan(dataDir, contents)
  return launchWorkspace({ dataDir })
}

const historyButton = (page: Page) => page.locator('.view-switcher .icon-btn').nth(1)
const dialog = (page: Page) => page.locator('.snapshot-history')
const rows = (page: Page) => page.locator('.snap-row')
const labels = (page: Page) => page.locator('.snap-label').allTextContents()
const commands = async (page: Page, name: string) => (await calls(page)).filter((c) => c.cmd === name)

async function openHistory(page: Page): Promise<void> {
  await historyButton(page).click()
  await dialog(page).waitFor()
}

async function saveSnapshot(page: Page, count: number): Promise<void> {
  await page.locator('.view-switcher .icon-btn.primary').click()
  await page.waitForFunction(
    (n) => document.querySelectorAll('.view-switcher .icon-btn')[1]?.textContent?.trim() === `History (${n})`,
    count,
  )
}

describe('the history dialog', () => {
  it('shows the empty state, then snapshots newest first with their age and changes', async () => {
    app = await launchWith()
    const { page } = app
    await openHistory(page)
    expect(await page.locator('.snap-empty').textContent()).toBe(
      'No snapshots yet — "Save snapshot" captures the whole plan as it is right now.',
    )
    expect(await page.locator('.snap-order').count()).toBe(0)
    expect(await page.locator('.modal-foot').textContent()).toBe(
      'Restoring saves your current plan as a new snapshot first — unless nothing would be lost.',
    )
    await page.locator('.modal-close').click()

    await saveSnapshot(page, 1)
    await act(page, 'tree.addChild', null, 'Alpha')
    await saveSnapshot(page, 2)
    await openHistory(page)
    expect(await labels(page)).toStrictEqual(['Untitled snapshot', 'Untitled snapshot'])
    expect(await page.locator('.snap-label.untitled').count()).toBe(2)
    expect(await page.locator('.snap-time').allTextContents()).toStrictEqual(['just now', 'just now'])
    // The newer one equals the live plan; the older lacks the node.
    expect(await rows(page).nth(0).locator('.snap-delta').count()).toBe(0)
    expect(await rows(page).nth(1).locator('.snap-delta.added').textContent()).toBe('+1')
    expect(await page.locator('.snap-summary').allTextContents()).toStrictEqual([
      '1 nodes · 0 milestones · 0 people',
      '0 nodes · 0 milestones · 0 people',
    ])
    const order = page.locator('.snap-order')
    expect([await order.textContent(), await order.getAttribute('title')]).toStrictEqual(['Newest first', 'Show oldest first'])
    await order.click()
    expect((await order.textContent())?.trim()).toBe('Oldest first')
    expect(await page.locator('.snap-summary').first().textContent()).toBe('0 nodes · 0 milestones · 0 people')
  })

  it('renames once on Enter, sends nothing on Escape, and null for blanks', async () => {
    app = await launchWith(changedPlan(true))
    const { page } = app
    await openHistory(page)
    await clearCalls(page)
    const label = page.locator('.snap-label')
    const input = page.locator('.snap-label-input')

    await label.dblclick()
    expect(await input.inputValue()).toBe('Before tests')
    expect(await input.evaluate((el: HTMLInputElement) => [document.activeElement === el, el.selectionStart, el.selectionEnd])).toStrictEqual([true, 0, 12])
    await input.fill('  First  ')
    await input.press('Enter')
    await page.waitForFunction(() => document.querySelector('.snap-label')?.textContent === 'First')
    expect((await commands(page, 'rename_snapshot')).map((c) => c.args)).toStrictEqual([{ id: 8, label: 'First' }])

    await label.dblclick()
    await input.fill('Not this')
    await input.press('Escape')
    await label.waitFor()
    // Leaving what Escape closed sends nothing either.
    await page.locator('.modal-head h2').click()
    expect(await commands(page, 'rename_snapshot')).toHaveLength(1)
    expect(await labels(page)).toStrictEqual(['First'])

    await label.dblclick()
    await input.fill('   ')
    await page.locator('.modal-head h2').click()
    await page.locator('.snap-label.untitled').waitFor()
    expect((await commands(page, 'rename_snapshot')).map((c) => c.args.label)).toStrictEqual(['First', null])
    expect(await labels(page)).toStrictEqual(['Untitled snapshot'])
  })

  it('shows what changed since the snapshot, and its details when expanded', async () => {
    app = await launchWith(changedPlan(true))
    const { page } = app
    await openHistory(page)
    expect(await page.locator('.snap-time').textContent()).toBe('3h ago')
    const chips = page.locator('.snap-delta')
    expect(await chips.evaluateAll((els) => els.map((el) => [el.className, el.textContent]))).toStrictEqual([
      ['snap-delta added', '+1'],
      ['snap-delta removed', '−1'],
      ['snap-delta changed', '~1 changed'],
      ['snap-delta changed', 'note edited'],
    ])
    expect(await page.locator('.snap-summary').textContent()).toBe('3 nodes · 2 milestones · 2 people')

    const toggle = page.locator('.snap-expand-toggle')
    expect(await toggle.getAttribute('aria-label')).toBe('Expand')
    expect(await page.locator('.snap-details').count()).toBe(0)
    await toggle.click()
    expect(await toggle.getAttribute('aria-label')).toBe('Collapse')
    expect(await snapshotDetails(page)).toStrictEqual([
      ['Scope', '3.5 guesstimate-days total'],
      ['People', 'AnnZoe'],
      ['Roles', 'dev 2dqa 2dux 1.5d'],
      ['Milestones', 'AlphaBeta'],
    ])
    await toggle.click()
    expect(await page.locator('.snap-details').count()).toBe(0)
  })

  it('deletes at once and keeps the dialog open', async () => {
    app = await launchWith(changedPlan(true))
    const { page } = app
    await saveSnapshot(page, 2)
    await openHistory(page)
    await rows(page).nth(1).locator('.snap-actions .danger').click()
    await page.waitForFunction(() => document.querySelectorAll('.snap-row').length === 1)
    expect(await labels(page)).toStrictEqual(['Untitled snapshot'])
    expect(await dialog(page).count()).toBe(1)
  })

  it('restores with automatic snapshots on: the live plan is kept first, the dialog closes', async () => {
    app = await launchWith(changedPlan(true))
    const { page } = app
    await act(page, 'timeline.select', 2)
    await openHistory(page)
    await page.locator('.snap-actions .restore').click()
    await dialog(page).waitFor({ state: 'detached' })
    expect((await value<{ title: string }[]>(page, 'nodes')).map((n) => n.title)).toStrictEqual(['Build', 'Code', 'Design'])
    expect(await value(page, 'selectedId')).toBeNull()
    await openHistory(page)
    expect(await labels(page)).toStrictEqual(['Untitled snapshot', 'Before tests'])
    expect(await rows(page).nth(1).locator('.snap-delta').count()).toBe(0)
  })

  it('warns while automatic snapshots are off, turns them on, and restores without keeping the plan', async () => {
    app = await launchWith(changedPlan(false))
    const { page } = app
    await openHistory(page)
    const foot = page.locator('.modal-foot')
    expect(await foot.getAttribute('class')).toBe('modal-foot warn')
    expect(await foot.textContent()).toBe(
      'Automatic snapshots are off for this plan — restoring will not save your current state first. Turn them on',
    )
    await page.locator('.snap-actions .restore').click()
    await dialog(page).waitFor({ state: 'detached' })
    expect(await value<unknown[]>(page, 'snapshots')).toHaveLength(1)
    expect(await value<unknown[]>(page, 'nodes')).toHaveLength(3)

    await act(page, 'tree.addChild', null, 'After')
    await openHistory(page)
    await clearCalls(page)
    await foot.locator('.link-btn').click()
    await page.waitForFunction(() => !document.querySelector('.modal-foot.warn'))
    expect((await calls(page)).map((c) => c.cmd)[0]).toBe('enable_auto_snapshot_on_restore')
    expect(await foot.textContent()).toBe('Restoring saves your current plan as a new snapshot first — unless nothing would be lost.')
    await page.locator('.snap-actions .restore').click()
    await dialog(page).waitFor({ state: 'detached' })
    expect(await value<unknown[]>(page, 'snapshots')).toHaveLength(2)
  })

  it('closes on the close button and on a click that begins and ends on the backdrop only', async () => {
    app = await launchWith(changedPlan(true))
    const { page } = app
    await openHistory(page)
    await page.locator('.snap-summary').click()
    await page.keyboard.press('Escape')
    // A drag from inside the box that ends on the backdrop.
    const box = (await page.locator('.modal').boundingBox())!
    await page.mouse.move(box.x + 20, box.y + 20)
    await page.mouse.down()
    await page.mouse.move(5, 5)
    await page.mouse.up()
    expect(await dialog(page).count()).toBe(1)
    await page.mouse.click(5, 5)
    expect(await dialog(page).count()).toBe(0)
    await openHistory(page)
    await page.locator('.modal-close').click()
    expect(await dialog(page).count()).toBe(0)
  })
})

describe('the snapshot list the page holds', () => {
  // What a full read answers now, in the page's form; the recorder forgets it.
  async function fullRead(page: Page): Promise<unknown[]> {
    const list = await page.evaluate(async () => {
      const answer = (await window.__QUORVEL_INTERNALS__!.invoke('list_snapshots', {})) as {
        id: number
        taken_at: number
        label: string | null
        data: unknown
      }[]
      return answer.map((s) => ({ id: s.id, takenAt: s.taken_at, label: s.label, data: s.data }))
    })
    await clearCalls(page)
    return list
  }

  it('equals a full read after every snapshot command, read again only after a restore that took an automatic snapshot', async () => {
    app = await launchWith(changedPlan(true))
    const { page } = app
    await clearCalls(page)
    const steps: [string, [string, ...unknown[]], boolean][] = [
      ['take', ['saveSnapshot'], false],
      ['rename', ['history.rename', 8, 'Renamed'], false],
      ['clear the label', ['history.rename', 11, null], false],
      ['edit the plan', ['tree.rename', 1, 'Build it'], false],
      ['restore, keeping the edited plan', ['history.restore', 8], true],
      ['restore the same again', ['history.restore', 8], false],
      ['restore the kept plan', ['history.restore', 12], false],
      ['take while a snapshot holds the plan', ['saveSnapshot'], false],
      ['delete', ['history.delete', 11], false],
      ['delete the first', ['history.delete', 8], false],
    ]
    for (const [step, [path, ...args], read] of steps) {
      await act(page, path, ...args)
      const readIt = (await calls(page)).some((c) => c.cmd === 'list_snapshots')
      const held = [await value(page, 'error'), readIt, await value(page, 'snapshots')]
      expect([step, ...held]).toStrictEqual([step, null, read, await fullRead(page)])
    }
    expect((await value<{ id: number }[]>(page, 'snapshots')).map((s) => s.id)).toStrictEqual([12, 13])
  })
})

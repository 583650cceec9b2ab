import { afterEach, describe, expect, it } from 'vitest'
import type { AppHandle } from './harness'
import { addChildTo, addTopLevel, deleteRow, selectRow, treeRow } from './treeControls'
import { act, actTogether, calls, launchWorkspace, value } from './workspace'

let app: AppHandle | null = null
afterEach(async () => {
  await app?.close()
  app = null
})

const tabs = (a: AppHandle) =>
  a.page.locator('.detail-tabs .tab').evaluateAll((els) =>
    els.map((el) => `${el.textContent?.trim()}${el.classList.contains('active') ? '*' : ''}${(el as HTMLButtonElement).disabled ? '-' : ''}`),
  )

describe('detail tabs', () => {
  it('follow the selection and the view', async () => {
    app = await launchWorkspace()
    const { page } = app
    await addTopLevel(page, 'Parent')
    await addChildTo(page, 'Parent', 'Child')
    expect(await tabs(app)).toStrictEqual(['Plan*', 'Selected-'])

    await selectRow(page, 'Child')
    expect(await tabs(app)).toStrictEqual(['Plan', 'Selected*'])
    await page.locator('.detail-tabs .tab').first().click()
    await selectRow(page, 'Child')
    expect(await tabs(app)).toStrictEqual(['Plan*', 'Selected'])

    await page.locator('.view-switcher .segmented button').nth(2).click()
    expect(await tabs(app)).toStrictEqual(['Plan', 'Selected*'])
    expect(await value(page, 'detailContent')).toBe('fit-overview')

    await page.locator('.view-switcher .segmented button').nth(3).click()
    expect(await tabs(app)).toStrictEqual(['Plan*'])
    await page.locator('.view-switcher .segmented button').nth(0).click()
    expect(await tabs(app)).toStrictEqual(['Plan', 'Selected*'])
    expect(await value(page, 'detailContent')).toBe('node')
  })

  it('fall back to the plan note when the selected node goes', async () => {
    app = await launchWorkspace()
    const { page } = app
    await addTopLevel(page, 'Parent')
    await addChildTo(page, 'Parent', 'Child')
    await addTopLevel(page, 'Other')
    await selectRow(page, 'Child')
    await deleteRow(page, 'Parent')
    expect(await value(page, 'selectedId')).toBe(2)
    expect(await value(page, 'detailContent')).toBe('plan-note')
    expect(await tabs(app)).toStrictEqual(['Plan*', 'Selected-'])

    await selectRow(page, 'Other')
    await deleteRow(page, 'Other')
    expect(await value(page, 'selectedId')).toBeNull()
  })
})

describe('two changes of one record in a row', () => {
  it('keeps a rename whose reads had not arrived when the next change was sent', async () => {
    app = await launchWorkspace()
    const { page } = app
    await addTopLevel(page, 'Old name')
    await treeRow(page, 'Old name').locator('.node-title').dblclick()
    await page.locator('.title-input').fill('New name')
    // The rename commits; the timeline sends the same node at once after it.
    await page.evaluate(() => {
      const field = document.querySelector('.title-input') as HTMLInputElement
      field.dispatchEvent(new KeyboardEvent('keyup', { key: 'Enter', bubbles: true }))
      const ws = (window as unknown as { __quorvelWorkspace: { raise(path: string, ...args: unknown[]): Promise<unknown> } })
        .__quorvelWorkspace
      return ws.raise('timeline.reschedule', 1, '2026-03-02')
    })
    await expect.poll(() => value(page, 'nodes')).toMatchObject([{ title: 'New name', placedAt: '2026-03-02' }])
  })

  it.each([
    ['keeps a person rename when a role is added right after', { roles: ['qa'] }, { name: 'Annabel', roles: ['qa'] }],
    ['keeps a change that sets a field back to its value from before the first', { name: 'Ann' }, { name: 'Ann', roles: [] }],
  ])('%s', async (_, second, expected) => {
    app = await launchWorkspace()
    const { page } = app
    await act(page, 'personFit.addPerson', 'Ann')
    const id = (await value<{ id: number }[]>(page, 'people'))[0].id
    await actTogether(page, [
      ['personFit.updatePerson', id, { name: 'Annabel' }],
      ['personFit.updatePerson', id, second],
    ])
    expect(await value(page, 'people')).toStrictEqual([{ id, ...expected, blocks: [] }])
  })

  it('keeps the second change when the first is refused', async () => {
    app = await launchWorkspace()
    const { page } = app
    await addTopLevel(page, 'Kept title')
    // The tree never sends a blank title; the handler meets one all the same.
    await actTogether(page, [
      ['tree.rename', 1, '   '],
      ['timeline.reschedule', 1, '2026-03-02'],
    ])
    expect(await value(page, 'nodes')).toMatchObject([{ title: 'Kept title', placedAt: '2026-03-02' }])
    const updates = (await calls(page)).filter((c) => c.cmd === 'update_node').map((c) => c.args)
    expect(updates).toStrictEqual([
      { id: 1, title: '   ', roles: [], guesstimateDays: null, note: null, placedAt: null },
      { id: 1, title: 'Kept title', roles: [], guesstimateDays: null, note: null, placedAt: '2026-03-02' },
    ])
  })
})

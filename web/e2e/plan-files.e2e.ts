import { afterEach, describe, expect, it } from 'vitest'
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import type { AppHandle } from './harness'
import { act, calls, clearCalls, launchWorkspace, READS_KEEPING_SNAPSHOTS, value } from './workspace'

let app: AppHandle | null = null
afterEach(async () => {
  await app?.close()
  app = null
})

const filters = [{ name: 'Quorvel plan', extensions: ['json'] }]
const scratch = () => mkdtempSync(join(tmpdir(), 'quorvel-files-'))
const titles = async (a: AppHandle) => (await value<{ title: string }[]>(a.page, 'nodes')).map((n) => n.title)

async function openSettings(a: AppHandle): Promise<void> {
  await a.page.locator('.app-header .icon-btn').click()
  expect(await value(a.page, 'settingsOpen')).toBe(true)
}

describe('Save plan as…', () => {
  it('writes the exported text to the chosen file and keeps Settings open', async () => {
    app = await launchWorkspace()
    await act(app.page, 'tree.addChild', null, 'Alpha')
    await openSettings(app)
    const target = join(scratch(), 'out.json')
    app.answerNextSave(target)
    await clearCalls(app.page)
    await act(app.page, 'settings.savePlanAs')

    expect(readFileSync(target, 'utf8')).toBe(readFileSync(join(app.dataDir, 'plan.json'), 'utf8'))
    expect(app.dialogCalls).toStrictEqual([{ cmd: 'plugin:dialog|save', args: { options: { defaultPath: 'plan.json', filters } } }])
    expect((await calls(app.page)).map((c) => c.cmd)).toStrictEqual([
      'export_plan',
      'plugin:dialog|save',
      'write_text_file',
      ...READS_KEEPING_SNAPSHOTS,
    ])
    expect(await value(app.page, 'settingsOpen')).toBe(true)
  })

  it('writes nothing and shows nothing when the dialog is cancelled', async () => {
    app = await launchWorkspace()
    app.answerNextSave(null)
    await clearCalls(app.page)
    await act(app.page, 'settings.savePlanAs')
    expect((await calls(app.page)).map((c) => c.cmd)).toStrictEqual(['export_plan', 'plugin:dialog|save', ...READS_KEEPING_SNAPSHOTS])
    expect(await app.page.locator('.error-banner').count()).toBe(0)
  })

  it('shows a refused write in the banner', async () => {
    app = await launchWorkspace()
    const dir = scratch()
    app.answerNextSave(join(dir, 'missing', 'out.json'))
    await act(app.page, 'settings.savePlanAs')
    expect(await app.page.locator('.error-banner').textContent()).toMatch(/ \(os error 2\)$/)
    expect(existsSync(join(dir, 'missing'))).toBe(false)
  })
})

describe('Open plan…', () => {
  it('replaces the plan with the chosen file, closes Settings and names the file in the header', async () => {
    app = await launchWorkspace()
    const { page } = app
    await act(page, 'tree.addChild', null, 'Alpha')
    const saved = join(scratch(), 'alpha.json')
    app.answerNextSave(saved)
    await act(page, 'settings.savePlanAs')
    await act(page, 'tree.addChild', null, 'Beta')
    await act(page, 'timeline.select', 2)
    expect(await titles(app)).toStrictEqual(['Alpha', 'Beta'])

    await openSettings(app)
    app.answerNextOpen(saved)
    await act(page, 'settings.openPlan')
    expect(await titles(app)).toStrictEqual(['Alpha'])
    expect(await value(page, 'settingsOpen')).toBe(false)
    expect(await value(page, 'selectedId')).toBe(2)
    expect(await page.locator('.meta').textContent()).toBe(
      `com.quorvel.app · data in ${app.dataDir} · imported from ${saved}`,
    )
    expect(await page.locator('.meta-source').textContent()).toBe(` · imported from ${saved}`)
    expect(app.dialogCalls.at(-1)).toStrictEqual({
      cmd: 'plugin:dialog|open',
      args: { options: { multiple: false, directory: false, filters } },
    })
  })

  it('imports nothing and keeps Settings open when the dialog is cancelled', async () => {
    app = await launchWorkspace()
    await act(app.page, 'tree.addChild', null, 'Alpha')
    await openSettings(app)
    app.answerNextOpen(null)
    await clearCalls(app.page)
    await act(app.page, 'settings.openPlan')
    expect((await calls(app.page)).map((c) => c.cmd)).toStrictEqual(['plugin:dialog|open', ...READS_KEEPING_SNAPSHOTS])
    expect(await value(app.page, 'settingsOpen')).toBe(true)
    expect(await titles(app)).toStrictEqual(['Alpha'])
  })

  it('leaves Settings open with the refusal in the banner', async () => {
    app = await launchWorkspace()
    await act(app.page, 'tree.addChild', null, 'Alpha')
    const newer = join(scratch(), 'newer.json')
    writeFileSync(newer, '{"schema_version": 2}')
    await openSettings(app)
    app.answerNextOpen(newer)
    await act(app.page, 'settings.openPlan')
    expect(await app.page.locator('.error-banner').textContent()).toBe(
      'plan file is from a newer version (format 2, this app reads 1)',
    )
    expect(await value(app.page, 'settingsOpen')).toBe(true)
    expect(await app.page.locator('.meta-source').count()).toBe(0)
    expect(await titles(app)).toStrictEqual(['Alpha'])
  })
})

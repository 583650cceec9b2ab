import { afterEach, describe, expect, it } from 'vitest'
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import type { Locator, Page } from 'playwright-core'
import type { AppHandle } from './harness'
import { act, answered, calls, clearCalls, launchWorkspace, READS_KEEPING_SNAPSHOTS, value } from './workspace'

let app: AppHandle | null = null
afterEach(async () => {
  await app?.close()
  app = null
})

const filters = [{ name: 'Quorvel plan', extensions: ['json'] }]
const scratch = () => mkdtempSync(join(tmpdir(), 'quorvel-files-'))
const titles = async (a: AppHandle) => (await value<{ title: string }[]>(a.page, 'nodes')).map((n) => n.title)

async function openSettings(a: AppHandle): Promise<void> {
  if ((await a.page.locator('.settings-panel').count()) > 0) return
  await a.page.locator('.app-header .icon-btn').click()
  await a.page.locator('.settings-panel').waitFor()
}

// Clicks a control of the Settings dialog (opening it first) and waits for
// the run it starts: its last read, or its message in the banner.
async function clickAndSettle(a: AppHandle, selector: string): Promise<void> {
  await openSettings(a)
  const before = await mark(a.page)
  await a.page.locator(`.settings-panel ${selector}`).click()
  await settle(a.page, before)
}

const mark = async (page: Page) => (await answered(page)).length

// Until the last read of a run started after `before` has been answered (the
// page applies it at once), or a message is in the banner.
async function settle(page: Page, before: number): Promise<void> {
  await page.waitForFunction(
    (n) =>
      (window as unknown as { __answered: string[] }).__answered.slice(n).includes('get_print_settings') ||
      document.querySelector('.error-banner') !== null,
    before,
  )
}

// Adds each tier through the add row, one answer at a time.
async function addTiers(page: Page, names: string[]): Promise<void> {
  for (const name of names) {
    const before = await mark(page)
    await page.locator('.add-tier-row input').fill(name)
    await page.locator('.add-tier-row input').press('Enter')
    await settle(page, before)
  }
}

describe('Save plan as…', () => {
  it('writes the exported text to the chosen file and keeps Settings open', async () => {
    app = await launchWorkspace()
    await act(app.page, 'tree.addChild', null, 'Alpha')
    await openSettings(app)
    const target = join(scratch(), 'out.json')
    app.answerNextSave(target)
    await clearCalls(app.page)
    await clickAndSettle(app, '.save-plan-as')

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
    await clickAndSettle(app, '.save-plan-as')
    expect((await calls(app.page)).map((c) => c.cmd)).toStrictEqual(['export_plan', 'plugin:dialog|save', ...READS_KEEPING_SNAPSHOTS])
    expect(await app.page.locator('.error-banner').count()).toBe(0)
  })

  it('shows a refused write in the banner', async () => {
    app = await launchWorkspace()
    const dir = scratch()
    app.answerNextSave(join(dir, 'missing', 'out.json'))
    await clickAndSettle(app, '.save-plan-as')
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
    await clickAndSettle(app, '.save-plan-as')
    await act(page, 'tree.addChild', null, 'Beta')
    await act(page, 'timeline.select', 2)
    expect(await titles(app)).toStrictEqual(['Alpha', 'Beta'])

    await openSettings(app)
    app.answerNextOpen(saved)
    await clickAndSettle(app, '.open-plan')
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
    await clickAndSettle(app, '.open-plan')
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
    await clickAndSettle(app, '.open-plan')
    expect(await app.page.locator('.error-banner').textContent()).toBe(
      'plan file is from a newer version (format 2, this app reads 1)',
    )
    expect(await value(app.page, 'settingsOpen')).toBe(true)
    expect(await app.page.locator('.meta-source').count()).toBe(0)
    expect(await titles(app)).toStrictEqual(['Alpha'])
  })
})

describe('node tiers', () => {
  const tierNames = (page: Page) => page.locator('.tier-row .tier-name-input').evaluateAll((els) => els.map((el) => (el as HTMLInputElement).value))
  const sentTiers = async (page: Page) => (await calls(page)).filter((c) => c.cmd === 'set_tiers').map((c) => c.args.tiers)
  // Empties a tier's name field and leaves it: refused, with the field kept empty.
  const refuseEmptyName = async (page: Page, field: Locator) => {
    await field.fill('')
    const before = await mark(page)
    await field.blur()
    await settle(page, before)
    expect(await page.locator('.error-banner').textContent()).toBe('a tier name must not be empty')
    expect(await field.inputValue()).toBe('')
  }

  it('adds, edits, moves and removes tiers, sending the whole list each time', async () => {
    app = await launchWorkspace()
    const { page } = app
    await openSettings(app)
    expect(await page.locator('.settings-empty').textContent()).toBe('No tiers configured — unrestricted depth.')
    const field = page.locator('.add-tier-row input')
    const add = page.locator('.add-tier-row button')
    expect(await add.isDisabled()).toBe(true)
    await field.fill('   ')
    expect(await add.isDisabled()).toBe(true)

    await clearCalls(page)
    await field.fill('  Epic ')
    let before = await mark(page)
    await field.press('Enter')
    await settle(page, before)
    expect(await field.inputValue()).toBe('')
    before = await mark(page)
    await field.fill('Story')
    await add.click()
    await settle(page, before)
    expect(await tierNames(page)).toStrictEqual(['Epic', 'Story'])
    expect(await sentTiers(page)).toStrictEqual([
      [{ name: 'Epic', short: '', note: '' }],
      [{ name: 'Epic', short: '', note: '' }, { name: 'Story', short: '', note: '' }],
    ])

    // The short code's placeholder follows the name as it is typed; nothing is sent until Enter or leaving.
    const second = page.locator('.tier-row').nth(1)
    const short = second.locator('.tier-short-input')
    expect(await short.getAttribute('placeholder')).toBe('S')
    await second.locator('.tier-name-input').fill('ändern')
    expect(await short.getAttribute('placeholder')).toBe('Ä')
    await second.locator('.tier-name-input').fill('')
    expect(await short.getAttribute('placeholder')).toBe('')
    await second.locator('.tier-name-input').fill('Task')
    await clearCalls(page)
    await short.fill('TK9')
    expect(await short.inputValue()).toBe('TK9')
    await short.press('End')
    await page.keyboard.type('X')
    expect(await short.inputValue()).toBe('TK9')
    await second.locator('.tier-note-input').fill('One sitting')
    // Leaving each field sent the list; the re-reads kept what was typed next.
    expect(await sentTiers(page)).toStrictEqual([
      [{ name: 'Epic', short: '', note: '' }, { name: 'Task', short: '', note: '' }],
      [{ name: 'Epic', short: '', note: '' }, { name: 'Task', short: 'TK9', note: '' }],
    ])
    before = await mark(page)
    await second.locator('.tier-note-input').press('Enter')
    await settle(page, before)
    expect((await sentTiers(page)).at(-1)).toStrictEqual([
      { name: 'Epic', short: '', note: '' },
      { name: 'Task', short: 'TK9', note: 'One sitting' },
    ])

    const up = (i: number) => page.locator('.tier-row').nth(i).locator('.tier-up')
    const down = (i: number) => page.locator('.tier-row').nth(i).locator('.tier-down')
    expect([await up(0).isDisabled(), await down(0).isDisabled(), await up(1).isDisabled(), await down(1).isDisabled()]).toStrictEqual([
      true,
      false,
      false,
      true,
    ])
    await page.locator('.modal-head h2').click()
    before = await mark(page)
    await down(0).click()
    await settle(page, before)
    expect(await tierNames(page)).toStrictEqual(['Task', 'Epic'])
    before = await mark(page)
    await page.locator('.tier-row').nth(1).locator('.danger').click()
    await settle(page, before)
    expect(await tierNames(page)).toStrictEqual(['Task'])

    // What the native side stores is what the dialog shows after the re-read.
    const stored = await page.evaluate(() =>
      (window as unknown as { __QUORVEL_INTERNALS__: { invoke(c: string, a: object): Promise<unknown> } }).__QUORVEL_INTERNALS__.invoke('list_tiers', {}),
    )
    expect(stored).toStrictEqual([{ name: 'Task', short: 'TK9', note: 'One sitting' }])
    await page.locator('.modal-close').click()
    await openSettings(app)
    expect(await tierNames(page)).toStrictEqual(['Task'])
    expect(await page.locator('.tier-row .tier-note-input').inputValue()).toBe('One sitting')
  })

  it('keeps a refused edit in the dialog with the message in the banner', async () => {
    app = await launchWorkspace()
    const { page } = app
    await openSettings(app)
    await addTiers(page, ['Epic', 'Story'])
    const first = page.locator('.tier-row .tier-name-input').first()
    await refuseEmptyName(page, first)

    // The mended name is sent and read back before the next edit, so that its
    // re-read cannot land after the refusal below and show the stored rows.
    const before = await mark(page)
    await first.fill('Epic')
    await first.press('Tab')
    await page.waitForFunction(
      (n) => (window as unknown as { __answered: string[] }).__answered.slice(n).includes('get_print_settings'),
      before,
    )
    await addTiers(page, ['Story'])
    // The banner of the refusal before may still stand: the refusal and its kept rows are waited for.
    await expect.poll(() => page.locator('.error-banner').textContent()).toBe('duplicate tier name: Story')
    await expect.poll(() => tierNames(page)).toStrictEqual(['Epic', 'Story', 'Story'])
    expect(await value(page, 'tiers')).toStrictEqual([
      { name: 'Epic', short: '', note: '' },
      { name: 'Story', short: '', note: '' },
    ])
  })

  it('shows the stored tiers again after any later re-read, but for the field being typed in', async () => {
    app = await launchWorkspace()
    const { page } = app
    await openSettings(app)
    await addTiers(page, ['Epic', 'Task'])
    const second = page.locator('.tier-row .tier-name-input').nth(1)
    await refuseEmptyName(page, second)

    // A command that leaves the tiers as they are: its re-read restores the
    // stored list, except the field with the focus, which keeps what is typed.
    const note = page.locator('.tier-row .tier-note-input').first()
    await note.fill('typed, not sent')
    await act(page, 'tree.addChild', null, 'Elsewhere')
    expect(await page.locator('.error-banner').count()).toBe(0)
    expect(await tierNames(page)).toStrictEqual(['Epic', 'Task'])
    expect(await note.evaluate((el: HTMLInputElement) => [el.value, el === document.activeElement])).toStrictEqual([
      'typed, not sent',
      true,
    ])
  })
})

describe('language and help', () => {
  it('switches the language at once and keeps it over a restart', async () => {
    app = await launchWorkspace()
    await openSettings(app)
    const select = app.page.locator('.settings-panel select')
    expect(await select.locator('option').evaluateAll((els) => els.map((el) => [(el as HTMLOptionElement).value, el.textContent]))).toStrictEqual([
      ['en', 'English'],
      ['ru', 'Русский'],
      ['eo', 'Eo (debug)'],
    ])
    expect(await select.inputValue()).toBe('en')
    await select.selectOption('ru')
    expect(await app.page.locator('.settings-panel .modal-head h2').textContent()).toBe('Настройки')

    await app.restart()
    await app.page.locator('.app-header .icon-btn').click()
    expect(await app.page.locator('.settings-panel .modal-head h2').textContent()).toBe('Настройки')
    expect(await app.page.locator('.settings-panel select').inputValue()).toBe('ru')
    await app.page.locator('.settings-panel select').selectOption('eo')
    expect(await app.page.locator('.settings-panel .modal-head h2').textContent()).toBe('settings.title')
  })

  it('closes Settings and opens the help at Settings', async () => {
    app = await launchWorkspace()
    await openSettings(app)
    const help = app.page.locator('.settings-panel .help-btn')
    expect([await help.textContent(), await help.getAttribute('title')]).toStrictEqual(['?', 'Help: Settings'])
    await help.click()
    await app.page.locator('.settings-panel').waitFor({ state: 'detached' })
    expect([await value(app.page, 'helpOpen'), await value(app.page, 'helpCategory')]).toStrictEqual([true, 'Settings'])
  })

  it('closes on a backdrop click only, and never on Escape', async () => {
    app = await launchWorkspace()
    await openSettings(app)
    await app.page.locator('.settings-hint').first().click()
    await app.page.keyboard.press('Escape')
    expect(await app.page.locator('.settings-panel').count()).toBe(1)
    await app.page.mouse.click(5, 5)
    expect(await app.page.locator('.settings-panel').count()).toBe(0)
  })
})

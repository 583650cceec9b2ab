import { mkdtempSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { tmpdir } from 'node:os'
import type { Page } from 'playwright-core'
import { afterEach, describe, expect, it } from 'vitest'
import type { StoredNode } from '../src/main/plan/types'
import { hugeNote } from '../bench/hugeNodePlan.mjs'
import type { AppHandle } from './harness'
import { act, answered, calls, clearCalls, holdAnswers, idle, launchWorkspace, node, planFile, writePlan } from './workspace'

// Saves of large plans are slow on a loaded machine.
const POLL = { timeout: 10_000 }

let app: AppHandle | null = null
afterEach(async () => {
  await app?.close()
  app = null
})

// A parent with an own (dormant) guesstimate over a 3-day leaf and an empty leaf.
const NODES = [
  node(1, null, 0, { title: 'Parent', guesstimate_days: 2 }),
  node(2, 1, 0, { title: 'Leaf', roles: ['dev'], guesstimate_days: 3 }),
  node(3, 1, 1, { title: 'Empty' }),
]

async function open(nodes: StoredNode[] = NODES, note = ''): Promise<Page> {
  const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-detail-')), 'com.quorvel.app')
  writePlan(dataDir, planFile({ next_id: 100, nodes, note, auto_snapshot_on_restore: false }))
  app = await launchWorkspace({ dataDir })
  return app.page
}

async function select(page: Page, id: number): Promise<void> {
  await act(page, 'timeline.select', id)
  await page.locator('.detail-body').waitFor()
}

const updates = async (page: Page) => (await calls(page)).filter((c) => c.cmd === 'update_node').map((c) => c.args)

function stored(): StoredNode[] {
  return JSON.parse(readFileSync(join(app!.dataDir, 'plan.json'), 'utf8')).nodes
}

// Every call the page has made so far has been answered, and so every run
// those answers continue: what an edit was going to send has been sent.
async function settled(page: Page): Promise<void> {
  await expect.poll(() => idle(page), POLL).toBe(true)
}

async function sentOnce(page: Page, expected: Record<string, unknown>[]): Promise<void> {
  await expect.poll(() => updates(page), POLL).toStrictEqual(expected)
  await settled(page)
  expect(await updates(page)).toStrictEqual(expected)
}

const leaf = { id: 2, title: 'Leaf', roles: ['dev'], guesstimateDays: 3, note: null, placedAt: null }

describe('the node editor', () => {
  it('shows the rollup, the dormant guesstimate and the role tags', async () => {
    const page = await open()
    await select(page, 1)
    expect(await page.locator('#detail-guesstimate').getAttribute('class')).toContain('dormant')
    expect(await page.locator('.field-note').textContent()).toBe('— not counted, has children')
    const readout = await page
      .locator('.rollup-readout')
      .evaluate((el) => [...el.childNodes].map((n) => n.textContent?.trim()).filter(Boolean))
    expect(readout).toStrictEqual(['Rollup:', 'Σ 3d', '(own 2d — dormant)'])
    await select(page, 2)
    expect(await page.locator('.tags .tag').allTextContents()).toStrictEqual(['dev ×'])
    await select(page, 3)
    expect(await page.locator('.rollup-readout').count()).toBe(0)
  })

  it('commits the title once on Enter, refuses a blank one and drops it on Escape', async () => {
    const page = await open()
    await select(page, 2)
    await clearCalls(page)
    const title = page.locator('#detail-title')
    await title.fill('  Renamed  ')
    await title.press('Enter')
    await title.press('Tab')
    await sentOnce(page, [{ ...leaf, title: 'Renamed' }])
    expect(await title.inputValue()).toBe('  Renamed  ')

    await clearCalls(page)
    await title.fill('   ')
    await title.press('Tab')
    await settled(page)
    expect(await updates(page)).toStrictEqual([])
    expect(await title.inputValue()).toBe('Renamed')

    await title.fill('Dropped')
    await title.press('Escape')
    await title.press('Tab')
    await settled(page)
    expect(await updates(page)).toStrictEqual([])
    expect(await title.inputValue()).toBe('Renamed')
  })

  it('adds and removes roles', async () => {
    const page = await open()
    await select(page, 2)
    await clearCalls(page)
    const input = page.locator('.tags input')
    await input.fill(' qa ')
    await input.press('Enter')
    await expect.poll(() => updates(page), POLL).toStrictEqual([{ ...leaf, roles: ['dev', 'qa'] }])
    await input.fill('dev')
    await input.press('Enter')
    await input.fill('Dev')
    await input.press('Tab')
    await expect.poll(() => updates(page), POLL).toHaveLength(2)
    await page.getByRole('button', { name: 'Remove dev', exact: true }).click()
    await expect.poll(() => stored()[1].roles, POLL).toStrictEqual(['qa', 'Dev'])
    // Leaving the next field for the button sends the node again, unchanged.
    const sent = (await updates(page)).map((u) => JSON.stringify(u.roles))
    expect(sent.filter((r, i) => r !== sent[i - 1])).toStrictEqual([
      '["dev","qa"]',
      '["dev","qa","Dev"]',
      '["qa","Dev"]',
    ])
  })

  it('takes any number as the guesstimate, a decimal comma as a point, and sends nothing it cannot read', async () => {
    const page = await open()
    await select(page, 2)
    const field = page.locator('#detail-guesstimate')
    for (const [typed, sent, shown] of [
      ['2.5', 2.5, '2.5'],
      ['1,5', 1.5, '1,5'],
      ['', null, ''],
      ['-1', -1, '-1'],
      [' 0,25 ', 0.25, ' 0,25 '],
      // Not a number: nothing is sent and the stored value shows again.
      ['abc', undefined, '0.25'],
      ['1,5,0', undefined, '0.25'],
      ['1e999', undefined, '0.25'],
    ] as const) {
      await clearCalls(page)
      await field.click()
      await field.press('Control+a')
      await field.press('Backspace')
      if (typed !== '') await page.keyboard.type(typed)
      await field.press('Tab')
      if (sent === undefined) {
        await expect.poll(() => field.inputValue(), { ...POLL, message: typed }).toBe(shown)
        await expect.poll(() => idle(page), POLL).toBe(true)
        expect(await updates(page), typed).toStrictEqual([])
      } else {
        await expect.poll(() => updates(page), { ...POLL, message: typed }).toStrictEqual([
          expect.objectContaining({ id: 2, guesstimateDays: sent }),
        ])
        expect(await field.inputValue(), typed).toBe(shown)
      }
    }
    expect(stored()[1].guesstimate_days).toBe(0.25)
  })

  it('steps the guesstimate by half days with the arrow keys, not below 0', async () => {
    const page = await open()
    await select(page, 2)
    const field = page.locator('#detail-guesstimate')
    await field.click()
    await field.press('ArrowUp')
    expect(await field.inputValue()).toBe('3.5')
    await field.fill('0,7')
    await field.press('ArrowDown')
    expect(await field.inputValue()).toBe('0.5')
    await field.press('ArrowDown')
    await field.press('ArrowDown')
    expect(await field.inputValue()).toBe('0')
    await field.press('Enter')
    await expect.poll(() => stored()[1].guesstimate_days, POLL).toBe(0)
  })

  it('places the node on a day, takes it off, and ignores a half-typed date', async () => {
    const page = await open()
    await select(page, 2)
    const date = page.locator('#detail-date')
    expect(await date.getAttribute('min')).toBe('1000-01-01')
    expect(await date.getAttribute('max')).toBe('9999-12-31')
    await clearCalls(page)
    await date.fill('2026-03-02')
    await expect.poll(() => stored()[1].placed_at, POLL).toBe('2026-03-02')

    // Clearing one part of the date leaves it half typed: nothing is sent.
    await clearCalls(page)
    await date.click()
    await date.press('Backspace')
    await date.press('Tab')
    await settled(page)
    expect(await updates(page)).toStrictEqual([])
    expect(stored()[1].placed_at).toBe('2026-03-02')

    await select(page, 3)
    await select(page, 2)
    await page.locator('.detail-body button.icon').click()
    await expect.poll(() => stored()[1].placed_at, POLL).toBeNull()
    expect(await page.locator('.detail-body button.icon').count()).toBe(0)
  })

  it('commits a typed date once, when it is whole and its year within 1000 to 9999', async () => {
    const page = await open([node(1, null, 0, { title: 'Walls', placed_at: '2026-03-11' })])
    await select(page, 1)
    const date = page.locator('#detail-date')
    const typeYear = async (digits: string) => {
      await date.focus()
      // Month, day, year: two steps to the year.
      await page.keyboard.press('Tab')
      await page.keyboard.press('Tab')
      await page.keyboard.type(digits)
      await page.keyboard.press('Tab')
    }
    await clearCalls(page)
    // Typed digit by digit, the year reads 0009, 0099, 0999 on its way: none is sent.
    await typeYear('0999')
    expect(await date.inputValue()).toBe('0999-03-11')
    await typeYear('2025')
    await expect.poll(() => stored()[0].placed_at, POLL).toBe('2025-03-11')
    // Taking the node off the timeline is the next command: nothing came between.
    await page.locator('.detail-body button.icon').click()
    await expect.poll(() => stored()[0].placed_at, POLL).toBeNull()
    expect((await updates(page)).map((u) => u.placedAt)).toStrictEqual(['2025-03-11', null])
  })

  it('edits the note as text and shows it rendered, links guarded', async () => {
    const page = await open()
    await select(page, 3)
    await page.locator('.note-field-hint').dblclick()
    const area = page.locator('#detail-note')
    await expect.poll(() => area.evaluate((el) => el === document.activeElement), POLL).toBe(true)
    await area.fill('# Heading\n\n[web](https://example.org) [here](notes.md) <script>window.__ran = 1</script>\n')
    await page.getByRole('button', { name: 'Done' }).click()
    await expect.poll(() => stored()[2].note, POLL).toBe(
      '# Heading\n\n[web](https://example.org) [here](notes.md) <script>window.__ran = 1</script>',
    )
    const body = page.locator('.note-field-body')
    expect(await body.locator('h1').textContent()).toBe('Heading')
    expect(await body.locator('script').count()).toBe(0)
    expect(await body.textContent()).toContain('<script>window.__ran = 1</script>')
    // Whether the page stopped a click on the link; the window listener runs after
    // the page's own and stops every click, so the test page never leaves.
    const prevented = (href: string) =>
      body.locator(`a[href="${href}"]`).evaluate((a) => {
        let seen = false
        window.addEventListener(
          'click',
          (e) => {
            seen = e.defaultPrevented
            e.preventDefault()
          },
          { once: true },
        )
        a.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }))
        return seen
      })
    expect(await prevented('notes.md')).toBe(true)
    expect(await prevented('https://example.org')).toBe(false)
    expect(await page.evaluate(() => location.href.endsWith('/index.html') || location.pathname === '/')).toBe(true)

    // A note of blanks is no note.
    await body.dblclick()
    await area.fill('   ')
    await page.getByRole('button', { name: 'Done' }).click()
    await expect.poll(() => stored()[2].note, POLL).toBeNull()
    await expect.poll(() => page.locator('.note-field-hint').count(), POLL).toBe(1)
  })

  it('never sends back a field changed elsewhere while it was open', async () => {
    const page = await open()
    await select(page, 2)
    await act(page, 'tree.rename', 2, 'Renamed in the tree')
    await act(page, 'timeline.reschedule', 2, '2026-05-04')
    expect(await page.locator('#detail-title').inputValue()).toBe('Renamed in the tree')
    expect(await page.locator('#detail-date').inputValue()).toBe('2026-05-04')
    const field = page.locator('#detail-guesstimate')
    await field.fill('4')
    await field.press('Tab')
    await expect.poll(() => stored()[1].guesstimate_days, POLL).toBe(4)
    expect(stored()[1]).toMatchObject({ title: 'Renamed in the tree', placed_at: '2026-05-04' })
  })

  it('sends a pending title edit for its node when another node is chosen', async () => {
    const page = await open()
    await select(page, 2)
    await page.locator('#detail-title').fill('Edited')
    await act(page, 'timeline.select', 3)
    await expect.poll(() => stored()[1].title, POLL).toBe('Edited')
  })
})

describe('the plan note', () => {
  it('is edited, rendered and names the document', async () => {
    const page = await open(NODES, '')
    expect(await page.locator('.plan-note-hint').textContent()).toBe(
      'No plan note yet — double-click to describe what this plan is.',
    )
    await page.locator('.plan-note-hint').dblclick()
    const area = page.locator('.plan-note-input')
    await expect.poll(() => area.evaluate((el) => el === document.activeElement), POLL).toBe(true)
    await area.fill('# House move\n\nWhat we carry.  ')
    await page.getByRole('button', { name: 'Done' }).click()
    const sent = (await calls(page)).filter((c) => c.cmd === 'set_plan_note').map((c) => c.args.note)
    expect(new Set(sent)).toStrictEqual(new Set(['# House move\n\nWhat we carry.  ']))
    await expect.poll(() => page.title(), POLL).toBe('House move — Quorvel')
    expect(await page.locator('.plan-note-body h1').textContent()).toBe('House move')
    expect(await page.locator('.plan-note .detail-empty').textContent()).toBe('Select a node to edit it.')
  })

  it('keeps quick edits whose answers are slow: each sends only its own field', async () => {
    const page = await open([...NODES, node(4, 1, 2, { title: 'Tagged', roles: ['a', 'b', 'c'] })])
    await select(page, 2)
    await holdAnswers(page, 300)
    await clearCalls(page)
    const earlier = (await answered(page)).length
    const answers = async (cmd: string) => (await answered(page)).slice(earlier).filter((c) => c === cmd).length
    const title = page.locator('#detail-title')
    await title.fill('T1')
    await title.press('Enter')
    await title.fill('T2')
    await title.press('Tab')
    // The rename to T1 has been read back before the role is added.
    await expect.poll(() => answers('get_print_settings'), POLL).toBe(1)
    const roleInput = page.locator('.tags input')
    await roleInput.fill('qa')
    await roleInput.press('Enter')
    await expect.poll(() => idle(page), POLL).toBe(true)
    expect(stored()[1]).toMatchObject({ title: 'T2', roles: ['dev', 'qa'] })
    expect(await title.inputValue()).toBe('T2')
    expect((await updates(page)).map(({ title, roles }) => [title, roles])).toStrictEqual([
      ['T1', ['dev']],
      ['T2', ['dev']],
      ['T2', ['dev', 'qa']],
    ])

    await select(page, 4)
    for (const tag of ['a', 'b', 'c']) {
      const before = await answers('update_node')
      await page.getByRole('button', { name: `Remove ${tag}`, exact: true }).click()
      // The next tag goes once this removal is saved, while its reads are still on their way.
      await expect.poll(() => answers('update_node'), POLL).toBe(before + 1)
    }
    await expect.poll(() => idle(page), POLL).toBe(true)
    expect(stored()[3].roles).toStrictEqual([])
    expect(await page.locator('.detail-body .tag').count()).toBe(0)
  })

  it('shows a huge note and role list as far as they are scrolled, all of them in the end', async () => {
    const note = hugeNote(1_000_000) + 'The very last paragraph.'
    const roles = Array.from({ length: 20_000 }, (_, i) => `r${i}`)
    const page = await open([...NODES, node(4, null, 1, { title: 'Huge', roles, note })])
    await select(page, 4)
    const body = page.locator('.note-field-body')
    await body.locator('h2').first().waitFor()
    const tags = page.locator('.detail-body .tag')
    const shown = await tags.count()
    expect(shown).toBeGreaterThan(0)
    expect(shown).toBeLessThan(roles.length)
    expect(await body.textContent()).not.toContain('The very last paragraph.')

    // Scrolled to its end again and again, the note reaches its last paragraph.
    await expect
      .poll(() => body.evaluate((el) => ((el.scrollTop = el.scrollHeight), el.lastElementChild?.textContent)), {
        timeout: 60_000,
        interval: 20,
      })
      .toBe('The very last paragraph.')
    expect(await body.locator('h2').count()).toBe(note.split('## Section').length - 1)

    await page.locator('.detail-body').evaluate((el) => (el.scrollTop = el.scrollHeight))
    await expect.poll(() => tags.count(), POLL).toBeGreaterThan(shown)
    await page.getByRole('button', { name: 'Remove r0', exact: true }).click()
    await expect.poll(() => stored()[3].roles.length, POLL).toBe(roles.length - 1)
    expect(stored()[3].note).toBe(note)
  }, 120_000)
})

// The tree view through its own controls: what it shows, the commands it
// sends with their exact arguments, and the plan read back afterwards.
import { mkdtempSync, readFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { afterEach, describe, expect, it } from 'vitest'
import type { StoredNode, Tier } from '../src/main/plan/types'
import type { AppHandle } from './harness'
import { act, calls, clearCalls, launchWorkspace, planFile, READS, storedNode, writePlan, type RecordedCall } from './workspace'

let app: AppHandle | null = null
afterEach(async () => {
  await app?.close()
  app = null
})

function stored(
  id: number,
  parent: number | null,
  order: number,
  title: string,
  fields: Partial<StoredNode> = {},
): StoredNode {
  return storedNode(id, parent, { order, title, ...fields })
}

// Build (1) holds Design (2) and Code (3), which overlap on UX; Ship (4) has no days.
const SMALL = [
  stored(1, null, 0, 'Build', { guesstimate_days: 10 }),
  stored(2, 1, 0, 'Design', { roles: ['UX'], guesstimate_days: 2.5, note: 'Sketch <b>first</b>', placed_at: '2026-03-02' }),
  stored(3, 1, 1, 'Code', { roles: ['Dev', 'UX'], guesstimate_days: 3, placed_at: '2026-03-03' }),
  stored(4, null, 1, 'Ship', { roles: ['Ops'] }),
]
const TIERS: Tier[] = [
  { name: 'Phase', short: 'P', note: '' },
  { name: 'Epic', short: 'E', note: 'a shippable slice' },
]

async function openTree(nodes: StoredNode[], extra: Record<string, unknown> = {}): Promise<AppHandle> {
  const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-tree-')), 'com.quorvel.app')
  writePlan(dataDir, planFile({ next_id: 100, nodes, ...extra }))
  const handle = await launchWorkspace({ dataDir })
  await clearCalls(handle.page)
  return handle
}

function storedPlan(a: AppHandle): { nodes: StoredNode[] } {
  return JSON.parse(readFileSync(join(a.dataDir, 'plan.json'), 'utf8'))
}

// Each row as "title [tier] roles… rollup" with its marks.
const rows = (page: Page) =>
  page.locator('.tree-scroll .node-row').evaluateAll((els) =>
    els.map((el) => {
      const text = (sel: string) => [...el.querySelectorAll(sel)].map((e) => e.textContent?.trim() ?? '')
      const marks = [
        el.querySelector('.note-badge') ? `note:${el.querySelector('.note-badge')?.getAttribute('title')}` : '',
        el.querySelector('.conflict-badge') ? 'conflict' : '',
        el.querySelector('.rollup.aggregate') ? 'bold' : '',
        el.classList.contains('selected') ? 'selected' : '',
        el.querySelector('.row-actions .add') ? '' : 'no-add',
      ].filter(Boolean)
      return [el.className.match(/depth-\d/)?.[0], ...text('.node-title'), ...text('.tier-badge'), ...text('.role-pill'),
        ...text('.rollup'), ...marks].join(' ')
    }),
  )

const row = (page: Page, title: string) => page.locator('.node-row', { has: page.locator(`.node-title:text-is("${title}")`) })

// The commands sent since the last clear, the reads after them left out.
async function commands(page: Page): Promise<RecordedCall[]> {
  return (await calls(page)).filter((c) => !READS.includes(c.cmd))
}

// Adds a top-level node through the root input and waits for it: whatever an
// earlier step sent has then been sent too, in order.
async function barrier(page: Page, title = 'Barrier'): Promise<void> {
  await page.locator('.root-add-row input').fill(title)
  await page.locator('.root-add-row input').press('Enter')
  await row(page, title).waitFor()
}

const barrierCall = (title = 'Barrier') => ({ cmd: 'create_node', args: { parentId: null, title } })

async function center(page: Page, title: string): Promise<{ x: number; y: number }> {
  const box = (await row(page, title).locator('.node-title').boundingBox())!
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 }
}

// Everything an earlier step sent is in, and it sent nothing but the barrier.
async function expectNothingSent(page: Page): Promise<void> {
  await barrier(page)
  expect(await commands(page)).toStrictEqual([barrierCall()])
}

// Presses on the row titled `title` and drags it up until the insertion bar shows; where the press was.
async function dragUp(page: Page, title: string): Promise<{ x: number; y: number }> {
  const from = await center(page, title)
  await page.mouse.move(from.x, from.y)
  await page.mouse.down()
  await page.mouse.move(from.x, from.y - 60, { steps: 3 })
  expect(await page.locator('.insertion-bar').count()).toBe(1)
  return from
}

async function rowBox(page: Page, title: string) {
  return (await row(page, title).boundingBox())!
}

describe('tree rows', () => {
  it('show titles, tiers, roles, notes as text, conflicts and rollups', async () => {
    app = await openTree(SMALL, { tiers: TIERS })
    const { page } = app
    expect(await rows(page)).toStrictEqual([
      'depth-0 Build Phase Σ 5.5d bold',
      'depth-1 Design Epic UX Σ 2.5d note:Sketch <b>first</b> conflict no-add',
      'depth-1 Code Epic Dev UX Σ 3d conflict no-add',
      'depth-0 Ship Phase Ops —',
    ])
    expect(await page.locator('.node-row b').count()).toBe(0)
    expect(await page.locator('.toolbar .total').textContent()).toBe('Total: Σ 5.5d')
    expect(await row(page, 'Code').locator('.tier-badge').getAttribute('title')).toBe('a shippable slice')
    expect(await row(page, 'Build').locator('.tier-badge').getAttribute('title')).toBeNull()
  })

  it('shows the empty text and no total for an empty plan', async () => {
    app = await openTree([])
    expect(await app.page.locator('.tree-scroll .empty').textContent()).toBe('No plan yet — add the first node above.')
    expect(await app.page.locator('.toolbar .total').textContent()).toBe('Total: —')
  })

  it('sums by role and by person', async () => {
    app = await openTree(SMALL, {
      people: [
        { id: 50, name: 'Ann', roles: ['UX'], blocks: [] },
        { id: 51, name: 'Bob', roles: ['Ops'], blocks: [] },
      ],
    })
    const { page } = app
    expect(await page.locator('.breakdown').count()).toBe(0)
    await page.locator('.toolbar .segmented button', { hasText: 'Role' }).click()
    expect(await page.locator('.breakdown .breakdown-role').allTextContents()).toStrictEqual(['UX 5.5d', 'Dev 3d'])
    await page.locator('.toolbar .segmented button', { hasText: 'Person' }).click()
    expect(await page.locator('.breakdown .breakdown-role').allTextContents()).toStrictEqual(['Ann 5.5d'])
    expect(await page.locator('.toolbar .segmented button.active').textContent()).toContain('Person')
    await page.locator('.toolbar .segmented button', { hasText: 'All' }).click()
    expect(await page.locator('.breakdown').count()).toBe(0)

    await app.close()
    app = await openTree([stored(1, null, 0, 'Idle')])
    await app.page.locator('.toolbar .segmented button', { hasText: 'Role' }).click()
    expect((await app.page.locator('.breakdown').textContent())?.trim()).toBe('No guesstimated work assigned to a role yet.')
    await app.page.locator('.toolbar .segmented button', { hasText: 'Person' }).click()
    expect((await app.page.locator('.breakdown').textContent())?.trim()).toBe("No one's roles match any guesstimated work yet.")
  })
})

describe('adding nodes', () => {
  it('adds top-level nodes and children with trimmed titles, never blank ones', async () => {
    app = await openTree(SMALL)
    const { page } = app
    const root = page.locator('.root-add-row input')
    const rootAdd = page.locator('.root-add-row button')
    await root.fill('   ')
    expect(await rootAdd.isDisabled()).toBe(true)
    await root.press('Enter')
    await root.press('Escape')
    expect(await root.inputValue()).toBe('   ')
    await root.fill('  Launch  ')
    await rootAdd.click()
    await row(page, 'Launch').waitFor()
    expect(await root.inputValue()).toBe('')

    await row(page, 'Build').locator('.row-actions .add').click()
    const child = page.locator('.add-child-row input')
    expect(await child.evaluate((el) => el === document.activeElement)).toBe(true)
    await child.fill('  ')
    expect(await page.locator('.add-child-row button').isDisabled()).toBe(true)
    await child.press('Enter')
    expect(await page.locator('.add-child-row').count()).toBe(1)
    // Escape closes the line and keeps the text for the next opening.
    await child.fill(' Test ')
    await child.press('Escape')
    expect(await page.locator('.add-child-row').count()).toBe(0)
    await row(page, 'Build').locator('.row-actions .add').click()
    expect(await child.inputValue()).toBe(' Test ')
    await child.press('Enter')
    await row(page, 'Test').waitFor()
    expect(await page.locator('.add-child-row').count()).toBe(0)

    expect(await commands(page)).toStrictEqual([
      { cmd: 'create_node', args: { parentId: null, title: 'Launch' } },
      { cmd: 'create_node', args: { parentId: 1, title: 'Test' } },
    ])
    expect(storedPlan(app).nodes.map((n) => [n.id, n.parent_id, n.order, n.title])).toStrictEqual([
      [1, null, 0, 'Build'],
      [2, 1, 0, 'Design'],
      [3, 1, 1, 'Code'],
      [4, null, 1, 'Ship'],
      [101, null, 2, 'Launch'],
      [102, 1, 2, 'Test'],
    ])
  })
})

describe('renaming', () => {
  it('sends one rename for Enter, and nothing for the same title, blanks or Escape', async () => {
    app = await openTree(SMALL)
    const { page } = app
    const field = page.locator('.title-input')

    await row(page, 'Code').locator('.node-title').dblclick()
    expect(await field.evaluate((el: HTMLInputElement) => [el === document.activeElement, el.selectionStart, el.selectionEnd]))
      .toStrictEqual([true, 0, 4])
    await field.fill('  Code  ')
    await field.press('Tab')
    await row(page, 'Design').locator('.node-title').dblclick()
    await field.fill('   ')
    await field.press('Enter')
    await row(page, 'Ship').locator('.node-title').dblclick()
    await field.fill('Shipped')
    await field.press('Escape')
    expect(await field.count()).toBe(0)
    await expectNothingSent(page)

    await clearCalls(page)
    await row(page, 'Code').locator('.node-title').dblclick()
    await field.fill(' Implement ')
    await field.press('Enter')
    await row(page, 'Implement').waitFor()
    await barrier(page, 'Second')
    expect(await commands(page)).toStrictEqual([
      {
        cmd: 'update_node',
        args: { id: 3, title: 'Implement', roles: ['Dev', 'UX'], guesstimateDays: 3, note: null, placedAt: '2026-03-03' },
      },
      barrierCall('Second'),
    ])
    expect(storedPlan(app).nodes.find((n) => n.id === 3)?.title).toBe('Implement')
  })

  it('does not start a drag when text is selected in the rename field', async () => {
    app = await openTree(SMALL)
    const { page } = app
    await row(page, 'Ship').locator('.node-title').dblclick()
    const box = (await page.locator('.title-input').boundingBox())!
    await page.mouse.move(box.x + 4, box.y + box.height / 2)
    await page.mouse.down()
    await page.mouse.move(box.x + 40, box.y - 60, { steps: 4 })
    expect(await page.locator('.dragging-source').count()).toBe(0)
    await page.mouse.up()
    await page.locator('.title-input').press('Escape')
    await expectNothingSent(page)
  })
})

describe('row places', () => {
  it('puts the first child as far below an open add-child line as nested lists do', async () => {
    app = await openTree(SMALL)
    const { page } = app
    await row(page, 'Build').locator('.row-actions .add').click()
    const line = (await page.locator('.add-child-row').boundingBox())!
    const child = await rowBox(page, 'Design')
    // The line's 0.2 rem lower margin takes in the child list's 0.15 rem upper
    // one, as adjoining margins do; then the child's own 1 px.
    expect(child.y - (line.y + line.height)).toBeCloseTo(4, 1)
    // Folded, the next row is a sibling: its 1 px margin goes into the line's.
    await row(page, 'Build').locator('.chevron').click()
    const sibling = await rowBox(page, 'Ship')
    expect(sibling.y - (line.y + line.height)).toBeCloseTo(3, 1)
  })
})

describe('folding and deleting', () => {
  it('folds one branch or all, and deletes a branch at once', async () => {
    app = await openTree(SMALL)
    const { page } = app
    const titles = () => page.locator('.tree-scroll .node-title').allTextContents()
    const chevron = row(page, 'Build').locator('.chevron')
    expect(await chevron.getAttribute('aria-label')).toBe('Collapse')
    await chevron.click()
    expect(await titles()).toStrictEqual(['Build', 'Ship'])
    expect(await chevron.getAttribute('aria-label')).toBe('Expand')
    expect(await row(page, 'Build').getAttribute('class')).not.toContain('selected')
    await page.locator('.toolbar button', { hasText: 'Expand all' }).click()
    expect(await titles()).toStrictEqual(['Build', 'Design', 'Code', 'Ship'])
    await page.locator('.toolbar button', { hasText: 'Collapse all' }).click()
    expect(await titles()).toStrictEqual(['Build', 'Ship'])
    const leaf = row(page, 'Ship').locator('.chevron')
    expect([await leaf.getAttribute('aria-hidden'), await leaf.getAttribute('tabindex')]).toStrictEqual(['true', '-1'])

    await row(page, 'Build').locator('.row-actions .danger').click()
    await expect.poll(titles).toStrictEqual(['Ship'])
    expect(await commands(page)).toStrictEqual([{ cmd: 'delete_node', args: { id: 1 } }])
    expect(storedPlan(app).nodes.map((n) => n.title)).toStrictEqual(['Ship'])
  })
})

describe('dragging rows', () => {
  it('selects after a 3 px move, drags from 4 px, and drops at the place it shows', async () => {
    app = await openTree(SMALL)
    const { page } = app
    const at = await center(page, 'Design')
    await page.mouse.move(at.x, at.y)
    await page.mouse.down()
    await page.mouse.move(at.x + 3, at.y)
    expect(await page.locator('.dragging-source').count()).toBe(0)
    await page.mouse.up()
    expect(await row(page, 'Design').getAttribute('class')).toContain('selected')

    await page.mouse.move(at.x, at.y)
    await page.mouse.down()
    await page.mouse.move(at.x, at.y + 4)
    expect(await page.locator('.dragging-source .node-title').textContent()).toBe('Design')
    // Just under Build, so back at its own place as Build's first child.
    expect(await page.locator('.insertion-bar .depth-readout').textContent()).toBe('Nested 1 level')
    await page.mouse.up()
    await expect.poll(() => commands(page)).toStrictEqual([{ cmd: 'move_node', args: { id: 2, parentId: 1, index: 0 } }])
    expect(await page.locator('.dragging-source, .insertion-bar').count()).toBe(0)
  })

  it('drops at the top, and the next click only ends the drag', async () => {
    app = await openTree(SMALL)
    const { page } = app
    const from = await center(page, 'Code')
    const build = await rowBox(page, 'Build')
    await page.mouse.move(from.x, from.y)
    await page.mouse.down()
    await page.mouse.move(from.x + 10, build.y + 3, { steps: 3 })
    const bar = await page.locator('.insertion-bar').evaluate((el: HTMLElement) => [el.style.top, el.style.left])
    expect(await page.locator('.depth-readout').textContent()).toBe('Top level')
    const scroll = (await page.locator('.tree-scroll').boundingBox())!
    // 1 px above Build's row line, at its left edge, in the box's content.
    expect(bar).toStrictEqual([`${build.y - 1 - scroll.y}px`, `${build.x - scroll.x}px`])
    // Released over another row, so no click of the release itself reaches a row.
    await page.mouse.move(from.x, from.y + 40, { steps: 2 })
    await page.mouse.move(from.x + 10, build.y + 3, { steps: 2 })
    await page.mouse.up()
    // The drag crossed the titles of three rows and selected none of their text.
    expect(await page.evaluate(() => window.getSelection()?.toString())).toBe('')
    await expect.poll(() => page.locator('.tree-scroll .node-title').allTextContents())
      .toStrictEqual(['Code', 'Build', 'Design', 'Ship'])
    expect(await commands(page)).toStrictEqual([{ cmd: 'move_node', args: { id: 3, parentId: null, index: 0 } }])
    expect(storedPlan(app).nodes.map((n) => [n.id, n.parent_id, n.order])).toStrictEqual([
      [1, null, 1], [2, 1, 0], [3, null, 0], [4, null, 2],
    ])

    await row(page, 'Ship').click()
    expect(await page.locator('.node-row.selected').count()).toBe(0)
    await row(page, 'Ship').click()
    expect(await row(page, 'Ship').getAttribute('class')).toContain('selected')
  })

  it('reads out the depth with and without tiers, within the tier limit', async () => {
    for (const [tiers, shallow, deep] of [
      [[], 'Nested 1 level', 'Nested 2 levels'],
      [TIERS, 'Phase→Epica shippable slice', 'Phase→Epica shippable slice'],
    ] as const) {
      app = await openTree(SMALL, { tiers })
      const { page } = app
      const from = await center(page, 'Ship')
      const code = await rowBox(page, 'Code')
      const below = code.y + code.height + 2
      await page.mouse.move(from.x, from.y)
      await page.mouse.down()
      await page.mouse.move(code.x + 2, below, { steps: 3 })
      expect(await page.locator('.depth-readout').textContent()).toBe(shallow)
      await page.mouse.move(code.x + 200, below, { steps: 2 })
      expect(await page.locator('.depth-readout').textContent()).toBe(deep)
      expect(await page.locator('.depth-readout b').allTextContents()).toStrictEqual(tiers.length ? ['Epic'] : [])
      const box = (await page.locator('.tree-scroll').boundingBox())!
      await page.mouse.move(box.x + 1, below, { steps: 2 })
      expect(await page.locator('.depth-readout').textContent()).toBe(tiers.length ? 'Phase' : 'Top level')
      await page.mouse.move(code.x + 200, below, { steps: 2 })
      await page.mouse.up()
      const args = tiers.length ? { id: 4, parentId: 1, index: 2 } : { id: 4, parentId: 3, index: 0 }
      await expect.poll(() => commands(page)).toStrictEqual([{ cmd: 'move_node', args }])
      await app.close()
      app = null
    }
  })

  it('drops nothing outside the tree box or with no place to go', async () => {
    app = await openTree(SMALL)
    const { page } = app
    const from = await center(page, 'Ship')
    const toolbar = (await page.locator('.toolbar').boundingBox())!
    await page.mouse.move(from.x, from.y)
    await page.mouse.down()
    await page.mouse.move(from.x, toolbar.y + 5, { steps: 3 })
    expect(await page.locator('.dragging-source').count()).toBe(1)
    expect(await page.locator('.insertion-bar').count()).toBe(0)
    await page.mouse.up()

    // The only top-level node, with everything below it: no candidate at all.
    await app.close()
    app = await openTree(SMALL.slice(0, 3))
    const top = await center(app.page, 'Build')
    await app.page.mouse.move(top.x, top.y)
    await app.page.mouse.down()
    await app.page.mouse.move(top.x, top.y + 60, { steps: 3 })
    expect(await app.page.locator('.insertion-bar').count()).toBe(0)
    await app.page.mouse.up()
    await expectNothingSent(app.page)
  })

  // A press on a row's button that turns into a drag, released back on that
  // button: the release's click reaches neither the button nor the row.
  it.each([
    ['the delete button', '.row-actions .danger'],
    ['the add-child button', '.row-actions .add'],
    ['the chevron', '.chevron'],
  ])('lets no click through after a drag that starts on %s', async (_, button) => {
    app = await openTree(SMALL)
    const { page } = app
    const box = (await row(page, 'Build').locator(button).boundingBox())!
    const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 }
    await page.mouse.move(at.x, at.y)
    await page.mouse.down()
    await page.mouse.move(at.x + 6, at.y, { steps: 2 })
    expect(await page.locator('.dragging-source').count()).toBe(1)
    await page.mouse.move(at.x, at.y, { steps: 2 })
    await page.mouse.up()
    await barrier(page)
    expect((await commands(page)).map((c) => c.cmd)).toStrictEqual(['move_node', 'create_node'])
    expect(await page.locator('.add-child-row').count()).toBe(0)
    expect(await page.locator('.tree-scroll .node-title').allTextContents()).toStrictEqual(['Build', 'Design', 'Code', 'Ship', 'Barrier'])
    expect(await page.locator('.node-row.selected').count()).toBe(0)
  })

  it('takes a press on × or + that moves less than the threshold as a click', async () => {
    app = await openTree(SMALL)
    const { page } = app
    for (const button of ['.row-actions .add', '.row-actions .danger']) {
      const box = (await row(page, 'Ship').locator(button).boundingBox())!
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
      await page.mouse.down()
      await page.mouse.move(box.x + box.width / 2 + 3, box.y + box.height / 2)
      await page.mouse.up()
    }
    await row(page, 'Ship').waitFor({ state: 'detached' })
    expect(await commands(page)).toStrictEqual([{ cmd: 'delete_node', args: { id: 4 } }])
  })

  it('ends a drag whose release it never saw at the next move with no button down', async () => {
    app = await openTree(SMALL)
    const { page } = app
    const from = await dragUp(page, 'Ship')
    // Released outside the window: the page only sees the pointer come back without a button.
    const hover = (y: number) =>
      page.evaluate(([x, y]) => {
        const at = document.elementFromPoint(x, y) ?? document.body
        at.dispatchEvent(new PointerEvent('pointermove', { clientX: x, clientY: y, buttons: 0, pointerId: 1, isPrimary: true, bubbles: true }))
      }, [from.x, y])
    await hover(from.y - 40)
    await hover(from.y - 70)
    expect(await page.locator('.insertion-bar, .dragging-source').count()).toBe(0)
    await page.mouse.up()
    // The next click is an ordinary one.
    await row(page, 'Code').click()
    expect(await row(page, 'Code').getAttribute('class')).toContain('selected')
    await expectNothingSent(page)
  })

  it('ends a cancelled drag without a move', async () => {
    app = await openTree(SMALL)
    const { page } = app
    await dragUp(page, 'Ship')
    await page.evaluate(() => window.dispatchEvent(new PointerEvent('pointercancel', { pointerId: 1 })))
    expect(await page.locator('.insertion-bar, .dragging-source').count()).toBe(0)
    await page.mouse.up()
    await expectNothingSent(page)
  })
})

describe('a long tree', () => {
  const LONG = Array.from({ length: 2000 }, (_, i) => stored(i + 1, null, i, `R${i + 1}`))

  it('makes the rows in view, and a drag scrolls to the top and drops there', async () => {
    app = await openTree(LONG)
    const { page } = app
    const made = () => page.locator('.tree-scroll .node-row').count()
    expect(await made()).toBeLessThan(100)
    const box = page.locator('.tree-scroll')
    await box.evaluate((el) => (el.scrollTop = el.scrollHeight))
    await row(page, 'R2000').waitFor()
    expect(await made()).toBeLessThan(100)
    const from = await center(page, 'R2000')
    await page.mouse.move(from.x, from.y)
    await page.mouse.down()
    // Past the box's upper edge, as far as the page goes.
    await page.mouse.move(from.x, 0, { steps: 5 })
    await expect.poll(() => box.evaluate((el) => el.scrollTop), { timeout: 20_000 }).toBe(0)
    const first = await rowBox(page, 'R1')
    await page.mouse.move(from.x, first.y + 8, { steps: 2 })
    expect(await page.locator('.depth-readout').textContent()).toBe('Top level')
    // The dragged row is kept while it is scrolled away.
    expect(await page.locator('.dragging-source .node-title').textContent()).toBe('R2000')
    await page.mouse.up()
    await expect.poll(() => commands(page)).toStrictEqual([{ cmd: 'move_node', args: { id: 2000, parentId: null, index: 0 } }])
    await expect.poll(() => page.locator('.tree-scroll .node-title').first().textContent()).toBe('R2000')
  })

  it('keeps the add-child line and its text while scrolled away and back', async () => {
    app = await openTree(LONG)
    const { page } = app
    await row(page, 'R1').locator('.row-actions .add').click()
    await page.locator('.add-child-row input').fill('Half typed')
    const box = page.locator('.tree-scroll')
    await box.evaluate((el) => (el.scrollTop = el.scrollHeight))
    await row(page, 'R2000').waitFor()
    expect(await page.locator('.add-child-row input').inputValue()).toBe('Half typed')
    await box.evaluate((el) => (el.scrollTop = 0))
    // The open line makes its row taller, and the rows below it move down for it.
    const line = (await page.locator('.add-child-row').boundingBox())!
    const next = await rowBox(page, 'R2')
    expect(next.y).toBeGreaterThanOrEqual(line.y + line.height)
    await page.locator('.add-child-row input').press('Enter')
    await expect.poll(() => commands(page)).toStrictEqual([{ cmd: 'create_node', args: { parentId: 1, title: 'Half typed' } }])
  })
})

describe('a node with a huge note and role list', () => {
  it('makes a bounded row in the tree and the timeline, clipped where it was, and keeps both whole', async () => {
    const roles = Array.from({ length: 100_000 }, (_, i) => `role-${String(i).padStart(6, '0')}`)
    const note = 'The start of the note. ' + 'x'.repeat(2_000_000)
    const today = new Date().toISOString().slice(0, 10)
    app = await openTree([
      stored(1, null, 0, 'Huge', { roles, note, guesstimate_days: 2, placed_at: today }),
      stored(2, null, 1, 'Small', { roles: ['dev', 'qa'], note: 'Short', placed_at: today }),
    ])
    const page = app.page
    const row = page.locator('.node-row[data-node-id="1"]')
    await row.waitFor()
    // The pills past the box's right edge were clipped away before; the last
    // one made still lies past it, so the row looks the same.
    const tree = await row.evaluate((el) => {
      const pills = [...el.querySelectorAll('.role-pill')]
      const box = el.closest('.tree-scroll')!.getBoundingClientRect()
      return {
        pills: pills.length,
        first: pills[0].textContent,
        lastLeft: pills[pills.length - 1].getBoundingClientRect().left,
        boxRight: box.right,
        elements: el.querySelectorAll('*').length,
        tooltip: el.querySelector('.note-badge')!.getAttribute('title')!,
      }
    })
    expect(tree.pills).toBeLessThanOrEqual(1000)
    expect(tree.elements).toBeLessThan(1100)
    expect(tree.first).toBe('role-000000')
    expect(tree.lastLeft).toBeGreaterThan(tree.boxRight)
    expect(tree.tooltip).toBe(note.slice(0, 1000) + '…')
    const small = page.locator('.node-row[data-node-id="2"]')
    expect(await small.locator('.role-pill').allTextContents()).toStrictEqual(['dev', 'qa'])
    expect(await small.locator('.note-badge').getAttribute('title')).toBe('Short')

    await page.locator('.view-switcher').getByRole('button', { name: 'Timeline', exact: true }).click()
    const line = page.locator('.timeline-sidebar-row').first()
    await line.waitFor()
    const timeline = await line.evaluate((el) => {
      const pills = [...el.querySelectorAll('.role-pill')]
      const box = el.querySelector('.timeline-row-roles')!.getBoundingClientRect()
      return {
        title: el.querySelector('.title')!.textContent,
        pills: pills.length,
        lastTop: pills[pills.length - 1].getBoundingClientRect().top,
        boxBottom: box.bottom,
      }
    })
    expect(timeline.title).toBe('Huge')
    expect(timeline.pills).toBeLessThanOrEqual(100)
    expect(timeline.lastTop).toBeGreaterThanOrEqual(timeline.boxBottom)
    const bars = await page.locator('.bar').evaluateAll((els) => els.map((el) => el.getAttribute('title')!))
    expect(bars[0].length).toBeLessThan(2100)
    expect(bars[0]).toContain(`${roles.slice(0, 3).join(', ')}, `)
    expect(bars[0].endsWith('\n\n' + note.slice(0, 1000) + '…')).toBe(true)
    expect(bars[1]).toBe(`Small\ndev, qa\n${today}\n\nShort`)

    // A rename sends the node's roles and note as read, every one of them. (The
    // pills leave the title no width, so it is renamed through the handler.)
    await act(page, 'tree.rename', 1, 'Huge, renamed')
    await expect.poll(() => storedPlan(app!).nodes[0].title, { timeout: 20_000 }).toBe('Huge, renamed')
    const kept = storedPlan(app).nodes[0]
    expect(kept.roles).toStrictEqual(roles)
    expect(kept.note).toBe(note)
  }, 120_000)
})

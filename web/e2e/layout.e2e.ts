// The default window (900 × 640) and wider ones: the side panes give way to
// the main pane, no view's name is cut, toolbars wrap by whole groups, long
// people lists and task paths stay usable.
import { readFileSync } from 'node:fs'
import { afterEach, describe, expect, it } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import type { AppHandle } from './harness'
import { launchWorkspace, writePlan } from './workspace'

let app: AppHandle | null = null
afterEach(async () => {
  await app?.close()
  app = null
})

const tour = readFileSync(new URL('../../examples/tour.en.json', import.meta.url), 'utf8')

async function openTour(locale: 'en' | 'ru' = 'en', plan = tour): Promise<Page> {
  app = await launchWorkspace()
  const { page } = app
  await page.evaluate((json) => (window as never as { __QUORVEL_INTERNALS__: { invoke: Function } }).__QUORVEL_INTERNALS__.invoke('import_plan', { json }), plan)
  await page.evaluate((l) => localStorage.setItem('quorvel:locale', l), locale)
  await page.reload()
  await page.waitForFunction(() => document.querySelectorAll('.node-title').length > 0)
  return page
}

const widths = (page: Page) =>
  page.evaluate(() => {
    const w = (sel: string) => {
      const el = document.querySelector(sel)
      return el ? Math.round(el.getBoundingClientRect().width) : null
    }
    return { main: w('.main-pane'), detail: w('.detail-pane'), help: w('.help-pane') }
  })

// Waits until the panes have taken the window's new size.
async function resize(page: Page, width: number, height = 640): Promise<void> {
  await page.setViewportSize({ width, height })
  await page.waitForFunction((w) => window.innerWidth === w, width)
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))))
}

// Whether each view's segment shows its whole label inside the switcher.
const switcherWhole = (page: Page) =>
  page.evaluate(() => {
    const bar = document.querySelector('.view-switcher')!.getBoundingClientRect()
    return [...document.querySelectorAll<HTMLElement>('.view-switcher .segmented button')].map((b) => {
      const r = b.getBoundingClientRect()
      return b.scrollWidth <= b.clientWidth && r.right <= bar.right && r.width > 0
    })
  })

async function dragDivider(page: Page, index: number, by: number): Promise<void> {
  const strip = page.locator('.splitter').nth(index)
  const box = (await strip.boundingBox())!
  const y = box.y + 40
  await page.mouse.move(box.x + box.width / 2, y)
  await page.mouse.down()
  await page.mouse.move(box.x + box.width / 2 + by, y, { steps: 4 })
  await page.mouse.up()
}

describe('side panes at the default window', () => {
  it('leave the main pane its width with the help open, and give the dragged widths back', async () => {
    const page = await openTour()
    await resize(page, 1400)
    // A width the user chose is the one that comes back.
    await dragDivider(page, 0, -60)
    expect((await widths(page)).detail).toBe(380)

    await resize(page, 900)
    await page.locator('.tree-pane .toolbar .help-btn').click()
    await page.locator('.help-pane').waitFor()
    await resize(page, 900)
    const narrow = await widths(page)
    expect(narrow.main).toBeGreaterThanOrEqual(420)
    expect(narrow.detail).toBe(0) // gave way first, to its minimum and then folded
    expect(narrow.help).toBe(315)
    expect(await page.locator('.detail-pane.collapsed').count()).toBe(1)
    // The rows keep readable titles.
    const title = await page.locator('.node-title').first().evaluate((el) => [el.textContent, (el as HTMLElement).scrollWidth <= (el as HTMLElement).clientWidth])
    expect(title).toStrictEqual(['Move house', true])
    expect(await switcherWhole(page)).toStrictEqual([true, true, true, true])

    // Narrower still: the help pane gives way down to its minimum.
    await resize(page, 700)
    const narrower = await widths(page)
    expect(narrower.help).toBe(260)

    await resize(page, 1400)
    expect(await widths(page)).toMatchObject({ detail: 380, help: 315 })
  })

  it('opens a pane folded for room when asked, the help pane giving way to it', async () => {
    const page = await openTour()
    await page.locator('.tree-pane .toolbar .help-btn').click()
    await page.locator('.help-pane').waitFor()
    await resize(page, 900)
    expect((await widths(page)).detail).toBe(0)
    await page.locator('.splitter-handle').first().click()
    expect(await widths(page)).toMatchObject({ detail: 220, help: 260 })
  })

  it.each(['en', 'ru'] as const)('never cut a view from the switcher (%s)', async (locale) => {
    const page = await openTour(locale)
    await page.locator('.tree-pane .toolbar .help-btn').click()
    for (const width of [700, 900, 1280]) {
      await resize(page, width)
      expect(await switcherWhole(page), `${width}`).toStrictEqual([true, true, true, true])
    }
  })
})

// Where each item of a toolbar sits: the line of the "?" and every group's lines.
const toolbarLayout = (page: Page) =>
  page.evaluate(() => {
    const help = document.querySelector('.main-pane .help-btn')
    if (!help) return null
    const bar = help.closest('.toolbar, .fit-toolbar')!
    const mid = (el: Element) => {
      const r = el.getBoundingClientRect()
      return (r.top + r.bottom) / 2
    }
    const items = [...bar.querySelectorAll('button, .total, .unplaced-note, .sum-by-label, .segmented, .legend-item, .pane-title')]
      .filter((el) => el !== help && !help.contains(el) && el.getBoundingClientRect().width > 0)
    const lines: number[] = []
    for (const el of [help, ...items]) if (!lines.some((m) => Math.abs(m - mid(el)) < 10)) lines.push(mid(el))
    return {
      helpHasCompany: items.some((el) => Math.abs(mid(el) - mid(help)) < 10),
      lines: lines.length,
      helpOnLastLine: mid(help) >= Math.max(...lines) - 10,
    }
  })

describe('toolbars and the view switcher', () => {
  it.each(['en', 'ru'] as const)('keep the "?" with the last group in every view and width (%s)', async (locale) => {
    const page = await openTour(locale)
    await page.locator('.tree-pane .toolbar .help-btn').click()
    const seen: string[] = []
    for (const width of [900, 1280, 1920]) {
      await resize(page, width, width === 900 ? 640 : 1000)
      for (const [i, view] of ['tree', 'timeline', 'person-fit'].entries()) {
        await page.locator('.view-switcher .segmented button').nth(i).click()
        await page.locator('.main-pane .help-btn').waitFor()
        const layout = (await toolbarLayout(page))!
        if (!layout.helpHasCompany || !layout.helpOnLastLine) seen.push(`${view} at ${width}`)
        // The switcher is one line, the tree's toolbar too, and the timeline's at most two.
        const switcherLines = await page.locator('.view-switcher').evaluate((bar) => {
          const mids: number[] = []
          for (const c of bar.children) {
            const r = c.getBoundingClientRect()
            if (r.width === 0) continue
            const mid = (r.top + r.bottom) / 2
            if (!mids.some((m) => Math.abs(m - mid) < 10)) mids.push(mid)
          }
          return mids.length
        })
        if (switcherLines !== 1) seen.push(`switcher on ${view} at ${width}: ${switcherLines} lines`)
        if (view === 'tree' && layout.lines !== 1) seen.push(`tree toolbar at ${width}: ${layout.lines} lines`)
        if (view === 'timeline' && layout.lines > 2) seen.push(`timeline toolbar at ${width}: ${layout.lines} lines`)
      }
    }
    if (seen.length) console.log(locale, seen.join("; "))
    expect(seen).toStrictEqual([])
  })
})

describe('person-fit at length', () => {
  it('reaches the last of eighty cards with one jump to the end', async () => {
    const people = Array.from({ length: 80 }, (_, i) => ({
      id: i + 1,
      name: `Person ${i + 1}`,
      roles: ['dev', 'ops', 'qa'].slice(0, (i % 3) + 1),
      blocks: i % 2 ? [{ from: '2026-03-02', to: '2026-03-06' }] : [],
    }))
    const dataDir = `${(await import('node:os')).tmpdir()}/quorvel-layout-${process.pid}/com.quorvel.app`
    writePlan(dataDir, {
      next_id: 81, nodes: [], milestones: [], people, snapshots: [], tiers: [],
      respect_weekends: false, note: '', auto_snapshot_on_restore: true, schema_version: 1,
    })
    app = await launchWorkspace({ dataDir })
    const { page } = app
    await page.locator('.view-switcher .segmented button').nth(2).click()
    await page.locator('.person-card').first().waitFor()
    const heights = await page.locator('.person-card').evaluateAll((cards) => cards.map((c) => c.getBoundingClientRect().height))
    await page.locator('.people-list').evaluate((list) => {
      list.scrollTop = list.scrollHeight
    })
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))))
    const end = await page.locator('.people-list').evaluate((list) => {
      const box = list.getBoundingClientRect()
      const last = list.querySelector('.person-card:last-of-type')!.getBoundingClientRect()
      return { lastShown: last.bottom <= box.bottom + 1 && last.bottom > box.top, atEnd: list.scrollTop + list.clientHeight >= list.scrollHeight - 1 }
    })
    expect(end).toStrictEqual({ lastShown: true, atEnd: true })
    // Nothing grew on the way: the cards are as tall as they were drawn at first.
    const after = await page.locator('.person-card').evaluateAll((cards) => cards.map((c) => c.getBoundingClientRect().height))
    expect(after).toStrictEqual(heights)
  })
})

describe('an isolated person’s tasks', () => {
  it.each([900, 1400])('keep the task title whole and shorten the path (%i px)', async (width) => {
    const page = await openTour()
    await resize(page, width)
    await page.locator('.view-switcher .segmented button').nth(2).click()
    await page.locator('.person-card').first().click({ position: { x: 5, y: 5 } })
    await page.locator('.fit-summary .task-path').first().waitFor()
    const rows = await page.locator('.fit-summary .task-path').evaluateAll((paths) =>
      paths.map((p) => {
        const leaf = p.querySelector<HTMLElement>('.leaf')!
        return { text: leaf.textContent, whole: leaf.scrollWidth <= leaf.clientWidth + 1, inside: leaf.getBoundingClientRect().right <= p.getBoundingClientRect().right + 1 }
      }),
    )
    expect(rows.length).toBeGreaterThan(0)
    for (const row of rows) expect(row, row.text ?? '').toMatchObject({ whole: true, inside: true })
  })
})

describe('the timeline sidebar at the default window', () => {
  it.each(['en', 'ru'] as const)('keeps a task’s title readable beside its role tags and warning (%s)', async (locale) => {
    // Four levels deep, two long role tags and a role overlap with its sibling.
    const n = (id: number, parent: number | null, title: string, extra: Record<string, unknown> = {}) => ({
      id, parent_id: parent, order: id, title, roles: [], guesstimate_days: null, note: null, placed_at: null, ...extra,
    })
    const task = { roles: ['planner', 'support'], guesstimate_days: 3, placed_at: '2026-03-02' }
    const dataDir = `${(await import('node:os')).tmpdir()}/quorvel-layout-${process.pid}-${locale}/com.quorvel.app`
    writePlan(dataDir, {
      next_id: 10,
      nodes: [n(1, null, 'Launch'), n(2, 1, 'Website'), n(3, 2, 'Checkout'), n(4, 3, 'Errors', task), n(5, 3, 'Retries', task)],
      milestones: [], people: [], snapshots: [], tiers: [],
      respect_weekends: false, note: '', auto_snapshot_on_restore: true, schema_version: 1,
    })
    app = await launchWorkspace({ dataDir })
    const { page } = app
    await page.evaluate((l) => localStorage.setItem('quorvel:locale', l), locale)
    await page.reload()
    await resize(page, 900)
    await page.locator('.view-switcher .segmented button').nth(1).click()
    const row = page.locator('.timeline-sidebar-row', { hasText: 'Errors' })
    await row.waitFor()
    const seen = await row.evaluate((el) => {
      const box = el.getBoundingClientRect()
      const title = el.querySelector<HTMLElement>('.title')!
      const inside = (e: Element) => {
        const r = e.getBoundingClientRect()
        return r.left >= box.left - 0.5 && r.right <= box.right + 0.5
      }
      // A tag is either shown whole or not at all.
      const tags = [...el.querySelectorAll('.role-pill')].map((pill) => {
        const r = pill.getBoundingClientRect()
        const clip = (pill.parentElement as HTMLElement).getBoundingClientRect()
        const shown = r.width > 0 && r.right > clip.left && r.left < clip.right && r.bottom > clip.top && r.top < clip.bottom
        return shown ? (r.left >= clip.left - 0.5 && r.right <= clip.right + 0.5 && r.top >= clip.top - 0.5 && r.bottom <= clip.bottom + 0.5 ? 'whole' : 'cut') : 'hidden'
      })
      return {
        titleWidth: title.getBoundingClientRect().width,
        fontSize: parseFloat(getComputedStyle(title).fontSize),
        tooltip: title.title,
        warningShown: inside(el.querySelector('.conflict-badge')!),
        tagsCut: tags.filter((t) => t === 'cut').length,
      }
    })
    // At least a few characters and the ellipsis.
    expect(seen.titleWidth).toBeGreaterThanOrEqual(3.5 * seen.fontSize)
    expect(seen).toMatchObject({ tooltip: 'Errors', warningShown: true, tagsCut: 0 })
  })
})

// The toolbar's dividers that can be seen, each with what stands on its line
// to its left and to its right.
const dividerNeighbours = (page: Page) =>
  page.evaluate(() => {
    const bar = document.querySelector('.main-pane .toolbar')!
    const box = bar.getBoundingClientRect()
    const style = getComputedStyle(bar)
    const clipped = style.overflowX !== 'visible'
    const left = box.left + (clipped ? bar.clientLeft : 0)
    const right = clipped ? left + bar.clientWidth : box.right
    const drawn: { left: number; right: number; mid: number }[] = []
    for (const el of bar.children) {
      const r = el.getBoundingClientRect()
      if (el.classList.contains('divider')) {
        if (r.width > 0 && r.height > 0) drawn.push({ left: r.left, right: r.right, mid: (r.top + r.bottom) / 2 })
        continue
      }
      const before = getComputedStyle(el, '::before')
      if (before.content !== 'none' && before.display !== 'none' && before.position === 'absolute') {
        const l = r.left + parseFloat(before.left)
        drawn.push({ left: l, right: l + parseFloat(before.width), mid: (r.top + r.bottom) / 2 })
      }
    }
    const items = [...bar.querySelectorAll('button, .total, .unplaced-note, .sum-by-label, .segmented')]
      .map((el) => el.getBoundingClientRect())
      .filter((r) => r.width > 0)
    return drawn
      .filter((d) => d.right > left && d.left < right)
      .map((d) => {
        const line = items.filter((r) => Math.abs((r.top + r.bottom) / 2 - d.mid) < 10)
        return { before: line.some((r) => r.right <= d.left), after: line.some((r) => r.left >= d.right) }
      })
  })

describe('toolbar dividers', () => {
  it.each(['en', 'ru'] as const)('never start or end a line (%s)', async (locale) => {
    const page = await openTour(locale)
    const seen: string[] = []
    const check = async (what: string) => {
      const found = await dividerNeighbours(page)
      // A wide window shows them all.
      if (what === 'tree at 1280' && found.length !== 1) seen.push(`${what}: ${found.length} dividers`)
      for (const [i, d] of found.entries()) {
        if (!d.before || !d.after) seen.push(`${what}: divider ${i} ${d.before ? 'ends' : 'starts'} a line`)
      }
    }
    for (const width of [900, 1280]) {
      await resize(page, width)
      for (const [i, view] of ['tree', 'timeline'].entries()) {
        await page.locator('.view-switcher .segmented button').nth(i).click()
        await page.locator('.main-pane .toolbar').first().waitFor()
        await check(`${view} at ${width}`)
      }
    }
    // With the help open and the detail pane unfolded beside it.
    await resize(page, 900)
    await page.locator('.main-pane .help-btn').click()
    await page.locator('.help-pane').waitFor()
    await page.locator('.splitter-handle').first().click()
    for (const [i, view] of ['tree', 'timeline'].entries()) {
      await page.locator('.view-switcher .segmented button').nth(i).click()
      await page.locator('.main-pane .toolbar').first().waitFor()
      await check(`${view} beside both panes`)
    }
    expect(seen).toStrictEqual([])
  })
})

// The width a field's hint needs and the width it has.
function placeholderFit(input: HTMLInputElement): { hint: string; needs: number; room: number } {
  const style = getComputedStyle(input)
  const ctx = document.createElement('canvas').getContext('2d')!
  ctx.font = style.font
  const room = input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight)
  return { hint: input.placeholder, needs: Math.ceil(ctx.measureText(input.placeholder).width), room }
}

async function expectWholeHint(field: Locator) {
  await field.waitFor()
  const fit = await field.evaluate(placeholderFit)
  expect(fit.room, fit.hint).toBeGreaterThanOrEqual(fit.needs)
}

describe('texts that fit the default window', () => {
  it.each(['en', 'ru'] as const)('a role’s warning in person-fit stays inside the chart, whole (%s)', async (locale) => {
    // A task whose role no one has.
    const plan = JSON.parse(tour)
    plan.nodes.push({ id: 900, parent_id: 1, order: 90, title: 'Errors', roles: ['dev'], guesstimate_days: 2, note: null, placed_at: '2026-03-09' })
    plan.next_id = 901
    const page = await openTour(locale, JSON.stringify(plan))
    const seen: string[] = []
    for (const help of [false, true]) {
      await resize(page, 900)
      await page.locator('.view-switcher .segmented button').nth(2).click()
      if (help) {
        await page.locator('.main-pane .help-btn').click()
        await page.locator('.help-pane').waitFor()
      }
      await page.locator('.role-head').first().waitFor()
      const heads = await page.locator('.role-head').evaluateAll((all) =>
        all.map((head) => {
          const scroller = head.closest('.fit-scroll')!
          const view = scroller.getBoundingClientRect()
          const right = view.left + scroller.clientLeft + scroller.clientWidth
          const status = head.querySelector<HTMLElement>('.role-status')!
          return {
            text: status.textContent!.trim(),
            inside: head.getBoundingClientRect().right <= right + 0.5,
            whole: status.scrollWidth <= status.clientWidth + 1 && status.scrollHeight <= status.clientHeight + 1,
          }
        }),
      )
      for (const h of heads) if (!h.inside || !h.whole) seen.push(`${help ? 'help' : 'no help'}: ${h.text} ${JSON.stringify(h)}`)
    }
    expect(seen).toStrictEqual([])
  })

  it.each(['en', 'ru'] as const)('person-fit’s add-a-person field shows its whole hint (%s)', async (locale) => {
    const page = await openTour(locale)
    await resize(page, 900)
    await page.locator('.view-switcher .segmented button').nth(2).click()
    await expectWholeHint(page.locator('.add-person-row input'))
  })

  it.each(['en', 'ru'] as const)('the node editor’s role field shows its whole hint beside both panes (%s)', async (locale) => {
    const page = await openTour(locale)
    await resize(page, 900)
    await page.locator('.main-pane .help-btn').click()
    await page.locator('.help-pane').waitFor()
    await page.locator('.splitter-handle').first().click()
    await page.locator('.node-row', { hasText: 'View flats' }).click()
    await expectWholeHint(page.locator('#detail-role'))
  })

  it.each(['en', 'ru'] as const)('a snapshot’s title is not cut by its change tags (%s)', async (locale) => {
    const page = await openTour(locale)
    await resize(page, 900)
    await page.locator('.view-switcher > .icon-btn').nth(1).click()
    await page.locator('.snap-label').first().waitFor()
    const cut = await page.locator('.snap-label').evaluateAll((labels) =>
      labels.filter((l) => (l as HTMLElement).scrollWidth > (l as HTMLElement).clientWidth + 1).map((l) => l.textContent),
    )
    expect(cut).toStrictEqual([])
    // The expand toggle stays on the title's line.
    const toggleBeside = await page.locator('.snap-head').evaluateAll((heads) =>
      heads.map((h) => {
        const label = h.querySelector('.snap-label')!.getBoundingClientRect()
        const toggle = h.querySelector('.snap-expand-toggle')!.getBoundingClientRect()
        const mid = (toggle.top + toggle.bottom) / 2
        return mid > label.top && mid < label.bottom && toggle.left >= label.right
      }),
    )
    expect(toggleBeside.every(Boolean)).toBe(true)
  })
})

// The default 900 × 640 window as WebKit lays it out and as the display's
// keys reach it: the panes leave the main pane its room with the help open,
// the blocked-range fields take typed dates, dialogs hold the focus, and a
// web link no program can open is reported. Needs a display (make test-window).
import assert from 'node:assert/strict'
import { mkdirSync, mkdtempSync, rmSync, symlinkSync } from 'node:fs'
import { join } from 'node:path'
import { tmpdir } from 'node:os'
import { after, before, describe, it } from 'node:test'
import { binary, Driver, kAppPage, until, useDriver, windowOrigin, xdotool } from './webdriver_support.mjs'
import { writePlanFile } from './plan_files.mjs'

function writePlan(dataDir, extra = {}) {
  writePlanFile(dataDir, {
    next_id: 10,
    nodes: [
      { id: 1, parent_id: null, order: 0, title: 'Move house', roles: [], guesstimate_days: null, note: null, placed_at: null },
      { id: 2, parent_id: 1, order: 0, title: 'Find the new place', roles: ['planner'], guesstimate_days: 3, note: null, placed_at: '2026-03-02' },
    ],
    people: [{ id: 3, name: 'Ann', roles: ['planner'], blocks: [] }],
    // A name that never resolves; and nothing is fetched: the window only hands it on.
    note: '# Links\n\n[web](https://example.invalid/x)',
    auto_snapshot_on_restore: false,
    ...extra,
  })
}

const appWindow = () => xdotool('search', '--onlyvisible', '--class', 'quorvel-automation').trim().split('\n')[0]
// Keys as the display sends them, to the program's window.
const pressKeys = (...keys) => xdotool('windowfocus', '--sync', appWindow(), 'key', '--delay', '60', ...keys)
const typeText = (text) => xdotool('windowfocus', '--sync', appWindow(), 'type', '--delay', '40', text)

const click = (session, selector) => session.script('document.querySelector(arguments[0]).click()', [selector])

describe('the default window', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const context = useDriver()

  it('keeps the main pane usable with the help open and types dates into the blocked-range fields', async () => {
    writePlan(join(context.base, 'data', 'com.quorvel.app'))
    const session = await context.driver.newSession()
    try {
      await until('the tree', () => session.script("return document.querySelector('.tree-pane .help-btn') !== null"))
      assert.deepEqual(await session.script('return [window.innerWidth, window.innerHeight]'), [900, 640])
      await click(session, '.tree-pane .help-btn')
      const panes = await until('the help pane and the panes given way', async () => {
        const p = await session.script(`
          const w = (s) => { const e = document.querySelector(s); return e ? Math.round(e.getBoundingClientRect().width) : null }
          return { main: w('.main-pane'), detail: w('.detail-pane'), help: w('.help-pane') }`)
        return p.help !== null && p.detail === 0 && p
      })
      assert.ok(panes.main >= 420, JSON.stringify(panes))
      assert.equal(panes.help, 315)
      assert.deepEqual(
        await session.script(`
          const bar = document.querySelector('.view-switcher').getBoundingClientRect()
          return [...document.querySelectorAll('.view-switcher .segmented button')].map((b) =>
            b.scrollWidth <= b.clientWidth && b.getBoundingClientRect().right <= bar.right)`),
        [true, true, true, true],
      )

      // Person-fit: dates typed on the display's keyboard, in two forms.
      await session.script("document.querySelectorAll('.view-switcher .segmented button')[2].click()")
      await until('the date fields', () => session.script("return document.querySelectorAll('.add-block-row input').length === 2"))
      await session.script("document.querySelectorAll('.add-block-row input')[0].focus()")
      typeText('03022026')
      pressKeys('Tab')
      typeText('2026-03-04')
      pressKeys('Tab')
      const fields = await until('both dates read', async () => {
        const f = await session.script(`
          const [a, b] = document.querySelectorAll('.add-block-row input')
          const add = document.querySelector('.add-block-row button')
          return { from: a.value, to: b.value, whole: a.scrollWidth <= a.clientWidth, enabled: !add.disabled }`)
        return f.to === '2026-03-04' && f.enabled && f
      })
      assert.deepEqual(fields, { from: '2026-03-02', to: '2026-03-04', whole: true, enabled: true })
      await click(session, '.add-block-row button')
      const stored = await until('the stored range', async () => {
        const people = (await session.invoke('list_people')).ok
        return people[0].blocks.length === 1 && people[0].blocks
      })
      assert.deepEqual(stored, [{ from: '2026-03-02', to: '2026-03-04' }])
    } finally {
      await session.close()
    }
  })

  it('holds the focus in Settings while Tab and Shift+Tab go round, and gives it back', async () => {
    writePlan(join(context.base, 'data', 'com.quorvel.app'))
    const session = await context.driver.newSession()
    try {
      await until('the header', () => session.script("return document.querySelector('.app-header .icon-btn') !== null"))
      await session.script("document.querySelector('.app-header .icon-btn').focus()")
      pressKeys('Return')
      await until('Settings with the focus', () =>
        session.script("return document.activeElement?.classList.contains('modal') && document.querySelector('.settings-panel') !== null"),
      )
      const inside = () => session.script("return document.activeElement?.closest('.modal') !== null")
      for (let i = 0; i < 14; i++) {
        pressKeys('Tab')
        assert.equal(await inside(), true, `Tab ${i + 1}`)
      }
      for (let i = 0; i < 14; i++) {
        pressKeys('shift+Tab')
        assert.equal(await inside(), true, `Shift+Tab ${i + 1}`)
      }
      pressKeys('Escape')
      assert.equal(await session.script("return document.querySelector('.settings-panel') !== null"), true)
      await click(session, '.settings-panel .modal-close')
      assert.equal(
        await until('the focus back on the gear', () =>
          session.script("return document.querySelector('.settings-panel') === null && document.activeElement === document.querySelector('.app-header .icon-btn')"),
        ),
        true,
      )
    } finally {
      await session.close()
    }
  })
})

describe('a web link no program can open', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const context = { base: '', driver: null }
  before(async () => {
    context.base = mkdtempSync(join(tmpdir(), 'quorvel-webdriver-'))
    context.driver = new Driver(context.base)
    // Links go to the desktop as in the shipped program, but the desktop
    // knows no program for web addresses: its shared data without the
    // applications' entries.
    const share = join(context.base, 'share')
    mkdirSync(share)
    for (const name of ['mime', 'glib-2.0', 'icons', 'themes', 'fonts']) symlinkSync(`/usr/share/${name}`, join(share, name))
    const noConfig = join(context.base, 'xdg')
    mkdirSync(noConfig)
    Object.assign(context.driver.env, {
      QUORVEL_OPEN_LINKS: '1',
      XDG_DATA_DIRS: share,
      XDG_CONFIG_DIRS: noConfig,
      DBUS_SESSION_BUS_ADDRESS: 'disabled:',
      GIO_USE_VFS: 'local',
    })
    await context.driver.start()
  })
  after(async () => {
    await context.driver?.stop()
    rmSync(context.base, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 })
  })

  it('shows the failure in the error banner and stays on the page', async () => {
    writePlan(join(context.base, 'data', 'com.quorvel.app'))
    const session = await context.driver.newSession()
    try {
      // A press of the display's pointer: only a user's click is handed out.
      const at = await until('the link', () =>
        session.script(`
          const a = [...document.querySelectorAll('.plan-note-body a')].find((l) => l.textContent === 'web')
          if (!a) return false
          const r = a.getBoundingClientRect()
          return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]`),
      )
      const origin = windowOrigin()
      xdotool('windowfocus', '--sync', origin.id)
      xdotool('mousemove', '--sync', origin.x + at[0], origin.y + at[1])
      xdotool('click', '1')
      const banner = await until('the banner', () => session.script("return document.querySelector('.error-banner')?.textContent ?? false"))
      assert.match(banner, /^Could not open https:\/\/example\.invalid\/x: \S/)
      assert.equal(await session.url(), kAppPage)
    } finally {
      await session.close()
    }
  })
})

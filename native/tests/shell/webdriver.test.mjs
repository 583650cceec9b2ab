// End-to-end tests of the real program through WebKitWebDriver, driving
// quorvel-automation (the program as shipped, plus automation). Needs a
// display: run under xvfb-run (make test-window).
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { createServer as createHttpServer } from 'node:http'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, before, describe, it } from 'node:test'
import {
  Driver,
  binary,
  dialogWindow,
  kAppPage,
  kTimeoutMs,
  typeInto,
  until,
  visibleWindows,
  windowNames,
} from './webdriver_support.mjs'

describe('the program through WebDriver', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  let base
  let driver

  before(async () => {
    base = mkdtempSync(join(tmpdir(), 'quorvel-webdriver-'))
    driver = new Driver(base)
    await driver.start()
  })

  after(async () => {
    await driver?.stop()
    // The last program may still be exiting and writing its caches.
    rmSync(base, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 })
  })

  it('serves the packaged page and routes calls like the program', async () => {
    const session = await driver.newSession()
    try {
      assert.equal(await session.url(), kAppPage)
      assert.equal(await session.script('return document.querySelector("#app") !== null'), true)
      assert.deepEqual(await session.invoke('app_info'), {
        ok: {
          name: 'Quorvel',
          version: '0.1.0',
          identifier: 'com.quorvel.app',
          data_dir: join(base, 'data', 'com.quorvel.app'),
          debug_build: false,
        },
      })
      // The header's build badge names the shell as the shell names itself.
      const badges = await until('the header', () =>
        session.script(`const badges = [...document.querySelectorAll('.app-header .badge')].map((b) => b.textContent);
          return badges.length === 2 ? badges : false`),
      )
      assert.deepEqual(badges, ['v0.1.0', 'webkitgtk'])
      assert.deepEqual(await session.invoke('list_Nodes'), { err: 'Command list_Nodes not found' })
      assert.deepEqual(await session.invoke('plugin:window|set_title', { title: 'x' }), {
        err: 'plugin:window|set_title not allowed',
      })
      assert.deepEqual(await session.invoke('list_nodes'), { ok: [] })
      // Opens and then closes the web inspector, which docks below the page
      // and takes its height while it is open.
      const height = () => session.script('return window.innerHeight')
      const full = await height()
      assert.deepEqual(await session.invoke('toggle_devtools'), { ok: null })
      await until('the inspector to open', async () => (await height()) < full)
      assert.deepEqual(await session.invoke('toggle_devtools'), { ok: null })
      await until('the inspector to close', async () => (await height()) === full)
      // index.html as served: the page's script changes only the title and fills the mount element.
      // Nothing may fetch under the page's policy, so the files are loaded as the page loads them.
      const start = await session.script(`const d = document;
        const one = (selector) => d.querySelectorAll(selector).length === 1 ? d.querySelector(selector) : null;
        const script = one('script'), sheet = one('link[rel=stylesheet]');
        return {
          lang: d.documentElement.lang,
          charset: one('meta[charset]')?.getAttribute('charset'),
          viewport: one('meta[name=viewport]')?.content,
          icon: [one('link[rel=icon]')?.type, one('link[rel=icon]')?.getAttribute('href')],
          alternateIcon: one('link[rel="alternate icon"]')?.getAttribute('href'),
          script: [script?.type, script?.crossOrigin],
          sheet: [sheet?.crossOrigin],
          body: [...d.body.children].map((e) => [e.tagName, e.id]),
          assets: [script?.getAttribute('src'), sheet?.getAttribute('href')],
        }`)
      const { assets, ...page } = start
      assert.deepEqual(page, {
        lang: 'en',
        charset: 'UTF-8',
        viewport: 'width=device-width, initial-scale=1.0',
        icon: ['image/png', '/favicon.png'],
        alternateIcon: '/favicon.ico',
        script: ['module', 'anonymous'],
        sheet: ['anonymous'],
        body: [['DIV', 'app']],
      })
      // The page's packaged files are there; others are 404. A module script and a
      // style sheet load only when served with their types.
      const served = await session.command('POST', '/execute/async', {
        script: `const [files, done] = arguments;
          const load = ([kind, path]) => new Promise((resolve) => {
            const element = kind === 'script' ? Object.assign(document.createElement('script'), { type: 'module', src: path })
              : kind === 'sheet' ? Object.assign(document.createElement('link'), { rel: 'stylesheet', href: path })
              : Object.assign(document.createElement('img'), { src: path });
            element.onload = () => resolve([kind, path, 'loaded']);
            element.onerror = () => resolve([kind, path, 'refused']);
            document.head.appendChild(element);
          });
          Promise.all(files.map(load)).then(done)`,
        args: [
          [
            ['script', assets[0]],
            ['sheet', assets[1]],
            ['image', '/favicon.png'],
            ['image', '/favicon.ico'],
            ['image', '/favicon.png?v=2#top'],
            ['image', '/assets/../favicon.ico'],
            ['script', '/nope.js'],
            ['sheet', '/assets'],
            ['image', '/favicon.png/'],
          ],
        ],
      })
      assert.deepEqual(served, [
        ['script', assets[0], 'loaded'],
        ['sheet', assets[1], 'loaded'],
        ['image', '/favicon.png', 'loaded'],
        ['image', '/favicon.ico', 'loaded'],
        ['image', '/favicon.png?v=2#top', 'loaded'],
        ['image', '/assets/../favicon.ico', 'loaded'],
        ['script', '/nope.js', 'refused'],
        ['sheet', '/assets', 'refused'],
        ['image', '/favicon.png/', 'refused'],
      ])
    } finally {
      await session.close()
    }
  })

  it('stays on the app page when told to go to a web address', async () => {
    const session = await driver.newSession()
    try {
      // A loopback address, so nothing could leave the machine either way. The
      // refused navigation never loads, so the driver gives up after its page-load timeout.
      await session.command('POST', '/timeouts', { pageLoad: 2000 })
      await session.command('POST', '/url', { url: 'http://127.0.0.1:9/' }).catch(() => {})
      assert.equal(await session.url(), kAppPage)
      // What a dropped file would do: open it in place of the page.
      await session.command('POST', '/url', { url: 'file:///etc/hostname' }).catch(() => {})
      assert.equal(await session.url(), kAppPage)
      await session.script('window.location.href = "http://127.0.0.1:9/elsewhere"')
      await new Promise((r) => setTimeout(r, 300))
      assert.equal(await session.url(), kAppPage)
      assert.deepEqual(await session.invoke('list_nodes'), { ok: [] })
      // The page's own title never becomes the window's.
      await session.script('document.title = "Moon base — Quorvel"')
      await new Promise((r) => setTimeout(r, 300))
      assert.deepEqual(windowNames(), ['Quorvel'])
    } finally {
      await session.close()
    }
  })

  it('answers no call from a frame of another origin', async () => {
    // A loopback page that would post to the channel, had it ever loaded.
    const requests = []
    const web = createHttpServer((req, res) => {
      requests.push(req.url)
      res.end('<script>window.webkit.messageHandlers.quorvel.postMessage("{}")</script>')
    })
    await new Promise((r) => web.listen(0, '127.0.0.1', r))
    const session = await driver.newSession()
    try {
      await session.command('POST', '/timeouts', { script: kTimeoutMs })
      // Each frame tries to add a node and then reports back to the page; a
      // frame of the page's own origin shows that reports do arrive.
      const attempt = `const ch = window.webkit && window.webkit.messageHandlers.quorvel;
        Promise.resolve(ch && ch.postMessage(JSON.stringify({ cmd: 'create_node', args: { parentId: null, title: 'x' } })))
          .then((r) => parent.postMessage('answered ' + r, '*'), (e) => parent.postMessage('failed ' + e, '*'))`
      const reports = await session.command('POST', '/execute/async', {
        script: `const [attempt, web, done] = arguments;
          const reports = [];
          window.addEventListener('message', (e) => reports.push(String(e.data)));
          const script = '<script>' + attempt + '<' + '/script>';
          for (const [attribute, value] of [['srcdoc', script], ['src', 'data:text/html,' + encodeURIComponent(script)], ['src', web]]) {
            const frame = document.createElement('iframe');
            frame.setAttribute('sandbox', 'allow-scripts');
            frame.setAttribute(attribute, value);
            document.body.appendChild(frame);
          }
          const own = document.createElement('iframe');
          document.body.appendChild(own);
          own.contentWindow.parent.postMessage('own origin', '*');
          setTimeout(() => done(reports), 1500)`,
        args: [attempt, `http://127.0.0.1:${web.address().port}/`],
      })
      assert.deepEqual(reports, ['own origin'])
      assert.deepEqual(requests, [])
      assert.deepEqual(await session.invoke('list_nodes'), { ok: [] })
    } finally {
      await session.close()
      web.close()
    }
  })

  it('answers the save and open dialogs with the chosen path or null', async () => {
    const out = join(base, 'out')
    mkdirSync(out)
    const filters = [{ name: 'Quorvel plan', extensions: ['json'] }]
    const session = await driver.newSession()
    try {
      await session.command('POST', '/timeouts', { script: kTimeoutMs })
      // Accepting the proposed name in the proposed folder.
      let answer = session.invoke('plugin:dialog|save', { options: { defaultPath: join(out, 'plan.json'), filters } })
      await typeInto('Save File', 'Return')
      assert.deepEqual(await answer, { ok: join(out, 'plan.json') })

      // Over an existing file the dialog asks first: replacing answers the path,
      // declining and then cancelling answers null. Nothing is written either way.
      writeFileSync(join(out, 'plan.json'), 'old')
      for (const [keys, expected] of [
        [['Return'], { ok: join(out, 'plan.json') }],
        [['Escape', 'Escape'], { ok: null }],
      ]) {
        answer = session.invoke('plugin:dialog|save', { options: { defaultPath: join(out, 'plan.json'), filters } })
        await dialogWindow('Save File')
        const before = visibleWindows()
        await typeInto('Save File', 'Return')
        await until('the overwrite question', async () => visibleWindows() > before)
        // The question has the focus; the second Escape reaches the chooser behind it.
        execFileSync('xdotool', ['key', '--delay', '50', keys[0]])
        if (keys.length > 1) {
          await until('the question to close', async () => visibleWindows() === before)
          await typeInto('Save File', keys[1])
        }
        assert.deepEqual(await answer, expected)
      }
      assert.equal(readFileSync(join(out, 'plan.json'), 'utf8'), 'old')

      // Opening a file in upper case through the json filter.
      writeFileSync(join(out, 'PLAN.JSON'), '{}')
      answer = session.invoke('plugin:dialog|open', { options: { defaultPath: join(out, 'PLAN.JSON'), filters } })
      await typeInto('Open File', 'Return')
      assert.deepEqual(await answer, { ok: join(out, 'PLAN.JSON') })

      answer = session.invoke('plugin:dialog|open', { options: { filters } })
      await typeInto('Open File', 'Escape')
      assert.deepEqual(await answer, { ok: null })
      // The window stayed live while the dialogs were open.
      assert.deepEqual(await session.invoke('list_nodes'), { ok: [] })
    } finally {
      await session.close()
    }
  })

  it('keeps local storage across a restart', async () => {
    const first = await driver.newSession()
    try {
      await first.script('localStorage.setItem("quorvel:probe", "kept")')
    } finally {
      await first.close()
    }
    const second = await driver.newSession()
    try {
      assert.equal(await second.script('return localStorage.getItem("quorvel:probe")'), 'kept')
      // Nothing wrote the plan yet; the first change does.
      const plan = join(base, 'data', 'com.quorvel.app', 'plan.json')
      assert.equal(existsSync(plan), false)
      const created = await second.invoke('create_node', { parentId: null, title: 'Build' })
      assert.equal(created.ok?.title, 'Build')
      assert.equal(JSON.parse(readFileSync(plan, 'utf8')).nodes[0].title, 'Build')
      // Text beyond ASCII, a character outside the basic plane and an escaped NUL survive both ways.
      const note = 'План — ✓ é 𝄞 \u0000 end'
      assert.deepEqual(await second.invoke('set_plan_note', { note }), { ok: note })
      assert.deepEqual(await second.invoke('get_plan_note'), { ok: note })
      // An answer of several parts arrives whole, and the calls after it still settle after it.
      const settled = await second.command('POST', '/execute/async', {
        script: `const [piece, done] = arguments;
          const note = piece.repeat(Math.ceil((5 << 20) / piece.length));
          const calls = window.__QUORVEL_INTERNALS__;
          const order = [];
          calls.invoke('set_plan_note', { note }).then(() => Promise.all([
            calls.invoke('get_plan_note').then((read) => order.push(read === note ? 'note' : 'wrong note')),
            calls.invoke('get_respect_weekends').then(() => order.push('weekends')),
            calls.invoke('get_plan_note').then((read) => order.push(read === note ? 'note' : 'wrong note')),
          ])).then(() => done(order), (err) => done(String(err)));`,
        args: [note],
      })
      assert.deepEqual(settled, ['note', 'weekends', 'note'])
    } finally {
      await second.close()
    }
  })
})

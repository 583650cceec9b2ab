// What the window lets the page do: it shows only the app's page, runs only
// the app's own scripts, fetches nothing and answers calls only from the
// page's main frame. Needs a display: run under xvfb-run (make test-window).
import assert from 'node:assert/strict'
import { createServer } from 'node:http'
import { describe, it } from 'node:test'
import { binary, kAppPage, kTimeoutMs, useDriver } from './webdriver_support.mjs'

// Every policy violation from the page's first moment on, before any page script.
process.env.QUORVEL_TEST_SCRIPT = `window.__violations = [];
document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(e.effectiveDirective));`

const violations = (session) => session.script('return window.__violations')
const settle = () => new Promise((r) => setTimeout(r, 300))

describe('the page policy in the real window', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const context = useDriver()

  it('runs the page under its policy and blocks fetches, remote images and inline scripts', async () => {
    const requests = []
    const web = createServer((req, res) => {
      requests.push(req.url)
      res.end('x')
    })
    await new Promise((r) => web.listen(0, '127.0.0.1', r))
    const session = await context.driver.newSession()
    try {
      await session.command('POST', '/timeouts', { script: kTimeoutMs })
      // The page mounted and its messages were compiled without eval.
      assert.equal(await session.script('return document.querySelector("#app").children.length > 0'), true)
      assert.match(await session.script('return document.body.innerText'), /Quorvel/)
      assert.deepEqual(await violations(session), [])

      const remote = `http://127.0.0.1:${web.address().port}`
      const outcome = await session.command('POST', '/execute/async', {
        script: `const [remote, done] = arguments;
          const fetched = fetch('/favicon.png').then(() => 'fetched', () => 'refused');
          const sent = new Promise((resolve) => {
            const xhr = new XMLHttpRequest();
            try {
              xhr.open('GET', remote + '/xhr');
              xhr.onload = () => resolve('sent');
              xhr.onerror = () => resolve('refused');
              xhr.send();
            } catch { resolve('refused'); }
          });
          const image = (src) => new Promise((resolve) => {
            const img = document.createElement('img');
            img.onload = () => resolve('loaded');
            img.onerror = () => resolve('refused');
            img.src = src;
            document.body.appendChild(img);
          });
          const inline = document.createElement('script');
          inline.textContent = 'window.__inline = true';
          document.body.appendChild(inline);
          let evaluated;
          try { evaluated = window.eval('1 + 1'); } catch (e) { evaluated = e.name; }
          Promise.all([fetched, sent, image(remote + '/remote.png'), image('/favicon.png'),
              image('data:image/gif;base64,R0lGODlhAQABAAAAACw=')])
            .then(([fetched, sent, remoteImage, ownImage, dataImage]) =>
              done({ fetched, sent, remoteImage, ownImage, dataImage, inline: window.__inline === true, evaluated }));`,
        args: [remote],
      })
      assert.deepEqual(outcome, {
        fetched: 'refused',
        sent: 'refused',
        remoteImage: 'refused',
        ownImage: 'loaded',
        dataImage: 'loaded',
        inline: false,
        evaluated: 'EvalError',
      })
      assert.deepEqual(requests, [])
      assert.deepEqual(new Set(await violations(session)), new Set(['connect-src', 'img-src', 'script-src', 'script-src-elem']))
    } finally {
      await session.close()
      web.close()
    }
  })

  it('never leaves the page for another address of the app or a javascript: link', async () => {
    const session = await context.driver.newSession()
    try {
      const click = async (href) => {
        await session.script(
          `const a = document.createElement('a'); a.id = 'probe'; a.href = arguments[0]; a.textContent = 'probe';
           document.body.prepend(a);`,
          [href],
        )
        const element = await session.command('POST', '/element', { using: 'css selector', value: '#probe' })
        await session.command('POST', `/element/${Object.values(element)[0]}/click`, {})
        await settle()
        await session.script('document.getElementById("probe")?.remove()')
      }
      await click('notes.md')
      await click('quorvel://localhost/nope')
      await click('javascript:window.__ran = true')
      await session.script('window.location.href = "quorvel://localhost/nope"')
      await settle()
      assert.equal(await session.url(), kAppPage)
      assert.equal(await session.script('return window.__ran === true'), false)
      assert.equal(await session.script('return document.querySelector("#app").children.length > 0'), true)
      assert.deepEqual(await session.invoke('list_nodes'), { ok: [] })
    } finally {
      await session.close()
    }
  })

  it('answers only calls that come through the bridge of the main frame', async () => {
    const session = await context.driver.newSession()
    try {
      await session.command('POST', '/timeouts', { script: kTimeoutMs })
      // Posted to the channel directly, without the bridge: refused before any command.
      const direct = await session.command('POST', '/execute/async', {
        script: `const done = arguments[arguments.length - 1];
          const ch = window.webkit.messageHandlers.quorvel;
          const create = JSON.stringify({ cmd: 'create_node', args: { parentId: null, title: 'x' } });
          Promise.all([ch.postMessage(create), ch.postMessage({ key: 'guess', request: create })]).then(done, (e) => done(String(e)))`,
        args: [],
      })
      const refused = JSON.stringify({ err: "calls are accepted only from the app's own page" })
      assert.deepEqual(direct, [refused, refused])
      assert.deepEqual(await session.invoke('list_nodes'), { ok: [] })
    } finally {
      await session.close()
    }
  })
})

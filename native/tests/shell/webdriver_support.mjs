// What the WebDriver tests of the real program share: the driver process,
// sessions on quorvel-automation, and the native windows seen through xdotool.
// Needs a display: run under xvfb-run (make test-window).
import assert from 'node:assert/strict'
import { execFileSync, spawn } from 'node:child_process'
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs'
import { createServer } from 'node:net'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, before } from 'node:test'

export const binary = process.env.QUORVEL_AUTOMATION_BIN
const driverPath = process.env.QUORVEL_WEBKIT_DRIVER ?? 'WebKitWebDriver'
export const kAppPage = 'quorvel://localhost/index.html'
export const kTimeoutMs = 30_000

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer()
    server.once('error', reject)
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address()
      server.close(() => resolve(port))
    })
  })
}

export async function until(what, probe) {
  const deadline = Date.now() + kTimeoutMs
  for (;;) {
    const value = await probe().catch(() => undefined)
    if (value !== undefined && value !== false) return value
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`)
    await new Promise((r) => setTimeout(r, 50))
  }
}

export class Driver {
  constructor(base) {
    this.root = join(base, 'root')
    this.env = {
      ...process.env,
      XDG_DATA_HOME: join(base, 'data'),
      XDG_CACHE_HOME: join(base, 'cache'),
      XDG_CONFIG_HOME: join(base, 'config'),
      MESA_SHADER_CACHE_DISABLE: 'true',
    }
  }

  async start() {
    this.port = await freePort()
    this.process = spawn(driverPath, [`--port=${this.port}`, '--host=local'], { env: this.env, stdio: 'ignore' })
    await until('the driver', async () => (await this.http('GET', '/status')).value?.ready)
  }

  async stop() {
    if (!this.process) return
    const exited = new Promise((r) => this.process.once('exit', r))
    this.process.kill('SIGTERM')
    await exited
  }

  async http(method, path, body) {
    const response = await fetch(`http://127.0.0.1:${this.port}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(kTimeoutMs),
    })
    return response.json()
  }

  // A session on the program: its window showing the packaged page.
  async newSession() {
    const reply = await this.http('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: [] } } },
    })
    assert.ok(reply.value?.sessionId, JSON.stringify(reply))
    const session = new Session(this, reply.value.sessionId)
    // The first document may still be the blank one the view starts with.
    await until(
      'the page',
      async () => (await session.script('return location.origin + "|" + document.readyState')) === 'quorvel://localhost|complete',
    )
    // The program and the browser processes it started: a session ends only
    // once they have, so the next program never meets their open stores.
    session.processes = descendants(this.process.pid)
    return session
  }
}

// Runs xdotool on the display and hands back what it printed.
export const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' })

// The program's window origin on the display; the web view fills the window.
export function windowOrigin() {
  const id = xdotool('search', '--onlyvisible', '--class', 'quorvel-automation').trim().split('\n').at(-1)
  const geometry = Object.fromEntries(
    xdotool('getwindowgeometry', '--shell', id)
      .trim()
      .split('\n')
      .map((line) => line.split('=')),
  )
  return { id, x: Number(geometry.X), y: Number(geometry.Y) }
}

// The native dialog titled `title`, once it is on the display; keys go to it
// as the user would type them (xdotool, through the XTEST extension).
export function dialogWindow(title) {
  return until(`the dialog "${title}"`, async () =>
    execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], { encoding: 'utf8' })
      .trim()
      .split('\n')[0],
  )
}

export async function typeInto(title, ...keys) {
  const id = await dialogWindow(title)
  execFileSync('xdotool', ['windowfocus', '--sync', id, 'key', '--delay', '50', ...keys])
}

export function visibleWindows() {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--class', 'quorvel-automation'], { encoding: 'utf8' })
      .trim()
      .split('\n').length
  } catch {
    return 0
  }
}

export function windowNames() {
  return execFileSync('xdotool', ['search', '--onlyvisible', '--class', 'quorvel-automation', 'getwindowname', '%@'], {
    encoding: 'utf8',
  })
    .trim()
    .split('\n')
}

// Live processes below `pid`, read from /proc (a zombie counts as ended).
export function descendants(pid) {
  const children = new Map()
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue
    const fields = processStat(name)
    if (!fields || fields.state === 'Z') continue
    if (!children.has(fields.ppid)) children.set(fields.ppid, [])
    children.get(fields.ppid).push(name)
  }
  const found = []
  const queue = [String(pid)]
  while (queue.length > 0) {
    for (const child of children.get(queue.shift()) ?? []) {
      found.push(child)
      queue.push(child)
    }
  }
  return found
}

function processStat(pid) {
  try {
    // The name in parentheses may hold spaces: read past its closing one.
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8')
    const [state, ppid] = stat.slice(stat.lastIndexOf(')') + 2).split(' ')
    return { state, ppid }
  } catch {
    return null
  }
}

export class Session {
  constructor(driver, id) {
    this.driver = driver
    this.id = id
    this.processes = []
  }

  async command(method, path, body) {
    const reply = await this.driver.http(method, `/session/${this.id}${path}`, body)
    if (reply.value?.error) throw new Error(`${reply.value.error}: ${reply.value.message}`)
    return reply.value
  }

  script(source, args = []) {
    return this.command('POST', '/execute/sync', { script: source, args })
  }

  // {ok} or {err} of the page's own invoke.
  invoke(cmd, args = {}) {
    return this.command('POST', '/execute/async', {
      script: `const done = arguments[arguments.length - 1];
        window.__QUORVEL_INTERNALS__.invoke(arguments[0], arguments[1]).then(
          (ok) => done({ ok }), (err) => done({ err }))`,
      args: [cmd, args],
    })
  }

  url() {
    return this.command('GET', '/url')
  }

  async close() {
    const reply = await this.driver.http('DELETE', `/session/${this.id}`)
    await until('the program to end', async () =>
      this.processes.every((pid) => {
        const stat = processStat(pid)
        return stat === null || stat.state === 'Z'
      }),
    )
    return reply
  }
}


// A driver for the tests of one file, started before them and stopped after,
// with a throw-away folder for the programs' data.
export function useDriver() {
  const context = { base: '', driver: null }
  before(async () => {
    context.base = mkdtempSync(join(tmpdir(), 'quorvel-webdriver-'))
    context.driver = new Driver(context.base)
    await context.driver.start()
  })
  after(async () => {
    await context.driver?.stop()
    // The last program may still be exiting and writing its caches.
    rmSync(context.base, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 })
  })
  return context
}

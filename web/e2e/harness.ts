// Runs the built page in headless Chromium against the real command
// dispatcher: every invoke goes to the headless runner `quorvel-cmd`, which
// routes it as the program does. The file dialogs are answered from a script.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process'
import { execFileSync } from 'node:child_process'
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, mkdirSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { basename, dirname, extname, join, resolve, sep } from 'node:path'
import { createInterface } from 'node:readline'
import { fileURLToPath } from 'node:url'
import { chromium, type BrowserContext, type Page } from 'playwright-core'
import app from '../../app.json'

export const kOrigin = 'http://quorvel.localhost'

const webDir = resolve(dirname(fileURLToPath(import.meta.url)), '..')
const distDir = join(webDir, 'dist')

export interface DialogCall {
  cmd: string
  args: Record<string, unknown>
}

export interface AppHandle {
  page: Page
  /** The application data directory; plan.json lives in it. */
  dataDir: string
  /** Every well-formed plugin:dialog|open, save and message call the page made, in order. */
  dialogCalls: DialogCall[]
  /** The next plugin:dialog|open answers this; null is a cancelled dialog. */
  answerNextOpen(path: string | null): void
  /** The next plugin:dialog|save answers this; null is a cancelled dialog. */
  answerNextSave(path: string | null): void
  /** Ends the runner and the page, then starts both anew on the same data and browser profile. */
  restart(): Promise<void>
  close(): Promise<void>
}

export interface LaunchOptions {
  /** An application data directory to use (its last part must be the identifier); default a fresh one. */
  dataDir?: string
  /** A script run in the page after the bridge is defined and before the page's own code. */
  initScript?: string
}

function binDir(): string {
  return resolve(webDir, process.env.QUORVEL_BIN_DIR ?? '../build/bin')
}

function chromiumPath(): string {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim()
    } catch {
      // try the next name
    }
  }
  if (existsSync('/usr/bin/chromium')) return '/usr/bin/chromium'
  throw new Error('chromium not found on PATH (Debian package "chromium")')
}

const kContentTypes: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
}

const kScriptedDialogs = new Set(['plugin:dialog|open', 'plugin:dialog|save', 'plugin:dialog|message'])

// One runner process; requests are answered one line each, in order.
class Runner {
  private child: ChildProcessWithoutNullStreams
  private pending: Array<(line: string) => void> = []
  private stderr = ''
  private exited: string | null = null

  constructor(xdgDataHome: string) {
    const exe = join(binDir(), 'quorvel-cmd')
    if (!existsSync(exe)) throw new Error(`${exe} not found: build the native programs first (make build)`)
    this.child = spawn(exe, [], {
      env: { ...process.env, XDG_DATA_HOME: xdgDataHome },
      stdio: ['pipe', 'pipe', 'pipe'],
    })
    this.child.stderr.on('data', (chunk: Buffer) => (this.stderr += chunk.toString('utf8')))
    createInterface({ input: this.child.stdout }).on('line', (line) => this.pending.shift()?.(line))
    this.child.on('exit', (code) => {
      this.exited = `quorvel-cmd exited with code ${code}: ${this.stderr.trim()}`
      const waiting = this.pending
      this.pending = []
      for (const answer of waiting) answer(JSON.stringify({ err: this.exited }))
    })
  }

  call(request: string): Promise<string> {
    if (this.exited) return Promise.resolve(JSON.stringify({ err: this.exited }))
    return new Promise((answer) => {
      this.pending.push(answer)
      this.child.stdin.write(request.replace(/\n/g, ' ') + '\n')
    })
  }

  async stop(): Promise<void> {
    if (this.exited) return
    const done = new Promise((r) => this.child.once('exit', r))
    this.child.stdin.end()
    await done
  }
}

// Defines the shell's global in the top frame, as the desktop shell does,
// named as the GTK shell names itself.
const kBridge = `
if (window.top === window) {
  window.__QUORVEL_INTERNALS__ = Object.freeze({
    shell: 'webkitgtk',
    invoke(cmd, args) {
      return window.__quorvelHarnessInvoke(JSON.stringify({ cmd, args })).then((text) => {
        const reply = JSON.parse(text)
        if ('err' in reply) throw reply.err
        return reply.ok
      })
    },
  })
}`

export async function launchApp(opts: LaunchOptions = {}): Promise<AppHandle> {
  if (!existsSync(join(distDir, 'index.html'))) throw new Error(`${distDir} has no index.html: run npm run build`)
  const work = mkdtempSync(join(tmpdir(), 'quorvel-e2e-'))
  let dataDir: string
  if (opts.dataDir) {
    dataDir = resolve(opts.dataDir)
    if (basename(dataDir) !== app.identifier) {
      throw new Error(`dataDir must end in ${sep}${app.identifier}, got ${dataDir}`)
    }
  } else {
    dataDir = join(work, 'data', app.identifier)
  }
  const profile = join(work, 'profile')
  mkdirSync(profile)

  const openAnswers: Array<string | null> = []
  const saveAnswers: Array<string | null> = []
  const dialogCalls: DialogCall[] = []
  let runner: Runner
  let context: BrowserContext
  let page: Page

  const dialog = (cmd: string, args: Record<string, unknown>): unknown => {
    dialogCalls.push({ cmd, args })
    if (cmd === 'plugin:dialog|open') return openAnswers.shift() ?? null
    if (cmd === 'plugin:dialog|save') return saveAnswers.shift() ?? null
    return null
  }

  const start = async () => {
    runner = new Runner(dirname(dataDir))
    context = await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath(),
      headless: true,
      args: [
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
      viewport: { width: 900, height: 640 },
    })
    // Nothing leaves the machine: only the packaged files are answered.
    await context.route('**/*', (route) => route.abort())
    await context.route(`${kOrigin}/**`, async (route) => {
      const path = decodeURIComponent(new URL(route.request().url()).pathname)
      const file = resolve(distDir, '.' + (path === '/' ? '/index.html' : path))
      if (!file.startsWith(distDir + sep) || !existsSync(file) || !statSync(file).isFile()) {
        return route.fulfill({ status: 404, contentType: 'text/plain', body: 'not found' })
      }
      await route.fulfill({
        status: 200,
        contentType: kContentTypes[extname(file)] ?? 'application/octet-stream',
        body: readFileSync(file),
      })
    })
    await context.exposeBinding('__quorvelHarnessInvoke', async ({ frame }, text: string) => {
      if (new URL(frame.url()).origin !== kOrigin) return JSON.stringify({ err: 'refused: not the app page' })
      const { cmd, args } = JSON.parse(text) as { cmd: string; args: Record<string, unknown> }
      // Only the granted dialogs are scripted, and only once the runner, which
      // has no dialogs, has checked their arguments as the program does.
      if (!kScriptedDialogs.has(cmd)) return runner.call(text)
      const checked = JSON.parse(await runner.call(text)) as { err?: string }
      if (checked.err !== `${cmd} is not supported by this shell`) return JSON.stringify(checked)
      return JSON.stringify({ ok: dialog(cmd, args ?? {}) })
    })
    await context.addInitScript(kBridge)
    if (opts.initScript) await context.addInitScript(opts.initScript)
    page = context.pages()[0] ?? (await context.newPage())
    await page.goto(`${kOrigin}/index.html`)
  }

  const stop = async () => {
    await context.close()
    await runner.stop()
  }

  await start()
  const handle: AppHandle = {
    get page() {
      return page
    },
    dataDir,
    dialogCalls,
    answerNextOpen: (path) => void openAnswers.push(path),
    answerNextSave: (path) => void saveAnswers.push(path),
    restart: async () => {
      await stop()
      await start()
    },
    close: async () => {
      await stop()
      rmSync(work, { recursive: true, force: true })
    },
  }
  return handle
}

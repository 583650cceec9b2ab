// What the real-window benchmarks share: the program driven through
// WebKitWebDriver, its web process found, and a probe file in which the
// program's event loop notes each busy stretch (QUORVEL_LOOP_PROBE).
import { execFileSync } from 'node:child_process'
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { writePlan } from '../e2e/workspace'

process.env.QUORVEL_AUTOMATION_BIN ??= resolve(__dirname, '../../build/tests/quorvel-automation')
// @ts-expect-error: the shell tests' plain-JavaScript support module has no types
export const { Driver, descendants, until } = await import('../../native/tests/shell/webdriver_support.mjs')

export interface Session {
  command(method: string, path: string, body?: unknown): Promise<any>
  script(source: string, args?: unknown[]): Promise<any>
  close(): Promise<unknown>
}

export const monotonicMs = () => Number(process.hrtime.bigint()) / 1e6

export function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

// The program's process: the driver's child.
export const programPid = (driver: { process: { pid: number } }): number =>
  Number(execFileSync('pgrep', ['-P', String(driver.process.pid)], { encoding: 'utf8' }).split('\n')[0])

export interface Memory {
  total: number
  parts: Record<string, number>
}

// Resident memory in MiB of `pid` and every process below it, in all and by process name.
export function memoryOf(pid: number): Memory {
  const memory: Memory = { total: 0, parts: {} }
  for (const p of [String(pid), ...descendants(pid)]) {
    try {
      const status = readFileSync(`/proc/${p}/status`, 'utf8')
      const mib = Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0) / 1024
      const n = /^Name:\s+(\S+)/m.exec(status)?.[1] ?? '?'
      memory.total += mib
      memory.parts[n] = (memory.parts[n] ?? 0) + mib
    } catch {
      // gone meanwhile
    }
  }
  return memory
}

// The web processes' share (their names as /proc cuts them short).
export const webMiB = (memory: Memory): number => memory.parts.WebKitWebProces ?? 0

// Once `figure` of it has stopped moving, looked at every `everyMs`: a large
// plan's first layout and painting go on for seconds after its state is
// loaded, and the memory with them.
export async function settledMemory(
  pid: number,
  everyMs = 3000,
  figure: (memory: Memory) => number = (memory) => memory.total,
): Promise<Memory> {
  let last = memoryOf(pid)
  for (let i = 0; i < 20; i++) {
    await new Promise((r) => setTimeout(r, everyMs))
    const now = memoryOf(pid)
    if (Math.abs(figure(now) - figure(last)) < 0.01 * figure(last)) return now
    last = now
  }
  return last
}

// The longest busy stretch of the event loop that ended within [from, to].
export function longestBlock(probeFile: string, from: number, to: number): number {
  let longest = 0
  for (const line of readFileSync(probeFile, 'utf8').split('\n')) {
    const [end, gap] = line.split(' ').map(Number)
    if (end >= from && end <= to + 5) longest = Math.max(longest, gap)
  }
  return longest
}

// Starts the program on `plan` with the loop probe on and runs `bench` with
// its driver, before any session; removes the program's folders after.
export async function withWindow(
  plan: Record<string, unknown>,
  bench: (run: { driver: InstanceType<typeof Driver>; probe: string }) => Promise<void>,
): Promise<void> {
  const base = mkdtempSync(join(tmpdir(), 'quorvel-window-bench-'))
  writePlan(join(base, 'data', 'com.quorvel.app'), plan)
  // In memory where there is such a folder: the probe's own writes, made on
  // the loop's thread, must not wait for the disk a save keeps busy.
  const probeDir = mkdtempSync(join(existsSync('/dev/shm') ? '/dev/shm' : tmpdir(), 'quorvel-loop-'))
  const probe = join(probeDir, 'probe.txt')
  process.env.QUORVEL_TEST_SCRIPT = 'window.__QUORVEL_E2E__ = true'
  process.env.QUORVEL_LOOP_PROBE = probe
  const driver = new Driver(base)
  await driver.start()
  try {
    await bench({ driver, probe })
  } finally {
    await driver.stop()
    rmSync(base, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 })
    rmSync(probeDir, { recursive: true, force: true })
  }
}

// As withWindow, with a session open and the plan in the page.
export async function withProbedWindow(
  plan: Record<string, unknown>,
  bench: (run: { session: Session; pid: number; probe: string }) => Promise<void>,
): Promise<void> {
  await withWindow(plan, async ({ driver, probe }) => {
    const session: Session = await driver.newSession()
    await session.command('POST', '/timeouts', { script: 600_000 })
    await until('the plan', () =>
      session.script('const ws = window.__quorvelWorkspace; return !!ws && ws.read("loading") === false && ws.read("nodes").length > 0'),
    )
    await bench({ session, pid: programPid(driver), probe })
    await session.close()
  })
}

// Person-fit on large plans in headless Chromium: the first render of the
// view, and its redraw after a person gains or loses a role. Not part of the
// test run: `npm run bench:page` after `make build`. Prints the medians.
//
// The redraw is timed twice: against the real dispatcher (the command, the
// save of the whole plan and the nine reads included) and with the reads
// answered from memory, which leaves the page's own work.
import { mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { expect, it } from 'vitest'
import { launchWorkspace, writePlan } from '../e2e/workspace'
import { personFitPlan } from './personFitPlan.mjs'

const ROUNDS = 15

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

for (const count of [1_000, 10_000]) {
  it(`person-fit on ${count} nodes`, async () => {
    const dataDir = join(mkdtempSync(join(tmpdir(), 'quorvel-bench-')), 'com.quorvel.app')
    writePlan(dataDir, personFitPlan(count))
    const app = await launchWorkspace({ dataDir })
    try {
      const { page } = app
      await page.clock.setFixedTime(new Date('2026-01-06T12:00:00'))
      await page.reload()
      await page.waitForFunction(
        () => (window as unknown as { __quorvelWorkspace?: { read(n: string): unknown } }).__quorvelWorkspace?.read('loading') === false,
      )
      const firstRender = await page.evaluate(async (rounds) => {
        const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)))
        const buttons = document.querySelectorAll<HTMLButtonElement>('.view-switcher .segmented button')
        const times: number[] = []
        for (let round = 0; round < rounds + 2; round++) {
          buttons[0].click()
          await frame()
          const start = performance.now()
          buttons[2].click()
          await frame()
          if (!document.querySelector('.role-section')) throw new Error('no chart drawn')
          if (round >= 2) times.push(performance.now() - start)
        }
        return times
      }, ROUNDS)

      // Adds a role to the first person, or takes it away again, through the card's controls.
      const roleChange = (rounds: number, fromMemory: boolean) =>
        page.evaluate(
          async ({ rounds, fromMemory }) => {
            const w = window as unknown as { __QUORVEL_INTERNALS__: { invoke(c: string, a: unknown): Promise<unknown> } }
            const real = w.__QUORVEL_INTERNALS__
            if (fromMemory) {
              const texts: Record<string, string> = {}
              for (const cmd of ['list_nodes', 'list_milestones', 'list_people', 'list_snapshots', 'list_tiers',
                'get_respect_weekends', 'get_plan_note', 'get_auto_snapshot_on_restore', 'get_print_settings']) {
                texts[cmd] = JSON.stringify(await real.invoke(cmd, {}))
              }
              w.__QUORVEL_INTERNALS__ = {
                invoke: async (cmd: string, args: unknown) => {
                  if (cmd === 'update_person') {
                    const people = JSON.parse(texts.list_people) as { id: number }[]
                    const next = args as { id: number }
                    texts.list_people = JSON.stringify(people.map((p) => (p.id === next.id ? { ...p, ...next } : p)))
                    return null
                  }
                  return cmd in texts ? JSON.parse(texts[cmd]) : null
                },
              }
            }
            const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)))
            const firstCard = () => document.querySelector('.person-card') as HTMLElement
            const hasRole = () =>
              [...firstCard().querySelectorAll('.tag')].some((tag) => tag.firstChild?.textContent?.trim() === 'bench')
            const times: number[] = []
            for (let round = 0; round < rounds; round++) {
              const adding = !hasRole()
              const start = performance.now()
              if (adding) {
                const input = firstCard().querySelector('.tags input') as HTMLInputElement
                input.focus()
                input.value = 'bench'
                input.dispatchEvent(new Event('input'))
                input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }))
                input.dispatchEvent(new KeyboardEvent('keyup', { key: 'Enter' }))
              } else {
                const tag = [...firstCard().querySelectorAll('.tag')].find((t) => t.firstChild?.textContent?.trim() === 'bench')
                ;(tag?.querySelector('button') as HTMLButtonElement).click()
              }
              while (hasRole() !== adding) await new Promise((r) => setTimeout(r, 0))
              await frame()
              times.push(performance.now() - start)
            }
            w.__QUORVEL_INTERNALS__ = real
            return times
          },
          { rounds, fromMemory },
        )
      await roleChange(2, true) // warm up
      const pageOnly = await roleChange(ROUNDS, true)
      const withNative = await roleChange(ROUNDS, false)
      expect(await page.locator('.role-section').count()).toBeGreaterThan(0)
      console.log(
        `${count} nodes: first render median ${median(firstRender).toFixed(1)} ms; ` +
          `redraw after a role change ${median(pageOnly).toFixed(1)} ms page alone, ` +
          `${median(withNative).toFixed(1)} ms with the dispatcher (${ROUNDS} rounds each)`,
      )
    } finally {
      await app.close()
    }
  }, 600_000)
}

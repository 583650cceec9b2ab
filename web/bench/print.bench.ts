// Run with `npx vitest bench --run bench/print.bench.ts` in web/; not part of the test run.
import { bench, describe } from 'vitest'
import { buildPrintDoc, PRINT_DEFAULTS } from '../src/main/plan/print'
import type { Milestone, PageNode, Person } from '../src/main/plan/types'

const kRoles = ['dev', 'qa', 'ux', 'ops', 'pm', 'data']

// Five levels: 10 phases, 100 epics, 1,000 stories, the rest tasks; every fifth placed in 2026.
function outline(count: number): PageNode[] {
  const nodes: PageNode[] = []
  for (let id = 1; id <= count; id++) {
    const parentId = id <= 10 ? null : id <= 110 ? 1 + ((id - 11) % 10) : id <= 1110 ? 11 + ((id - 111) % 100) : 111 + ((id - 1111) % 1000)
    const month = String(1 + (id % 12)).padStart(2, '0')
    nodes.push({
      id,
      parentId,
      order: id,
      title: `Item ${id}`,
      roles: [kRoles[id % kRoles.length]],
      guesstimateDays: id > 1110 ? (id % 9) / 2 : null,
      note: id % 3 === 0 ? `Note of ${id}` : null,
      placedAt: id % 5 === 0 ? `2026-${month}-1${id % 9}` : null,
    })
  }
  return nodes
}

const milestones: Milestone[] = Array.from({ length: 50 }, (_, i) => ({
  id: 20_000 + i,
  title: `M${i}`,
  date: `2026-${String(1 + (i % 12)).padStart(2, '0')}-0${1 + (i % 9)}`,
}))
const people: Person[] = [{ id: 30_000, name: 'Ann', roles: ['dev', 'qa'], blocks: [] }]
const everything = { ...PRINT_DEFAULTS, ticks: true, page_per_phase: true }

for (const count of [1_000, 10_000]) {
  const nodes = outline(count)
  describe(`buildPrintDoc, ${count} nodes`, () => {
    bench('every option on', () => {
      buildPrintDoc(nodes, milestones, people, everything)
    })
    bench('filtered by person and stage, tasks only', () => {
      buildPrintDoc(nodes, milestones, people, { ...everything, rows: 'leaves', who: 'p:Ann', stage: 20_005 })
    })
  })
}

// The plan the Person-fit benchmarks open: `count` nodes in branches of a
// hundred, a fifth of the leaves (2,000 of 10,000 nodes) placed over two years from 2026-01-05 with
// one or two of twelve roles, and fifty people holding two roles each with
// four blocked ranges. Plain JavaScript, so the real-window benchmark can use it too.
import { planFile, storedNode } from '../../native/tests/shell/plan_files.mjs'

export function personFitPlan(count) {
  const roles = Array.from({ length: 12 }, (_, i) => `role${i}`)
  const first = Date.UTC(2026, 0, 5)
  const date = (offset) => new Date(first + offset * 86_400_000).toISOString().slice(0, 10)
  const nodes = []
  const branches = Math.ceil(count / 100)
  for (let i = 1; i <= count; i++) {
    const top = i <= branches
    const placed = !top && (i - branches) % 99 < 20
    nodes.push(storedNode(i, top ? null : ((i - 1) % branches) + 1, {
      order: top ? i - 1 : Math.floor((i - branches - 1) / branches),
      title: `Node ${i}`,
      roles: i % 3 === 0 ? [roles[i % 12], roles[(i + 5) % 12]] : [roles[i % 12]],
      guesstimate_days: top ? null : (i % 8) + 0.5,
      placed_at: placed ? date((i * 7) % 730) : null,
    }))
  }
  const people = Array.from({ length: 50 }, (_, p) => ({
    id: count + p + 1,
    name: `Person ${p + 1}`,
    roles: [roles[p % 12], roles[(p + 3) % 12]],
    blocks: Array.from({ length: 4 }, (_, b) => {
      const start = (p * 37 + b * 181) % 720
      return { from: date(start), to: date(start + 2 + ((p + b) % 9)) }
    }),
  }))
  return planFile({ next_id: count + people.length, nodes, people, respect_weekends: true, note: '# Person-fit bench' })
}

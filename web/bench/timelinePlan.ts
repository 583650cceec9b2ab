// The plan the timeline benchmarks open: `count` nodes under ten branches of
// groups of ten, `placedTarget` leaves placed over two years from 2026-01-05,
// 50 milestones over the same two years, `snapshots` copies of it in history.
// `farMilestone` adds one more milestone in year 9999, which stretches the
// range to millions of days without adding anything else to draw.
import type { StoredNode } from '../src/main/plan/types'
import { storedNode } from '../src/main/testing/plans'

const kStart = Date.UTC(2026, 0, 5)
const kDay = 86_400_000
const iso = (days: number) => new Date(kStart + days * kDay).toISOString().slice(0, 10)

export function timelinePlan(count: number, placedTarget: number, snapshots: number, farMilestone = false) {
  const nodes: StoredNode[] = []
  const branches = 10
  const groups = Math.max(0, Math.min(count - branches, Math.floor(count / 11)))
  const leaves = count - branches - groups
  const every = Math.max(1, leaves / placedTarget)
  let id = 0
  const add = (parent: number | null, order: number, fields: Partial<StoredNode>) => {
    id += 1
    nodes.push(storedNode(id, parent, { order, title: `Node ${id}`, roles: [`role${id % 7}`], ...fields }))
    return id
  }
  for (let b = 0; b < branches; b++) add(null, b, {})
  const groupIds: number[] = []
  for (let g = 0; g < groups; g++) groupIds.push(add(1 + (g % branches), Math.floor(g / branches), {}))
  let placed = 0
  for (let l = 0; l < leaves; l++) {
    const parent = groupIds.length ? groupIds[l % groupIds.length] : 1 + (l % branches)
    const place = placed < placedTarget && Math.floor(placed * every) === l
    if (place) placed += 1
    add(parent, Math.floor(l / Math.max(1, groupIds.length)), {
      guesstimate_days: (l % 5) + 0.5,
      placed_at: place ? iso(Math.floor((placed * 730) / placedTarget)) : null,
    })
  }
  const milestones = Array.from({ length: 50 }, (_, k) => ({ id: count + k + 1, title: `Milestone ${k + 1}`, date: iso(k * 14) }))
  if (farMilestone) milestones.push({ id: count + 51, title: 'Far', date: '9999-12-30' })
  const data = { nodes, milestones, people: [], tiers: [], respect_weekends: false, note: '' }
  const first = count + 60
  return {
    placed,
    contents: {
      next_id: first + snapshots,
      nodes,
      milestones,
      people: [],
      snapshots: Array.from({ length: snapshots }, (_, k) => ({
        id: first + k + 1,
        taken_at: 1_700_000_000_000 + k,
        label: null,
        data,
      })),
      tiers: [],
      respect_weekends: false,
      note: '',
      auto_snapshot_on_restore: true,
      schema_version: 1,
    },
  }
}

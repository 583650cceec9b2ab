// A plan of `small` small nodes (twenty unless told) and one, `Huge` (id
// small + 1), whose note is about `noteBytes` of Markdown (headings, paragraphs
// with emphasis, code and links, lists and a fenced block, repeating) and which
// carries `roleCount` roles; with `first` it is the first top-level node, with
// `placedAt` it starts on that day.
// Plain JavaScript, so the real-window benchmark can use it too.
import { planFile, storedNode } from '../../native/tests/shell/plan_files.mjs'

export function hugeNote(noteBytes) {
  const parts = []
  let size = 0
  for (let i = 0; size < noteBytes; i++) {
    const part =
      i % 50 === 0
        ? `## Section ${i / 50}\n\n`
        : i % 17 === 0
          ? `- item ${i} with *stress*\n- another item, \`code ${i}\`\n\n`
          : i % 29 === 0
            ? '```\nconst x = ' + i + '\n```\n\n'
            : `Paragraph ${i}: some **bold** words, a link to https://example.org/${i} and plain text to fill the line.\n\n`
    parts.push(part)
    size += part.length
  }
  return parts.join('')
}

export function hugeNodePlan(noteBytes = 10_000_000, roleCount = 100_000, { small = 20, first = false, placedAt = null } = {}) {
  const nodes = []
  for (let i = 1; i <= small; i++) {
    const note = `A short note for node ${i}.`
    nodes.push(storedNode(i, null, { order: first ? i : i - 1, title: `Node ${i}`, roles: [`role${i % 3}`], guesstimate_days: 1, note }))
  }
  nodes.push(
    storedNode(small + 1, null, {
      order: first ? 0 : small,
      title: 'Huge',
      roles: Array.from({ length: roleCount }, (_, i) => `role-${String(i).padStart(6, '0')}`),
      guesstimate_days: 2,
      note: hugeNote(noteBytes),
      placed_at: placedAt,
    }),
  )
  return planFile({ next_id: small + 2, nodes, auto_snapshot_on_restore: false })
}

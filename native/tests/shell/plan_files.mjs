// Nodes of the plan files the tests of the real program and the window
// benchmarks start from. Plain JavaScript that starts nothing, so the page's
// benchmarks can read it too.

// A stored node; the fields a test does not name are empty.
export function storedNode(id, parent, fields = {}) {
  return {
    id,
    parent_id: parent,
    order: 0,
    title: `n${id}`,
    roles: [],
    guesstimate_days: null,
    note: null,
    placed_at: null,
    ...fields,
  }
}

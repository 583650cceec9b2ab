// What an outline row and its tooltips take of a node's note and roles. A
// node may carry megabytes of note and a hundred thousand roles: a row makes
// only the pills its line could ever show and a tooltip the start of a note,
// while every ordinary node shows whole. Nothing stored is touched.

// Longer than any note a tooltip can show on a screen.
export const TOOLTIP_CHARS = 1000

// More pills than the widest line holds: a pill is at least its 1 rem of side
// padding and a 0.4 rem gap wide, 21 px at the 15 px root size, so 1000 of them
// overrun a line of 21,000 px. The rest would be clipped anyway.
export const TREE_ROW_PILLS = 1000
// The timeline's sidebar is at most 420 px wide.
export const SIDEBAR_ROW_PILLS = 100

// The text whole when short enough, else its first `limit` characters and "…".
// A cut never splits a surrogate pair.
export function clipped(text: string, limit = TOOLTIP_CHARS): string {
  if (text.length <= limit) return text
  let end = limit
  const last = text.charCodeAt(end - 1)
  if (last >= 0xd800 && last <= 0xdbff) end -= 1
  return text.slice(0, end) + '…'
}

// The roles joined by ", ", cut as `clipped` cuts, without joining them all.
export function joinedRoles(roles: readonly string[], limit = TOOLTIP_CHARS): string {
  let length = 0
  let count = 0
  while (count < roles.length && length <= limit) {
    length += (count > 0 ? 2 : 0) + roles[count].length
    count += 1
  }
  return clipped(roles.slice(0, count).join(', '), limit)
}

// The first `limit` roles, the same list when it has no more.
export function firstRoles(roles: readonly string[], limit: number): readonly string[] {
  return roles.length <= limit ? roles : roles.slice(0, limit)
}

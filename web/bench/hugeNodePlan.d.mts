export function hugeNote(noteBytes: number): string
export function hugeNodePlan(
  noteBytes?: number,
  roleCount?: number,
  options?: { small?: number; first?: boolean; placedAt?: string | null },
): Record<string, unknown>

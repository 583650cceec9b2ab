export function hugeNote(noteBytes: number): string
export function hugeNodePlan(noteBytes?: number, roleCount?: number): Record<string, unknown>

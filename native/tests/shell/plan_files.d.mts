import type { StoredNode } from '../../../web/src/main/plan/types'

export function storedNode(id: number, parent: number | null, fields?: Partial<StoredNode>): StoredNode
export function planFile(fields?: Record<string, unknown>): Record<string, unknown>
export function writePlan(dataDir: string, contents: Record<string, unknown>): void
export function writePlanFile(dataDir: string, fields?: Record<string, unknown>): void

export function treePlan(count: number, snapshots: number): Record<string, unknown>
export function firstRender(): Promise<{ ms: number; rows: number }>
export function renameRedraw(titles: string[]): Promise<{ ms: number; patched: number; layout: number }>
export function pointerMoves(args: (string | number | null)[]): Promise<{ times: number[]; handler: number[]; bar: boolean }>
export function branchPlan(snapshots: number): Record<string, unknown>
export function switchToTree(): Promise<{ ms: number; rows: number }>
export function unfold(title: string | null): Promise<{ ms: number; rows: number }>
export function scrollFrames(args: number[]): Promise<{ gaps: number[]; rows: number; at: number }>

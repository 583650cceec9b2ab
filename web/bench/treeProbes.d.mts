export function treePlan(count: number, snapshots: number): Record<string, unknown>
export function firstRender(): Promise<{ ms: number; rows: number }>
export function renameRedraw(titles: string[]): Promise<{ ms: number; patched: number; layout: number }>
export function pointerMoves(args: (string | number)[]): Promise<{ times: number[]; bar: boolean }>

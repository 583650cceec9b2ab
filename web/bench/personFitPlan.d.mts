export function personFitPlan(count: number): Record<string, unknown>

// The plan arithmetic the views share, one module per idea. Every function is
// pure: it reads the plan as last read, never changes its inputs and keeps
// nothing between calls. Import from the module itself; this list keeps the
// older imports working.
export * from './calendar'
export * from './conflicts'
export * from './sums'
export * from './tiers'
export * from './timeline'
export * from './treeWalks'

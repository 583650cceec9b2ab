import { en } from './en'

// Every text becomes its own key path, so a debug build shows which message sits where.
export function keyPaths<T>(tree: T, path: readonly string[] = []): T {
  if (typeof tree === 'string') return path.join('.') as T
  if (tree === null || typeof tree !== 'object' || Array.isArray(tree)) return tree
  const out: Record<string, unknown> = {}
  for (const [key, value] of Object.entries(tree)) out[key] = keyPaths(value, [...path, key])
  return out as T
}

export const eo = keyPaths(en)

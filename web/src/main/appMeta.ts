import app from '../../../app.json'

// Product identity, fixed when the page is built; the native side reads the same file.
export const appMeta = {
  name: app.productName,
  version: app.version,
  identifier: app.identifier,
  slug: app.slug,
} as const

export const IS_MOCK = false

export function storageKey(key: string): string {
  return `${appMeta.slug}:${key}`
}

import { describe, expect, it } from 'vitest'
import { en } from './en'
import { ru } from './ru'
import { eo, keyPaths } from './eo'
import { LOCALES, messages } from './index'

type Tree = Record<string, Record<string, string>>

function entries(catalogue: Tree): [path: string, text: string][] {
  return Object.entries(catalogue).flatMap(([family, keys]) =>
    Object.entries(keys).map(([key, text]): [string, string] => [`${family}.${key}`, text]),
  )
}

// Plural forms are separated by a bar with one blank on each side.
const forms = (text: string) => text.split(' | ')
const placeholders = (text: string) => [...new Set(text.match(/\{\w+\}/g) ?? [])].sort()

const FAMILIES = [
  'common', 'app', 'nav', 'workspace', 'tree', 'treeNode', 'detail', 'planNote', 'timeline', 'personFit',
  'personFitOverview', 'personFitSummary', 'print', 'settings', 'snapshot', 'help',
]
const PLURALS: Record<string, number> = {
  'tree.nestedLevels': 2,
  'personFitSummary.taskCount': 3,
  'print.undatedOmitted': 2,
}
const PLACEHOLDERS = ['{n}', '{name}', '{path}', '{count}', '{query}', '{over}', '{total}', '{nodes}', '{milestones}', '{people}', '{address}', '{message}']

describe('catalogues', () => {
  it('hold the same families and keys, in the same order, in every locale', () => {
    expect(Object.keys(en)).toEqual(FAMILIES)
    const paths = entries(en).map(([path]) => path)
    expect(Object.keys(messages)).toEqual([...LOCALES])
    for (const locale of LOCALES) {
      expect([locale, entries(messages[locale]).map(([path]) => path)]).toEqual([locale, paths])
    }
  })

  it('give every Russian form a text with the English placeholders', () => {
    const english = new Map(entries(en))
    for (const [path, text] of entries(ru)) {
      const source = english.get(path) ?? ''
      expect(forms(text).length, path).toBe(forms(source).length)
      forms(text).forEach((form, i) => {
        expect(form.trim(), path).not.toBe('')
        expect(placeholders(form), `${path} form ${i + 1}`).toEqual(placeholders(forms(source)[i]))
      })
    }
  })

  it('have plural forms only where expected, in both languages', () => {
    for (const catalogue of [en, ru]) {
      const plural = entries(catalogue).filter(([, text]) => text.includes('|'))
      expect(Object.fromEntries(plural.map(([path, text]) => [path, forms(text).length]))).toEqual(PLURALS)
      for (const [path, text] of plural) {
        for (const form of forms(text)) expect(form, path).toBe(form.trim())
      }
    }
  })

  it('use only the known placeholders and no other message syntax', () => {
    for (const catalogue of [en, ru]) {
      for (const [path, text] of entries(catalogue)) {
        for (const p of placeholders(text)) expect(PLACEHOLDERS, path).toContain(p)
        // Braces only around placeholders; no linked messages, no markup.
        expect(text.replace(/\{\w+\}/g, ''), path).not.toMatch(/[{}@<>]/)
      }
    }
  })

  it('keep their typography: an ellipsis character, no stray blanks, Russian quotes in Russian', () => {
    for (const catalogue of [en, ru]) {
      for (const [path, text] of entries(catalogue)) {
        expect(text, path).not.toContain('...')
        expect(text, path).toBe(text.trim())
        expect(text, path).not.toMatch(/ {2}|\u00a0/)
      }
    }
    for (const [path, text] of entries(ru)) expect(text, path).not.toMatch(/["“”„]/)
  })

  it('quote a control by its own text', () => {
    expect(en.timeline.emptyHideUnplaced).toContain(`"${en.timeline.hideUnplaced}"`)
    expect(en.snapshot.empty).toContain(`"${en.nav.saveSnapshot}"`)
    const quoted: [text: string, control: string][] = [
      [ru.timeline.emptyHideUnplaced, ru.timeline.hideUnplaced],
      [ru.snapshot.empty, ru.nav.saveSnapshot],
      [ru.settings.tierShortTitle, ru.nav.print],
      [ru.personFit.noRolesYet, ru.nav.tree],
    ]
    for (const [text, control] of quoted) expect(text).toContain(`«${control}»`)
    // Every other «» quote names a Russian text too; {query} quotes what the user typed.
    const texts = new Set(entries(ru).map(([, text]) => text))
    for (const [path, text] of entries(ru)) {
      for (const [, name] of text.matchAll(/«([^»]*)»/g)) {
        if (name !== '{query}') expect(texts, `${path}: ${name}`).toContain(name)
      }
    }
  })
})

describe('debug catalogue', () => {
  it('shows every key path as its text', () => {
    for (const [path, text] of entries(eo)) expect(text).toBe(path)
    expect(eo.tree.expandAll).toBe('tree.expandAll')
  })

  it('keeps the shape of what it walks and leaves other values alone', () => {
    expect(keyPaths({ a: { b: 'x', c: 1, d: null }, e: 'y' })).toEqual({ a: { b: 'a.b', c: 1, d: null }, e: 'e' })
  })
})

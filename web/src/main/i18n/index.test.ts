import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, resolveComponent, type App } from 'vue'
import { mount } from '@vue/test-utils'
import { useI18n } from 'vue-i18n'
import { storageKey } from '../appMeta'
import {
  createPageI18n,
  i18n,
  initialLocale,
  installI18n,
  messages,
  setLocale,
  type Catalogue,
  type Locale,
} from './index'

let warn: ReturnType<typeof vi.spyOn>
let error: ReturnType<typeof vi.spyOn>

beforeEach(() => {
  warn = vi.spyOn(console, 'warn')
  error = vi.spyOn(console, 'error')
})

afterEach(() => {
  expect(warn).not.toHaveBeenCalled()
  expect(error).not.toHaveBeenCalled()
  vi.restoreAllMocks()
  localStorage.clear()
})

type Values = Record<string, unknown>

function plugin(locale?: Locale) {
  return locale ? createPageI18n(locale) : { install: (app: App) => installI18n(app) }
}

function translate(locale: Locale, key: string, values?: Values, count?: number): string {
  const { t } = createPageI18n(locale).global
  if (count !== undefined) return t(key, values ?? {}, count)
  return values ? t(key, values) : t(key)
}

describe('translate', () => {
  it('gives the exact texts of plural and placeholder messages', () => {
    const cases: { locale: Locale; key: string; values?: Values; count?: number; text: string }[] = [
      { locale: 'en', key: 'tree.nestedLevels', values: { n: 1 }, count: 1, text: 'Nested 1 level' },
      { locale: 'en', key: 'tree.nestedLevels', values: { n: 2 }, count: 2, text: 'Nested 2 levels' },
      { locale: 'ru', key: 'tree.nestedLevels', values: { n: 1 }, count: 1, text: 'Вложено на 1 уровень' },
      { locale: 'ru', key: 'tree.nestedLevels', values: { n: 5 }, count: 5, text: 'Вложено на 5 уровня' },
      { locale: 'en', key: 'personFitSummary.taskCount', values: { n: 0, total: 0 }, count: 0, text: '0 tasks · Σ 0d' },
      { locale: 'en', key: 'personFitSummary.taskCount', values: { n: 1, total: 2.5 }, count: 1, text: '1 task · Σ 2.5d' },
      { locale: 'en', key: 'personFitSummary.taskCount', values: { n: 4, total: 7 }, count: 4, text: '4 tasks · Σ 7d' },
      { locale: 'ru', key: 'personFitSummary.taskCount', values: { n: 0, total: 0 }, count: 0, text: '0 задач · Σ 0 дн.' },
      { locale: 'ru', key: 'personFitSummary.taskCount', values: { n: 1, total: 3 }, count: 1, text: '1 задача · Σ 3 дн.' },
      { locale: 'ru', key: 'personFitSummary.taskCount', values: { n: 2, total: 1.5 }, count: 2, text: '2 задач · Σ 1.5 дн.' },
      {
        locale: 'en', key: 'print.undatedOmitted', values: { n: 1 }, count: 1,
        text: '1 task has no date and so belongs to no stage — not shown here.',
      },
      {
        locale: 'en', key: 'print.undatedOmitted', values: { n: 3 }, count: 3,
        text: '3 tasks have no date and so belong to no stage — not shown here.',
      },
      {
        locale: 'ru', key: 'print.undatedOmitted', values: { n: 1 }, count: 1,
        text: '1 задача без даты не относится ни к одному этапу — здесь не показана.',
      },
      {
        locale: 'ru', key: 'print.undatedOmitted', values: { n: 3 }, count: 3,
        text: '3 задач без даты не относятся ни к одному этапу — здесь не показаны.',
      },
      // The named count decides over the count argument.
      { locale: 'en', key: 'tree.nestedLevels', values: { n: 1 }, count: 7, text: 'Nested 1 level' },
      { locale: 'en', key: 'detail.rollupValue', values: { n: 2.5 }, text: 'Σ 2.5d' },
      { locale: 'ru', key: 'detail.rollupValue', values: { n: 2.5 }, text: 'Σ 2.5 дн.' },
      { locale: 'en', key: 'detail.dormantOwn', values: { n: 0.1 + 0.2 }, text: '(own 0.30000000000000004d — dormant)' },
      { locale: 'en', key: 'personFit.demandLabel', values: { n: 12000.5 }, text: '12000.5d demand' },
      { locale: 'ru', key: 'personFit.capacityLabel', values: { n: 4 }, text: '4 дн. доступно' },
      { locale: 'en', key: 'nav.history', values: { count: 3 }, text: 'History (3)' },
      { locale: 'ru', key: 'nav.history', values: { count: 0 }, text: 'История (0)' },
      {
        locale: 'en', key: 'snapshot.summary', values: { nodes: 5, milestones: 2, people: 1 },
        text: '5 nodes · 2 milestones · 1 people',
      },
      {
        locale: 'ru', key: 'personFitOverview.overCapacityDetail', values: { over: 2, total: 9 },
        text: 'перегрузка 2 из 9 недель',
      },
      { locale: 'en', key: 'app.dataIn', values: { path: 'C:\\Users\\a {b}' }, text: 'data in C:\\Users\\a {b}' },
      // A missing or null value leaves an empty text in its place.
      { locale: 'en', key: 'common.removeNamed', text: 'Remove ' },
      { locale: 'en', key: 'common.removeNamed', values: { name: null }, text: 'Remove ' },
      { locale: 'ru', key: 'app.importedFrom', values: {}, text: 'импортировано из ' },
      {
        locale: 'en', key: 'help.noMatches', values: { query: '<b>x</b> & "y"' },
        text: 'No help topics match "<b>x</b> & "y"".',
      },
      { locale: 'ru', key: 'help.noMatches', values: { query: '<i>' }, text: 'По запросу «<i>» ничего не найдено.' },
      { locale: 'en', key: 'tree.expandAll', text: 'Expand all' },
      { locale: 'ru', key: 'timeline.hideUnplaced', text: 'Скрыть неразмещённые' },
    ]
    for (const c of cases) {
      expect(translate(c.locale, c.key, c.values, c.count), `${c.locale} ${c.key} ${JSON.stringify(c.values)}`).toBe(
        c.text,
      )
    }
  })

  it('renders every catalogue text literally, each form picked by its count', () => {
    // Catches a text the library would read as syntax of its own (a stray brace, "@", "|").
    for (const locale of ['en', 'ru'] as const) {
      const { t } = createPageI18n(locale).global
      for (const [family, keys] of Object.entries(messages[locale])) {
        for (const [key, text] of Object.entries(keys as Record<string, string>)) {
          const forms = text.split(' | ')
          const counts = forms.length === 2 ? [1, 2] : forms.length === 3 ? [0, 1, 2] : [undefined]
          forms.forEach((form, i) => {
            const count = counts[i]
            const values: Values = {}
            for (const [, name] of form.matchAll(/\{(\w+)\}/g)) values[name] = `<${name}>`
            if (count !== undefined) values.n = count
            const expected = form.replace(/\{(\w+)\}/g, (_, name: string) => String(values[name]))
            const path = `${family}.${key}`
            const shown = count === undefined ? t(path, values) : t(path, values, count)
            expect(shown, `${locale} ${path} form ${i + 1}`).toBe(expected)
          })
        }
      }
    }
  })

  it('shows every debug text as its key path, whatever the values or count', () => {
    expect(translate('eo', 'tree.expandAll')).toBe('tree.expandAll')
    expect(translate('eo', 'nav.history', { count: 4 })).toBe('nav.history')
    expect(translate('eo', 'personFitSummary.taskCount', { n: 2, total: 3 }, 2)).toBe('personFitSummary.taskCount')
    expect(translate('eo', 'tree.nestedLevels', { n: 1 }, 1)).toBe('tree.nestedLevels')
  })

  it('falls back to English for a key missing in Russian, and to the key path for one missing everywhere', () => {
    const { tree, ...rest } = messages.ru
    const { expandAll: _dropped, ...treeRest } = tree
    const ru = { ...rest, tree: treeRest } as unknown as Catalogue
    const { t } = createPageI18n('ru', { ...messages, ru }).global
    expect(t('tree.expandAll')).toBe('Expand all')
    expect(t('tree.collapseAll')).toBe('Свернуть всё')
    expect(t('tree.noSuchKey')).toBe('tree.noSuchKey')
    expect(t('nowhere')).toBe('nowhere')
    expect(translate('eo', 'tree.noSuchKey')).toBe('tree.noSuchKey')
    expect(translate('en', 'tree.noSuchKey', { n: 1 }, 1)).toBe('tree.noSuchKey')
  })
})

describe('rendering', () => {
  it('keeps markup in a placeholder as text, through t and through i18n-t', () => {
    const query = '<img src=x onerror="alert(1)"><b>bold</b>'
    const Probe = defineComponent({
      setup() {
        const { t } = useI18n()
        return () =>
          h('div', [
            h('p', { class: 'plain' }, t('help.noMatches', { query })),
            h(resolveComponent('i18n-t'), { keypath: 'personFit.showingOnly', tag: 'span', class: 'isolate-banner' }, {
              name: () => h('strong', query),
            }),
          ])
      },
    })
    const wrapper = mount(Probe, { global: { plugins: [plugin('en')] } })
    expect(wrapper.find('.plain').text()).toBe(`No help topics match "${query}".`)
    expect(wrapper.find('.isolate-banner').html()).toBe(
      '<span class="isolate-banner">Showing <strong>&lt;img src=x onerror="alert(1)"&gt;&lt;b&gt;bold&lt;/b&gt;</strong> only</span>',
    )
    expect(wrapper.find('img').exists()).toBe(false)
    expect(wrapper.find('b').exists()).toBe(false)
  })

  it('renders the isolation banner in each locale, the debug one without the name', () => {
    const Banner = defineComponent({
      render: () =>
        h(resolveComponent('i18n-t'), { keypath: 'personFit.showingOnly', tag: 'span' }, { name: () => h('strong', 'Ann') }),
    })
    const texts = (['en', 'ru', 'eo'] as const).map(
      (locale) => mount(Banner, { global: { plugins: [plugin(locale)] } }).html(),
    )
    expect(texts).toEqual([
      '<span>Showing <strong>Ann</strong> only</span>',
      '<span>Показан только <strong>Ann</strong></span>',
      '<span>personFit.showingOnly</span>',
    ])
  })

  it('redraws shown messages and names the document language when the locale changes', async () => {
    const Probe = defineComponent({
      setup() {
        const { t } = useI18n()
        return () => h('button', t('tree.expandAll'))
      },
    })
    const wrapper = mount(Probe, { global: { plugins: [plugin()] } })
    expect(wrapper.text()).toBe('Expand all')
    setLocale('ru')
    await wrapper.vm.$nextTick()
    expect(wrapper.text()).toBe('Развернуть всё')
    expect(document.documentElement.lang).toBe('ru')
    setLocale('eo')
    await wrapper.vm.$nextTick()
    expect(wrapper.text()).toBe('tree.expandAll')
    setLocale('en')
    await wrapper.vm.$nextTick()
    expect(wrapper.text()).toBe('Expand all')
    expect(document.documentElement.lang).toBe('en')
  })
})

describe('locale choice', () => {
  const key = storageKey('locale')

  it('reads the stored choice only when it is exactly a locale code, and writes nothing', () => {
    const cases: { stored: string | null; locale: Locale }[] = [
      { stored: 'ru', locale: 'ru' },
      { stored: 'eo', locale: 'eo' },
      { stored: 'en', locale: 'en' },
      { stored: 'EN', locale: 'en' },
      { stored: 'Ru', locale: 'en' },
      { stored: 'de', locale: 'en' },
      { stored: ' ru', locale: 'en' },
      { stored: '', locale: 'en' },
      { stored: null, locale: 'en' },
    ]
    expect(key).toBe('quorvel:locale')
    for (const c of cases) {
      localStorage.clear()
      if (c.stored !== null) localStorage.setItem(key, c.stored)
      expect(initialLocale(), String(c.stored)).toBe(c.locale)
      expect(localStorage.getItem(key)).toBe(c.stored)
      expect(localStorage.length).toBe(c.stored === null ? 0 : 1)
    }
  })

  it('switches the shared instance and stores the choice', () => {
    setLocale('ru')
    expect(i18n.global.locale.value).toBe('ru')
    expect(i18n.global.t('nav.settings')).toBe('Настройки')
    expect(localStorage.getItem(key)).toBe('ru')
    expect(initialLocale()).toBe('ru')
    setLocale('en')
    expect(localStorage.getItem(key)).toBe('en')
    expect(i18n.global.t('nav.settings')).toBe('Settings')
  })

  it('starts as "en" and survives storage that refuses access', () => {
    const denied = () => {
      throw new DOMException('denied', 'SecurityError')
    }
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(denied)
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(denied)
    expect(initialLocale()).toBe('en')
    setLocale('ru')
    expect(i18n.global.locale.value).toBe('ru')
    setLocale('en')
  })
})

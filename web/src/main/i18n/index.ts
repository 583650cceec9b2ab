import { h, watchEffect, type App, type FunctionalComponent } from 'vue'
import { createI18n, Translation } from 'vue-i18n'
import { storageKey } from '../appMeta'
import { en, type Catalogue } from './en'
import { ru } from './ru'
import { eo } from './eo'

export type { Catalogue }
export type Locale = 'en' | 'ru' | 'eo'

// The order the language picker lists them in.
export const LOCALES: readonly Locale[] = ['en', 'ru', 'eo']

// The picker shows these whatever the current locale.
export const LOCALE_LABELS: Readonly<Record<Locale, string>> = {
  en: 'English',
  ru: 'Русский',
  eo: 'Eo (debug)',
}

export const messages: Readonly<Record<Locale, Catalogue>> = { en, ru, eo }

const LOCALE_KEY = storageKey('locale')

function isLocale(value: unknown): value is Locale {
  return typeof value === 'string' && (LOCALES as readonly string[]).includes(value)
}

// The stored choice when it is exactly a locale code, else "en"; never writes. Storage that
// refuses access (a locked-down profile) counts as no choice rather than stopping the page.
export function initialLocale(): Locale {
  let stored: string | null = null
  try {
    stored = window.localStorage.getItem(LOCALE_KEY)
  } catch {
    stored = null
  }
  return isLocale(stored) ? stored : 'en'
}

// The library's own `i18n-t` looks for a component-local scope and warns on finding none; the page
// has only the global one, so it is asked for outright.
const GlobalTranslation: FunctionalComponent = (_props, { attrs, slots }) =>
  h(Translation, { scope: 'global', ...attrs } as never, slots)

// A key missing in the current locale falls back to "en" and one missing everywhere shows its
// key path, silently: the debug locale and the fallback are intended, not faults to warn about.
// No plural rules of our own: the library's default picks the first of two forms for exactly 1,
// and of three forms 0, 1, 2 or more, in every language. `app.use(instance)` installs it with the
// `i18n-t` above in place of the library's.
export function createPageI18n(locale: Locale, catalogues: Readonly<Record<Locale, Catalogue>> = messages) {
  const instance = createI18n<[Catalogue], Locale, false>({
    legacy: false,
    globalInjection: true,
    locale,
    fallbackLocale: 'en',
    messages: { ...catalogues },
    missingWarn: false,
    fallbackWarn: false,
  })
  const install = instance.install.bind(instance)
  instance.install = (app: App) => {
    const installed = install(app, { globalInstall: false })
    // Assistive technology and the browser's own text handling read the language here.
    watchEffect(() => {
      document.documentElement.lang = instance.global.locale.value
    })
    app.component('i18n-t', GlobalTranslation)
    app.component('I18nT', GlobalTranslation)
    return installed
  }
  return instance
}

export type PageI18n = ReturnType<typeof createPageI18n>

// The page's one instance, built when the script loads.
export const i18n = createPageI18n(initialLocale())

// Makes `code` the page's language at once and remembers it; the picker passes only LOCALES.
export function setLocale(code: string): void {
  i18n.global.locale.value = code as Locale
  try {
    window.localStorage.setItem(LOCALE_KEY, code)
  } catch {
    // The language still changes for this run; only remembering it failed.
  }
}

export function currentLocale(): Locale {
  return i18n.global.locale.value
}

// Call on the root component before it is mounted (the same as `app.use(i18n)`):
// `const app = createApp(App); installI18n(app); app.mount('#app')`. Components then use
// `useI18n()` (its `t` and `locale`) or `$t`, and `<i18n-t keypath="..." tag="span">` with named
// slots.
export function installI18n(app: App): void {
  app.use(i18n)
}

// The row icons. Each row shows up to five of them; built by the renderer, each
// one costs two elements and their attributes set one by one, which at thousands
// of rows is a large part of the tree's first render. A row's icon is instead a
// copy of one parsed element; the host element has no other children, so the
// renderer never touches it.
import type { Directive } from 'vue'
import { ICONS } from '../../components/icons'

function svg(strokeWidth: number, paths: string): string {
  return `<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="${strokeWidth}" aria-hidden="true">${paths}</svg>`
}

const SOURCES = {
  chevron: svg(3, `<path d="${ICONS.chevron}"></path>`),
  note: svg(
    2.2,
    `<path d="${ICONS.noteSheet}" stroke-linejoin="round"></path><path d="${ICONS.noteLines}" stroke-linecap="round"></path>`,
  ),
  conflict: svg(
    2.4,
    `<path d="${ICONS.warningTriangle}" stroke-linejoin="round"></path>` +
      `<path d="${ICONS.warningMark}" stroke-linecap="round"></path>`,
  ),
  add: svg(2.4, `<path d="${ICONS.add}"></path>`),
  delete: svg(2.4, `<path d="${ICONS.delete}"></path>`),
}

export type RowIcon = keyof typeof SOURCES

const parsed = new Map<RowIcon, Element>()

function iconOf(name: RowIcon): Element {
  let icon = parsed.get(name)
  if (!icon) {
    const template = document.createElement('template')
    template.innerHTML = SOURCES[name]
    icon = template.content.firstElementChild!
    parsed.set(name, icon)
  }
  return icon
}

// `v-row-icon:chevron` puts the chevron in its element when the element is made.
export const vRowIcon: Directive<Element, void, string, RowIcon> = {
  created(el, binding) {
    el.appendChild(iconOf(binding.arg!).cloneNode(true))
  },
}

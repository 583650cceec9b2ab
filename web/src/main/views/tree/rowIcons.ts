// The row icons. Each row shows up to five of them; built by the renderer, each
// one costs two elements and their attributes set one by one, which at thousands
// of rows is a large part of the tree's first render. A row's icon is instead a
// copy of one parsed element; the host element has no other children, so the
// renderer never touches it.
import type { Directive } from 'vue'

const SOURCES = {
  chevron:
    '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="3" aria-hidden="true">' +
    '<path d="M8 5l8 7-8 7"></path></svg>',
  note:
    '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2.2" aria-hidden="true">' +
    '<path d="M5 4h11l3 3v13H5z" stroke-linejoin="round"></path>' +
    '<path d="M8 10h8M8 14h6" stroke-linecap="round"></path></svg>',
  conflict:
    '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2.4" aria-hidden="true">' +
    '<path d="M12 3.5 22 20H2z" stroke-linejoin="round"></path>' +
    '<path d="M12 10v4.5M12 17.5v.01" stroke-linecap="round"></path></svg>',
  add:
    '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2.4" aria-hidden="true">' +
    '<path d="M12 5v14M5 12h14"></path></svg>',
  delete:
    '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2.4" aria-hidden="true">' +
    '<path d="M6 6l12 12M18 6L6 18"></path></svg>',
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

import { onBeforeUnmount, watch, type Ref } from 'vue'
import { markdownPieces } from '../markdown'

// Renders a note into `box` only as far as it is seen, and a box's height
// beyond, adding more as it is scrolled or grows: a note of megabytes shows at
// once and puts no more into the document than is looked at. The pieces
// joined are the note rendered whole. Starts afresh whenever the note or the
// box changes; `onScroll` belongs on the box.
export function useRenderedNote(note: () => string | null, box: Ref<HTMLElement | null>) {
  let next: (() => string | null) | null = null
  let observer: ResizeObserver | null = null
  let frame = 0

  function fill(): void {
    const el = box.value
    if (!el || !next) return
    do {
      const html = next()
      if (html === null) {
        next = null
        return
      }
      el.insertAdjacentHTML('beforeend', html)
      // A box not laid out yet has no height to fill; its first resize fills it.
    } while (el.clientHeight > 0 && el.scrollHeight - el.scrollTop < 3 * el.clientHeight)
  }

  function scheduleFill(): void {
    if (frame === 0 && next !== null)
      frame = requestAnimationFrame(() => {
        frame = 0
        fill()
      })
  }

  watch(
    [note, box],
    ([text, el]) => {
      observer?.disconnect()
      observer = null
      next = el && text ? markdownPieces(text) : null
      if (!el) return
      el.replaceChildren()
      fill()
      if (next !== null && typeof ResizeObserver !== 'undefined') {
        observer = new ResizeObserver(scheduleFill)
        observer.observe(el)
      }
    },
    { flush: 'post', immediate: true },
  )

  onBeforeUnmount(() => {
    observer?.disconnect()
    cancelAnimationFrame(frame)
  })

  return { onScroll: scheduleFill }
}

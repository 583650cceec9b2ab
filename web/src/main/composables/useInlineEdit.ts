// The one guard every inline editor uses, so that each editing session sends
// at most one commit:
// - Enter, on its release, commits and closes; the blur that closing causes
//   commits nothing.
// - Escape closes and commits nothing, its blur included.
// - An Enter that ends an input-method composition is part of the
//   composition, not a commit.
// - Leaving the field otherwise commits when `commitOnBlur` is set (the
//   default), else closes.
// A session starts when the field takes the focus.
export interface InlineEditOptions {
  commit: () => void
  close: () => void
  commitOnBlur?: boolean
}

export function useInlineEdit(options: InlineEditOptions) {
  const commitOnBlur = options.commitOnBlur ?? true
  let ended = false
  let composing = false
  // The Enter pressed while composing: its release must not commit.
  let enterInComposition = false

  function end(commit: boolean): void {
    if (ended) return
    ended = true
    if (commit) options.commit()
    options.close()
  }

  const listeners = {
    focus: () => {
      ended = false
    },
    compositionstart: () => {
      composing = true
    },
    compositionend: () => {
      composing = false
    },
    keydown: (event: KeyboardEvent) => {
      // WebKit reports keys that feed an input method as key code 229.
      if (event.key === 'Enter') enterInComposition = composing || event.isComposing || event.keyCode === 229
    },
    keyup: (event: KeyboardEvent) => {
      if (event.key === 'Enter') {
        const partOfComposition = enterInComposition || composing || event.isComposing
        enterInComposition = false
        if (!partOfComposition) end(true)
      } else if (event.key === 'Escape') {
        end(false)
      }
    },
    blur: () => end(commitOnBlur),
  }

  return { listeners }
}

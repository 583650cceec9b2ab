import { describe, expect, it } from 'vitest'
import { defineComponent, h, nextTick, ref } from 'vue'
import { mount } from '@vue/test-utils'
import { useInlineEdit } from './useInlineEdit'

// An editor as the views write one: the input exists only while editing.
function mountEditor(commitOnBlur?: boolean) {
  const commits: string[] = []
  const Editor = defineComponent(() => {
    const editing = ref(true)
    const draft = ref('')
    const { listeners } = useInlineEdit({
      commit: () => commits.push(draft.value),
      close: () => {
        editing.value = false
      },
      commitOnBlur,
    })
    return () =>
      editing.value
        ? h('input', {
            value: draft.value,
            onInput: (e: Event) => (draft.value = (e.target as HTMLInputElement).value),
            onFocus: listeners.focus,
            onBlur: listeners.blur,
            onKeydown: listeners.keydown,
            onKeyup: listeners.keyup,
            onCompositionstart: listeners.compositionstart,
            onCompositionend: listeners.compositionend,
          })
        : h('span', 'closed')
  })
  const wrapper = mount(Editor, { attachTo: document.body })
  const input = wrapper.find('input')
  return { wrapper, input, commits }
}

describe('useInlineEdit', () => {
  it('commits once on Enter, and the blur of closing adds nothing', async () => {
    const { wrapper, input, commits } = mountEditor()
    await input.trigger('focus')
    await input.setValue('New')
    await input.trigger('keydown', { key: 'Enter' })
    expect(commits).toStrictEqual([]) // on the release, not the press
    await input.trigger('keyup', { key: 'Enter' })
    await input.trigger('blur')
    await nextTick()
    expect(commits).toStrictEqual(['New'])
    expect(wrapper.text()).toBe('closed')
    wrapper.unmount()
  })

  it('closes on Escape without a commit, its blur included', async () => {
    const { wrapper, input, commits } = mountEditor()
    await input.trigger('focus')
    await input.setValue('Draft')
    await input.trigger('keyup', { key: 'Escape' })
    await input.trigger('blur')
    expect(commits).toStrictEqual([])
    expect(wrapper.text()).toBe('closed')
    wrapper.unmount()
  })

  it('takes the Enter that ends a composition as part of it', async () => {
    const { wrapper, input, commits } = mountEditor()
    await input.trigger('focus')
    await input.trigger('compositionstart')
    await input.trigger('keydown', { key: 'Enter', isComposing: true, keyCode: 229 })
    await input.setValue('日本')
    await input.trigger('compositionend')
    await input.trigger('keyup', { key: 'Enter' })
    expect(commits).toStrictEqual([])
    // The next Enter is the user's own.
    await input.trigger('keydown', { key: 'Enter' })
    await input.trigger('keyup', { key: 'Enter' })
    expect(commits).toStrictEqual(['日本'])
    wrapper.unmount()
  })

  it.each([
    [undefined, ['Left']],
    [false, []],
  ])('on leaving the field with commitOnBlur %s commits %j and closes', async (commitOnBlur, expected) => {
    const { wrapper, input, commits } = mountEditor(commitOnBlur)
    await input.trigger('focus')
    await input.setValue('Left')
    await input.trigger('blur')
    await input.trigger('blur')
    expect(commits).toStrictEqual(expected)
    expect(wrapper.text()).toBe('closed')
    wrapper.unmount()
  })
})

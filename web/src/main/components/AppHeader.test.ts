import { beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'

vi.mock('../api/invoke', () => ({ invoke: vi.fn(), shellName: vi.fn() }))

import { invoke, shellName } from '../api/invoke'
import { i18n } from '../i18n'
import { usePageState } from '../workspace/pageState'
import AppHeader from './AppHeader.vue'

const invokeMock = vi.mocked(invoke)
const shellNameMock = vi.mocked(shellName)
const info = { name: 'Quorvel', version: '0.1.0', identifier: 'com.quorvel.app', data_dir: '/home/u/.local/share/com.quorvel.app' }

async function mountHeader() {
  const wrapper = mount(AppHeader, { global: { plugins: [i18n] } })
  await flushPromises()
  return wrapper
}

beforeEach(() => {
  invokeMock.mockReset()
  shellNameMock.mockReturnValue('webkitgtk')
  usePageState().importedFromPath.value = null
})

describe('AppHeader', () => {
  it('names the shell it runs in beside the version', async () => {
    invokeMock.mockResolvedValue({ ...info, debug_build: false })
    const badges = (await mountHeader()).findAll('.badge').map((b) => b.text())
    shellNameMock.mockReturnValue('webview2')
    expect([badges, (await mountHeader()).findAll('.badge').map((b) => b.text())]).toStrictEqual([
      ['v0.1.0', 'webkitgtk'],
      ['v0.1.0', 'webview2'],
    ])
  })

  it('offers DevTools only in a debug build, ignoring its failure', async () => {
    invokeMock.mockImplementation(async (cmd: string) => {
      if (cmd === 'app_info') return { ...info, debug_build: true }
      throw 'no inspector'
    })
    const wrapper = await mountHeader()
    await wrapper.find('button.icon').trigger('click')
    await flushPromises()
    expect(invokeMock.mock.calls.map((c) => c[0])).toStrictEqual(['app_info', 'toggle_devtools'])
    expect(wrapper.find('.meta').text()).toBe('com.quorvel.app · data in /home/u/.local/share/com.quorvel.app')

    invokeMock.mockResolvedValue({ ...info, debug_build: false })
    expect((await mountHeader()).find('button.icon').exists()).toBe(false)
  })

  it('adds the opened file to the data line', async () => {
    invokeMock.mockResolvedValue({ ...info, debug_build: false })
    const wrapper = await mountHeader()
    usePageState().importedFromPath.value = '/tmp/a b.json'
    await flushPromises()
    expect(wrapper.find('.meta-source').text()).toBe('· imported from /tmp/a b.json')
  })

  it('has no data line before the answer and a failure line after a refusal', async () => {
    let fail!: (reason: string) => void
    invokeMock.mockImplementation(() => new Promise((_, reject) => (fail = reject)))
    const wrapper = await mountHeader()
    expect(wrapper.find('.meta').exists()).toBe(false)
    fail('gone')
    await flushPromises()
    expect(wrapper.find('.meta').text()).toBe('Backend unreachable: gone')
  })
})

import { afterEach, describe, expect, it } from 'vitest'
import { launchApp, type AppHandle } from './harness'

describe('the page against the real dispatcher', () => {
  let app: AppHandle | undefined
  afterEach(async () => {
    await app?.close()
    app = undefined
  })

  it('shows the app_info line of the header with the resolved data directory', async () => {
    app = await launchApp()
    const meta = app.page.locator('.meta')
    await meta.waitFor()
    expect((await meta.textContent())?.trim()).toBe(`com.quorvel.app · data in ${app.dataDir}`)
    expect(await app.page.title()).toBe('Quorvel')
  })

  it('routes built-in operations and unknown names like the program', async () => {
    app = await launchApp()
    await app.page.locator('.meta').waitFor()
    app.answerNextOpen('/tmp/chosen.json')
    const answers = await app.page.evaluate(async () => {
      const call = (cmd: string, args: Record<string, unknown> = {}) =>
        window.__QUORVEL_INTERNALS__!.invoke(cmd, args).then(
          (ok) => ({ ok }),
          (err: unknown) => ({ err }),
        )
      return [
        await call('plugin:dialog|open', { options: { filters: [{ name: 'Quorvel plan', extensions: ['json'] }] } }),
        await call('plugin:dialog|save', { options: { defaultPath: 'plan.json' } }),
        await call('list_Nodes'),
        await call('plugin:window|set_title', { title: 'x' }),
        await call('plugin:dialog|ask', { message: 'x' }),
        await call('plugin:dialog|open', { options: 'x' }),
      ]
    })
    expect(answers).toEqual([
      { ok: '/tmp/chosen.json' },
      { ok: null },
      { err: 'Command list_Nodes not found' },
      { err: 'plugin:window|set_title not allowed' },
      { err: 'plugin:dialog|ask not allowed' },
      {
        err: 'invalid args `options` for command `open`: invalid type: string "x", expected struct OpenDialogOptions',
      },
    ])
    expect(app.dialogCalls.map((c) => c.cmd)).toEqual(['plugin:dialog|open', 'plugin:dialog|save'])
  })

  it('restarts on the same data and browser profile', async () => {
    app = await launchApp()
    await app.page.locator('.meta').waitFor()
    await app.page.evaluate(async () => {
      localStorage.setItem('quorvel:probe', 'kept')
      await window.__QUORVEL_INTERNALS__!.invoke('create_node', { parentId: null, title: 'Build' })
    })
    await app.restart()
    await app.page.locator('.meta').waitFor()
    const after = await app.page.evaluate(async () => ({
      probe: localStorage.getItem('quorvel:probe'),
      nodes: ((await window.__QUORVEL_INTERNALS__!.invoke('list_nodes', {})) as { title: string }[]).map((n) => n.title),
    }))
    expect(after).toEqual({ probe: 'kept', nodes: ['Build'] })
  })
})

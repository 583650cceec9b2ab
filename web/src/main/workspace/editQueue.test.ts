import { describe, expect, it } from 'vitest'
import { createEditQueue } from './editQueue'

// A step that records its start and ends when released.
function steps(log: string[]) {
  const release: Record<string, () => void> = {}
  const step = (name: string, fails = false) => () => {
    log.push(`start ${name}`)
    return new Promise<string>((resolve, reject) => {
      release[name] = () => (fails ? reject(new Error(name)) : resolve(name))
    })
  }
  return { step, release }
}

const settle = () => new Promise((r) => setTimeout(r, 0))

describe('edit queue', () => {
  it('runs the steps of one record one after another, others at once', async () => {
    const log: string[] = []
    const { step, release } = steps(log)
    const queue = createEditQueue()
    const first = queue('node:1', step('a'))
    const second = queue('node:1', step('b'))
    const other = queue('node:2', step('c'))
    await settle()
    expect(log).toStrictEqual(['start a', 'start c'])
    release.a()
    await expect(first).resolves.toBe('a')
    await settle()
    expect(log).toStrictEqual(['start a', 'start c', 'start b'])
    release.b()
    release.c()
    await expect(Promise.all([second, other])).resolves.toStrictEqual(['b', 'c'])
  })

  it('runs the next step when one fails, and starts at once once the record is idle', async () => {
    const log: string[] = []
    const { step, release } = steps(log)
    const queue = createEditQueue()
    const first = queue('p:1', step('a', true))
    const second = queue('p:1', step('b'))
    release.a()
    await expect(first).rejects.toThrow('a')
    await settle()
    release.b()
    await second
    queue('p:1', step('c'))
    expect(log).toStrictEqual(['start a', 'start b', 'start c'])
  })
})

// The node editor's fields as WebKit draws them in the real window: a parent's
// dormant guesstimate, the bare role field in its tags box, the days label level
// with its field; and the person-fit figures whole in Russian.
import assert from 'node:assert/strict'
import { join } from 'node:path'
import { describe, it } from 'node:test'
import { binary, until, useDriver } from './webdriver_support.mjs'
import { storedNode, writePlanFile } from './plan_files.mjs'

const today = new Date().toISOString().slice(0, 10)
const node = (id, parent, order, fields) => storedNode(id, parent, { order, title: `Node ${id}`, ...fields })

function writePlan(dataDir) {
  writePlanFile(dataDir, {
    next_id: 10,
    nodes: [
      node(1, null, 0, { title: 'Build', guesstimate_days: 2 }),
      node(2, 1, 0, { title: 'Walls', roles: ['dev'], guesstimate_days: 2, placed_at: today }),
    ],
    people: [{ id: 5, name: 'Ann', roles: ['dev'], blocks: [] }],
    auto_snapshot_on_restore: false,
  })
}

// What the checks read of the editor for the node titled `title`.
const kEditor = `
  const title = arguments[0]
  const row = [...document.querySelectorAll('.node-row')].find((r) => r.querySelector('.node-title')?.textContent.trim() === title)
  if (!row) return false
  if (document.querySelector('#detail-title')?.value !== title) {
    row.querySelector('.node-title').click()
    return false
  }
  const colour = (el, variable) => {
    const probe = document.createElement('span')
    probe.style.color = 'var(' + variable + ')'
    el.parentElement.append(probe)
    const value = getComputedStyle(probe).color
    probe.remove()
    return value
  }
  const guess = document.querySelector('#detail-guesstimate')
  const role = document.querySelector('#detail-role')
  const unit = document.querySelector('.row-2 .unit')
  const g = getComputedStyle(guess)
  const r = getComputedStyle(role)
  const middle = (el) => { const b = el.getBoundingClientRect(); return b.top + b.height / 2 }
  const range = document.createRange()
  range.selectNodeContents(unit)
  return {
    dormant: { border: g.borderTopStyle, faint: g.color === colour(guess, '--text-faint') },
    role: { border: r.borderTopStyle, background: r.backgroundColor, padding: r.padding },
    unit: {
      toText: unit.getBoundingClientRect().width <= range.getBoundingClientRect().width + 1,
      level: Math.abs(middle(unit) - middle(guess)) <= 1,
    },
  }`

describe('the views in WebKit', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const context = useDriver()

  it('draw the node editor’s fields and the person-fit figures by their own rules', async () => {
    writePlan(join(context.base, 'data', 'com.quorvel.app'))
    const session = await context.driver.newSession()
    try {
      for (const locale of ['en', 'ru']) {
        await session.script(`localStorage.setItem('quorvel:locale', arguments[0]); location.reload()`, [locale])
        await until(`the tree in ${locale}`, () =>
          session.script(`return document.documentElement.lang === arguments[0] && document.querySelector('.node-row') !== null`, [locale]))
        const parent = await until('the parent’s editor', () => session.script(kEditor, ['Build']))
        assert.deepEqual(parent.dormant, { border: 'dashed', faint: true }, locale)
        assert.deepEqual(parent.role, { border: 'none', background: 'rgba(0, 0, 0, 0)', padding: '2.25px 4.5px' }, locale)
        assert.deepEqual(parent.unit, { toText: true, level: true }, locale)
        const leaf = await until('the leaf’s editor', () => session.script(kEditor, ['Walls']))
        assert.equal(leaf.dormant.border, 'solid', locale)
        assert.deepEqual(leaf.unit, { toText: true, level: true }, locale)

        await session.script(`document.querySelectorAll('.view-switcher .segmented button')[2].click()`)
        const clipped = await until('the week figures', () =>
          session.script(`
            const all = [...document.querySelectorAll('.week-nums')]
            if (all.length === 0) return false
            return all.flatMap((nums) => [...nums.children].filter((figure) => {
              const range = document.createRange()
              range.selectNodeContents(figure)
              const text = range.getBoundingClientRect()
              const outer = nums.getBoundingClientRect()
              return text.left < outer.left - 0.5 || text.right > outer.right + 0.5 || text.bottom > outer.bottom + 0.5
            }).map((figure) => figure.textContent))`))
        assert.deepEqual(clipped, [], locale)
        await session.script(`document.querySelectorAll('.view-switcher .segmented button')[0].click()`)
      }
    } finally {
      await session.close()
    }
  })
})

// The help's committed pictures against today's program: tools/help-pictures.mjs makes them
// again into a throw-away folder, and each may differ from its committed copy in no more than
// a few hundred pixels (an empty date field shows the machine's own date). Needs Xvfb and
// ImageMagick; the tool starts its own display.
import assert from 'node:assert/strict'
import { execFileSync, spawnSync } from 'node:child_process'
import { cpSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { after, describe, it } from 'node:test'

const binary = process.env.QUORVEL_AUTOMATION_BIN
const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', '..')
const committed = join(root, 'web', 'public', 'help', 'en', 'images')
const kPictures = ['tree-overview.png', 'timeline-milestone.png', 'person-fit-chart.png']
// A thousandth of a 1000 × 650 picture; colours within 5 % count as the same.
const kTolerance = 650

function differingPixels(a, b) {
  // compare exits 1 when the pictures differ and writes the count to standard error either way.
  const run = spawnSync('compare', ['-metric', 'AE', '-fuzz', '5%', a, b, 'null:'], { encoding: 'utf8' })
  const count = Number(run.stderr.trim().split(' ')[0])
  assert.ok(run.status !== 2 && Number.isFinite(count), `compare failed: ${run.stderr}`)
  return count
}

describe('the help pictures', { skip: !binary && 'QUORVEL_AUTOMATION_BIN is not set' }, () => {
  const out = mkdtempSync(join(tmpdir(), 'quorvel-help-pictures-'))
  after(() => rmSync(out, { recursive: true, force: true }))

  it('show what the program shows today', () => {
    // The build folder holds bin/quorvel-cmd beside tests/quorvel-automation.
    const build = resolve(dirname(binary), '..')
    execFileSync(process.execPath, [join(root, 'tools', 'help-pictures.mjs'), '--out', out, build], {
      stdio: ['ignore', 'ignore', 'inherit'],
      timeout: 300_000,
    })
    const stale = []
    for (const name of kPictures) {
      const made = join(out, name)
      assert.equal(execFileSync('identify', ['-format', '%w×%h %[channels]', made], { encoding: 'utf8' }), '1000×650 srgb', name)
      const count = differingPixels(join(committed, name), made)
      if (count > kTolerance) stale.push(`${name}: ${count} pixels differ`)
    }
    // Kept for a look: the pictures as made, beside the build's programs.
    const kept = join(build, 'help-pictures')
    if (stale.length > 0) cpSync(out, kept, { recursive: true })
    assert.deepEqual(stale, [], `the committed pictures are out of date (today's are in ${kept}): run \`node tools/help-pictures.mjs\` after \`make build\``)
  })
})

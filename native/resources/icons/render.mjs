// Renders every icon file from quorvel.svg; run by hand after changing the
// drawing (needs rsvg-convert from librsvg2-bin), then commit the results.
//   node native/resources/icons/render.mjs
import { execFileSync } from 'node:child_process'
import { writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'

const here = dirname(fileURLToPath(import.meta.url))
const root = join(here, '..', '..', '..')
const svg = join(here, 'quorvel.svg')

const png = (size) => execFileSync('rsvg-convert', ['-w', String(size), '-h', String(size), '-f', 'png', svg])

// ICO with PNG images, in the order given.
function ico(sizes) {
  const images = sizes.map(png)
  const header = Buffer.alloc(6 + 16 * images.length)
  header.writeUInt16LE(0, 0)
  header.writeUInt16LE(1, 2)
  header.writeUInt16LE(images.length, 4)
  let offset = header.length
  images.forEach((data, i) => {
    const at = 6 + 16 * i
    header.writeUInt8(sizes[i] >= 256 ? 0 : sizes[i], at)
    header.writeUInt8(sizes[i] >= 256 ? 0 : sizes[i], at + 1)
    header.writeUInt16LE(1, at + 4) // colour planes
    header.writeUInt16LE(32, at + 6) // bits per pixel
    header.writeUInt32LE(data.length, at + 8)
    header.writeUInt32LE(offset, at + 12)
    offset += data.length
  })
  return Buffer.concat([header, ...images])
}

// Apple icon file: PNG entries by OSType.
function icns(entries) {
  const parts = entries.map(([type, size]) => {
    const data = png(size)
    const head = Buffer.alloc(8)
    head.write(type, 0, 'ascii')
    head.writeUInt32BE(data.length + 8, 4)
    return Buffer.concat([head, data])
  })
  const body = Buffer.concat(parts)
  const head = Buffer.alloc(8)
  head.write('icns', 0, 'ascii')
  head.writeUInt32BE(body.length + 8, 4)
  return Buffer.concat([head, body])
}

// The window icon: 32 x 32 straight RGBA, 4096 bytes, built into the program.
function rgba32() {
  const raw = execFileSync('convert', ['png:-', '-depth', '8', 'rgba:-'], { input: png(32) })
  if (raw.length !== 4096) throw new Error(`window icon has ${raw.length} bytes`)
  return raw
}

const out = {
  'native/resources/icons/32x32.png': png(32),
  'native/resources/icons/128x128.png': png(128),
  'native/resources/icons/128x128@2x.png': png(256),
  'native/resources/icons/icon.icns': icns([['icp4', 16], ['icp5', 32], ['icp6', 64], ['ic07', 128], ['ic08', 256], ['ic09', 512]]),
  'native/resources/icons/icon.ico': ico([32, 16, 24, 48, 64, 256]),
  'native/resources/icons/window-icon.rgba': rgba32(),
  'web/public/favicon.png': png(64),
  'web/public/favicon.ico': ico([16, 32, 48, 256]),
}
for (const [path, data] of Object.entries(out)) writeFileSync(join(root, path), data)

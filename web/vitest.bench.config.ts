import { defineConfig } from 'vitest/config'

// Page benchmarks in Chromium (bench/*.chromium.ts) and in the real window
// (bench/*.webkit.ts, skipped without QUORVEL_AUTOMATION_BIN); run by hand,
// never by the test targets.
export default defineConfig({
  test: {
    include: ['bench/**/*.chromium.ts', 'bench/**/*.webkit.ts'],
    testTimeout: 600_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
})

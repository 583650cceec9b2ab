import { defineConfig } from 'vitest/config'

// End-to-end tests drive Debian's Chromium against the real command dispatcher.
// Files run four at a time: every app a test launches has its own runner
// process, data folder and browser profile, so files share nothing.
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: true,
    maxWorkers: 4,
  },
})

import { defineConfig } from 'vitest/config'

// End-to-end tests drive Debian's Chromium against the real command dispatcher.
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
})

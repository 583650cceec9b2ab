import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'

export default defineConfig({
  plugins: [vue()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // One script and one style sheet, both named after the entry: the program
    // carries them inside itself. With a single entry and no dynamic imports,
    // CSS splitting yields exactly one sheet, index-<hash>.css.
    modulePreload: false,
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.ts'],
  },
})

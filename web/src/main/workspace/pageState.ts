import { ref } from 'vue'

// Shared by the header and the workspace for the life of the page; never stored.
const importedFromPath = ref<string | null>(null)
const settingsOpen = ref(false)

export function usePageState() {
  return { importedFromPath, settingsOpen }
}

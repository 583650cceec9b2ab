import { createApp } from 'vue'
import App from './App.vue'
import { appMeta } from './appMeta'
import { i18n } from './i18n'
import './styles/theme.css'
import './styles/shell.css'
import './styles/views.css'

document.title = appMeta.name
createApp(App).use(i18n).mount('#app')

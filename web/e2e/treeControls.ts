// Drives the tree view as a user does, for the tests of other parts of the
// page that need nodes to work on. Each helper returns once the plan read
// after its command is shown.
import type { Locator, Page } from 'playwright-core'

export const treeRow = (page: Page, title: string): Locator =>
  page.locator('.tree-scroll .node-row', { has: page.locator(`.node-title:text-is(${JSON.stringify(title)})`) })

// A new top-level node through the root input.
export async function addTopLevel(page: Page, title: string): Promise<void> {
  const shown = await treeRow(page, title).count()
  await page.locator('.root-add-row input').fill(title)
  await page.locator('.root-add-row button').click()
  await treeRow(page, title).nth(shown).waitFor()
}

// A new child of the row titled `parent`, through its add-child line.
export async function addChildTo(page: Page, parent: string, title: string): Promise<void> {
  const shown = await treeRow(page, title).count()
  await treeRow(page, parent).locator('.row-actions .add').click()
  await page.locator('.add-child-row input').fill(title)
  await page.locator('.add-child-row button').click()
  await treeRow(page, title).nth(shown).waitFor()
}

export async function deleteRow(page: Page, title: string): Promise<void> {
  await treeRow(page, title).locator('.row-actions .danger').click()
  await treeRow(page, title).waitFor({ state: 'detached' })
}

export async function selectRow(page: Page, title: string): Promise<void> {
  await treeRow(page, title).locator('.node-title').click()
}

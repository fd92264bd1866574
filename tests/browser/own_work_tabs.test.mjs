// The own-work tabs in Chromium: the real kr_service on the English demo database, a demo user with a worker
// signs in and opens the assignments tab and the functions tab; screenshots of both, and of a search.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { artifacts, launch, portalFolder, settle, signIn, startPortal, walk } from './browser.mjs';

const portal = portalFolder();

const server = await startPortal(portal, 'Demo Database (English).sqlite');
const browser = await launch();
const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
const page = await context.newPage();
page.setDefaultTimeout(15000);
const named = (name) => page.locator(`[data-name="${name}"]`);
const noMask = () => page.waitForFunction(() => !document.querySelector('.kr-mask'));
const nodes = (tree) => named(tree).locator('.kr-nt').allTextContents();
// The tab sheets in their order: personal, assignments, functions, documents, reports.
const tab = (i) => page.locator('[data-form="TMainForm"] .kr-tabs > .kr-tab').nth(i);

const ok = await walk('own-work-tabs', page, [
  ['a demo user with a worker signs in', async () => {
    await signIn(page, server.url, 'Daniel Brooks');
  }],
  ['the assignments tab lists the posts, subdivisions and roles', async () => {
    await tab(1).click();
    await page.waitForFunction(() => document.querySelector('[data-name="AssignmentsList"] .kr-nt'));
    await noMask();
    const shown = await nodes('AssignmentsList');
    assert.ok(shown.length >= 2, shown.join(' | '));
    assert.ok(shown.every((t) => /\[[^\]]+\]$/.test(t)), shown.join(' | '));
    await page.screenshot({ path: join(artifacts, 'own-work-assignments.png') });
  }],
  ['the functions tab shows the processes with the worker\'s part', async () => {
    await tab(2).click();
    await page.waitForFunction(() => document.querySelector('[data-name="MyFunctionsTree"] .kr-nt'));
    await noMask();
    // Open every folder and process, as the user would, to see the functions.
    const closed = named('MyFunctionsTree').locator('li.kr-parent:not(.kr-open) > .kr-nrow > .kr-tw:visible');
    for (let i = 0; i < 100 && await closed.count(); i++) await closed.first().click();
    const shown = await nodes('MyFunctionsTree');
    assert.ok(shown.some((t) => t.endsWith(']')), shown.join(' | '));
    assert.equal(await named('Panel_SearchProcesses').isVisible(), false);
    await page.screenshot({ path: join(artifacts, 'own-work-functions.png') });
  }],
  ['a search shows the panel of its check boxes', async () => {
    const box = named('SearchFunctions').locator('input');
    await box.fill('a');
    await box.press('Enter');
    await named('Panel_SearchProcesses').waitFor();
    await settle(page);
    await noMask();
    await page.screenshot({ path: join(artifacts, 'own-work-functions-search.png') });
  }],
]);

await browser.close();
await server.stop();
process.exit(ok ? 0 : 1);

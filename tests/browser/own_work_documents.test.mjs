// The documents tab in Chromium: the real kr_service on the English demo database. A demo user with a worker
// opens the tab, re-reads it, signs in again in a new session and sees the tree restored from the view cache
// (the file the re-read's load wrote has not been written since); screenshots of both.
import assert from 'node:assert/strict';
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { artifacts, launch, portalFolder, settle, signIn, startPortal, walk } from './browser.mjs';

const portal = portalFolder();

const server = await startPortal(portal, 'Demo Database (English).sqlite');
const browser = await launch();
const newPage = async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const p = await context.newPage();
  p.setDefaultTimeout(15000);
  return p;
};
let page = await newPage();
const named = (name) => page.locator(`[data-name="${name}"]`);
const noMask = () => page.waitForFunction(() => !document.querySelector('.kr-mask'));
// The tab sheets in their order: personal, assignments, functions, documents, reports.
const tab = (i) => page.locator('[data-form="TMainForm"] .kr-tabs > .kr-tab').nth(i);
const cacheFolder = join(server.home, 'cache', 'English.ini');
// When the documents cache file was last written (in nanoseconds): a write puts a new file in place.
const cacheFile = () => {
  const names = readdirSync(cacheFolder).filter((n) => n.endsWith('-documents.ini'));
  assert.equal(names.length, 1, names.join(' | '));
  return statSync(join(cacheFolder, names[0]), { bigint: true }).mtimeNs;
};
// Waits until the load that the re-read started has put a file other than `old` in place.
async function newCacheFile(old) {
  for (let i = 0; i < 100; i++) {
    try {
      const written = cacheFile();
      if (written !== old) return written;
    } catch { /* deleted, not yet written */ }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('the re-read wrote no new cache file');
}

const signInAgain = () => signIn(page, server.url, 'Daniel Brooks');

// Opens the documents tab and every folder in it; the node texts as shown.
async function openDocuments() {
  await tab(3).click();
  await page.waitForFunction(() => document.querySelector('[data-name="MyDocumentsTree"] .kr-nt'));
  await noMask();
  const closed = named('MyDocumentsTree').locator('li.kr-parent:not(.kr-open) > .kr-nrow > .kr-tw:visible');
  for (let i = 0; i < 100 && await closed.count(); i++) await closed.first().click();
  return named('MyDocumentsTree').locator('.kr-nt').allTextContents();
}

let built, written;
const ok = await walk('own-work-documents', page, [
  ['a demo user with a worker opens the documents tab', async () => {
    await signInAgain();
    built = await openDocuments();
    assert.ok(built.some((t) => t.endsWith(']')), built.join(' | '));
    assert.equal(await named('Panel_SearchDocs').isVisible(), false);
  }],
  ['the re-read builds the tree again and stores it anew', async () => {
    const before = cacheFile();
    await named('Button_ReReadMyDocuments').click();
    written = await newCacheFile(before);
    await settle(page);
    await noMask();
    const again = await openDocuments();
    assert.deepEqual(again, built);
    await page.screenshot({ path: join(artifacts, 'own-work-documents.png') });
  }],
  ['a new session shows the stored tree', async () => {
    page = await newPage();
    await signInAgain();
    const restored = await openDocuments();
    assert.deepEqual(restored, built);
    assert.equal(cacheFile(), written);
    await page.screenshot({ path: join(artifacts, 'own-work-documents-restored.png') });
  }],
]);

await browser.close();
await server.stop();
process.exit(ok ? 0 : 1);

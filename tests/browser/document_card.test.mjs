// The document card in Chromium: the real kr_service on the English demo database. A demo user opens the sales
// policy by double click from the documents tab; its text file is downloaded, its web link opens a window, and two
// files selected together in the list are both delivered, each with its own bytes; screenshots of the card.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { artifacts, launch, noMask, portalFolder, settle, signIn, startPortal, walk } from './browser.mjs';

const portal = portalFolder();

const server = await startPortal(portal, 'Demo Database (English).sqlite');
const browser = await launch();
const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
// The web link's site is answered here: the test never leaves the machine.
await context.route('https://www.example.com/**', (r) => r.fulfill({ contentType: 'text/html', body: '<h1>Prices</h1>' }));
const page = await context.newPage();
page.setDefaultTimeout(15000);
const named = (name) => page.locator(`[data-name="${name}"]`);
const card = page.locator('[data-form="TDocumentForm"]');
const files = card.locator('[data-name="FilesList"] select');
const option = (name) => files.locator('option', { hasText: name });

// Double-clicks the file `name` (with Ctrl held, so the clicks leave the selection as it is) and collects the
// downloads that `count` of them start.
async function downloads(name, count, modifiers = []) {
  const seen = [];
  let started = 0;
  const all = new Promise((resolve) => {
    const take = async (d) => {
      const path = join(artifacts, `document-card-${++started}-${d.suggestedFilename()}`);
      await d.saveAs(path);
      seen.push({ name: d.suggestedFilename(), text: readFileSync(path, 'utf8') });
      if (seen.length === count) { page.off('download', take); resolve(); }
    };
    page.on('download', take);
  });
  await option(name).dblclick({ modifiers });
  await Promise.race([all, delay(10000, undefined, { ref: false })]);
  await settle(page);
  return seen.sort((a, b) => a.name.localeCompare(b.name));
}

const ok = await walk('document-card', page, [
  ['a demo user opens the sales policy by double click from the documents tab', async () => {
    await signIn(page, server.url, 'Daniel Brooks');
    await page.locator('[data-form="TMainForm"] .kr-tabs > .kr-tab').nth(3).click();
    await page.waitForFunction(() => document.querySelector('[data-name="MyDocumentsTree"] .kr-nt'));
    await noMask(page);
    const closed = named('MyDocumentsTree').locator('li.kr-parent:not(.kr-open) > .kr-nrow > .kr-tw:visible');
    for (let i = 0; i < 100 && await closed.count(); i++) await closed.first().click();
    await named('MyDocumentsTree').locator('.kr-nt', { hasText: /^Sales policy / }).dblclick();
    await card.waitFor();
    await noMask(page);
    assert.equal(await card.locator('.kr-caption').innerText(), 'Sales policy');
    const text = page.frameLocator('[data-name="LongInfo"] iframe, iframe[data-name="LongInfo"]').locator('body');
    assert.match(await text.innerText(), /Prices, discounts and terms of payment/);
    assert.deepEqual(await files.locator('option').allTextContents(),
                     ['Discounts.csv', 'Price list on the web.url', 'REG-001.txt']);
    await page.screenshot({ path: join(artifacts, 'document-card.png') });
  }],
  ['its text file is downloaded with its bytes', async () => {
    const [txt] = await downloads('REG-001.txt', 1);
    assert.equal(txt.name, 'REG-001.txt');
    assert.equal(txt.text, 'Sales policy\n\nPrices, discounts and terms of payment for customers.\n');
  }],
  ['its web link opens the site in a new window', async () => {
    const [popup] = await Promise.all([page.waitForEvent('popup'), option('Price list on the web.url').dblclick()]);
    await popup.waitForLoadState();
    assert.equal(popup.url(), 'https://www.example.com/prices');
    await popup.close();
    await settle(page);
  }],
  ['two files selected together are both delivered, each with its own bytes', async () => {
    await option('Discounts.csv').click();
    await option('REG-001.txt').click({ modifiers: ['Control'] });
    assert.deepEqual(await files.evaluate((s) => [...s.selectedOptions].map((o) => o.text)),
                     ['Discounts.csv', 'REG-001.txt']);
    await page.screenshot({ path: join(artifacts, 'document-card-two-selected.png') });
    const both = await downloads('REG-001.txt', 2, ['Control']);
    assert.deepEqual(both, [
      { name: 'Discounts.csv', text: 'Order value;Discount\n1000;2%\n5000;5%\n' },
      { name: 'REG-001.txt', text: 'Sales policy\n\nPrices, discounts and terms of payment for customers.\n' },
    ]);
  }],
]);

await browser.close();
await server.stop();
process.exit(ok ? 0 : 1);

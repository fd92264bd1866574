// The large trees in Chromium: the real kr_service on the generated 10,000-worker organisation (made once per build
// folder), a user whose functions tab holds tens of thousands of nodes opens it, opens a node and sees its
// children come, double-clicks a function deep in the tree and gets its card; the reports tab's functions panel
// shows its tree and opens a node the same way; screenshots of each.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, renameSync } from 'node:fs';
import { join } from 'node:path';
import { artifacts, launch, portalFolder, settle, signIn, startPortal, walk } from './browser.mjs';

// The organisation of the speed goals, generated on the first run into the build folder.
function organisation() {
  const org = process.env.KR_ORG10K;
  if (!org || !process.env.KR_SYNTHETIC_ORG) throw new Error('KR_ORG10K and KR_SYNTHETIC_ORG are not set');
  if (!existsSync(org)) {
    const part = `${org}.${process.pid}`;
    execFileSync(process.env.KR_SYNTHETIC_ORG, ['--out', part, '--workers', '10000', '--functions', '50000',
                                                '--documents', '20000', '--seed', '1'], { stdio: 'inherit' });
    renameSync(part, org);
  }
  return org;
}

const server = await startPortal(portalFolder(), organisation(), 'English.ini', { name: 'large-trees' });
const browser = await launch();
const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
const page = await context.newPage();
page.setDefaultTimeout(30000);
const named = (name) => page.locator(`[data-name="${name}"]`);
const noMask = () => page.waitForFunction(() => !document.querySelector('.kr-mask'));
const tab = (i) => page.locator('[data-form="TMainForm"] .kr-tabs > .kr-tab').nth(i);
const rows = (tree) => named(tree).locator('li.kr-node');

// Opens the first closed node of `tree` that the server has not sent the children of; the rows after it once
// they came (its children, one level deeper).
async function openLazy(tree) {
  const li = named(tree).locator('li.kr-lazy:visible').first();
  const at = Number(await li.getAttribute('data-i'));
  const level = Number(await li.getAttribute('data-l') || 0);
  await li.locator(':scope > .kr-nrow > .kr-tw').click();
  await page.waitForFunction(([name, i]) => {
    const row = document.querySelector(`[data-name="${name}"] li.kr-node[data-i="${i}"]`);
    return row && !row.classList.contains('kr-wait') && row.classList.contains('kr-open');
  }, [tree, at]);
  return named(tree).evaluate((el, [i, l]) => {
    const out = [];
    let r = el.querySelector(`li.kr-node[data-i="${i}"]`).nextElementSibling;
    for (; r && Number(r.dataset.l || 0) > l; r = r.nextElementSibling)
      if (Number(r.dataset.l) === l + 1) out.push(r.querySelector('.kr-nt').textContent);
    return out;
  }, [at, level]);
}

const ok = await walk('large-trees', page, [
  ['a user with a large functions tab signs in', async () => {
    await signIn(page, server.url, 'user189');
  }],
  ['the functions tab shows its tree, the children of its folders left on the server', async () => {
    await tab(2).click();
    await rows('MyFunctionsTree').first().waitFor();
    await noMask();
    const shown = await rows('MyFunctionsTree').count();
    assert.ok(shown > 1 && shown < 5000, `${shown} rows`);
    assert.ok(await named('MyFunctionsTree').locator('li.kr-lazy').count() > 0);
    await page.screenshot({ path: join(artifacts, 'large-trees-functions.png') });
  }],
  ['a node opened shows its children', async () => {
    const children = await openLazy('MyFunctionsTree');
    assert.ok(children.length > 0);
    assert.ok(children.every((t) => t.endsWith(']')), children.slice(0, 5).join(' | '));
  }],
  ['a double click on a function deep in the tree opens its card', async () => {
    const fn = named('MyFunctionsTree').locator('li.kr-node:not(.kr-parent):not(.kr-off)[data-l]:visible').first();
    for (let i = 0; i < 20 && !await fn.count(); i++) await openLazy('MyFunctionsTree');
    assert.ok(Number(await fn.getAttribute('data-l')) >= 2, 'a function below its folder and process');
    const name = (await fn.locator('.kr-nt').textContent()).replace(/( \[[^\]]+\])+$/, '');
    await fn.locator('.kr-nt').dblclick();
    const card = page.locator('[data-form="TFunctionForm"]');
    await card.waitFor();
    await noMask();
    assert.equal(await named('FunctionName').locator('textarea').inputValue(), name);
    await page.screenshot({ path: join(artifacts, 'large-trees-function-card.png') });
    await card.locator('[data-name="Button_Close"]').click();
    await settle(page);
  }],
  ['the reports tab\'s functions panel shows its tree and opens a node', async () => {
    await tab(4).click();
    await noMask();
    await named('TemplatesTree').locator('.kr-nt', { hasText: /^Functions$/ }).click();
    await rows('FunctionsTree').first().waitFor();
    await noMask();
    assert.ok(await rows('FunctionsTree').count() < 5000);
    const children = await openLazy('FunctionsTree');
    assert.ok(children.length > 0);
    await page.screenshot({ path: join(artifacts, 'large-trees-reports-functions.png') });
  }],
]);

await browser.close();
await server.stop();
process.exit(ok ? 0 : 1);

// tree_click: the time from a click to the settled tree in Chromium on a generated organisation: the functions
// tab, the documents tab and the reports tab's functions panel of one user (each loaded from the database, a
// fresh portal folder each run, so no view cache), and the opening of the first root node whose children the
// browser has not got. "Settled": the tree's rows are there, no mask covers the page and two frames were drawn.
//
//   KR_PORTAL_DIR=build/portal node bench/web/tree_click.mjs [--org /tmp/org10k.sqlite] [--user user189] [--runs 3]
import { launch, portalFolder, signIn, startPortal } from '../../tests/browser/browser.mjs';

const arg = (name, def) => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : def; };
const org = arg('--org', '/tmp/org10k.sqlite');
const user = arg('--user', 'user189');
const runs = Number(arg('--runs', '3'));

const noMask = (page) => page.waitForFunction(() => !document.querySelector('.kr-mask'), null, { timeout: 120000 });

// Timed in the page: from the click's event to the second frame drawn after `settled` (a test of the page, run at
// every frame) first held and no mask covered the page.
async function timed(page, click, settled) {
  await page.evaluate((test) => {
    const done = new Function(`return (${test})();`);
    window.krSettled = new Promise((resolve) => {
      document.addEventListener('click', () => {
        const start = performance.now();
        const frame = () => {
          if (!done() || document.querySelector('.kr-mask')) { requestAnimationFrame(frame); return; }
          requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start)));
        };
        requestAnimationFrame(frame);
      }, { capture: true, once: true });
    });
  }, settled.toString());
  await click();
  return Math.round(await page.evaluate(() => window.krSettled));
}

const results = {};
const add = (what, ms) => (results[what] ||= []).push(ms);
for (let run = 0; run < runs; run++) {
  const server = await startPortal(portalFolder(), org, 'English.ini', { name: 'tree-click' });
  const browser = await launch();
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  page.setDefaultTimeout(120000);
  const named = (name) => page.locator(`[data-name="${name}"]`);
  const tab = (i) => page.locator('[data-form="TMainForm"] .kr-tabs > .kr-tab').nth(i);
  await signIn(page, server.url, user);
  add('functions tab', await timed(page, () => tab(2).click(),
    () => document.querySelector('[data-name="MyFunctionsTree"] li.kr-node')));
  const lazy = named('MyFunctionsTree').locator('li.kr-lazy').first();
  const at = await lazy.getAttribute('data-i');
  await named('MyFunctionsTree').evaluate((el, i) => { window.krOpened = el.querySelector(`li[data-i="${i}"]`); }, at);
  add('open a root node of the functions tab', await timed(page, () => lazy.locator('.kr-tw').click(),
    () => !window.krOpened.classList.contains('kr-wait')));
  add('rows after that opening', await named('MyFunctionsTree').locator('li.kr-node').count());
  add('documents tab', await timed(page, () => tab(3).click(),
    () => document.querySelector('[data-name="MyDocumentsTree"] li.kr-node')));
  await tab(4).click();
  await noMask(page);
  add('reports tab, functions panel', await timed(page,
    () => named('TemplatesTree').locator('.kr-nt', { hasText: /^Functions$/ }).click(),
    () => document.querySelector('[data-name="FunctionsTree"] li.kr-node')));
  await browser.close();
  await server.stop();
}
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
for (const [what, v] of Object.entries(results)) console.log(`${what.padEnd(40)} median ${median(v)}  (${v.join(', ')})`);

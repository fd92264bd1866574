// The portal at phone size (390 x 844) in Chromium, the real kr_service on the English demo database: on every tab
// of the main page, every panel of the reports tab, the reports menu, the report viewer, the metric page and the
// function, document and process cards, every visible control can be reached: inside the window's width (the tab
// strip wraps), or inside a grid, tree, scroll box or window body that scrolls and itself fits; screenshots of each.
// At desktop size the cards' converted descriptions take the cards' width, as their other fields do.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { artifacts, launch, noMask, openFromTree as openInTree, portalFolder, settle, signIn, startPortal, walk } from './browser.mjs';

const server = await startPortal(portalFolder(), 'Demo Database (English).sqlite', 'English.ini', { name: 'phone' });
const browser = await launch();
const context = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
const page = await context.newPage();
page.setDefaultTimeout(15000);
const named = (name) => page.locator(`[data-name="${name}"]`);
const card = (form) => page.locator(`[data-form="${form}"]`);
const tabs = page.locator('[data-form="TMainForm"] .kr-tabs > .kr-tab');

// The visible controls that cannot be reached: past the window's right or bottom edge, and not inside a container
// that scrolls that way and itself fits (sideways only grids, trees, scroll boxes and window bodies count: a tab
// strip that hides its end does not).
const unreachable = (on = page) => on.evaluate(() => {
  const W = window.innerWidth, H = window.innerHeight, out = [];
  const fits = (p) => { const r = p.getBoundingClientRect(); return r.right <= W + 0.5 && r.bottom <= H + 0.5; };
  const scrolls = (p, axis) => /(auto|scroll)/.test(getComputedStyle(p)[axis]);
  for (const el of document.querySelectorAll('button, input, select, textarea, iframe, .kr-tab')) {
    const r = el.getBoundingClientRect();
    if (!r.width || !r.height || !el.checkVisibility()) continue;
    let x = r.right <= W + 0.5, y = r.bottom <= H + 0.5;
    for (let p = el.parentElement; p && !(x && y); p = p.parentElement) {
      if (!fits(p)) continue;
      if (p.matches('.kr-grid, .kr-tree, .kr-scroll, .kr-window > .kr-body') && scrolls(p, 'overflowX')) x = true;
      if (scrolls(p, 'overflowY')) y = true;
    }
    if (!x || !y) {
      const name = el.closest('[data-name]')?.dataset.name || el.tagName;
      out.push(`${name} at x ${Math.round(r.left)}-${Math.round(r.right)}, y ${Math.round(r.top)}-${Math.round(r.bottom)}`);
    }
  }
  return out;
});
// The controls of `form` whose right edge lies past the window's, though a grid may scroll its own cells.
const pastRightEdge = (on, form) => on.evaluate((form) => {
  const out = [];
  for (const el of document.querySelectorAll(`[data-form="${form}"] :is(button, input, select, textarea)`)) {
    const r = el.getBoundingClientRect();
    if (!r.width || !el.checkVisibility() || el.closest('.kr-grid')) continue;
    if (r.right > window.innerWidth + 0.5) out.push(`${el.closest('[data-name]')?.dataset.name} at x ${Math.round(r.left)}-${Math.round(r.right)}`);
  }
  return out;
}, form);
const allReachable = async (where) => {
  await settle(page);
  await noMask(page);
  assert.deepEqual(await unreachable(), [], where);
};
const shot = (name) => page.screenshot({ path: join(artifacts, `phone-${name}.png`) });

// Opens `form` from `tree` with every parent node opened first.
async function openFromTree(tree, form, selector) {
  const closed = named(tree).locator('li.kr-parent:not(.kr-open) > .kr-nrow > .kr-tw:visible');
  for (let i = 0; i < 200 && await closed.count(); i++) await closed.first().click();
  return openInTree(page, tree, form, selector ? { selector } : {});
}
const closeCard = async (form) => {
  await card(form).locator('[data-name="Button_Close"]').click();
  await card(form).waitFor({ state: 'detached' });
  await settle(page);
};

const ok = await walk('phone-layout', page, [
  ['every tab of the main page', async () => {
    await signIn(page, server.url, 'Daniel Brooks');
    const count = await tabs.count();
    for (let i = 0; i < count; i++) {
      await tabs.nth(i).click();
      await allReachable(`tab ${i}`);
      await shot(`tab-${i}`);
    }
  }],
  ['every panel of the reports tab', async () => {
    await tabs.filter({ hasText: /^Reports$/ }).click();
    await settle(page);
    const kinds = await named('TemplatesTree').locator('.kr-nt').allTextContents();
    for (const kind of kinds) {
      await named('TemplatesTree').locator('.kr-nt', { hasText: new RegExp(`^${kind}$`) }).click();
      await allReachable(`reports tab, ${kind}`);
      if (kind === 'Individuals') await shot('reports-individuals');
    }
  }],
  ['the reports menu and a waiting report viewer', async () => {
    await named('TemplatesTree').locator('.kr-nt', { hasText: /^Positions$/ }).click();
    await settle(page);
    await noMask(page);
    await named('PostsTree').locator('.kr-nt', { hasText: /^Sales manager$/ }).first().dblclick();
    await card('TReportsMenuForm').waitFor();
    await allReachable('reports menu');
    await shot('reports-menu');
    await card('TReportsMenuForm').locator('[data-name="ReportsList"] select').selectOption({ label: 'Post profile' });
    await card('TReportForm').waitFor();
    await card('TReportForm').locator('.kr-mask').waitFor();
    await settle(page);
    assert.deepEqual(await unreachable(), [], 'report viewer');
    await shot('report-viewer');
    await closeCard('TReportForm');
    await closeCard('TReportsMenuForm');
  }],
  ['the metric page', async () => {
    await page.locator('[data-name="Button_TriggersSmall"]:visible, [data-name="Button_TriggersBig"]:visible').click();
    await card('TParametersForm').locator('[data-name="ParametersList"] tbody tr').first().waitFor();
    await allReachable('metric page');
    assert.deepEqual(await pastRightEdge(page, 'TParametersForm'), [], 'metric page');
    await shot('metrics');
    await card('TParametersForm').locator('[data-name="Button_Close"]').click();
    await settle(page);
  }],
  ['the metric page in the other shipped languages', async () => {
    const others = [['Демонстрационная база (на русском).sqlite', 'Russian.ini', 'Морозов Дмитрий Алексеевич'],
                    ['Демонстраційна база (українською).sqlite', 'Ukrainian.ini', 'Шевчук Дмитро Олексійович']];
    for (const [database, language, user] of others) {
      const other = await startPortal(portalFolder(), database, language, { name: 'phone-language' });
      // A context of its own: the cookies of one host name are shared by every port.
      const own = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
      const p = await own.newPage();
      try {
        await signIn(p, other.url, user);
        await p.locator('[data-name="Button_TriggersSmall"]:visible, [data-name="Button_TriggersBig"]:visible').click();
        await p.locator('[data-form="TParametersForm"] [data-name="ParametersList"] tbody tr').first().waitFor();
        await settle(p);
        await noMask(p);
        assert.deepEqual(await unreachable(p), [], `metric page, ${language}`);
        assert.deepEqual(await pastRightEdge(p, 'TParametersForm'), [], `metric page, ${language}`);
        await p.screenshot({ path: join(artifacts, `phone-metrics-${language}.png`) });
      } finally {
        await own.close();
        await other.stop();
      }
    }
  }],
  ['the function, process and document cards scroll to their lists', async () => {
    const process = 'li.kr-parent:not(.kr-off):not(:has(li.kr-parent)) > .kr-nrow > .kr-nt';
    const cards = [[2, 'MyFunctionsTree', 'TFunctionForm'], [2, 'MyFunctionsTree', 'TProcessForm', process],
                   [3, 'MyDocumentsTree', 'TDocumentForm']];
    for (const [tab, tree, form, selector] of cards) {
      await tabs.nth(tab).click();
      await named(tree).locator('.kr-nt').first().waitFor();
      await noMask(page);
      assert.ok(await openFromTree(tree, form, selector), `no ${form} opened`);
      await allReachable(form);
      await shot(form);
      await closeCard(form);
    }
  }],
  ['at desktop size the cards\' descriptions take the cards\' width', async () => {
    await page.setViewportSize({ width: 1280, height: 900 });
    await settle(page);
    const widths = (form) => card(form).evaluate((f) => {
      const w = (name) => f.querySelector(`[data-name="${name}"]`).getBoundingClientRect().width;
      return { info: w('LongInfo'), list: w('ReportsList'), body: f.querySelector('.kr-body').clientWidth };
    });
    for (const [tab, tree, form] of [[2, 'MyFunctionsTree', 'TFunctionForm'], [3, 'MyDocumentsTree', 'TDocumentForm']]) {
      await tabs.nth(tab).click();
      await settle(page);
      assert.ok(await openFromTree(tree, form), `no ${form} opened`);
      const w = await widths(form);
      assert.ok(Math.abs(w.info - w.list) <= 1 && w.info > w.body / 2, `${form}: ${JSON.stringify(w)}`);
      await page.screenshot({ path: join(artifacts, `desktop-${form}.png`) });
      await closeCard(form);
    }
  }],
]);

await browser.close();
await server.stop();
process.exit(ok ? 0 : 1);

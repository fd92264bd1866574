// The reports tab in Chromium: the real kr_service on the English demo database, a demo user opens the tab, the
// subjects panel, the documents panel with a search and a user reference, walks the posts tree, the workers grid
// with a subdivision filter and a process search, and launches the reports menu for a post; screenshots of each.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { artifacts, choose, launch, portalFolder, signIn, startPortal, walk } from './browser.mjs';

const server = await startPortal(portalFolder(), 'Demo Database (English).sqlite', 'English.ini', { name: 'reports-tab' });

const browser = await launch();
const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
const page = await context.newPage();
page.setDefaultTimeout(15000);
const named = (name) => page.locator(`[data-name="${name}"]`);
const answered = (step) => Promise.all([page.waitForResponse((r) => r.url().includes('/ajax')), step()]);
const noMask = () => page.waitForFunction(() => !document.querySelector('.kr-mask'));
// The texts of a tree's nodes, depth-first, each indented by two blanks per level.
const treeText = (name) => named(name).evaluate((tree) => [...tree.querySelectorAll(':scope > ul > li')].map((li) =>
  '  '.repeat(Number(li.dataset.l || 0)) + li.querySelector(':scope > .kr-nrow .kr-nt').textContent));
const node = (tree, text) => named(tree).locator('li.kr-node', {
  has: page.locator(':scope > .kr-nrow .kr-nt', { hasText: new RegExp(`^${text}$`) }) }).first();
const clickNode = (tree, text) => answered(() => node(tree, text).locator(':scope > .kr-nrow .kr-nt').click());
const open = (tree, text) => node(tree, text).locator(':scope > .kr-nrow .kr-tw').click();

const ok = await walk('reports-tab', page, [
  ['a demo user signs in', async () => {
    await signIn(page, server.url, 'Daniel Brooks');
  }],
  ['the reports tab shows the menu of kinds and user references, and no panel', async () => {
    await answered(() => page.locator('.kr-tab', { hasText: /^Reports$/ }).click());
    const menu = await treeText('TemplatesTree');
    assert.equal(menu.length, 23, menu.join(', '));
    assert.deepEqual(menu.slice(21), ['Equipment register', 'Projects']);
    assert.equal(await named('PanelRight').locator('.kr-tree:visible, .kr-grid:visible').count(), 0);
    await page.screenshot({ path: join(artifacts, 'reports-menu.png') });
  }],
  ['a catalogue panel shows its folders and items', async () => {
    await clickNode('TemplatesTree', 'Subjects');
    await noMask();
    await named('SubjectsTree').locator('li.kr-node').first().waitFor();
    const tree = await treeText('SubjectsTree');
    assert.equal(tree[0], 'No category');
    assert.ok(tree.includes('Products'), tree.join(', '));
    await open('SubjectsTree', 'Products');
    await page.screenshot({ path: join(artifacts, 'reports-subjects.png') });
  }],
  ['the documents panel searches by name in a flat list', async () => {
    await clickNode('TemplatesTree', 'Documents');
    await noMask();
    await named('DocumentsTree').locator('li.kr-node').first().waitFor();
    assert.ok((await treeText('DocumentsTree')).includes('Regulations'));
    const box = named('SearchDocuments2').locator('input');
    await box.fill('POLICY');
    await answered(() => box.press('Enter'));
    await page.waitForFunction(() =>
      document.querySelectorAll('[data-name="DocumentsTree"] li.kr-node').length === 2);
    assert.deepEqual((await treeText('DocumentsTree')).sort(), ['IT security policy', 'Sales policy']);
    await page.screenshot({ path: join(artifacts, 'reports-documents-search.png') });
  }],
  ['a user reference shows its own categories and elements', async () => {
    await clickNode('TemplatesTree', 'Equipment register');
    await noMask();
    await named('UserReferenceTree').locator('li.kr-node').first().waitFor();
    const tree = await treeText('UserReferenceTree');
    assert.deepEqual(tree.filter((t) => !t.startsWith(' ')), ['No category', 'Measuring equipment', 'Computers']);
    assert.ok((await named('Panel_UserReference').textContent()).includes('Equipment register'));
    await open('UserReferenceTree', 'Computers');
    await page.screenshot({ path: join(artifacts, 'reports-user-reference.png') });
  }],
  ['the posts tree shows the whole org structure, expanded', async () => {
    await clickNode('TemplatesTree', 'Positions');
    await noMask();
    await named('PostsTree').locator('li.kr-node').first().waitFor();
    const tree = await treeText('PostsTree');
    assert.equal(tree[0], 'Northfield Instruments Ltd');
    assert.ok(tree.includes('  Sales department'), tree.join(', '));
    assert.ok(tree.includes('    Sales manager'), tree.join(', '));
    assert.ok(await node('PostsTree', 'Sales manager').isVisible());
    await page.screenshot({ path: join(artifacts, 'reports-posts.png') });
  }],
  ['a post opens the reports menu for it', async () => {
    await answered(() => node('PostsTree', 'Sales manager').locator(':scope > .kr-nrow .kr-nt').dblclick());
    const menu = page.locator('[data-form="TReportsMenuForm"]');
    await menu.waitFor();
    assert.equal(await menu.locator('[data-name="ElementName"] input').inputValue(), 'Sales manager');
    // The hidden inputs stay on the server: only their empty places reach the browser.
    for (const hidden of ['TemplateObject', 'ElementId']) {
      assert.equal(await menu.locator(`[data-name="${hidden}"]`).innerHTML(), '');
    }
    await noMask();
    await page.screenshot({ path: join(artifacts, 'reports-launch-menu.png') });
    await answered(() => menu.locator('[data-name="Button_Close"]').click());
    await menu.waitFor({ state: 'detached' });
  }],
  ['the workers grid follows the subdivision filter', async () => {
    await clickNode('TemplatesTree', 'Individuals');
    await noMask();
    const rows = named('WorkersList').locator('tbody tr');
    await rows.first().waitFor();
    const all = await rows.count();
    const select = named('Box_Subdivisions').locator('select');
    const entries = await select.locator('option').allTextContents();
    assert.ok(entries.includes('Sales department (Northfield Instruments Ltd)'), entries.join(', '));
    await answered(() => choose(page, select, 'Sales department (Northfield Instruments Ltd)'));
    await noMask();
    await page.waitForFunction((n) =>
      document.querySelectorAll('[data-name="WorkersList"] tbody tr').length < n, all);
    const names = await named('WorkersList').locator('tbody tr').allTextContents();
    assert.ok(names.some((r) => r.includes('Daniel Brooks')), names.join(' / '));
    assert.ok(!names.some((r) => r.includes('Robert Harrison')), names.join(' / '));
    await page.screenshot({ path: join(artifacts, 'reports-workers-filter.png') });
  }],
  ['the five search boxes load behind the mask on Enter and when emptied, not on other keys', async () => {
    // Whether a mask covers the page as each event leaves for the server.
    await page.evaluate(() => {
      const send = window.fetch;
      window.krMaskAtPost = [];
      window.fetch = (url, init) => {
        if (String(url).includes('/ajax')) window.krMaskAtPost.push(!!document.querySelector('.kr-mask'));
        return send(url, init);
      };
    });
    const posted = async (step) => {
      await page.evaluate(() => { window.krMaskAtPost = []; });
      await answered(step);
      await noMask();
      return page.evaluate(() => window.krMaskAtPost);
    };
    const boxes = [['Documents', 'SearchDocuments2'], ['Org charts', 'SearchOrgCharts'], ['Positions', 'SearchPost'],
                   ['Processes', 'SearchProcesses'], ['Functions', 'SearchFunctions2']];
    for (const [panel, name] of boxes) {
      await clickNode('TemplatesTree', panel);
      await noMask();
      const box = named(name).locator('input');
      await box.fill('');
      assert.deepEqual(await posted(() => box.press('x')), [false], `${name}: a key that does not load`);
      assert.deepEqual(await posted(() => box.press('Enter')), [true], `${name}: Enter`);
      assert.deepEqual(await posted(() => box.press('Backspace')), [true], `${name}: emptied`);
    }
  }],
  ['the process search finds a process by a function name when ticked', async () => {
    await clickNode('TemplatesTree', 'Processes');
    await noMask();
    await named('ProcessesTree').locator('li.kr-node').first().waitFor();
    const box = named('SearchProcesses').locator('input');
    await box.fill('candidates');
    await answered(() => box.press('Enter'));
    await page.waitForFunction(() => !document.querySelector('[data-name="ProcessesTree"] li.kr-node'));
    await named('Checkbox_SearchInFunctions').locator('input').check();
    await answered(() => named('Button_SearchProcesses').click());
    await noMask();
    await page.waitForFunction(() =>
      document.querySelectorAll('[data-name="ProcessesTree"] li.kr-node').length === 1);
    assert.deepEqual(await treeText('ProcessesTree'), ['Hiring a new employee']);
    await page.screenshot({ path: join(artifacts, 'reports-process-search.png') });
  }],
]);

await browser.close();
await server.stop();
process.exit(ok ? 0 : 1);

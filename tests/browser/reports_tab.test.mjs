// The reports tab in Chromium: the real kr_service on the English demo database, a demo user opens the tab, the
// subjects panel, the documents panel with a search and a user reference; screenshots of each.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { artifacts, choose, launch, walk } from './browser.mjs';

const portal = process.env.KR_PORTAL_DIR;
if (!portal) {
  console.error('KR_PORTAL_DIR is not set (the assembled portal folder)');
  process.exit(1);
}

const freePort = () => new Promise((resolve, reject) => {
  const s = createServer();
  s.on('error', reject);
  s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
});

const home = mkdtempSync(join(tmpdir(), 'kr-reports-tab-'));
for (const part of ['Languages', 'Icons', 'Demo Database (English).sqlite']) {
  cpSync(join(portal, part), join(home, part), { recursive: true });
}
const port = await freePort();
writeFileSync(join(home, 'Server.ini'), [
  '[Server]', `Port=${port}`,
  '[DB]', 'DatabaseType=6', `DatabaseName=${join(home, 'Demo Database (English).sqlite')}`,
  '[Config]', `Language=${join(home, 'Languages', 'English.ini')}`,
  '[Mail]', 'CheckMessages=0', ''].join('\n'));

const server = spawn(join(portal, 'kr_service'), ['--home', home], { stdio: ['ignore', 'pipe', 'inherit'] });
await new Promise((resolve, reject) => {
  createInterface({ input: server.stdout }).on('line', (l) => { if (/ on port \d+/.test(l)) resolve(); });
  server.on('exit', (code) => reject(new Error(`kr_service exited with ${code}`)));
  setTimeout(() => reject(new Error('kr_service did not start')), 15000);
});

const browser = await launch();
const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
const page = await context.newPage();
page.setDefaultTimeout(15000);
const named = (name) => page.locator(`[data-name="${name}"]`);
const answered = (step) => Promise.all([page.waitForResponse((r) => r.url().includes('/ajax')), step()]);
const noMask = () => page.waitForFunction(() => !document.querySelector('.kr-mask'));
// The texts of a tree's nodes, depth-first, each indented by two blanks per level.
const treeText = (name) => named(name).evaluate((tree) => {
  const lines = [];
  const walk = (ul, depth) => {
    for (const li of ul.querySelectorAll(':scope > li')) {
      lines.push('  '.repeat(depth) + li.querySelector(':scope > .kr-nrow .kr-nt').textContent);
      const sub = li.querySelector(':scope > ul');
      if (sub) walk(sub, depth + 1);
    }
  };
  walk(tree.querySelector(':scope > ul'), 0);
  return lines;
});
const node = (tree, text) => named(tree).locator('li.kr-node', {
  has: page.locator(':scope > .kr-nrow .kr-nt', { hasText: new RegExp(`^${text}$`) }) }).first();
const clickNode = (tree, text) => answered(() => node(tree, text).locator(':scope > .kr-nrow .kr-nt').click());
const open = (tree, text) => node(tree, text).locator(':scope > .kr-nrow .kr-tw').click();

const ok = await walk('reports-tab', page, [
  ['a demo user signs in', async () => {
    await page.goto(`http://localhost:${port}/`);
    await page.locator('[data-form="TLoginForm"]').waitFor();
    await choose(page, named('Box_Users').locator('select'), 'Daniel Brooks');
    await named('Password').locator('input').fill('demo');
    await named('Button_Login').click();
    await page.locator('[data-form="TMainForm"]').waitFor();
    await noMask();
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
]);

await browser.close();
server.kill('SIGTERM');
await new Promise((r) => { server.on('exit', r); setTimeout(r, 5000); });
rmSync(home, { recursive: true, force: true });
process.exit(ok ? 0 : 1);

// Signs in to the real portal server on the English demo database as a demo user, opens the metric filling page
// from the main page, enters "12,5" for today's open slot in the real-value dialog and sees it in the grid.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { copyFileSync, cpSync, existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { artifacts, choose, freePort, launch, settle, walk } from './browser.mjs';

const portal = process.env.KR_PORTAL_DIR;
const build = process.env.KR_BUILD_DIR;
const program = [join(portal || '', 'kr_service'), join(build || '', 'programs', 'kr_service')].find(existsSync);
const database = join(portal || '', 'Demo Database (English).sqlite');
if (!program || !existsSync(database) || !existsSync(join(portal, 'Languages'))) {
  console.error('the assembled portal folder (KR_PORTAL_DIR) with kr_service, Languages/ and the demo databases is needed');
  process.exit(1);
}

// A portal folder of the test's own: the languages, a copy of the demo database, and settings for this run.
const home = mkdtempSync(join(tmpdir(), 'kr-metrics-browser-'));
cpSync(join(portal, 'Languages'), join(home, 'Languages'), { recursive: true });
if (existsSync(join(portal, 'Icons'))) cpSync(join(portal, 'Icons'), join(home, 'Icons'), { recursive: true });
copyFileSync(database, join(home, 'demo.sqlite'));
const port = await freePort();
writeFileSync(join(home, 'Server.ini'),
  `[Server]\r\nPort=${port}\r\n[Config]\r\nLanguage=${join(home, 'Languages', 'English.ini')}\r\n` +
  `[DB]\r\nDatabaseType=6\r\nDatabaseName=${join(home, 'demo.sqlite')}\r\n[Mail]\r\nCheckMessages=0\r\n`);
const server = spawn(program, ['--home', home], { stdio: ['ignore', 'inherit', 'inherit'] });
const url = `http://127.0.0.1:${port}/`;
for (let i = 0; ; ++i) {
  try { await fetch(url); break; } catch (e) { if (i > 150) throw new Error('kr_service did not start'); }
  await new Promise((r) => setTimeout(r, 100));
}

const browser = await launch();
const context = await browser.newContext({ viewport: { width: 1200, height: 820 } });
const page = await context.newPage();
page.setDefaultTimeout(15000);
const named = (name) => page.locator(`[data-name="${name}"]`);
const form = (cls) => page.locator(`[data-form="${cls}"]`);
const grid = () => form('TParametersForm').locator('[data-name="ParametersList"]');

const ok = await walk('metrics-page', page, [
  ['sign in as a demo user', async () => {
    await page.goto(url);
    await form('TLoginForm').waitFor();
    const users = named('Box_Users').locator('select');
    await choose(page, users, 'Daniel Brooks');
    await named('Password').locator('input').fill('demo');
    await named('Button_Login').click();
    await form('TMainForm').waitFor();
  }],
  ['the main page opens the metric filling page, loaded behind its mask', async () => {
    await named('Button_TriggersBig').click();
    await form('TParametersForm').waitFor();
    await page.waitForFunction(() =>
      document.querySelectorAll('[data-form="TParametersForm"] [data-name="ParametersList"] tbody tr').length > 0);
    await page.locator('.kr-mask').waitFor({ state: 'detached' }).catch(() => {});
  }],
  ['the grid: column 0\'s title bold dark red, every column reachable, columns and rows resizable', async () => {
    const g = grid();
    const title0 = g.locator('th[data-c="0"]');
    assert.deepEqual(await title0.evaluate((th) => [getComputedStyle(th).color, getComputedStyle(th).fontWeight]),
                     ['rgb(128, 0, 0)', '700']);
    // The value column lies past the 670-pixel window: scrolling the grid brings it fully into view.
    const valueTitle = g.locator('th[data-c="4"]');
    await g.evaluate((el) => { el.scrollLeft = el.scrollWidth; });
    const [box, cell] = await Promise.all([g.boundingBox(), valueTitle.boundingBox()]);
    assert.ok(cell.x >= box.x - 1 && cell.x + cell.width <= box.x + box.width + 1, 'the value title in view');
    await g.evaluate((el) => { el.scrollLeft = 0; });
    // Drag the right edge of the "Parameter" title 60 pixels wider; the width outlives a reload of the grid.
    const param = g.locator('th[data-c="2"]');
    const before = await param.boundingBox();
    await page.mouse.move(before.x + before.width - 2, before.y + before.height / 2);
    await page.mouse.down();
    await page.mouse.move(before.x + before.width + 58, before.y + before.height / 2, { steps: 5 });
    await page.mouse.up();
    assert.ok(Math.abs((await param.boundingBox()).width - (before.width + 60)) <= 2, 'the column is 60 px wider');
    const row = g.locator('tbody tr').first();
    const cellBox = await row.locator('td').nth(1).boundingBox();
    await page.mouse.move(cellBox.x + cellBox.width / 2, cellBox.y + cellBox.height - 2);
    await page.mouse.down();
    await page.mouse.move(cellBox.x + cellBox.width / 2, cellBox.y + cellBox.height + 28, { steps: 5 });
    await page.mouse.up();
    assert.ok(Math.abs((await row.boundingBox()).height - (cellBox.height + 30)) <= 3, 'the row is 30 px taller');
    await named('Button_RefreshTable').click();
    await page.locator('.kr-mask').waitFor({ state: 'detached' }).catch(() => {});
    await settle(page);
    assert.ok(Math.abs((await grid().locator('th[data-c="2"]').boundingBox()).width - (before.width + 60)) <= 2,
              'the width stays after a reload');
    await page.screenshot({ path: join(artifacts, 'metrics-grid-1200.png') });
  }],
  ['double-click an enterable row and enter 12,5', async () => {
    // Today's open slot: green and bold.
    const rows = grid().locator('tbody tr');
    const count = await rows.count();
    let target = -1;
    for (let i = 0; i < count && target < 0; ++i) {
      const bg = await rows.nth(i).locator('td').nth(1).evaluate((td) => getComputedStyle(td).backgroundColor);
      const text = await rows.nth(i).textContent();
      if (bg === 'rgb(0, 255, 0)' && text.includes('Sales volume')) target = i;
    }
    assert.ok(target >= 0, 'a green row of the sales volume');
    await rows.nth(target).dblclick();
    const dialog = form('TMetricRealDataForm');
    await dialog.waitFor();
    assert.equal(await dialog.locator('[data-name="MetricUnitName"] input').inputValue(), 'thousand');
    // The number edit refuses what is not a plain number with "," as its separator.
    const value = dialog.locator('[data-name="CurrentValue"] input');
    const standing = await value.inputValue();
    for (const text of ['abc', '1 234,5', '1e3', '1,2,3']) {
      await value.fill(text);
      assert.equal(await value.inputValue(), standing, text);
    }
    await value.fill('');
    await value.pressSequentially('-1 2a.5x6');
    assert.equal(await value.inputValue(), '-12,56', 'only digits, a leading minus and one separator are taken');
    await value.fill('12,5');
    await dialog.locator('[data-name="Button_Ok"]').click();
    await dialog.waitFor({ state: 'detached' });
    await page.waitForFunction((i) => {
      const row = document.querySelectorAll('[data-form="TParametersForm"] [data-name="ParametersList"] tbody tr')[i];
      return row && row.textContent.includes('12.5') && row.textContent.includes('\u2714');
    }, target);
    await page.screenshot({ path: join(artifacts, 'metrics-page.png') });
  }],
]);

await browser.close();
server.kill('SIGTERM');
await new Promise((r) => { server.on('exit', r); setTimeout(r, 5000); });
rmSync(home, { recursive: true, force: true });
process.exit(ok ? 0 : 1);

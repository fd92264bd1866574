// Walks the page framework's demonstration pages in Chromium: sign-in, tabs, tree, grid, dialog with a result,
// question, the one-shot timer behind the mask, an upload, the Back-button warning.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { allowConsoleError, artifacts, launch, startServer, walk } from './browser.mjs';

const program = process.env.KR_DEMO_SERVER;
if (!program) {
  console.error('KR_DEMO_SERVER is not set (the web_demo_server program)');
  process.exit(1);
}

const server = await startServer(program);
const browser = await launch();
const context = await browser.newContext({ viewport: { width: 1024, height: 700 } });
const page = await context.newPage();
page.setDefaultTimeout(10000);

const named = (name) => page.locator(`[data-name="${name}"]`);
const text = (name, expected) => page.waitForFunction(
  ([n, t]) => document.querySelector(`[data-name="${n}"]`)?.textContent === t, [name, expected]);

// The file ends in "\n--": a multipart reader must not add a CR to it.
const upload = Buffer.from('line one\r\nsecond\x00\xff\n--', 'binary');
writeFileSync(join(server.temp, 'up.bin'), upload);
let sum = 0;
for (const b of upload) sum = (Math.imul(sum, 31) + b) >>> 0;

const ok = await walk('web-demo', page, [
  ['the login page comes first', async () => {
    await page.goto(server.url);
    await page.locator('[data-form="TDemoLoginForm"]').waitFor();
    assert.equal(await page.locator('[data-form="TDemoMainForm"]').count(), 0);
  }],
  ['a wrong password shows an escaped message', async () => {
    await named('Edit_User').locator('input').fill('<anna>');
    await named('Password').locator('input').fill('nope');
    await named('Button_Login').click();
    const box = page.locator('.kr-msgbox .kr-msgtext');
    await box.waitFor();
    assert.equal(await box.textContent(), 'Wrong password for <<anna>>');
    await page.locator('.kr-msgbox button[data-result="1"]').click();
    await box.waitFor({ state: 'detached' });
  }],
  ['Enter presses the default button and the main page follows', async () => {
    await named('Edit_User').locator('input').fill('anna');
    await named('Password').locator('input').fill('secret');
    await named('Password').locator('input').press('Enter');
    await page.locator('[data-form="TDemoMainForm"]').waitFor();
    await text('Text_UserName', 'anna');
    assert.equal(await page.locator('[data-form="TDemoLoginForm"]').count(), 0);
  }],
  ['the window size is reported at first display and after a resize', async () => {
    await text('Text_Size', '1024 x 700');
    await page.setViewportSize({ width: 580, height: 600 });
    await text('Text_Size', '580 x 600');
    await page.setViewportSize({ width: 1024, height: 700 });
    await text('Text_Size', '1024 x 700');
  }],
  ['tree clicks and the search box', async () => {
    await named('Tree').locator('.kr-nt', { hasText: 'Korvel <Holding> / Department 1' }).click();
    await text('Text_Node', 'Selected Korvel <Holding> / Department 1 #1011');
    await named('Tree').locator('.kr-nt', { hasText: 'Northwind' }).first().dblclick();
    await text('Text_Node', 'Opened #102');
    await named('SearchTree').locator('input').fill('North');
    await named('SearchTree').locator('input').press('Enter');
    await page.waitForFunction(() => document.querySelectorAll('[data-name="Tree"] li').length === 3);
  }],
  ['a tab loads on its first activation; a grid row double-click', async () => {
    await page.locator('.kr-tab', { hasText: 'Grid' }).click();
    await page.waitForFunction(() => document.querySelectorAll('[data-name="Grid"] tbody tr').length === 4);
    const bg = await named('Grid').locator('tbody tr').nth(1).locator('td').first().evaluate((td) => getComputedStyle(td).backgroundColor);
    assert.equal(bg, 'rgb(200, 240, 200)');
    assert.equal((await named('Grid').textContent()).includes('500'), false, 'the hidden id column stays on the server');
    await named('Grid').locator('tbody tr').nth(2).dblclick();
    await text('Text_Row', 'Row 2 id 502');
  }],
  ['a one-shot 50 ms timer loads behind the mask', async () => {
    await page.evaluate(() => {
      window.krMasks = [];
      new MutationObserver((list) => {
        for (const m of list) for (const n of m.addedNodes)
          if (n.classList?.contains('kr-mask')) window.krMasks.push(n.textContent);
      }).observe(document.body, { childList: true, subtree: true });
    });
    await page.locator('.kr-tab', { hasText: 'Load' }).click();
    await text('Text_Loaded', 'Loaded 1');
    assert.deepEqual(await page.evaluate(() => window.krMasks), ['Loading...']);
    await page.waitForFunction(() => !document.querySelector('.kr-mask'));
    await page.waitForTimeout(300);
    await text('Text_Loaded', 'Loaded 1');  // one-shot: no second tick
  }],
  ['a modal dialog hands its result and controls to the callback', async () => {
    await named('Button_Dialog').click();
    const dialog = page.locator('[data-form="TDemoDialog"]');
    await dialog.waitFor();
    assert.equal((await page.content()).includes('secret-id-42'), false, 'a hidden edit never reaches the browser');
    await dialog.locator('[data-name="Edit_Value"] input').fill('12,5');
    await dialog.locator('[data-name="Button_OK"]').click();
    await text('Text_Result', 'OK 12,5 secret-id-42');
    await dialog.waitFor({ state: 'detached' });
    await named('Button_Dialog').click();
    await page.locator('[data-form="TDemoDialog"] .kr-close').click();
    await text('Text_Result', 'Result 2');
  }],
  ['a yes/no question', async () => {
    await named('Button_Question').click();
    await page.locator('.kr-msgbox button[data-result="6"]').click();
    await text('Text_Result', 'Answer Yes');
  }],
  ['a failed request shows Connection Error and is sent again', async () => {
    allowConsoleError(page, /ERR_CONNECTION_RESET .*\/ajax/);
    await page.route('**/ajax', (route) => route.abort('connectionreset'));
    await named('Button_Question').click();
    const banner = page.locator('#kr-conn');
    await banner.waitFor();
    assert.match(await banner.textContent(), /Connection Error\s*Retrying\.\.\./);
    await page.unroute('**/ajax');
    await page.locator('.kr-msgbox button[data-result="7"]').click();
    await text('Text_Result', 'Answer No');
    assert.equal(await banner.count(), 0);
  }],
  ['an upload over the largest size is refused in the window, before it is sent', async () => {
    writeFileSync(join(server.temp, 'big.bin'), Buffer.alloc(1024 * 1024 + 1));
    await named('Button_Upload').click();
    const box = page.locator('.kr-upload');
    await box.waitFor();
    let posted = false;
    page.on('request', (r) => { if (r.url().includes('/upload')) posted = true; });
    await box.locator('button[data-result="1"]').click();
    assert.equal(await box.locator('.kr-upstatus').textContent(), 'No file selected');
    await box.locator('input[type=file]').setInputFiles(join(server.temp, 'big.bin'));
    assert.equal(await box.locator('.kr-chosen').textContent(), 'big.bin');
    await box.locator('button[data-result="1"]').click();
    assert.equal(await box.locator('.kr-upstatus').textContent(), 'File is bigger than maximum allowed size');
    assert.equal(posted, false);
    await box.locator('button[data-result="2"]').click();
    await box.waitFor({ state: 'detached' });
  }],
  ['an answer the server refused shows in the error box, and the page goes on', async () => {
    allowConsoleError(page, /status of (400|413|500) .*\/ajax/);
    for (const [status, body] of [[400, 'malformed event'], [413, 'event too large'], [500, '']]) {
      await page.route('**/ajax', (route) => route.fulfill({ status, contentType: 'text/plain', body }), { times: 1 });
      await named('Button_Dialog').click();
      const box = page.locator('.kr-msgbox.kr-error');
      await box.waitFor();
      assert.match(await box.locator('.kr-msgtext').textContent(), new RegExp(`\\(HTTP ${status}\\)${body ? `: ${body}` : ''}`));
      assert.equal(await page.locator('#kr-conn').count(), 0, 'not a connection error');
      await box.locator('button').click();
      await box.waitFor({ state: 'detached' });
    }
  }],
  ['an upload reaches the page with its bytes intact', async () => {
    await named('Button_Upload').click();
    const box = page.locator('.kr-upload');
    await box.waitFor();
    await box.locator('input[type=file]').setInputFiles(join(server.temp, 'up.bin'));
    await box.locator('button[data-result="1"]').click();
    await text('Text_Result', `Uploaded up.bin ${upload.length} bytes sum ${sum}`);
  }],
  ['right-click and the refresh keys are held back', async () => {
    const prevented = await page.evaluate(() => [
      new MouseEvent('contextmenu', { bubbles: true, cancelable: true }),
      new KeyboardEvent('keydown', { key: 'F5', bubbles: true, cancelable: true }),
      new KeyboardEvent('keydown', { key: 'r', ctrlKey: true, bubbles: true, cancelable: true }),
      new KeyboardEvent('keydown', { key: 'a', ctrlKey: true, bubbles: true, cancelable: true }),
    ].map((e) => !document.body.dispatchEvent(e)));
    assert.deepEqual(prevented, [true, true, true, false]);
  }],
  ['the Back button brings a warning, the portal stays', async () => {
    await page.goBack({ waitUntil: 'commit' }).catch(() => {});
    await page.locator('.kr-backwarn').waitFor();
    await page.locator('.kr-backwarn button').click();
    await page.locator('[data-form="TDemoMainForm"]').waitFor();
  }],
  ['screenshot', async () => {
    await page.screenshot({ path: join(artifacts, 'web-demo.png'), fullPage: true });
  }],
]);

await browser.close();
await server.stop();
process.exit(ok ? 0 : 1);

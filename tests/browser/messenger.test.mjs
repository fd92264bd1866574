// Two users chat in Chromium through kr_service, each in a browser context of their own, over the small
// organisation: Boris's main page sends its heartbeat, Anna sees him online in the messenger and writes to him,
// Boris's unread counter goes up at his main page's next 30-second tick, and he opens the messenger and reads
// the message. Screenshots of both messengers.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { spawn } from 'node:child_process';
import { appendFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createInterface } from 'node:readline';
import { artifacts, freePort, launch, runService, signIn, walk } from './browser.mjs';

const build = process.env.KR_BUILD_DIR;
if (!build) {
  console.error('KR_BUILD_DIR is not set (the main_page_server and kr_service programs)');
  process.exit(1);
}

// The portal folder of the small organisation, written by main_page_server, then served by kr_service itself.
// Two users on one machine need sessions per browser rather than per address: "one per computer".
async function startPortal() {
  const home = mkdtempSync(join(tmpdir(), 'kr-messenger-'));
  const writer = spawn(join(build, 'tests', 'pages', 'main_page_server'), [home], { stdio: ['pipe', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    createInterface({ input: writer.stdout }).on('line', (l) => { if (/^PORT /.test(l)) resolve(); });
    writer.on('exit', (code) => reject(new Error(`main_page_server exited with ${code}`)));
  });
  writer.stdin.end();
  await new Promise((r) => writer.on('exit', r));
  const port = await freePort();
  appendFileSync(join(home, 'Server.ini'), `[Server]\nPort=${port}\n[Restrictions]\nSessionRestrictions=2\n`);
  const service = await runService(join(build, 'programs', 'kr_service'), home);
  return { url: `http://127.0.0.1:${port}/`, stop: service.stop };
}

const server = await startPortal();
const browser = await launch();
const open = async () => {
  const context = await browser.newContext({ viewport: { width: 1100, height: 720 } });
  // The test moves each browser's clock past the main page's tick instead of waiting for it.
  await context.clock.install();
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  return page;
};
const anna = await open();
const boris = await open();

const named = (page, name) => page.locator(`[data-name="${name}"]`);
const messenger = (page) => page.locator('[data-form="TMessagesForm"]');
// The main page's heartbeat and counter tick every 30 seconds: jump the page's clock past the next tick.
const TICK = 30000;
async function afterNextTick(page, predicate) {
  await page.clock.fastForward(TICK + 1000);
  await page.waitForFunction(predicate);
}

// The colour in the middle of a user's status icon in the messenger's list.
async function statusColour(page, user) {
  const icon = messenger(page).locator('[data-name="UsersList"] li', { hasText: user }).locator('img.kr-icon');
  await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, await icon.elementHandle());
  return icon.evaluate((img) => {
    const c = document.createElement('canvas');
    c.width = 16; c.height = 16;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0, 16, 16);
    return Array.from(g.getImageData(8, 8, 1, 1).data);
  });
}

const typed = 'Привет, Boris! <b>not bold</b> & 😀 done';

const ok = await walk('messenger', anna, [
  ['both sign in; Boris\'s main page sends its first heartbeat', async () => {
    await signIn(boris, server.url, 'Boris', '');
    await signIn(anna, server.url, 'Anna', 'anna1');
    await afterNextTick(boris,
      () => /\[0\]/.test(document.querySelector('[data-name="Button_MessagesBig"]')?.textContent || ''));
  }],
  ['Anna opens the messenger and sees Boris online', async () => {
    await named(anna, 'Button_MessagesBig').click();
    await messenger(anna).waitFor();
    const users = messenger(anna).locator('[data-name="UsersList"] .kr-nt');
    assert.deepEqual(await users.allTextContents(), ['Boris'], 'only the other user is listed');
    assert.deepEqual(await statusColour(anna, 'Boris'), [60, 193, 60, 255], 'the green icon');
    assert.equal(await named(anna, 'Button_Send').isDisabled(), true);
  }],
  ['Anna chooses Boris and sends with Enter; the text shows as typed', async () => {
    await messenger(anna).locator('[data-name="UsersList"] .kr-nt', { hasText: 'Boris' }).click();
    await named(anna, 'UserPanel').waitFor({ state: 'visible' });
    await anna.waitForFunction(
      () => document.querySelector('[data-form="TMessagesForm"] [data-name="Text_UserName"]')?.textContent === 'Boris');
    const memo = named(anna, 'UserMessage').locator('textarea');
    await memo.fill(typed);
    await memo.press('Enter');
    const history = named(anna, 'HistoryList');
    await history.locator('td', { hasText: 'not bold' }).first().waitFor();
    assert.equal(await memo.inputValue(), '', 'the memo is emptied');
    const cell = history.locator('td[width="100%"]').first();
    assert.equal(await cell.textContent(), typed);
    assert.equal(await history.locator('td[width="100%"] b').count(), 0, 'no bold from the typed tags');
  }],
  ['Boris\'s unread counter goes up at his next tick', async () => {
    await afterNextTick(boris,
      () => /\[1\]/.test(document.querySelector('[data-name="Button_MessagesBig"]')?.textContent || ''));
  }],
  ['Boris opens the messenger and reads the message', async () => {
    await named(boris, 'Button_MessagesBig').click();
    await messenger(boris).waitFor();
    const node = messenger(boris).locator('[data-name="UsersList"] .kr-nt', { hasText: 'Anna' });
    assert.equal(await node.textContent(), 'Anna [1]');
    await node.click();
    const history = named(boris, 'HistoryList');
    await history.locator('td', { hasText: 'not bold' }).first().waitFor();
    assert.equal(await history.locator('td[width="100%"]').first().textContent(), typed);
    assert.match(await history.locator('nobr').first().textContent(), /^Anna$/);
    // The card: the main page has controls of the same names, so look inside the messenger.
    await boris.waitForFunction(() => document.querySelector(
      '[data-form="TMessagesForm"] [data-name="Text_WorkerName"]')?.textContent === 'Anna Petrova');
    await boris.waitForFunction(
      () => document.querySelector('[data-form="TMessagesForm"] [data-name="UserImage"]')?.naturalWidth === 64);
    // The list's next refresh shows no count for the conversation that is open (the list is folded away now).
    await named(boris, 'UsersList').locator('.kr-nt', { hasText: /^Anna$/ }).waitFor({ state: 'attached', timeout: 10000 });
    await boris.screenshot({ path: join(artifacts, 'messenger-reader.png') });
    await anna.screenshot({ path: join(artifacts, 'messenger-sender.png') });
  }],
  ['on a phone a 300-character message wraps inside the history, long words too', async () => {
    await anna.setViewportSize({ width: 390, height: 844 });
    const long = `${'слово '.repeat(35)}${'x'.repeat(90)}`;
    assert.equal(long.length, 300);
    const memo = named(anna, 'UserMessage').locator('textarea');
    await memo.fill(long);
    await memo.press('Enter');
    const history = named(anna, 'HistoryList');
    await history.locator('td', { hasText: 'xxxxxxxx' }).first().waitFor();
    assert.equal(await history.locator('td[width="100%"]').first().textContent(), long);
    const [scroll, client] = await history.evaluate((h) => [h.scrollWidth, h.clientWidth]);
    assert.ok(scroll <= client, `the history is ${scroll} wide in ${client}`);
    await anna.screenshot({ path: join(artifacts, 'messenger-390.png') });
  }],
]);

await browser.close();
await server.stop();
process.exit(ok ? 0 : 1);

// The report viewer in Chromium: the real kr_service on the English demo database and the report generator's
// stand-in on its queue folder. A demo user opens the reports menu for a post, picks a template, the viewer shows
// the stand-in's report with its picture (written "a.JPG", asked for as "a.jpg"), only to the session that was
// shown it, regenerates it, and a viewer waiting for a result that never comes closes with Close; screenshots.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { artifacts, launch, noMask, portalFolder, signIn, startPortal, walk } from './browser.mjs';

const generatorProgram = process.env.KR_REPORT_GENERATOR;
if (!generatorProgram) {
  console.error('KR_REPORT_GENERATOR is not set (the report generator stand-in program)');
  process.exit(1);
}

// Two users sign in from one address: no session replaces the other.
const server = await startPortal(portalFolder(), 'Demo Database (English).sqlite', 'English.ini',
                                 { name: 'report-viewer', settings: ['[Restrictions]', 'SessionRestrictions=0'] });
const queue = join(server.home, 'queue');
const results = join(server.home, 'temp', 'English.ini');

const browser = await launch();
const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
const page = await context.newPage();
page.setDefaultTimeout(20000);
const named = (name) => page.locator(`[data-name="${name}"]`);
const answered = (step) => Promise.all([page.waitForResponse((r) => r.url().includes('/ajax')), step()]);
const viewer = page.locator('[data-form="TReportForm"]');
const menu = page.locator('[data-form="TReportsMenuForm"]');

// The stand-in answers every job of the queue until it is stopped; its picture is a real JPEG.
let generator = null;
function startGenerator(picture) {
  generator = spawn(generatorProgram, [queue, '--picture', picture], { stdio: ['ignore', 'inherit', 'inherit'] });
}
async function stopGenerator() {
  if (!generator) return;
  const child = generator;
  generator = null;
  child.kill('SIGTERM');
  await new Promise((r) => { if (child.exitCode !== null) r(); else child.on('exit', r); });
}

// The picture of the shown report, once the browser has it: its natural width.
async function reportPicture() {
  const img = page.frameLocator('[data-name="HTMLReport"]').locator('img');
  await img.waitFor();
  await page.waitForFunction(
    () => {
      const el = document.querySelector('[data-name="HTMLReport"]')?.contentDocument?.querySelector('img');
      return el && el.complete && el.naturalWidth > 0;
    }, null, { timeout: 10000 }).catch(() => {});
  return img.evaluate((el) => ({ width: el.naturalWidth, src: el.getAttribute('src') }));
}

let resultName = '';
const ok = await walk('report-viewer', page, [
  ['a demo user signs in and opens the reports menu for a post', async () => {
    const jpeg = await page.evaluate(() => {
      const c = document.createElement('canvas');
      c.width = 40;
      c.height = 20;
      const g = c.getContext('2d');
      g.fillStyle = '#2a6';
      g.fillRect(0, 0, 40, 20);
      return c.toDataURL('image/jpeg').split(',')[1];
    });
    const picture = join(server.home, 'stand-in.jpg');
    writeFileSync(picture, Buffer.from(jpeg, 'base64'));
    await signIn(page, server.url, 'Daniel Brooks');
    startGenerator(picture);  // the queue folder is made at the session's start
    await answered(() => page.locator('.kr-tab', { hasText: /^Reports$/ }).click());
    await answered(() => named('TemplatesTree').locator('.kr-nt', { hasText: /^Positions$/ }).click());
    await noMask(page);
    const post = named('PostsTree').locator('.kr-nt', { hasText: /^Sales manager$/ }).first();
    await post.waitFor();
    await answered(() => post.dblclick());
    await menu.waitFor();
    await noMask(page);
    await menu.locator('[data-name="ReportsList"] option', { hasText: 'Post profile' }).waitFor({ state: 'attached' });
  }],
  ['a template opens the viewer, which shows the generated report with its picture', async () => {
    await answered(() => menu.locator('[data-name="ReportsList"] select').selectOption({ label: 'Post profile' }));
    await viewer.waitFor();
    assert.equal(await viewer.locator('.kr-caption').textContent(), 'Post profile');
    await page.frameLocator('[data-name="HTMLReport"]').locator('h1', { hasText: 'Report' }).waitFor();
    await noMask(page);
    const shown = await reportPicture();
    assert.match(shown.src, /^temp\/English\.ini\/images\/a\.jpg\?/);
    assert.ok(shown.width > 0, `the picture ${shown.src} did not load`);
    resultName = readdirSync(results).find((f) => f.endsWith('.html'));
    assert.ok(resultName, 'no result file');
    await page.screenshot({ path: join(artifacts, 'report-viewer-shown.png') });
  }],
  ['the result is served to the session that was shown it, not to another of the same language', async () => {
    const mine = await page.evaluate((u) => fetch(u).then((r) => r.status), `/temp/English.ini/${resultName}`);
    assert.equal(mine, 200);
    const other = await browser.newContext();
    const stranger = await other.newPage();
    await signIn(stranger, server.url, 'Sophie Turner');
    for (const path of [`/temp/English.ini/${resultName}`, '/temp/English.ini/images/a.jpg']) {
      const status = await stranger.evaluate((u) => fetch(u).then((r) => r.status), path);
      assert.equal(status, 404, path);
    }
    await other.close();
  }],
  ['regenerate asks again and shows the new report', async () => {
    await answered(() => named('Button_ReGenerateReport').click());
    await page.frameLocator('[data-name="HTMLReport"]').locator('h1', { hasText: 'Report' }).waitFor();
    await noMask(page);
    assert.ok((await reportPicture()).width > 0);
    await page.screenshot({ path: join(artifacts, 'report-viewer-regenerated.png') });
  }],
  ['a viewer waiting for a result that never comes closes with Close, also after a reload', async () => {
    await stopGenerator();
    await answered(() => named('Button_ReGenerateReport').click());
    await viewer.locator('.kr-mask').waitFor();
    await named('WaitPanel').locator('.kr-label').waitFor({ timeout: 12000 });
    assert.match(await named('WaitPanel').textContent(), /: 1$/);
    await page.screenshot({ path: join(artifacts, 'report-viewer-waiting.png') });
    // A reload shows the wait again, its mask over the report alone.
    page.once('dialog', (d) => d.accept());
    await page.reload();
    await viewer.locator('[data-name="Panel_Report"] > .kr-mask').waitFor();
    await viewer.locator('[data-name="Button_Close"]').click({ timeout: 5000 });
    await viewer.waitFor({ state: 'detached' });
    assert.ok(await menu.isVisible(), 'the menu stays open beneath');
  }],
  ['a waiting viewer also closes with the cross of its caption', async () => {
    await answered(() => menu.locator('[data-name="ReportsList"] option', { hasText: 'Post profile' }).click());
    await viewer.waitFor();
    await viewer.locator('.kr-mask').waitFor();
    await viewer.locator('.kr-close').click({ timeout: 5000 });
    await viewer.waitFor({ state: 'detached' });
  }],
]);

await stopGenerator();
await browser.close();
await server.stop();
process.exit(ok ? 0 : 1);

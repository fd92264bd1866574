// Walks the portal's main page in Chromium over the small organisation: sign-in, the own card and photo, a PNG
// upload that becomes the 64-pixel photo of the top bar, a new contact, a password change, exit and sign-in with
// the new password; screenshots of the wide and the narrow layout.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { artifacts, choose, launch, startServer, walk } from './browser.mjs';

const program = process.env.KR_MAIN_PAGE_SERVER ||
  (process.env.KR_BUILD_DIR && join(process.env.KR_BUILD_DIR, 'tests', 'pages', 'main_page_server'));
if (!program) {
  console.error('KR_BUILD_DIR is not set (the main_page_server program)');
  process.exit(1);
}

// A 120 x 80 PNG: green on its left half, yellow on its right.
function crc32(buf) {
  let c = ~0;
  for (const b of buf) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const td = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(td));
  return Buffer.concat([len, td, crc]);
}
function png(width, height) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;  // bit depth
  ihdr[9] = 2;  // RGB
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const at = y * (width * 3 + 1) + 1 + x * 3;
      raw[at] = x < width / 2 ? 0 : 255;
      raw[at + 1] = 200;
      raw[at + 2] = 0;
    }
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

const server = await startServer(program);
const picture = join(server.temp, 'portrait.png');
writeFileSync(picture, png(120, 80));
const browser = await launch();
const context = await browser.newContext({ viewport: { width: 1100, height: 720 } });
const page = await context.newPage();
page.setDefaultTimeout(15000);

const named = (name) => page.locator(`[data-name="${name}"]`);
const text = (name, expected) => page.waitForFunction(
  ([n, t]) => document.querySelector(`[data-name="${n}"]`)?.textContent === t, [name, expected]);
const noMask = () => page.waitForFunction(() => !document.querySelector('.kr-mask'));
const imageSize = (name) => named(name).evaluate((img) => img.complete && [img.naturalWidth, img.naturalHeight]);

async function signIn(password) {
  await page.locator('[data-form="TLoginForm"]').waitFor();
  await choose(page, named('Box_Users').locator('select'), 'Anna');
  await named('Password').locator('input').fill(password);
  await named('Button_Login').click();
  await page.locator('[data-form="TMainForm"]').waitFor();
  await text('Text_UserName', 'Anna');
  await noMask();
}

let photoBefore;
const ok = await walk('main-page', page, [
  ['sign in and see the own card with the default photo', async () => {
    await page.goto(server.url);
    await signIn('anna1');
    await text('Text_UserWorkerLink', 'Anna Petrova');
    await text('Text_UserPostLink', 'Manager');
    assert.equal(await named('PortalUserName').locator('input').inputValue(), 'Anna');
    assert.equal(await named('WorkerName').locator('input').inputValue(), 'Anna Petrova');
    await page.waitForFunction(() => document.querySelector('[data-name="UserImage"]')?.naturalWidth === 64);
    assert.deepEqual(await imageSize('BigUserImage'), [128, 128]);
    photoBefore = await named('UserImage').getAttribute('src');
    // The counters' big buttons show in the wide layout, the small ones do not.
    assert.equal(await named('Button_TriggersBig').isVisible(), true);
    assert.equal(await named('Button_TriggersSmall').isVisible(), false);
  }],
  ['a screenshot of the wide layout', async () => {
    await page.screenshot({ path: join(artifacts, 'main-page-wide.png') });
  }],
  ['upload a PNG: the top bar shows its 64-pixel thumbnail', async () => {
    await named('Button_ChangePhoto').click();
    const box = page.locator('.kr-upload');
    await box.waitFor();
    await box.locator('input[type=file]').setInputFiles(picture);
    await box.locator('button[data-result="1"]').click();
    await page.waitForFunction((before) => {
      const img = document.querySelector('[data-name="UserImage"]');
      return img && img.getAttribute('src') !== before && img.complete && img.naturalWidth === 64;
    }, photoBefore);
    await noMask();
    assert.deepEqual(await imageSize('UserImage'), [64, 64]);
    assert.deepEqual(await imageSize('BigUserImage'), [128, 128]);
    // The thumbnail is the whole picture squeezed: green on the left, yellow on the right.
    const colours = await named('UserImage').evaluate((img) => {
      const c = document.createElement('canvas');
      c.width = 64; c.height = 64;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return [Array.from(g.getImageData(5, 32, 1, 1).data), Array.from(g.getImageData(58, 32, 1, 1).data)];
    });
    assert.deepEqual(colours, [[0, 200, 0, 255], [255, 200, 0, 255]]);
  }],
  ['add a contact', async () => {
    await named('Button_AddContact').click();
    const dialog = page.locator('[data-form="TContactForm"]');
    await dialog.waitFor();
    await noMask();
    await dialog.locator('[data-name="Contact"] input').fill('anna@example.org');
    await dialog.locator('[data-name="Box_Type"] select').selectOption({ label: 'Email' });
    await dialog.locator('[data-name="Button_Ok"]:not([disabled])').waitFor();
    await dialog.locator('[data-name="Button_Ok"]').click();
    await dialog.waitFor({ state: 'detached' });
    await named('ContactsList').locator('.kr-nt', { hasText: 'anna@example.org' }).waitFor();
  }],
  ['change the password and save', async () => {
    await named('Button_ChangePassword').click();
    const dialog = page.locator('[data-form="TChangePasswordForm"]');
    await dialog.waitFor();
    await dialog.locator('[data-name="OldPassword"] input').fill('anna1');
    await dialog.locator('[data-name="NewPassword"] input').fill('N3w secret');
    await dialog.locator('[data-name="RepeatPassword"] input').fill('N3w secret');
    await dialog.locator('[data-name="Button_Save"]').click();
    await dialog.waitFor({ state: 'detached' });
    await named('Text_NotSaved').waitFor({ state: 'visible' });
    await named('Button_Save').click();
    await named('Text_Saved').waitFor({ state: 'visible' });
    await noMask();
    assert.equal((await page.content()).includes('N3w secret'), false, 'the password never comes back');
  }],
  ['a screenshot of the narrow layout', async () => {
    await page.setViewportSize({ width: 480, height: 720 });
    await named('Button_TriggersSmall').waitFor({ state: 'visible' });
    assert.equal(await named('Button_TriggersBig').isVisible(), false);
    assert.equal(await named('UserImage').isVisible(), false);
    await page.screenshot({ path: join(artifacts, 'main-page-narrow.png') });
    await page.setViewportSize({ width: 1100, height: 720 });
    await named('Button_TriggersBig').waitFor({ state: 'visible' });
  }],
  ['help opens the help page of the portal in a new window', async () => {
    const [popup] = await Promise.all([context.waitForEvent('page'), named('Button_Help').click()]);
    await popup.waitForLoadState();
    assert.equal(new URL(popup.url()).pathname, '/assets/help.html');
    assert.equal(await popup.title(), 'Справка / Help');
    await popup.close();
  }],
  ['exit, then the old password is refused and the new one signs in', async () => {
    await named('Button_Close').click();
    await page.locator('[data-form="TLoginForm"]').waitFor();
    await choose(page, named('Box_Users').locator('select'), 'Anna');
    await named('Password').locator('input').fill('anna1');
    await named('Button_Login').click();
    const box = page.locator('.kr-msgbox');
    await box.waitFor();
    await box.locator('button[data-result="1"]').click();
    await box.waitFor({ state: 'detached' });
    await signIn('N3w secret');
    await page.waitForFunction(() => document.querySelector('[data-name="UserImage"]')?.naturalWidth === 64);
    await named('ContactsList').locator('.kr-nt', { hasText: 'anna@example.org' }).waitFor();
  }],
]);

await browser.close();
await server.stop();
process.exit(ok ? 0 : 1);

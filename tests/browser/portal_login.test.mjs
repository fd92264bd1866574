// A new user's first visit in Chromium: the real kr_service on the English demo database, the login page, a
// language and a demo user picked, the password typed, and the main page with the user's name.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { artifacts, launch, portalFolder, startPortal, walk } from './browser.mjs';

// A fresh installation in a folder of its own: the language files, the default pictures, the demo database.
const server = await startPortal(portalFolder(), 'Demo Database (English).sqlite', 'Russian.ini', { name: 'portal-login' });

const browser = await launch();
const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
const page = await context.newPage();
page.setDefaultTimeout(15000);
const named = (name) => page.locator(`[data-name="${name}"]`);
// Runs a step that posts one event and waits for its answer.
const answered = (step) => Promise.all([page.waitForResponse((r) => r.url().includes('/ajax')), step()]);

const ok = await walk('portal-login', page, [
  ['the portal opens on the login page, in the installation language', async () => {
    await page.goto(server.url);
    await page.locator('[data-form="TLoginForm"]').waitFor();
    assert.equal(await named('Button_Login').textContent(), 'Войти');
    const users = await named('Box_Users').locator('option').allTextContents();
    assert.ok(users.includes('Sophie Turner') && users.includes('Administrator'), users.join(', '));
    const languages = await named('Box_Languages').locator('option').allTextContents();
    assert.deepEqual(languages.filter((l) => l), ['English.ini', 'Russian.ini', 'Ukrainian.ini']);
  }],
  ['picking English changes the page texts', async () => {
    await answered(() => named('Box_Languages').locator('select').selectOption({ label: 'English.ini' }));
    await page.waitForFunction(() => document.querySelector('[data-name="Button_Login"]')?.textContent !== 'Войти');
  }],
  ['a demo user is picked and the password typed', async () => {
    await answered(() => named('Box_Users').locator('select').selectOption({ label: 'Sophie Turner' }));
    await named('Password').locator('input').fill('demo');
    await page.screenshot({ path: join(artifacts, 'portal-login.png') });
  }],
  ['a wrong password is refused', async () => {
    await named('Password').locator('input').fill('nope');
    await named('Button_Login').click();
    const box = page.locator('.kr-msgbox .kr-msgtext');
    await box.waitFor();
    await page.locator('.kr-msgbox button[data-result="1"]').click();
    await box.waitFor({ state: 'detached' });
  }],
  ['the right password signs in and the main page shows the user', async () => {
    await named('Password').locator('input').fill('demo');
    await named('Button_Login').click();
    await page.locator('[data-form="TMainForm"]').waitFor();
    await page.waitForFunction(() => document.body.innerText.includes('Sophie Turner'));
    assert.equal(await page.locator('[data-form="TLoginForm"]').count(), 0);
    await page.screenshot({ path: join(artifacts, 'portal-main.png') });
  }],
  ['the password cookie holds a token, not the password, and is HTTP-only', async () => {
    const cookies = await context.cookies();
    const token = cookies.find((c) => c.name === '_kr_portal_desktop_Password');
    assert.ok(token && /^[0-9a-f]{64}$/.test(token.value), JSON.stringify(token));
    assert.equal(token.httpOnly, true);
    assert.equal(cookies.find((c) => c.name === '_kr_portal_desktop_Language')?.value, 'English.ini');
  }],
]);

await browser.close();
await server.stop();
process.exit(ok ? 0 : 1);

// Sessions as users meet them in Chromium, on the real kr_service over the English demo database: a session that
// timed out and one replaced by a second browser both lead to the sign-in page of a new session at the next click,
// never to a browser error page; a password typed while an earlier answer is still on its way stays typed.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { artifacts, choose, launch, portalFolder, settle, startPortal, walk } from './browser.mjs';

// Sessions end after 8 idle seconds, one per client address (every browser here comes from 127.0.0.1).
const TIMEOUT = 8000;
const server = await startPortal(portalFolder(), 'Demo Database (English).sqlite', 'English.ini', {
  settings: ['[Restrictions]', `SessionTimeout=${TIMEOUT}`, 'SessionRestrictions=1'], name: 'sessions', host: '127.0.0.1',
});
const { url } = server;

const browser = await launch();
const open = async () => {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  return page;
};
const first = await open();
const named = (page, name) => page.locator(`[data-name="${name}"]`);
const form = (page, cls) => page.locator(`[data-form="${cls}"]`);

// Every document a page loads is the portal's own page with its client, never a browser error page.
const documents = [];
first.on('response', (r) => { if (r.request().resourceType() === 'document') documents.push(r.status()); });

async function signIn(page) {
  await page.goto(url);
  await form(page, 'TLoginForm').waitFor();
  await choose(page, named(page, 'Box_Users').locator('select'), 'Sophie Turner');
  await named(page, 'Password').locator('input').fill('demo');
  await named(page, 'Button_Login').click();
  await form(page, 'TMainForm').waitFor();
  await settle(page);
}

// The next click on the main page of an ended session shows the sign-in page.
async function clickLeadsToSignIn(page) {
  const loaded = page.waitForEvent('load');
  await page.locator('.kr-tab').nth(1).click();
  await loaded;
  await form(page, 'TLoginForm').waitFor();
  assert.equal(await form(page, 'TMainForm').count(), 0);
  assert.equal(await page.locator('#kr-root').count(), 1, 'the portal\'s own page');
}

const ok = await walk('portal-sessions', first, [
  ['a password typed while the answer to the choice of user is on its way stays typed', async () => {
    await first.goto(url);
    await form(first, 'TLoginForm').waitFor();
    await settle(first);
    // The choice redraws the password box; its answer is held back until the password has been typed.
    let release;
    const held = new Promise((r) => { release = r; });
    await first.route('**/ajax', async (route) => { await held; await route.continue(); });
    await named(first, 'Box_Users').locator('select').selectOption({ label: 'Sophie Turner' });
    await named(first, 'Password').locator('input').pressSequentially('demo');
    const answered = first.waitForResponse((r) => r.url().includes('/ajax'));
    release();
    await answered;
    await first.unroute('**/ajax');
    await settle(first);
    assert.equal(await named(first, 'Password').locator('input').inputValue(), 'demo');
    await named(first, 'Button_Login').click();
    await form(first, 'TMainForm').waitFor();
    await settle(first);
  }],
  ['a session that timed out: the next click shows the sign-in page', async () => {
    await first.waitForTimeout(TIMEOUT + 2500);
    await clickLeadsToSignIn(first);
    // The sign-in page says why, once: answered, it is gone for the next showing.
    const box = first.locator('.kr-msgbox .kr-msgtext');
    assert.match(await box.textContent(), /session ended after a period without activity/);
    await first.locator('.kr-msgbox button[data-result="1"]').click();
    await box.waitFor({ state: 'detached' });
  }],
  ['a session replaced by a second browser: the next click shows the sign-in page', async () => {
    await signIn(first);
    const second = await open();
    await second.goto(url);
    await form(second, 'TLoginForm').waitFor();
    await clickLeadsToSignIn(first);
    await first.screenshot({ path: join(artifacts, 'portal-sessions-replaced.png') });
    await second.context().close();
  }],
  ['no page the browser loaded was an error', async () => {
    assert.ok(documents.length >= 3, documents.join(','));
    assert.deepEqual(documents.filter((s) => s !== 200), []);
  }],
]);

await browser.close();
await server.stop();
process.exit(ok ? 0 : 1);

// Shared start-up of the browser tests: a server child process on a free port and Chromium.
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, mkdtempSync, mkdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, isAbsolute, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  console.error('playwright-core is missing: run scripts/setup (npm ci in tests/browser)');
  process.exit(1);
}

export const artifacts = process.env.KR_ARTIFACTS || join(tmpdir(), 'kr-browser-artifacts');
mkdirSync(artifacts, { recursive: true });

// The shared fixtures' sub-folder `name` (KR_FIXTURES), as tests/support/SharedFixtures.h finds it for the C++
// tests: a clone of the repository alone has none, so `test` is skipped with a "KR-SKIP:" line (null); in CI
// (CI=true, or KR_REQUIRE_FIXTURES=1) a missing folder ends the run with status 1.
export function sharedFixtureFolder(test, name) {
  const root = process.env.KR_FIXTURES;
  const folder = join(root || '(KR_FIXTURES unset)', name);
  if (root && statSync(folder, { throwIfNoEntry: false })?.isDirectory()) return folder;
  const message = `the fixtures folder ${folder} is missing`;
  if (process.env.CI === 'true' || process.env.KR_REQUIRE_FIXTURES === '1') {
    console.error(`not ok - ${test}: ${message}`);
    process.exit(1);
  }
  console.log(`KR-SKIP: ${test}: ${message}`);
  return null;
}

// Starts `program args...`; it prints "PORT <n>" once it listens and stops when its standard input closes.
export async function startServer(program, args = []) {
  const temp = mkdtempSync(join(tmpdir(), 'kr-browser-'));
  const child = spawn(program, [temp, ...args], { stdio: ['pipe', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.on('line', (l) => { const m = /^PORT (\d+)/.exec(l); if (m) resolve(Number(m[1])); });
    child.on('exit', (code) => reject(new Error(`server exited with ${code}`)));
    setTimeout(() => reject(new Error('server did not start')), 15000);
  });
  return {
    url: `http://127.0.0.1:${port}/`,
    temp,
    async stop() {
      child.stdin.end();
      await new Promise((r) => { child.on('exit', r); setTimeout(() => { child.kill('SIGKILL'); r(); }, 5000); });
      rmSync(temp, { recursive: true, force: true });
    },
  };
}

export async function launch() {
  return chromium.launch({
    executablePath: process.env.KR_CHROMIUM || '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

const allowed = new WeakMap();
// Console errors matching `pattern` are expected from now on (a step that breaks the connection on purpose).
export function allowConsoleError(page, pattern) {
  allowed.set(page, [...(allowed.get(page) || []), pattern]);
}

// Runs the named steps in order; the first failure saves a screenshot and ends the run with status 1.
export async function walk(name, page, steps) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() !== 'error') return;
    const line = `${m.text()} ${m.location().url || ''}`;
    if (!(allowed.get(page) || []).some((p) => p.test(line))) errors.push(line);
  });
  for (const [title, step] of steps) {
    try {
      await step();
      console.log(`ok - ${title}`);
    } catch (e) {
      const shot = join(artifacts, `${name}-failure.png`);
      await page.screenshot({ path: shot, fullPage: true }).catch(() => {});
      console.error(`not ok - ${title}\n${e.stack || e}\nscreenshot: ${shot}`);
      return false;
    }
  }
  if (errors.length) {
    console.error(`not ok - browser errors:\n${errors.join('\n')}`);
    await page.screenshot({ path: join(artifacts, `${name}-failure.png`), fullPage: true }).catch(() => {});
    return false;
  }
  return true;
}

// Waits until no event of the page is on its way to the server and none has started or ended for `quiet` ms:
// an answer can redraw controls (the login page clears its password box), wiping what is typed meanwhile.
export async function settle(page, quiet = 400) {
  const isEvent = (r) => r.url().includes('/ajax');
  let inFlight = 0;
  let last = Date.now();
  const started = (r) => { if (isEvent(r)) { inFlight++; last = Date.now(); } };
  const ended = (r) => { if (isEvent(r)) { inFlight = Math.max(0, inFlight - 1); last = Date.now(); } };
  page.on('request', started);
  page.on('requestfinished', ended);
  page.on('requestfailed', ended);
  try {
    while (inFlight > 0 || Date.now() - last < quiet) await page.waitForTimeout(50);
  } finally {
    page.off('request', started);
    page.off('requestfinished', ended);
    page.off('requestfailed', ended);
  }
}

// Picks an option by its label, then lets the answers land before anything is typed.
export async function choose(page, select, label) {
  await select.selectOption({ label });
  await settle(page);
}

// The assembled portal folder the build names in KR_PORTAL_DIR; without it the test cannot run.
export function portalFolder() {
  const portal = process.env.KR_PORTAL_DIR;
  if (!portal) {
    console.error('KR_PORTAL_DIR is not set (the assembled portal folder)');
    process.exit(1);
  }
  return portal;
}

// A port nothing holds right now, outside the ephemeral range, so no outgoing connection takes it before the
// server binds it (scripts/servers/free-port, which the database servers' scripts use too).
export async function freePort() {
  const script = fileURLToPath(new URL('../../scripts/servers/free-port', import.meta.url));
  return Number(execFileSync(script, { encoding: 'utf8' }).trim());
}

// Runs kr_service `program` on the portal folder `home` until it says it listens; stopping it removes `home`.
export async function runService(program, home) {
  const child = spawn(program, ['--home', home], { stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).on('line', (l) => { if (/ on port \d+/.test(l)) resolve(); });
    child.on('exit', (code) => reject(new Error(`kr_service exited with ${code}`)));
    setTimeout(() => reject(new Error('kr_service did not start')), 15000);
  });
  return {
    async stop() {
      child.kill('SIGTERM');
      await new Promise((r) => { child.on('exit', r); setTimeout(() => { child.kill('SIGKILL'); r(); }, 5000); });
      rmSync(home, { recursive: true, force: true });
    },
  };
}

// Starts the assembled portal's kr_service in a fresh folder of its own (language files, default pictures and
// the demo database `database`, or a database file named by its absolute path, the interface in `language`) on a
// free port; `home` is that folder.
// `settings` are more Server.ini lines (a [Restrictions] section), `name` marks the folder, `host` is the url's.
export async function startPortal(portal, database, language = 'English.ini',
                                  { settings = [], name = 'portal', host = 'localhost' } = {}) {
  const port = await freePort();
  const home = mkdtempSync(join(tmpdir(), `kr-${name}-`));
  for (const part of ['Languages', 'Icons']) cpSync(join(portal, part), join(home, part), { recursive: true });
  const dbFile = isAbsolute(database) ? database : join(portal, database);
  database = basename(dbFile);
  cpSync(dbFile, join(home, database));
  writeFileSync(join(home, 'Server.ini'), [
    '[Server]', `Port=${port}`,
    ...settings,
    '[DB]', 'DatabaseType=6', `DatabaseName=${join(home, database)}`,
    '[Config]', `Language=${join(home, 'Languages', language)}`,
    '[Mail]', 'CheckMessages=0', ''].join('\n'));
  const service = await runService(join(portal, 'kr_service'), home);
  return { url: `http://${host}:${port}/`, port, home, stop: service.stop };
}

// Waits until no mask covers the page: the portal shows one while a load is under way.
export const noMask = (page) => page.waitForFunction(() => !document.querySelector('.kr-mask'));

// Opens the login page at `url` and signs in as `user`, up to the main page with its load done; a user without
// a password (`password` empty) has the password box disabled, so it is not typed.
export async function signIn(page, url, user, password = 'demo') {
  await page.goto(url);
  await page.locator('[data-form="TLoginForm"]').waitFor();
  await choose(page, page.locator('[data-name="Box_Users"]').locator('select'), user);
  if (password) await page.locator('[data-name="Password"]').locator('input').fill(password);
  await page.locator('[data-name="Button_Login"]').click();
  await page.locator('[data-form="TMainForm"]').waitFor();
  await noMask(page);
}

// Leaves of a tree, the enabled ones: what `openFromTree` double-clicks unless told otherwise.
export const treeLeaves = 'li.kr-node:not(.kr-parent):not(.kr-off) > .kr-nrow > .kr-nt';

// Double-clicks the nodes that `selector` finds in the tree control named `tree`, one after the other, until the
// page `form` opens and `accept` agrees; false when none does. A page of another kind that opens is closed again.
export async function openFromTree(page, tree, form, { selector = treeLeaves, accept = async () => true } = {}) {
  const rows = page.locator(`[data-name="${tree}"]`).locator(selector);
  const count = await rows.count();
  for (let i = 0; i < count; i++) {
    await rows.nth(i).dblclick();
    await settle(page);
    const opened = page.locator('[data-form$="Form"]:not([data-form="TMainForm"])');
    if (await opened.count() === 0) continue;
    await noMask(page);
    if (await page.locator(`[data-form="${form}"]`).count() && await accept()) return true;
    await opened.locator('[data-name="Button_Close"]').first().click();
    await settle(page);
  }
  return false;
}

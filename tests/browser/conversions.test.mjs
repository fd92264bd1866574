// Converted stored descriptions and a drawn process diagram in Chromium: three RTF fixtures (Ukrainian cp1251
// text, a nested table, Word pictures) as RTFtoHTML writes them, and the largest process diagram of the demo
// organisation as ProcesstoBMP draws it; a screenshot of each.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { artifacts, launch, sharedFixtureFolder, walk } from './browser.mjs';

const program = process.env.KR_CONVERSION_SAMPLES ||
  (process.env.KR_BUILD_DIR && join(process.env.KR_BUILD_DIR, 'tests', 'platform', 'richtext', 'conversion_samples'));
if (!program) {
  console.error('KR_BUILD_DIR must be set');
  process.exit(1);
}

// Without the fixtures folder only the diagram is drawn; the RTF steps are skipped.
const fixtures = sharedFixtureFolder('browser_conversions.rtf', 'rtf');
const rtfFiles = fixtures ? ['striprtf_richedit_cp1251_ukrainian_court_ruling.rtf', 'striprtf_libreoffice6_table.rtf',
  'striprtf_word_png_shppict_hyperlinks.rtf'].map((name) => join(fixtures, name)) : [];
const out = mkdtempSync(join(tmpdir(), 'kr-conversions-'));
const results = execFileSync(program, [out, ...rtfFiles], { encoding: 'utf8' }).trim().split('\n');
const diagram = results.pop();
const [cp1251, table, png] = results;

const browser = await launch();
const page = await (await browser.newContext({ viewport: { width: 900, height: 700 } })).newPage();
page.setDefaultTimeout(10000);
const open = (file) => page.goto(pathToFileURL(file).href);

const rtfSteps = [
  ['the cp1251 court ruling shows its Ukrainian text, the title bold, the first paragraph centred', async () => {
    await open(cp1251);
    const text = await page.locator('body').innerText();
    assert.match(text, /УХВАЛА/);
    assert.match(text, /справа № 127\\7798\/17/);
    const title = page.locator('span', { hasText: 'УХВАЛА' }).first();
    assert.equal(await title.evaluate((e) => getComputedStyle(e).fontWeight), '700');
    assert.equal(await page.locator('p').first().evaluate((e) => getComputedStyle(e).textAlign), 'center');
    assert.equal(await title.evaluate((e) => getComputedStyle(e.closest('p')).textAlign), 'justify');
    await page.screenshot({ path: join(artifacts, 'conversions-cp1251.png'), fullPage: true });
  }],
  ['the LibreOffice table shows its nested rows as table cells', async () => {
    await open(table);
    assert.equal(await page.locator('table table tr').count(), 6);
    assert.equal(await page.locator('table table tr').nth(1).locator('td').first().innerText(), 'RCA');
    await page.screenshot({ path: join(artifacts, 'conversions-table.png'), fullPage: true });
  }],
  ['the Word pictures load beside the HTML and the link is a link', async () => {
    await open(png);
    const images = page.locator('img');
    assert.equal(await images.count(), 2);
    await page.waitForFunction(() => [...document.images].every((i) => i.complete && i.naturalWidth === 84));
    assert.equal(await page.locator('a[href="https://www.uva.nl/"]').count(), 2);
    await page.screenshot({ path: join(artifacts, 'conversions-png.png'), fullPage: true });
  }],
];

const ok = await walk('conversions', page, [
  ...(fixtures ? rtfSteps : []),
  ['the demo process diagram is a bitmap the browser shows at its own size', async () => {
    assert.match(diagram, /process-\d+\.dgr\.bmp$/);
    await open(diagram);
    const size = await page.locator('img').evaluate((i) => [i.naturalWidth, i.naturalHeight]);
    assert.ok(size[0] > 100 && size[1] > 100, `size ${size}`);
    await page.screenshot({ path: join(artifacts, 'conversions-diagram.png') });
  }],
]);

await browser.close();
rmSync(out, { recursive: true, force: true });
process.exit(ok ? 0 : 1);

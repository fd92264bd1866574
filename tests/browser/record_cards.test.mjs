// The record cards in Chromium: the real kr_service on the Russian demo database, a demo user opens from the
// functions tab a function card (Cyrillic long text, its picture and file downloaded), a process card and a
// process-category card (their diagrams drawn); screenshots of each.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { artifacts, launch, openFromTree as openInTree, portalFolder, settle, signIn, startPortal, walk } from './browser.mjs';

const portal = portalFolder();

const server = await startPortal(portal, 'Демонстрационная база (на русском).sqlite', 'Russian.ini');
const browser = await launch();
const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
const page = await context.newPage();
page.setDefaultTimeout(15000);
const named = (name) => page.locator(`[data-name="${name}"]`);
const card = (form) => page.locator(`[data-form="${form}"]`);
const noMask = () => page.waitForFunction(() => !document.querySelector('.kr-mask'));
const tab = (i) => page.locator('[data-form="TMainForm"] .kr-tabs > .kr-tab').nth(i);
const tree = () => named('MyFunctionsTree');

const openFromTree = (selector, form, accept) => openInTree(page, 'MyFunctionsTree', form, { selector, accept });

async function download(button) {
  const [file] = await Promise.all([page.waitForEvent('download'), named(button).click()]);
  const path = join(artifacts, `record-cards-${file.suggestedFilename()}`);
  await file.saveAs(path);
  return { name: file.suggestedFilename(), bytes: readFileSync(path) };
}

async function pictureDrawn(form, image) {
  const img = card(form).locator(`[data-name="${image}"]`);
  await img.waitFor();
  await page.waitForFunction((el) => el.complete && el.naturalWidth > 0, await img.elementHandle());
  return img.evaluate((el) => el.naturalWidth);
}

const ok = await walk('record-cards', page, [
  ['a demo user signs in and opens the functions tab', async () => {
    await signIn(page, server.url, 'Морозов Дмитрий Алексеевич');
    await tab(2).click();
    await page.waitForFunction(() => document.querySelector('[data-name="MyFunctionsTree"] .kr-nt'));
    await noMask();
    const closed = tree().locator('li.kr-parent:not(.kr-open) > .kr-nrow > .kr-tw:visible');
    for (let i = 0; i < 200 && await closed.count(); i++) await closed.first().click();
  }],
  ['a function card shows the Cyrillic long text, its picture and its file', async () => {
    const withFile = async () => (await named('FileName').locator('input').inputValue()) !== '';
    assert.ok(await openFromTree('li.kr-node:not(.kr-parent):not(.kr-off) > .kr-nrow > .kr-nt', 'TFunctionForm',
                                 withFile), 'no function card with a file opened');
    const f = card('TFunctionForm');
    assert.match(await f.locator('[data-name="FunctionName"] textarea').inputValue(), /[а-яА-Я]/);
    const text = page.frameLocator('[data-name="LongInfo"] iframe, iframe[data-name="LongInfo"]').locator('body');
    assert.match(await text.innerText(), /Цель: шаг выполняется/);
    assert.match(await named('PictureName').locator('input').inputValue(), /^scheme-\d+\.bmp$/);
    await page.screenshot({ path: join(artifacts, 'record-cards-function.png') });
    await named('Button_OpenFile').scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(artifacts, 'record-cards-function-files.png') });
    const picture = await download('Button_OpenPicture');
    assert.match(picture.name, /^scheme-\d+\.bmp$/);
    assert.equal(picture.bytes.subarray(0, 2).toString(), 'BM');
    const file = await download('Button_OpenFile');
    assert.equal(file.name, 'Контрольный список.txt');
    assert.match(file.bytes.toString('utf8'), /- 1\n- 2\n- 3/);
    await named('Button_Close').last().click();
    await settle(page);
  }],
  ['a process card draws its diagram', async () => {
    // A process: a node whose children are functions (a node's first child is the row after it).
    assert.ok(await openFromTree('li.kr-parent:not(.kr-off):has(+ li.kr-node:not(.kr-parent)) > .kr-nrow > .kr-nt',
                                 'TProcessForm'), 'no process card opened');
    assert.ok(await pictureDrawn('TProcessForm', 'ProcessImage') > 100);
    assert.notEqual(await card('TProcessForm').locator('.kr-caption').innerText(), 'Процесс');
    await page.screenshot({ path: join(artifacts, 'record-cards-process.png') });
    await card('TProcessForm').locator('[data-name="Button_Close"]').click();
    await settle(page);
  }],
  ['a process-category card draws its diagram', async () => {
    const withPicture = async () => (await card('TProcessCategoryForm').locator('img[data-name="CategoryImage"]').count()) > 0;
    assert.ok(await openFromTree('li.kr-parent:not(.kr-off):has(+ li.kr-parent) > .kr-nrow > .kr-nt',
                                 'TProcessCategoryForm', withPicture), 'no category card with a diagram opened');
    assert.ok(await pictureDrawn('TProcessCategoryForm', 'CategoryImage') > 100);
    await page.screenshot({ path: join(artifacts, 'record-cards-category.png') });
    await card('TProcessCategoryForm').locator('[data-name="Button_Close"]').click();
    await settle(page);
  }],
]);

await browser.close();
await server.stop();
process.exit(ok ? 0 : 1);

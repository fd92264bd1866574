// Each page of the portal as new users see it, in Chromium at 1366x768 and 390x844, on the Russian, English and
// Ukrainian demo databases with their language files: screenshots of every page saved as artifacts, the photo
// upload window's texts in the page's language, and the metric grid's value column within reach.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { allowConsoleError, artifacts, choose, launch, portalFolder, settle, startPortal, walk } from './browser.mjs';

const portal = portalFolder();

const languages = [
  { name: 'ru', file: 'Russian.ini', database: 'Демонстрационная база (на русском).sqlite', user: 'Морозов Дмитрий Алексеевич',
    upload: ['Выбрать...', 'Загрузка', 'Отмена'], noFile: 'Укажите файл' },
  { name: 'en', file: 'English.ini', database: 'Demo Database (English).sqlite', user: 'Daniel Brooks',
    upload: ['Browse...', 'Upload', 'Cancel'], noFile: 'Choose a file' },
  { name: 'uk', file: 'Ukrainian.ini', database: 'Демонстраційна база (українською).sqlite', user: 'Шевчук Дмитро Олексійович',
    upload: ['Вибрати...', 'Завантаження', 'Скасувати'], noFile: 'Вкажіть файл' },
];
const sizes = [{ width: 1366, height: 768 }, { width: 390, height: 844 }];

const browser = await launch();
let ok = true;
for (const language of languages) {
  const server = await startPortal(portal, language.database, language.file,
                                   { name: `screens-${language.name}`, host: '127.0.0.1' });
  for (const size of sizes) {
    const context = await browser.newContext({ viewport: size });
    const page = await context.newPage();
    page.setDefaultTimeout(15000);
    const named = (name) => page.locator(`[data-name="${name}"]`);
    const form = (cls) => page.locator(`[data-form="${cls}"]`);
    const noMask = () => page.waitForFunction(() => !document.querySelector('.kr-mask'));
    const tag = `${language.name}-${size.width}x${size.height}`;
    const shot = (what) => page.screenshot({ path: join(artifacts, `screens-${tag}-${what}.png`) });
    // The big counter buttons give way to the small ones on a narrow screen.
    const visible = async (...names) => {
      for (const n of names) if (await named(n).first().isVisible()) return named(n).first();
      throw new Error(`none of ${names.join(', ')} is shown`);
    };
    ok = await walk(`screens-${tag}`, page, [
      ['the sign-in page', async () => {
        await page.goto(server.url);
        await form('TLoginForm').waitFor();
        await settle(page);
        await shot('login');
        await choose(page, named('Box_Users').locator('select'), language.user);
        await named('Password').locator('input').fill('demo');
        await named('Button_Login').click();
        await form('TMainForm').waitFor();
        await noMask();
        await settle(page);
        await shot('main');
      }],
      ['the photo upload window shows its texts in the page\'s language', async () => {
        await named('Button_ChangePhoto').click();
        const box = page.locator('.kr-upload');
        await box.waitFor();
        const buttons = await box.locator('button').allTextContents();
        assert.deepEqual(buttons, language.upload);
        assert.equal(await box.locator('.kr-chosen').textContent(), language.noFile);
        await shot('upload');
        await box.locator('button[data-result="2"]').click();
        await box.waitFor({ state: 'detached' });
        await settle(page);
      }],
      ['the metric filling page: its value column within reach', async () => {
        await (await visible('Button_TriggersBig', 'Button_TriggersSmall')).click();
        await form('TParametersForm').waitFor();
        await page.waitForFunction(() =>
          document.querySelectorAll('[data-form="TParametersForm"] [data-name="ParametersList"] tbody tr').length > 0);
        await noMask();
        await settle(page);
        await shot('metrics');
        const grid = form('TParametersForm').locator('[data-name="ParametersList"]');
        await grid.evaluate((el) => { el.scrollLeft = el.scrollWidth; });
        const [box, cell] = await Promise.all([grid.boundingBox(), grid.locator('th[data-c="4"]').boundingBox()]);
        assert.ok(cell.x >= box.x - 1 && cell.x + cell.width <= box.x + box.width + 1, 'the value title in view');
        await shot('metrics-scrolled');
        await form('TParametersForm').locator('[data-name="Button_Close"]').click();
        await form('TParametersForm').waitFor({ state: 'detached' });
        await settle(page);
      }],
      ['the messenger', async () => {
        await (await visible('Button_MessagesBig', 'Button_MessagesSmall')).click();
        await form('TMessagesForm').waitFor();
        await settle(page);
        await shot('messenger');
        await form('TMessagesForm').locator('[data-close]').click();
        await form('TMessagesForm').waitFor({ state: 'detached' });
      }],
      ['the help page', async () => {
        allowConsoleError(page, /favicon\.ico/);   // a plain page: the browser asks for an icon the portal has not
        await page.goto(new URL('/assets/help.html', server.url).href);
        await shot('help');
      }],
    ]) && ok;
    await context.close();
  }
  await server.stop();
}
await browser.close();
process.exit(ok ? 0 : 1);

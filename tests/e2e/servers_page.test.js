import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { bootedPage, standIn } from './kit/page.js';
import { freePort } from './kit/ports.js';
import { deployedEnvironment } from './kit/stand_ins.js';

// The servers page in Chromium against the real core and the stand-in server: create, start, talk, stop, and what
// stays of a console once its server has ended.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

async function serversPage(startLauncher) {
  const launcher = await startLauncher({ page: true, environment: deployedEnvironment(services) });
  const page = await bootedPage(launcher);
  const core = await standIn(page);
  await page.evaluate(() => window.go('hosting'));
  return { launcher, page, calls: core.calls, core };
}

test('a server is created in the dialog, started with its console open, talked to, stopped and crashed', async ({
  startLauncher,
}) => {
  const { launcher, page, calls } = await serversPage(startLauncher);
  const toast = page.locator('body > .toast');
  await expect(page.locator('#page-hosting .hs-empty')).toContainText('No hosted servers yet');
  await expect(page.locator('#page-hosting [data-filter]')).toHaveText(['All0', 'Pinned0']);

  await page.locator('#hostCreate').click();
  const dialog = page.locator('.modal');
  await expect(dialog.locator('.hs-note')).toHaveText(
    'Minecraft 1.21.11. The server files are downloaded on the first start.',
  );
  await dialog.locator('[name=name]').fill('Page World');
  await dialog.locator('[data-type=vanilla]').click();
  await dialog.locator('[name=port]').fill(String(await freePort()));
  await dialog.locator('[name=memory]').fill('3072');
  await expect(dialog.locator('[data-ram]')).toHaveText('3.0 GB');
  await dialog.getByRole('button', { name: 'Create' }).click();
  await expect(toast).toHaveText('you have to accept the Minecraft EULA to host a server');
  await expect(dialog).toBeVisible();
  // Over the dialog the toast is one line at the top, clear of the dialog's buttons.
  const box = (locator) => locator.evaluate((el) => el.getBoundingClientRect().toJSON());
  const [note, create] = [await box(toast), await box(dialog.getByRole('button', { name: 'Create' }))];
  expect(note.bottom).toBeLessThan(create.top);
  await dialog.locator('[name=eula]').check();
  await dialog.getByRole('button', { name: 'Create' }).click();
  await expect(toast).toHaveText('Server created - press Start');
  await expect(dialog).toHaveCount(0);

  const card = page.locator('#page-hosting [data-server=page_world]');
  await expect(card.locator('.hs-badge')).toHaveText('Offline');
  await expect(card.locator('.hs-details')).toContainText('Vanilla 1.21.11 · localhost:');
  await expect(card.locator('.hs-details')).toContainText('3.0 GB');
  await expect(card.locator('[data-join]')).toBeDisabled();

  const folder = join(launcher.appData, '.quarlix-launcher', 'servers', 'page_world');
  writeFileSync(join(folder, 'standin-server.txt'), 'slow:300');
  await card.locator('[data-start]').click();
  const log = card.locator('textarea');
  await expect(log).toBeVisible();
  await expect(log).toHaveValue(/Downloading the vanilla server 1\.21\.11…/);
  await expect(card.locator('.hs-badge')).toHaveText('Running');
  await expect(log).toHaveValue(/Done \(/);
  await expect(page.locator('#bellCount')).not.toBeHidden();

  const field = card.locator('[name=command]');
  await field.fill('/say hello');
  await field.press('Enter');
  await expect(log).toHaveValue(/\[Server\] hello/);
  await expect(field).toHaveValue('');

  await card.locator('[data-remove]').click();
  await expect(toast).toHaveText('stop the server first');
  // Joining never ends the game that runs: it asks for a stop first.
  await page.evaluate(() => {
    const game = { state: 'running', detail: '', profile: 'quarlix', canStop: true, stopping: false };
    window.__launcherEvent({ type: 'gameState', data: { ...game, games: [game] } });
  });
  await card.locator('[data-join]').click();
  await expect(toast).toContainText('is already running - stop it first to join another server');
  expect(await calls('stopGame')).toEqual([]);

  await card.locator('[data-stop]').click();
  await expect(card.locator('.hs-badge')).toHaveText('Offline');
  await expect(log).toHaveValue(/Stopping the server\n\[Launcher\] Server stopped$/);

  // A crash keeps the console's text with the error in it.
  writeFileSync(join(folder, 'standin-server.txt'), 'crash');
  await card.locator('[data-start]').click();
  await expect(card.locator('.hs-badge')).toHaveText('Offline');
  await expect(log).toHaveValue(/the stand-in crashed\n\[Launcher\] Server stopped: exit status 3$/);
  await expect(log).not.toHaveValue(/\[Server\] hello/);

  await card.locator('[data-pin]').click();
  await expect(page.locator('#page-hosting [data-filter=pinned]')).toHaveText('Pinned1');
  await card.locator('[data-remove]').click();
  await expect(page.locator('#page-hosting .hs-empty')).toBeVisible();
});

test('a sent command leaves its field at once, a redraw keeps only what is typed for each server', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher({ page: true, environment: deployedEnvironment(services) });
  const page = await bootedPage(launcher);
  const server = (id, name) => ({ id, name, type: 'paper', mcVersion: '1.21.11', port: 25565, memoryMb: 2048 });
  const core = await standIn(page, {
    replies: {
      servers: { data: { servers: [server('alpha', 'Alpha'), server('beta', 'Beta')], lan: '' } },
      serverConsole: { data: [] },
      serverCommand: 'hold',
    },
  });
  await page.evaluate(() => window.go('hosting'));
  const card = (id) => page.locator(`#page-hosting [data-server=${id}]`);
  const field = (id) => card(id).locator('[name=command]');
  for (const id of ['alpha', 'beta']) await card(id).locator('[data-console]').click();
  // A server's own state redraws its card with other buttons and marks, the other server's the card beside it.
  const redraw = async (id, state, badge) => {
    await core.send('serverState', { id, state });
    await expect(card(id).locator('.hs-badge')).toHaveText(badge);
  };

  await field('alpha').fill('say hello');
  await field('alpha').press('Enter');
  await expect(field('alpha')).toHaveValue('');
  await redraw('beta', 'starting', 'Starting');
  await redraw('alpha', 'starting', 'Starting');
  await expect(field('alpha')).toHaveValue('');
  await field('alpha').press('Enter');
  expect(await core.calls('serverCommand')).toEqual([['alpha', 'say hello']]);

  await field('alpha').fill('time set day');
  await redraw('alpha', 'running', 'Running');
  await redraw('beta', 'running', 'Running');
  await expect(field('alpha')).toHaveValue('time set day');
  await expect(field('beta')).toHaveValue('');
  expect(await core.release('serverCommand', null)).toBe(true);

  // A refused command comes back into its own field, with the reason.
  await core.answer({ serverCommand: { error: 'the server is not running' } });
  await field('beta').fill('stop');
  await field('beta').press('Enter');
  await expect(page.locator('body > .toast')).toHaveText('the server is not running');
  await expect(field('beta')).toHaveValue('stop');
  await expect(field('alpha')).toHaveValue('time set day');
});

// Each case presses a control of the page twice while the core's reply is held, on one server made in the first:
// one request goes, the control shows busy until its reply, and what it does is done once.
const pressedTwice = [
  {
    control: "the Create dialog's Create",
    method: 'createServer',
    open: async (page) => {
      await page.locator('#hostCreate').click();
      await page.locator('.modal [name=name]').fill('Twice');
      await page.locator('.modal [name=port]').fill(String(await freePort()));
      await page.locator('.modal [name=eula]').check();
    },
    busy: '.modal form',
    press: (page) => page.locator('.modal').getByRole('button', { name: 'Create' }).dblclick(),
    done: async (page) => {
      await expect(page.locator('.modal')).toHaveCount(0);
      await expect(page.locator('#page-hosting [data-server]')).toHaveCount(1);
    },
  },
  {
    control: "Enter twice in the Create dialog's name, refused",
    method: 'createServer',
    open: async (page) => {
      await page.locator('#hostCreate').click();
      await page.locator('.modal [name=name]').fill('Refused');
      await page.locator('.modal [name=port]').fill('80');
      await page.locator('.modal [name=eula]').check();
    },
    busy: '.modal form',
    press: async (page) => {
      await page.locator('.modal [name=name]').press('Enter');
      await page.locator('.modal [name=name]').press('Enter');
    },
    // The dialog stays with what was typed, and the core's reason; its Create can be pressed again.
    refused: true,
    done: async (page) => {
      await expect(page.locator('body > .toast', { hasText: 'the port must be between 1024 and 65535' })).toBeVisible();
      await expect(page.locator('.modal [name=name]')).toHaveValue('Refused');
      await page.locator('.modal [data-close]').click();
      await expect(page.locator('#page-hosting [data-server]')).toHaveCount(1);
    },
  },
  {
    control: "a card's star",
    method: 'pinServer',
    busy: '[data-server=twice] [data-pin]',
    press: (page) => page.locator('[data-server=twice] [data-pin]').dblclick(),
    done: (page) => expect(page.locator('#page-hosting [data-filter=pinned]')).toHaveText('Pinned1'),
  },
  {
    control: "a card's Start",
    method: 'startServer',
    busy: '[data-server=twice] [data-start]',
    press: (page) => page.locator('[data-server=twice] [data-start]').dblclick(),
    // The reply stands in for a start that the core refused, so that no server runs.
    reply: null,
    done: (page) => expect(page.locator('[data-server=twice] textarea')).toBeVisible(),
  },
  {
    control: "a card's Remove",
    method: 'deleteServer',
    busy: '[data-server=twice] [data-remove]',
    press: (page) => page.locator('[data-server=twice] [data-remove]').dblclick(),
    done: (page) => expect(page.locator('#page-hosting .hs-empty')).toBeVisible(),
  },
];

test('a control pressed twice while its reply is held sends one request and does its work once', async ({
  startLauncher,
}) => {
  const { launcher, page, core } = await serversPage(startLauncher);
  for (const { control, method, open, busy, press, reply, refused, done } of pressedTwice) {
    await test.step(control, async () => {
      await open?.(page);
      const before = (await core.calls(method)).length;
      await core.answer({ [method]: 'hold' });
      await press(page);
      const sent = (await core.calls(method)).slice(before);
      expect(sent).toHaveLength(1);
      await expect(page.locator(busy)).toHaveAttribute('aria-busy', 'true');
      await core.answer({ [method]: undefined });
      // The core's own answer to the same request, sent by the test through the page's channel; a start is not.
      const byCore = () => launcher.request(method, sent[0]);
      if (refused) expect(await core.release(method, null, { error: (await byCore()).error })).toBe(true);
      else expect(await core.release(method, reply === undefined ? (await byCore()).data : reply)).toBe(true);
      await expect(page.locator('[aria-busy="true"]')).toHaveCount(0);
      await done(page);
      expect(await core.calls(method)).toHaveLength(before + (reply === undefined ? 2 : 1));
    });
  }
});

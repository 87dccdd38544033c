import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { expect, test } from './kit/fixtures.js';

// The test kit against the launcher itself: if these fail, look at the kit before the feature tests.

const run = promisify(execFile);

test('by requests alone, the window opens hidden, shows once ready and answers requests @system', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher();
  const created = await launcher.waitForWindow('main', 'created');
  expect(created.created).toMatchObject({ title: 'Mirn Client', width: 1280, height: 800, minWidth: 1100 });
  const opened = await launcher.waitForWindow('main', 'open');
  expect(opened.open).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/index\.html$/);

  // The start script's own `uiReady` is what shows the window.
  await launcher.waitForWindow('main', 'show');
  const unknown = await launcher.request('noSuchMethod', [1, 'zwei']);
  expect(unknown).toMatchObject({ ok: false });

  await launcher.call('window', ['maximize']);
  await launcher.waitFor((line) => line.window === 'main' && line.maximize === true, { what: 'the maximised window' });
  const document = await launcher.document();
  await document.waitForEvent('window', (data) => data.maximized === true && data.fullscreen === false);

  await launcher.advanceClock(60_000);
  expect(document.scriptErrors).toEqual([]);
  expect(launcher.driver.errors).toEqual([]);
});

test('a message from a foreign document gets no answer, while the page still does @system', async ({
  startLauncher,
}) => {
  const launcher = await startLauncher();
  await launcher.waitForWindow('main', 'show');
  const document = await launcher.document();
  await launcher.message(JSON.stringify({ id: 900, method: 'noSuchMethod', args: null }), 'https://example.test/');
  await launcher.message(JSON.stringify({ id: 901, method: 'noSuchMethod', args: null }));
  await document.waitForEvent('rpc', (data) => data.id === 901);
  expect(document.events.lines.filter((event) => event.type === 'rpc' && event.data.id === 900)).toEqual([]);
});

test('without a driver, the window cannot be opened and the program says why @system', async ({ startLauncher }) => {
  const launcher = await startLauncher({ environment: { QUARLIX_DRIVER_PORT: undefined } });
  const exit = await launcher.waitForExit();
  expect(exit.code).toBe(0);
  expect(launcher.stderr).toContain('The window could not be opened: the headless host needs a test driver');
});

test('the end of the session ends the launcher with code 0 @system', async ({ startLauncher }) => {
  const launcher = await startLauncher();
  await launcher.waitForWindow('main', 'show');
  expect((await launcher.endSession()).code).toBe(0);
});

test('in Chromium, the real page loads, posts its messages and gets the replies', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true });
  await launcher.waitForWindow('main', 'show');
  const document = await launcher.document();
  expect(await document.page.title()).not.toBe('');
  const reply = await launcher.request('noSuchMethod');
  expect(reply).toMatchObject({ ok: false });
});

test('the real window opens on a display, with its class and title', async ({ startClient, project }, testInfo) => {
  test.skip(project.platform !== 'linux', 'the GTK program is Linux only');
  const client = await startClient();
  const [window] = await client.waitForWindow('MirnClient');
  const { stdout: title } = await run('xdotool', ['getwindowname', window], {
    env: { ...process.env, DISPLAY: client.display },
  });
  expect(title.trim()).toBe('Mirn Client');
  const picture = await client.screenshot(testInfo.outputPath('window.png'));
  const { stdout: colours } = await run('identify', ['-format', '%k', picture]);
  expect(Number(colours)).toBeGreaterThan(1);
});

import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { bootedPage, standIn } from './kit/page.js';
import { deployedEnvironment } from './kit/stand_ins.js';

// The Bedrock page in Chromium against the real core and the version database's stand-in. What the Store apps
// would say comes from a stand-in in the page, since only Windows has them.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  await services.stop();
});

async function bedrockPage(startLauncher) {
  const launcher = await startLauncher({ page: true, environment: deployedEnvironment(services) });
  const page = await bootedPage(launcher);
  const { answer, calls, release } = await standIn(page);
  return { launcher, page, answer, calls, release };
}

const shoot = (page, name) => page.screenshot({ path: test.info().outputPath(`${name}.png`) });

test('without the apps both cards offer the Store, and the list filters the versions newest first', async ({
  startLauncher,
}) => {
  const { page, calls } = await bedrockPage(startLauncher);
  await page.evaluate(() => window.go('bedrock'));
  await expect(page.locator('#bedrockVersion')).toHaveText('Not installed');
  await expect(page.locator('#bedrockPreviewVersion')).toHaveText('Not installed');
  await expect(page.locator('#bedrockPlay')).toHaveText('Get it');
  await expect(page.locator('.br-version strong')).toHaveText(['1.21.2.2', '1.20.81.1']);
  await expect(page.locator('.br-version .chip').first()).toHaveText('Release');
  await shoot(page, 'bedrock-1280-en');

  await page.locator('[data-bedrock-filter="preview"]').click();
  await expect(page.locator('.br-version strong')).toHaveText(['1.21.10.21']);
  await page.locator('[data-bedrock-filter="beta"]').click();
  await expect(page.locator('.br-version')).toHaveText([/1\.21\.0\.20\s*Beta/]);

  // The list is kept while the page lives; Refresh asks again.
  await page.evaluate(() => window.go('home'));
  await page.evaluate(() => window.go('bedrock'));
  await expect(page.locator('#bedrockVersion')).toHaveText('Not installed');
  expect(services.requestsTo('versions.json.min')).toHaveLength(1);
  await page.locator('#bedrockRefresh').click();
  await expect.poll(() => services.requestsTo('versions.json.min').length).toBe(2);
  await expect(page.locator('[data-bedrock-filter="beta"]')).toHaveClass(/\bactive\b/);

  await page.locator('#bedrockPlay').click();
  await expect.poll(() => calls('openUrl')).toEqual([['https://apps.microsoft.com/detail/9nblggh2jhxj']]);
  expect(await calls('launchBedrock')).toEqual([]);

  await page.setViewportSize({ width: 1100, height: 680 });
  await page.evaluate(() => window.I18N.set('de'));
  await expect(page.locator('#bedrockVersion')).toHaveText('Nicht installiert');
  await shoot(page, 'bedrock-1100-de');
});

test('an overlay change that waits to be sent outlives a new snapshot, and is what is saved', async ({
  startLauncher,
}) => {
  const { launcher, page, answer, calls } = await bedrockPage(startLauncher);
  await page.evaluate(() => window.go('bedrock'));
  await expect(page.locator('#ovScaleL')).toHaveText('100%');
  // A snapshot from before the change, answered at once, lands while the change still waits for its turn.
  await answer({ state: { data: await launcher.call('state') } });
  await page.evaluate(async () => {
    const scale = document.getElementById('ovScale');
    scale.value = '1.5';
    scale.dispatchEvent(new Event('input', { bubbles: true }));
    await window.refreshState();
  });
  await answer({ state: undefined });
  await expect.poll(() => calls('saveOverlay')).toHaveLength(1);
  await expect.poll(() => launcher.call('state').then((state) => state.config.overlay?.scale)).toBe(1.5);
  await expect(page.locator('#ovScaleL')).toHaveText('150%');
});

test('installed editions start through their scheme; a failed list or start says why', async ({ startLauncher }) => {
  services.bedrock.status = 503;
  const { page, answer, calls, release } = await bedrockPage(startLauncher);
  await answer({
    bedrockInfo: { data: { installed: true, version: '1.21.100.0', previewInstalled: false, previewVersion: '' } },
  });
  await page.evaluate(() => window.go('bedrock'));
  await expect(page.locator('#bedrockVersion')).toHaveText('Installed: 1.21.100.0');
  await expect(page.locator('#bedrockPlay')).toHaveText('Play now');
  await expect(page.locator('#bedrockPlay')).toHaveClass(/\bplay\b/);
  await expect(page.locator('#bedrockPreviewPlay')).toHaveText('Get it');
  await expect(page.locator('#bedrockList .empty-state')).toContainText('No connection right now');
  await shoot(page, 'bedrock-installed-1280-en');

  // Refused lists are not kept: once the database answers, Refresh shows it.
  services.bedrock.status = 200;
  services.bedrock.document = '[]';
  await page.locator('#bedrockRefresh').click();
  await expect(page.locator('#bedrockList')).toHaveText('No versions');

  // A start on its way takes no second press.
  await answer({ launchBedrock: 'hold' });
  await page.locator('#bedrockPlay').click();
  await page.locator('#bedrockPlay').click();
  expect(await calls('launchBedrock')).toEqual([[false]]);
  await expect(page.locator('#bedrockPlay')).toHaveAttribute('aria-busy', 'true');
  expect(await release('launchBedrock', null, { error: 'the shell refused' })).toBe(true);
  await expect(page.locator('body > .toast')).toHaveText('the shell refused');
  await expect(page.locator('#bedrockPlay')).not.toHaveAttribute('aria-busy');

  await page.setViewportSize({ width: 1100, height: 680 });
  await page.evaluate(() => window.I18N.set('de'));
  await expect(page.locator('#bedrockVersion')).toHaveText('Installiert: 1.21.100.0');
  await shoot(page, 'bedrock-installed-1100-de');
});

test('the Bedrock requests on a system without the apps: nothing installed, and no app to start', async ({
  startLauncher,
  project,
}) => {
  test.skip(project.platform !== 'linux', 'Windows has the shell; its own test seeds the registry');
  const launcher = await startLauncher({});
  expect(await launcher.call('bedrockInfo')).toEqual({
    installed: false,
    version: '',
    previewInstalled: false,
    previewVersion: '',
  });
  expect(await launcher.request('launchBedrock', [true])).toMatchObject({
    ok: false,
    error: 'Windows apps cannot be started on Linux',
  });
  // The repository names no database, so the list says so rather than asking an invented host.
  expect(await launcher.request('bedrockVersions')).toMatchObject({
    ok: false,
    error: 'The Bedrock version list is not set up for this launcher',
  });
});

const PACKAGES =
  'HKCU\\Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages';

/** Runs a Windows tool in the launcher's Wine prefix. */
const underWine = (project, ...args) =>
  execFileSync(join(project.root, 'tools/with-wine.sh'), args, { stdio: ['ignore', 'pipe', 'pipe'] }).toString();

test('under Windows the package repository tells the editions and their newest version @system', async ({
  startLauncher,
  project,
}) => {
  test.skip(project.platform !== 'wine', 'the registry is Windows');
  const names = [
    'Microsoft.MinecraftUWP_1.21.99.0_x64__8wekyb3d8bbwe',
    'Microsoft.MinecraftUWP_1.21.100.0_x64__8wekyb3d8bbwe',
    'microsoft.minecraftwindowsbeta_9.9.9.9_x64__8wekyb3d8bbwe',
  ];
  for (const name of names) underWine(project, 'reg.exe', 'add', `${PACKAGES}\\${name}`, '/f');
  try {
    const launcher = await startLauncher({});
    expect(await launcher.call('bedrockInfo')).toEqual({
      installed: true,
      // The registry lists 1.21.100 first by its letters; the numbers decide.
      version: '1.21.100.0',
      previewInstalled: false,
      previewVersion: '',
    });
    // The shell takes the scheme whether or not an app has it.
    expect(await launcher.request('launchBedrock', ['yes'])).toMatchObject({ ok: true, data: null });
  } finally {
    underWine(project, 'reg.exe', 'delete', PACKAGES, '/f');
  }
});

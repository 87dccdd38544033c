// Shows the real launcher on a display of its own and saves a picture of the screen:
//   node tests/e2e/kit/screenshot.js picture.png [--wait ms] [launcher arguments...]
// It takes MIRN_LINUX_BUILD, else build/debug, else build/linux, and a fresh data folder.
import { existsSync, rmSync } from 'node:fs';
import { resolve } from 'node:path';
import { startClient } from './display.js';
import { freshFolder } from './launcher.js';
import { projectOf } from './programs.js';

const [file, ...rest] = process.argv.slice(2);
if (!file) {
  console.error('usage: node tests/e2e/kit/screenshot.js picture.png [--wait ms] [launcher arguments...]');
  process.exit(2);
}
const waitIndex = rest.indexOf('--wait');
const wait = waitIndex < 0 ? 1500 : Number(rest.splice(waitIndex, 2)[1]);
const build = process.env.MIRN_LINUX_BUILD ?? (existsSync('build/debug/mirn-client') ? 'build/debug' : 'build/linux');
const project = projectOf({ project: { metadata: { platform: 'linux', build, timeout: 15_000 } } });

const appData = freshFolder();
const client = await startClient(project, { args: rest, appData });
try {
  await client.waitForWindow();
  // Shown is not yet painted.
  await new Promise((done) => setTimeout(done, wait));
  console.log(await client.screenshot(resolve(file)));
} finally {
  await client.stop();
  rmSync(appData, { recursive: true, force: true });
}

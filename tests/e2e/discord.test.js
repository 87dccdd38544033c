import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startDiscord } from '../services/discord.js';
import { expect, test } from './kit/fixtures.js';
import { freshFolder } from './kit/launcher.js';
import { programCommand } from './kit/programs.js';

// Discord presence against a stand-in Discord client: natively on the Unix socket in the runtime folder, under Wine
// on the named pipe, which a small Windows relay serves and passes on to the same stand-in.

const cleanUps = [];
test.afterEach(async () => {
  for (const cleanUp of cleanUps.splice(0).reverse()) await cleanUp();
});

/** A stand-in Discord where the launcher looks for discord-ipc-0. */
async function discordFor(project, runtimeDir) {
  if (project.platform !== 'wine') {
    const discord = await startDiscord(join(runtimeDir, 'discord-ipc-0'));
    cleanUps.push(() => discord.stop());
    return discord;
  }
  const discord = await startDiscord(0);
  cleanUps.push(() => discord.stop());
  const { command, commandArgs, env } = programCommand(
    project,
    join(project.build, 'stand-in-discord', 'discord-relay.exe'),
    [String(discord.port)],
    {},
  );
  const relay = spawn(command, commandArgs, { env, detached: true, stdio: ['ignore', 'pipe', 'inherit'] });
  cleanUps.push(async () => {
    if (relay.exitCode === null) {
      process.kill(-relay.pid, 'SIGKILL');
      await once(relay, 'exit');
    }
  });
  const [line] = await once(relay.stdout, 'data');
  expect(String(line).trim()).toBe('ready');
  return discord;
}

async function start(startLauncher, project, deployment) {
  // Short, for the socket's path; the kit removes it once the launcher has ended.
  const runtimeDir = freshFolder('mirn-discord-');
  const discord = await discordFor(project, runtimeDir);
  const file = test.info().outputPath('deployment.json');
  writeFileSync(file, JSON.stringify(deployment));
  const launcher = await startLauncher({ runtimeDir, environment: { QUARLIX_DEPLOYMENT: file } });
  return { launcher, discord };
}

const withId = { discordApplicationId: '1234567890123456789', communityDomain: 'quarlix.test' };

test('the stand-in Discord gets one frame per change of the activity @system', async ({ startLauncher, project }) => {
  const { launcher, discord } = await start(startLauncher, project, withId);
  await expect.poll(() => discord.activities().length).toBe(1);
  expect(discord.frames[0]).toEqual({
    opcode: 0,
    body: { v: 1, client_id: '1234567890123456789' },
    connection: 1,
  });
  const [first] = discord.activities();
  expect(first).toEqual({
    assets: {
      large_image: 'zorv_logo_large',
      large_text: expect.stringMatching(/^Mirn Client \d+\.\d+\.\d+/),
      small_image: 'zorv_logo_small',
      small_text: 'Mirn Client',
    },
    buttons: [{ label: 'Website', url: 'https://quarlix.test' }],
    details: 'In the launcher',
    state: 'On the home page',
    timestamps: { start: expect.any(Number) },
  });
  expect(Object.keys(first)).toEqual(['assets', 'buttons', 'details', 'state', 'timestamps']);
  const command = discord.frames[1].body;
  expect(Object.keys(command)).toEqual(['cmd', 'nonce', 'args']);
  expect(Object.keys(command.args)).toEqual(['pid', 'activity']);
  expect(command.nonce).toMatch(/^\d{19}$/);

  // A page change is sent at once; a page without a text, or the same page again, sends nothing.
  await launcher.call('presence', ['chat']);
  await expect.poll(() => discord.activities().length).toBe(2);
  expect(discord.activities()[1].state).toBe('Chatting with friends');
  await launcher.call('presence', ['shop']);
  await launcher.call('presence', ['chat']);
  await launcher.call('presence', ['mods']);
  await expect.poll(() => discord.activities().at(-1).state).toBe('Browsing mods');
  expect(discord.activities()).toHaveLength(3);
  expect(discord.connections).toBe(1);

  // Switched off: one clear, and the connection ends.
  await launcher.call('saveSettings', [{ discord: false }]);
  await launcher.call('presence', ['home']);
  await expect.poll(() => discord.closed).toBe(1);
  expect(discord.activities()).toHaveLength(4);
  expect(discord.activities()[3]).toBeNull();
  expect(discord.violations).toEqual([]);
});

test('a Discord that never answers costs one update, and the next Discord gets the presence @system', async ({
  startLauncher,
  project,
}) => {
  const { launcher, discord } = await start(startLauncher, project, withId);
  discord.mute = true;
  await expect.poll(() => discord.frames.length).toBe(1);
  // The handshake waits for an answer that never comes; the read gives up and drops the connection.
  await launcher.advanceClock(6000);
  await expect.poll(() => discord.closed).toBe(1);
  expect(await launcher.call('presence', ['chat'])).toBeNull();
  // Once Discord answers again, the first update after the pause for failures reaches it.
  discord.mute = false;
  await launcher.advanceClock(21000);
  await launcher.call('presence', ['settings']);
  await expect.poll(() => discord.activities().some((activity) => activity?.state === 'In the settings')).toBe(true);
  expect(discord.connections).toBe(2);
});

test('without an application id nothing connects', async ({ startLauncher, project }) => {
  const { launcher, discord } = await start(startLauncher, project, { communityDomain: 'quarlix.test' });
  await launcher.call('presence', ['chat']);
  await launcher.advanceClock(16000);
  await launcher.call('presence', ['mods']);
  await launcher.call('state', []);
  expect(discord.connections).toBe(0);
});

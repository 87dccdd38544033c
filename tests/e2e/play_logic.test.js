import { expect, test } from '@playwright/test';
import { sameUuid } from '../../web/pages/accounts/rules.js';
import {
  buttonState,
  clock,
  consoleRow,
  gamesOf,
  isCancelled,
  lineShown,
  ownsGame,
  problemSignature,
  problemText,
  progressLook,
  signInReason,
} from '../../web/pages/play/rules.js';
import { gameLogFeed } from '../../web/shell/game_log.js';

// The play view's pure rules, run in Node without a browser.

test('which button of a busy profile shows its game', () => {
  // [server button, its address, the address the profile was started for (undefined: not by this page), owns]
  const cases = [
    [true, 'a.example', 'a.example', true],
    [true, 'b.example', 'a.example', false],
    [false, '', 'a.example', false],
    [false, 'a.example', 'a.example', true],
    [false, '', '', true],
    [false, 'b.example', '', true],
    [true, 'a.example', '', false],
    [false, '', undefined, true],
    [true, 'a.example', undefined, false],
  ];
  for (const [server, join, recorded, owns] of cases) {
    expect(ownsGame(server, join, recorded), JSON.stringify([server, join, recorded])).toBe(owns);
  }
  expect(buttonState({ state: 'running', stopping: true }, true, false)).toBe('stopping');
  expect(buttonState({ state: 'running' }, true, true)).toBe('running');
  expect(buttonState({ state: 'launching' }, true, false)).toBe('starting');
  expect(buttonState({ state: 'running' }, false, true)).toBe('login');
  expect(buttonState(undefined, true, false)).toBe('play');
});

test('the games of a state: its list, else the payload while it starts or runs', () => {
  expect(gamesOf({ state: 'idle', games: [{ profile: 'a' }] })).toEqual([{ profile: 'a' }]);
  expect(gamesOf({ state: 'running', profile: 'a' })).toEqual([{ state: 'running', profile: 'a' }]);
  expect(gamesOf({ state: 'idle', profile: 'a' })).toEqual([]);
  expect(gamesOf(null)).toEqual([]);
});

test('only a cancel hides a failed start, and a new sign-in is asked for with its reason', () => {
  const cases = [
    ['cancelled', true],
    ['Download of assets cancelled', true],
    ['Cancelled', true],
    ['could not cancel the installer: access denied', false],
    ['the cancel token of the thread is missing', false],
    ['Java exited before the window showed', false],
  ];
  for (const [text, hidden] of cases) expect(isCancelled(text), text).toBe(hidden);
  expect(signInReason('Sign in again: the session expired')).toBe('the session expired');
  expect(signInReason('Microsoft login: Sign in again: refresh refused')).toBe('refresh refused');
  expect(signInReason('Microsoft login: the service is down')).toBeNull();
  expect(signInReason('Please Sign in again: later')).toBeNull();
});

test('mod problems read in German by their kind, and their signature ignores texts', () => {
  const problems = [
    [
      { kind: 'duplicate', mod: 'Sodium', other: 'sodium-old.jar' },
      'Sodium ist doppelt installiert (auch als sodium-old.jar) - Fabric startet so nicht',
    ],
    [
      { kind: 'version', mod: 'Lithium', dep: 'minecraft', need: '1.21 or 1.21.1', have: '1.20.4' },
      'Lithium braucht Minecraft 1.21 oder 1.21.1 (dieses Profil: 1.20.4)',
    ],
    [
      { kind: 'version', mod: 'Iris', dep: 'fabricloader', need: '>=0.16', have: '0.15.0' },
      'Iris braucht Fabric Loader >=0.16 (installiert: 0.15.0)',
    ],
    [{ kind: 'missing', mod: 'Iris', dep: 'sodium' }, 'Iris braucht die Mod „sodium“, die nicht installiert ist'],
    [
      { kind: 'breaks', mod: 'Optifabric', dep: 'sodium', have: '0.5.8' },
      'Optifabric funktioniert nicht zusammen mit sodium 0.5.8',
    ],
    [{ kind: 'odd' }, 'English text'],
  ];
  for (const [problem, german] of problems) {
    expect(problemText({ ...problem, text: 'English text' }, 'de'), problem.kind).toBe(german);
    expect(problemText({ ...problem, text: 'English text' }, 'en')).toBe('English text');
  }
  const one = [{ file: 'a.jar', kind: 'missing', dep: 'x', text: 'one' }];
  expect(problemSignature(one)).toBe(problemSignature([{ ...one[0], text: 'other words' }]));
  expect(problemSignature(one)).not.toBe(problemSignature([{ ...one[0], dep: 'y' }]));
});

test('console lines get their source, message, level and filter', () => {
  const cases = [
    [
      '[Launcher] Starting Survival (Minecraft 1.21.4)',
      'game',
      'STARTER',
      'Starting Survival (Minecraft 1.21.4)',
      'own',
    ],
    ['[12:01:02] [Render thread/INFO]: Setting user: Ada', 'game', 'GAME', 'Setting user: Ada', ''],
    ['[12:01:03] [Worker-1/WARN]: Missing sound', 'game', 'WARN', 'Missing sound', 'warn'],
    ['[12:01:04] [main/FATAL]:Crash', 'game', 'ERROR', 'Crash', 'error'],
    [
      '\tat net.minecraft.Main.main(Main.java:1)',
      'game',
      'ERROR',
      '\tat net.minecraft.Main.main(Main.java:1)',
      'error',
    ],
    ['Exception in thread "main"', 'launcher', 'ERROR', 'Exception in thread "main"', 'error'],
    ['plain output', 'game', 'GAME', 'plain output', ''],
    ['plain output', 'launcher', 'STARTER', 'plain output', ''],
  ];
  for (const [line, tab, source, message, level] of cases) {
    expect(consoleRow(line, tab), line).toMatchObject({ source, message, level });
  }
  expect(consoleRow(cases[1][0], 'game').tip).toBe('12:01:02 · Render thread');
  const lines = cases.map(([line]) => line);
  expect(lines.filter((l) => lineShown(l, 'error', ''))).toHaveLength(3);
  expect(lines.filter((l) => lineShown(l, 'warn', ''))).toHaveLength(4);
  expect(lines.filter((l) => lineShown(l, 'all', 'setting user'))).toEqual([cases[1][0]]);
});

test('progress, play time and account ids', () => {
  expect(progressLook({ done: 3, total: 4 })).toEqual({ width: 75, count: '3 / 4', indeterminate: false });
  expect(progressLook({ done: 9, total: 4 })).toMatchObject({ width: 100 });
  expect(progressLook({ done: 0, total: 0 })).toEqual({ width: 0, count: '', indeterminate: true });
  expect(progressLook({ done: 1, total: 1 }, true)).toMatchObject({ count: '', indeterminate: true });
  expect(progressLook({ done: 1, total: 1 }, false)).toMatchObject({ indeterminate: false });
  expect(clock(0)).toBe('00:00:00');
  expect(clock(3_723_900)).toBe('01:02:03');
  expect(clock(100 * 3600_000)).toBe('100:00:00');
  expect(sameUuid('2f9c7a41-b3e0-4d0f-8a66-c1d25e7b9f03', '2F9C7A41B3E04D0F8A66C1D25E7B9F03')).toBe(true);
  expect(sameUuid('', '')).toBe(false);
  expect(sameUuid('abc', 'abd')).toBe(false);
});

test('a game log feed asks for an unseen profile first, and an answer that fails lets the events through', async () => {
  const shown = [];
  const answers = new Map();
  const asked = [];
  const feed = gameLogFeed(
    (profile, lines) => shown.push(...lines.map((line) => `${profile}:${line}`)),
    (profile) => {
      asked.push(profile);
      return new Promise((resolve, reject) => answers.set(profile, { resolve, reject }));
    },
  );
  const settled = () => new Promise((resolve) => setTimeout(resolve));

  feed.event({ profile: 'a', lines: ['2'], seq: 2 });
  feed.event({ profile: 'b', lines: ['1'], seq: 1 });
  await settled();
  expect(asked).toEqual(['a', 'b']);
  expect(shown).toEqual([]);
  answers.get('b').reject(new Error('gone'));
  answers.get('a').resolve({ profile: 'a', lines: ['1', '2'], seq: 2 });
  await settled();
  feed.event({ profile: 'a', lines: ['2', '3'], seq: 3 });
  feed.event({ profile: 'b', lines: ['2'], seq: 2 });
  feed.catchUp('a');
  await settled();
  expect(asked).toEqual(['a', 'b']);
  expect(shown).toEqual(['b:1', 'a:1', 'a:2', 'a:3', 'b:2']);
});

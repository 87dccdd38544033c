import { expect, test } from '@playwright/test';
import { appendConsole, detailsLine, joinProfile, shownServers, stateLabel } from '../../web/pages/hosting/rules.js';

// The servers page's pure rules, run in Node without a browser.

const server = (name, more) => ({
  id: name.toLowerCase(),
  name,
  type: 'paper',
  mcVersion: '1.21.11',
  port: 25565,
  memoryMb: 2048,
  pinned: false,
  ...more,
});

test('the list passes filter and search, and a reply without a list shows none', () => {
  const data = { servers: [server('Alpha', { pinned: true }), server('Beta'), server('alphabet')] };
  const names = (filter, search) => shownServers(data, filter, search).map((s) => s.name);
  expect(names('all', '')).toEqual(['Alpha', 'Beta', 'alphabet']);
  expect(names('pinned', '')).toEqual(['Alpha']);
  expect(names('all', '  ALPHA ')).toEqual(['Alpha', 'alphabet']);
  expect(names('pinned', 'beta')).toEqual([]);
  for (const reply of [{}, { servers: null }, null]) expect(shownServers(reply, 'all', '')).toEqual([]);
});

test('a card names its state and details', () => {
  expect(['', 'starting', 'running', 'stopping'].map(stateLabel)).toEqual([
    'Offline',
    'Starting',
    'Running',
    'Stopping',
  ]);
  expect(detailsLine(server('A', { type: 'fabric', memoryMb: 3584 }), '')).toBe(
    'Fabric 1.21.11 · localhost:25565 · 3.5 GB',
  );
  expect(detailsLine(server('A', { type: 'paper-fork' }), '192.168.1.4')).toBe(
    'Paper fork 1.21.11 · localhost:25565 · LAN 192.168.1.4:25565 · 2.0 GB',
  );
});

test('a console keeps its newest 100000 characters once it passes 120000', () => {
  let text = '';
  const line = 'x'.repeat(999);
  for (let i = 0; i < 120; i++) text = appendConsole(text, line);
  expect(text).toHaveLength(120 * 1000 - 1);
  text = appendConsole(text, 'last');
  expect(text).toHaveLength(100000);
  expect(text.endsWith('\nlast')).toBe(true);
  expect(appendConsole('', 'first')).toBe('first');
});

test('Join picks the built-in profile for its version, else the first of that version', () => {
  const snapshot = {
    mcVersion: '1.21.11',
    config: {
      profiles: [
        { id: 'a', mcVersion: '1.20.1' },
        { id: 'b', mcVersion: '1.20.1' },
      ],
    },
  };
  expect(joinProfile(server('A'), snapshot)).toBe('quarlix');
  expect(joinProfile(server('A', { mcVersion: '1.20.1' }), snapshot)).toBe('a');
  expect(joinProfile(server('A', { mcVersion: '1.8.9' }), snapshot)).toBeUndefined();
});

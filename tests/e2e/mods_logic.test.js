import { expect, test } from '@playwright/test';
import { ZORV_MODULES } from '../../web/pages/client/modules-data.js';
import { MODULE_TEXTS_DE } from '../../web/pages/client/modules-de.js';
import { moduleState, noteOf, shownModules } from '../../web/pages/client/rules.js';
import { isInstalled, lastPage, loadersFor, megabytes, sizeText, slices } from '../../web/pages/mods/rules.js';

// The Mods and Modules pages' pure rules, run in Node without a browser.

test('the module catalogue holds 110 modules in six categories, six of them on by default', () => {
  const count = (cat) => ZORV_MODULES.filter((module) => module.cat === cat).length;
  expect(ZORV_MODULES).toHaveLength(110);
  expect(new Set(ZORV_MODULES.map(({ id }) => id)).size).toBe(110);
  expect([count('HUD'), count('PVP'), count('CLIENT'), count('OPTIMIZER'), count('COSMETIC'), count('CHAT')]).toEqual([
    53, 29, 11, 6, 6, 5,
  ]);
  expect(ZORV_MODULES.filter((module) => module.def).map(({ id }) => id)).toEqual([
    'SMALL_CAPS',
    'INPUT_RECOVERY',
    'EMOTES',
    'COSMETICS_3D',
    'POWER_SAVER',
    'UI_COLOR',
  ]);
  for (const module of ZORV_MODULES) {
    expect(Object.keys(module)).toEqual(['id', 'name', 'cat', 'desc', 'def']);
    expect(module.id).toMatch(/^[A-Z0-9_]+$/);
  }
});

test('a module the reply does not name keeps its default, and the note says why changes wait', () => {
  const state = moduleState({ enabled: { EMOTES: false, ZOOM: true }, favorites: ['ZOOM', 3] });
  expect(state.enabled.EMOTES).toBe(false);
  expect(state.enabled.ZOOM).toBe(true);
  expect(state.enabled.SMALL_CAPS).toBe(true);
  expect(state.favorites).toEqual(['ZOOM']);
  expect(noteOf(state)).toBe('You have no Mirn profile yet - create one under Profiles to use these modules.');
  expect(noteOf({ ...state, packs: 2, running: true })).toBe(
    'A Mirn game is running - it gets your changes at its next start.',
  );
  expect(noteOf({ ...state, packs: 2, error: 'broken' })).toBe('broken');
  expect(shownModules(state, 'fav', '').map(({ id }) => id)).toEqual(['ZOOM']);
  expect(shownModules(state, 'on', 'zoom').map(({ id }) => id)).toEqual(['ZOOM']);
  expect(shownModules(state, 'CHAT', 'heads').map(({ id }) => id)).toEqual(['CHAT_HEADS']);
});

test('every module has its own German description, and a German search word finds it', () => {
  expect(Object.keys(MODULE_TEXTS_DE).sort()).toEqual(ZORV_MODULES.map(({ id }) => id).sort());
  for (const module of ZORV_MODULES) expect(MODULE_TEXTS_DE[module.id], module.id).not.toBe(module.desc);
  const state = moduleState({});
  expect(shownModules(state, 'all', 'fadenkreuz').map(({ id }) => id)).toEqual(['CROSSHAIR', 'ATTACK_INDICATOR']);
  expect(shownModules(state, 'CHAT', 'heads').map(({ id }) => id)).toEqual(['CHAT_HEADS']);
});

test('filters fit the profile, hits count as installed by slug or mod id, and the pager stops at 10,000', () => {
  expect(loadersFor(' Quilt ')).toEqual(['quilt', 'fabric']);
  expect(loadersFor('vanilla')).toEqual([]);
  expect(loadersFor('')).toEqual(['fabric']);
  expect(loadersFor('neoforge')).toEqual(['neoforge']);
  const have = { mod: new Set(['dynamic_fps', 'sodium']), resourcepack: new Set(), shader: new Set(['bsl']) };
  expect(isInstalled(have, 'mod', 'dynamic-fps')).toBe(true);
  expect(isInstalled(have, 'mod', 'Sodium')).toBe(true);
  expect(isInstalled(have, 'shader', 'bsl')).toBe(true);
  expect(isInstalled(have, 'resourcepack', 'dynamic-fps')).toBe(false);
  expect(lastPage(0, 20)).toBe(0);
  expect(lastPage(41, 20)).toBe(2);
  expect(lastPage(250000, 20)).toBe(499);
});

test('an upload goes in pieces of 3 MiB, and sizes read in MB', () => {
  expect(slices(7 << 20).map(([, length]) => length / (1 << 20))).toEqual([3, 3, 1]);
  expect(slices(0)).toEqual([]);
  expect(megabytes(9.5 * (1 << 20))).toBe('9.5');
  expect(megabytes(30 * (1 << 20))).toBe('30');
  // A small pack says its kilobytes, never "0.0 MB".
  expect([100, 3000, 200_000, 5 << 20].map(sizeText)).toEqual(['1 KB', '3 KB', '0.2 MB', '5.0 MB']);
});

import { expect, test } from '@playwright/test';
import {
  adapterName,
  guessTier,
  pcFigures,
  recommend,
  SETUPS,
  setupMods,
  setupOptions,
  setupShader,
  uniqueName,
} from '../../web/pages/profiles/setup_rules.js';

// The setups' rules, run in Node without a browser.

const setup = (id) => SETUPS.find((s) => s.id === id);

test('adapters map to tiers, and four threads take one step down', () => {
  const cases = [
    ['ANGLE (NVIDIA, NVIDIA GeForce RTX 4090 (0x00002684) Direct3D11 vs_5_0 ps_5_0, D3D11)', 16, 'ultra'],
    ['AMD Radeon RX 7900 XTX', 16, 'ultra'],
    ['NVIDIA GeForce RTX 3070', 16, 'high'],
    ['NVIDIA GeForce RTX 3070', 4, 'mid'],
    ['Intel(R) Arc(TM) A770', 8, 'high'],
    ['NVIDIA GeForce GTX 1660', 8, 'mid'],
    ['AMD Radeon RX 6500 XT', 8, 'mid'],
    ['Intel(R) UHD Graphics 620', 4, 'low'],
    ['AMD Radeon(TM) Graphics', 8, 'low'],
    ['Some Future Chip', 8, 'mid'],
  ];
  for (const [renderer, threads, tier] of cases) expect(guessTier(adapterName(renderer), threads), renderer).toBe(tier);
  expect(adapterName('ANGLE (NVIDIA, NVIDIA GeForce RTX 4090 (0x00002684) Direct3D11 vs_5_0 ps_5_0, D3D11)')).toBe(
    'GeForce RTX 4090',
  );
});

test('the suggestion follows the first interest that decides, and the low tier leaves out far views and shaders', () => {
  expect(recommend(['chill', 'pvp'], 'high')).toBe('pvp');
  expect(recommend(['build', 'video'], 'high')).toBe('cinematic');
  expect(recommend(['smp'], 'low')).toBe('performance');
  expect(recommend(['smp'], 'mid')).toBe('vanillaplus');
  expect(recommend([], 'low')).toBe('performance');
  expect(recommend([], 'ultra')).toBe('pvp');

  const slugs = (id, tier) => setupMods(setup(id), tier).map((m) => m.slug);
  expect(slugs('builder', 'low')).not.toEqual(expect.arrayContaining(['distanthorizons']));
  expect(slugs('builder', 'low')).not.toContain('iris');
  expect(slugs('builder', 'high')).toEqual(expect.arrayContaining(['distanthorizons', 'iris']));
  expect(setupShader(setup('cinematic'), 'mid')).toBe(null);
  expect(setupShader(setup('cinematic'), 'high')?.slug).toBe('complementary-reimagined');
  expect(setupOptions(setup('pvp'), 'low')).toMatchObject({ renderDistance: 6, particles: 1, fov: 0.75, maxFps: 60 });
});

test('a setup name is made unique without regard to case', () => {
  expect(uniqueName('PvP', ['pvp', 'PvP 2'])).toBe('PvP 3');
  expect(uniqueName('Builder', ['PvP'])).toBe('Builder');
});

test("the launcher's figures win over the page's", () => {
  const page = { threads: 8, memoryGb: 8 };
  const cases = [
    [
      { ramMb: 24_064, autoMb: 6144, threads: 15 },
      { threads: 15, memoryMb: 24_064 },
    ],
    [
      { ramMb: 0, autoMb: 0, threads: 0 },
      { threads: 8, memoryMb: 8192 },
    ],
    [null, { threads: 8, memoryMb: 8192 }],
  ];
  for (const [info, figures] of cases) expect(pcFigures(info, page), JSON.stringify(info)).toEqual(figures);
  expect(pcFigures(null, {})).toEqual({ threads: 4, memoryMb: 8192 });
});

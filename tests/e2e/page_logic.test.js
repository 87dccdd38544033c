import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from '@playwright/test';
import { SETUPS } from '../../web/pages/profiles/setup_rules.js';
import { niceErr } from '../../web/shell/errors.js';
import { html } from '../../web/shell/html.js';
import { ATTRIBUTES, PATTERNS } from '../../web/shell/i18n.js';
import { collect, mirror } from '../../web/shell/persist.js';
import { updateLines, updateProgress, updateStep } from '../../web/shell/screens.js';
import { versionState } from '../../web/shell/statusbar.js';
import { designUnits } from '../../web/shell/system.js';
import { DEFAULT, fontSizeOf, lockTheme, normalize, properties, ZORV } from '../../web/shell/theme.js';
import { ago, agoShort, fmtCount, fmtNum } from '../../web/shell/util.js';

// The page's pure rules, run in Node without a browser.

const NO_CONNECTION = 'No connection right now - try again in a moment.';

test('technical failures read as no connection, and plain texts keep their words', () => {
  const cases = [
    ['Failed to fetch', NO_CONNECTION],
    ['HTTP 503', NO_CONNECTION],
    ['status 502 from the backend', NO_CONNECTION],
    ['Cannot read properties of undefined', NO_CONNECTION],
    ['Unexpected token < in JSON at position 0', NO_CONNECTION],
    ['request timed out', NO_CONNECTION],
    ['connection failed', NO_CONNECTION],
    ['Mirn backend not reachable: connection failed', NO_CONNECTION],
    ['host not found', NO_CONNECTION],
    ['', NO_CONNECTION],
    ['the port must be between 1024 and 65535', 'the port must be between 1024 and 65535'],
    ['null.json is missing', 'null.json is missing'],
    ['cannot open C:/Games/json/settings.txt', 'cannot open C:/Games/json/settings.txt'],
    ['Version 1.21.500 is not installed', 'Version 1.21.500 is not installed'],
    ['Launcher backend not available', 'Launcher backend not available'],
  ];
  for (const [text, expected] of cases) expect(niceErr(text, 'en'), text).toBe(expected);
  expect(niceErr(new Error('socket hang up'), 'de')).toBe('Gerade keine Verbindung - versuch es gleich nochmal.');
});

test('markup escapes every value, nested markup and lists included', () => {
  const name = `<img src=x onerror="alert('x')">&`;
  const markup = html`<b title="${name}">${name}</b>${[html`<i>${name}</i>`, 'a<b']}${null}${undefined}${false}`;
  expect(String(markup)).toBe(
    '<b title="&lt;img src=x onerror=&quot;alert(&#39;x&#39;)&quot;&gt;&amp;">&lt;img src=x onerror=&quot;alert(&#39;x&#39;)&quot;&gt;&amp;</b>' +
      '<i>&lt;img src=x onerror=&quot;alert(&#39;x&#39;)&quot;&gt;&amp;</i>a&lt;b',
  );
});

test('a purple accent becomes gold once, and a purple the user chose later stays', () => {
  const first = normalize({ accent: '#a259ff', play: '#8844ee', secondary: '#26262b' });
  expect(first).toMatchObject({ accent: DEFAULT.accent, play: DEFAULT.play, goldV1: 1, soundV2: 1, soundV3: 1 });

  // What the start does with the saved theme: lock it, apply it; the markers travel, so the next start keeps purple.
  const chosen = lockTheme({ ...first, accent: '#a259ff' });
  expect(chosen).toMatchObject({ accent: '#a259ff', goldV1: 1 });
  expect(normalize(chosen).accent).toBe('#a259ff');
  expect(normalize(lockTheme(normalize(chosen))).accent).toBe('#a259ff');
});

test('locking keeps the look and only the keys a user may change, of the right type', () => {
  const locked = lockTheme({ radius: 8, font: 'pixel', accent: 42, nametagColor: 'blue', speed: 1.5, hero3d: false });
  expect(locked).toMatchObject({ radius: 0, font: 'zorv', accent: ZORV.accent, nametagColor: 'white', speed: 1.5 });
  expect(locked.hero3d).toBe(false);
  expect(locked.preset).toBe('quarlix');
});

test('properties keep their ranges, fall back on bad colours and follow the brand', () => {
  const theme = { ...ZORV, speed: 5, radius: 40, fontSize: 30, bg: 'nonsense', accentTesmoor: ' 3FD26A ' };
  const gold = properties(theme, 'quarlix');
  expect(gold).toMatchObject({ '--speed': '2.5', '--radius': '24px', '--bg': DEFAULT.bg, '--accent': ZORV.accent });
  expect(fontSizeOf(theme)).toBe(18);
  expect(properties(theme, 'tesmoor')['--accent']).toBe('#3fd26a');
  expect(properties({ ...ZORV, accent: '#ffffff' }, 'quarlix')['--accent-text']).toBe('#111');
  expect(properties({ ...ZORV, speed: 0, radius: 'x' }, 'quarlix')).toMatchObject({
    '--speed': '1',
    '--radius': '0px',
  });
  expect(properties({ ...ZORV, accent: '#000000' }, 'quarlix')['--accent-2']).toBe('#000000');
});

class FakeStorage {
  values = new Map();
  get length() {
    return this.values.size;
  }
  key(i) {
    return [...this.values.keys()][i] ?? null;
  }
  getItem(k) {
    return this.values.has(k) ? this.values.get(k) : null;
  }
  setItem(k, v) {
    this.values.set(k, String(v));
  }
  removeItem(k) {
    this.values.delete(k);
  }
}

test('storage changes within 600 ms make one save of every mirrored key that fits', () => {
  const store = new FakeStorage();
  const timers = [];
  const sent = [];
  mirror(store, (values) => sent.push(values), { timers: { setTimeout: (f, ms) => timers.push([f, ms]) } });
  for (let i = 0; i < 10; i++) store.setItem('quarlix.lang', i % 2 ? 'de' : 'en');
  store.setItem('mirn.splash', 'data:image/png;base64,AAAA');
  store.setItem('mirn.huge', 'x'.repeat(65537));
  store.setItem('other', 'not ours');
  store.setItem('quarlix-brand', 'tesmoor');
  expect(timers.map(([, ms]) => ms)).toEqual([600]);
  timers[0][0]();
  expect(sent).toEqual([{ 'quarlix.lang': 'de', 'quarlix-brand': 'tesmoor' }]);
  store.removeItem('quarlix-brand');
  expect(collect(store)).toEqual({ 'quarlix.lang': 'de' });
  expect(timers).toHaveLength(2);
});

test('the update screen maps states to progress, steps and lines', () => {
  expect(updateProgress({ state: 'downloading', done: 0, total: 0 })).toBe(0.05);
  const half = { state: 'downloading', done: 5 * 1048576, total: 10 * 1048576 };
  expect(updateProgress(half)).toBeCloseTo(0.35);
  expect(updateStep(updateProgress(half))).toBe(0);
  expect(updateLines(half, 0.35, 1048576)).toEqual({ size: '5.0 / 10.0 MB · 1.0 MB/s', time: 'about 5 s left' });
  expect(updateLines({ state: 'downloading', done: 2097152, total: 0 }, 0.05, 0).size).toBe('2.0 MB');
  expect(updateStep(0.7)).toBe(1);
  expect(updateLines({ state: 'verifying', total: 10 * 1048576 }, 0.7, 0).size).toBe('10.0 MB · checking the file…');
  expect(updateLines({ state: 'ready', total: 0 }, 1, 0)).toEqual({ size: 'Checksum OK', time: 'restarting now' });
  expect(['error', 'latest', 'junk'].map((state) => updateProgress({ state }))).toEqual([0, 0, 0]);
});

test('times ago and short numbers', () => {
  const now = Date.UTC(2026, 0, 10);
  const minutes = (m) => now - m * 60000;
  const cases = [
    [0, 'Never played', 'never'],
    [minutes(1), 'Just now', 'just now'],
    [minutes(59), '59 minutes ago', '59 min'],
    [minutes(60), '1 hour ago', '1 h'],
    [minutes(23 * 60 + 59), '23 hours ago', '23 h'],
    [minutes(24 * 60), 'Yesterday', '1 d'],
    [minutes(3 * 24 * 60), '3 days ago', '3 d'],
  ];
  for (const [time, long, short] of cases) expect([ago(time, now), agoShort(time, now)]).toEqual([long, short]);
  expect([999, 1500, 1_250_000, 12_500_000, null].map(fmtNum)).toEqual(['999', '1K', '1.3M', '13M', '0']);
});

test('design units cover whole screen pixels at every ratio', () => {
  expect(designUnits(1)).toEqual({
    '--u': '3px',
    '--u3': '9px',
    '--l1': '1px',
    '--l2': '2px',
    '--sq': '10px',
    '--sq8': '8px',
    '--pc-btn': '12.8px',
    '--pc-big': '19.2px',
    '--pc-h1': '25.6px',
    '--pc-h2': '19.2px',
  });
  const at125 = designUnits(1.25);
  // 3 * 1.25 = 3.75 screen pixels rounds to 4, so a unit is 4 / 1.25 px; the font rounds its halves down.
  expect([at125['--u'], at125['--u3'], at125['--l1'], at125['--pc-btn']]).toEqual([
    '3.2px',
    '9.6px',
    '0.8px',
    '10.24px',
  ]);
});

test('the status bar claims "up to date" only after a check that said so', () => {
  const cases = [
    [{ state: 'latest', current: '1.2.0' }, { kind: 'latest' }],
    [
      { state: 'ready', version: '1.3.0' },
      { kind: 'ready', version: '1.3.0' },
    ],
    [
      { state: 'downloading', version: '1.3.0' },
      { kind: 'downloading', version: '1.3.0' },
    ],
    [{ state: 'error', error: 'HTTP 503' }, { kind: 'plain' }],
    [{ state: 'available', version: '1.3.0' }, { kind: 'plain' }],
    [{ state: 'dev' }, { kind: 'plain' }],
    [undefined, { kind: 'plain' }],
  ];
  for (const [update, shown] of cases) expect(versionState(update), JSON.stringify(update)).toEqual(shown);
});

// The pages share one table of German texts, so a key that two pages translate differently shows one page the
// other's word: a "Play" button that read "Abspielen", a "Cancel" that read "Zurückziehen". A text written straight
// into a toast or a translated attribute needs its entry too, or it stays English on a German page.
test('every English text has one German text across all the pages', async () => {
  const web = join(import.meta.dirname, '../../web');
  const sources = readdirSync(web, { recursive: true }).map(String);
  const files = sources.filter((name) => name.split(/[\\/]/).at(-1) === 'de.js');
  expect(files.length).toBeGreaterThan(10);
  const seen = new Map();
  for (const file of files) {
    for (const [english, german] of Object.entries((await import(join(web, file))).default)) {
      seen.set(english, new Set([...(seen.get(english) ?? []), german]));
    }
  }
  expect(
    [...seen].filter(([, germans]) => germans.size > 1).map(([english, germans]) => [english, ...germans]),
  ).toEqual([]);

  // Literal texts only: a toast's first argument, the translated attributes of markup, and the text of an element
  // of markup that stands alone between two tags (a divider's "NEW") unless the element is left untranslated.
  const attributes = new RegExp(`\\s(?:${ATTRIBUTES.join('|')})="([^"$]*)"`, 'g');
  const toasts = /\btoast\(\s*(['"`])((?:(?!\1)[^\\$])*)\1/g;
  const between = /<[a-z][\w-]*((?:[^<>"`]|"[^"]*")*)>([^<>`$]*\p{L}[^<>`$]*)<\/?[a-z]/gu;
  const translated = (text) => seen.has(text) || PATTERNS.some(([pattern]) => pattern.test(text));
  const missing = [];
  // The relative times and durations of these helpers are English: in a line that picks its German they must pass
  // through the language table, or "Zuletzt gesehen 1 hour ago" and "endet in 8d 23h" stand on a German page.
  const english = /(?<![\w.])(?:ago|agoShort|timeLeft)\(/;
  const mixed = [];
  for (const file of sources.filter((name) => name.endsWith('.js') && !files.includes(name))) {
    const source = readFileSync(join(web, file), 'utf8');
    const markup = source.includes('html`')
      ? [...source.matchAll(between)].filter((m) => !m[1].includes('data-no-i18n')).map((m) => m[2])
      : [];
    const texts = [...source.matchAll(attributes)]
      .map((m) => m[1])
      .concat([...source.matchAll(toasts)].map((m) => m[2]))
      .concat(markup.map((text) => text.replace(/\s+/g, ' ').replaceAll('&amp;', '&')));
    for (const text of texts.map((t) => t.trim())) {
      if (/\p{L}/u.test(text) && !translated(text)) missing.push(`${file}: ${text}`);
    }
    for (const line of source.split('\n'))
      if (/\bpick\(/.test(line) && english.test(line.replace(/\btr\((?:ago|agoShort|timeLeft)\(/g, '')))
        mixed.push(`${file}: ${line.trim()}`);
  }
  // Texts of the page's own tables reach the markup as values, and are swapped there as any other text.
  for (const text of new Set(SETUPS.flatMap((s) => [s.tag, ...s.mods.map((m) => m.text)])))
    if (text && !translated(text)) missing.push(`setup_rules.js: ${text}`);
  expect(missing).toEqual([]);
  expect(mixed).toEqual([]);
});

test('counts take the thousands separators of the page language', () => {
  const shown = globalThis.document;
  try {
    for (const [language, texts] of [
      ['en', ['1,500', '12,345,678', '0', '2.5']],
      ['de', ['1.500', '12.345.678', '0', '2,5']],
    ]) {
      globalThis.document = { documentElement: { lang: language } };
      expect([1500, 12345678, 'x', 2.5].map(fmtCount)).toEqual(texts);
    }
  } finally {
    globalThis.document = shown;
  }
});

test('a press acts once while its request runs, a newer request makes the older reply stale, and the last choice stands', async () => {
  const { inTurn, isBusy, latest, movedOn, once } = await import('../../web/shell/requests.js');
  let release;
  let runs = 0;
  const first = once('create', () => {
    runs++;
    return new Promise((resolve) => {
      release = resolve;
    });
  });
  expect(await once('create', () => runs++)).toBeUndefined();
  expect([runs, isBusy('create')]).toEqual([1, true]);
  release('made');
  expect(await first).toBe('made');
  await new Promise((resolve) => setTimeout(resolve));
  expect(isBusy('create')).toBe(false);
  await expect(once('create', () => Promise.reject(new Error('refused')))).rejects.toThrow('refused');
  await new Promise((resolve) => setTimeout(resolve));
  expect(await once('create', () => 'again')).toBe('again');

  const older = latest('search');
  const newer = latest('search');
  expect([older(), newer()]).toEqual([true, false]);
  let account = 'a';
  const moved = movedOn(() => account);
  expect(moved()).toBe(false);
  account = 'b';
  expect(moved()).toBe(true);

  const order = [];
  let end;
  const held = inTurn(
    'equip',
    () => {
      order.push('one');
      return new Promise((_, reject) => {
        end = reject;
      });
    },
    { replaces: true },
  );
  const skipped = inTurn('equip', () => order.push('two'), { replaces: true });
  const last = inTurn(
    'equip',
    (replaced) => {
      order.push('three');
      return replaced();
    },
    { replaces: true },
  );
  await new Promise((resolve) => setTimeout(resolve));
  end(new Error('refused'));
  await expect(held).rejects.toThrow('refused');
  expect([await skipped, await last, order]).toEqual([undefined, false, ['one', 'three']]);
});

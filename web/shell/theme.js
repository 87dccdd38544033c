// The theme engine: a theme object becomes custom properties, body classes and the root font size. It runs in the
// document head for the first paint, so it keeps to itself; later modules reach the same engine through `Theme`.

export const DEFAULT = {
  preset: 'modern',
  accent: '#ffc359',
  accentTesmoor: '#3fd26a',
  secondary: '#26262b',
  bg: '#050506',
  side: '#161618',
  panel: '#111113',
  card: '#1a1a1d',
  text: '#f2f2f5',
  muted: '#9a9aa3',
  play: '#22b14c',
  danger: '#e5484d',
  font: 'modern',
  fontSize: 14,
  radius: 12,
  buttonStyle: 'modern',
  sidebar: 'icons',
  windowButtons: 'pixel',
  clickAnim: 'ripple',
  hoverAnim: 'lift',
  background: 'stars',
  sound: 'none',
  hoverSound: false,
  volume: 0.3,
  speed: 1,
  animations: true,
  hero3d: true,
  autoWave: true,
  aurora: true,
};

export const ZORV = {
  ...DEFAULT,
  preset: 'quarlix',
  accent: '#e8b85e',
  secondary: '#171717',
  bg: '#0a0a0a',
  side: '#0d0d0d',
  panel: '#121212',
  card: '#171717',
  text: '#ececec',
  muted: '#8a8a8a',
  play: '#b88e3f',
  font: 'zorv',
  radius: 0,
  buttonStyle: 'zorv',
  sidebar: 'zorv',
  windowButtons: 'zorv',
  clickAnim: 'press',
  hoverAnim: 'none',
  background: 'zorv',
  nametagColor: 'white',
};

export const PRESETS = { quarlix: { ...ZORV, name: 'Quarlix' } };

export const THEME_KEYS = [
  'accent',
  'accentTesmoor',
  'sound',
  'volume',
  'speed',
  'hoverSound',
  'animations',
  'hero3d',
  'aurora',
  'nametagColor',
];
export const NAMETAG_COLORS = ['white', 'red', 'green', 'yellow', 'purple'];

const COLOR = /^#?([0-9a-f]{6})$/i;

export function parseColor(value) {
  const match = typeof value === 'string' && COLOR.exec(value.trim());
  if (!match) return null;
  const n = Number.parseInt(match[1], 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

const hex = (rgb) => `#${rgb.map((c) => c.toString(16).padStart(2, '0')).join('')}`;
const clamp = (value, low, high) => Math.min(high, Math.max(low, value));

/** Per channel a + (b - a) * t, rounded and kept to 0..255. */
export function mix(a, b, t) {
  const [x, y] = [parseColor(a), parseColor(b)];
  return hex(x.map((c, i) => clamp(Math.round(c + (y[i] - c) * t), 0, 255)));
}

export const luminance = ([r, g, b]) => (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;

export function isPurple(value) {
  const rgb = parseColor(value);
  if (!rgb) return false;
  const [r, g, b] = rgb;
  const high = Math.max(r, g, b);
  const low = Math.min(r, g, b);
  if (high - low < 40) return false;
  const d = high - low;
  let hue;
  if (high === r) hue = ((g - b) / d) % 6;
  else if (high === g) hue = (b - r) / d + 2;
  else hue = (r - g) / d + 4;
  hue = (hue * 60 + 360) % 360;
  return hue >= 230 && hue <= 320;
}

/** Steps 1 to 3 of an apply: defaults, the one-time markers and the rules that always hold. */
export function normalize(theme) {
  const t = { ...DEFAULT, ...(theme && typeof theme === 'object' ? theme : {}) };
  if (t.soundV2 === undefined) {
    t.sound = 'none';
    t.soundV2 = 1;
  }
  if (t.soundV3 === undefined) t.soundV3 = 1;
  if (t.goldV1 === undefined) {
    t.goldV1 = 1;
    for (const key of ['accent', 'play', 'secondary']) if (isPurple(t[key])) t[key] = DEFAULT[key];
  }
  t.sound = 'none';
  t.hoverSound = false;
  if (t.buttonStyle === 'voxel') t.buttonStyle = 'pixel';
  if (t.background === 'world') t.background = 'stars';
  return t;
}

const jsonType = (value) => (value === null ? 'null' : Array.isArray(value) ? 'array' : typeof value);

/**
 * The Zorv look with the keys a user may change taken from the theme. The one-time markers travel along, so that a
 * purple accent the user chose is not reset to gold again at the next start.
 */
export function lockTheme(theme) {
  const given = theme && typeof theme === 'object' ? theme : {};
  const locked = { ...ZORV, preset: 'quarlix' };
  for (const key of THEME_KEYS) {
    if (key in given && jsonType(given[key]) === jsonType(ZORV[key])) locked[key] = given[key];
  }
  if (!NAMETAG_COLORS.includes(locked.nametagColor)) locked.nametagColor = 'white';
  for (const marker of ['soundV2', 'soundV3', 'goldV1']) if (marker in given) locked[marker] = given[marker];
  return locked;
}

const color = (value, key) => (parseColor(value) ? hex(parseColor(value)) : DEFAULT[key]);
const numberOr = (value, fallback) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

/** The custom properties of a theme for a brand. */
export function properties(theme, brand) {
  const accent = color(brand === 'tesmoor' ? theme.accentTesmoor : theme.accent, 'accent');
  const c = Object.fromEntries(
    ['bg', 'side', 'panel', 'card', 'text', 'muted', 'secondary', 'play', 'danger'].map((k) => [k, color(theme[k], k)]),
  );
  const speed = numberOr(theme.speed, 1) || 1;
  return {
    '--accent': accent,
    '--accent-tesmoor': color(theme.accentTesmoor, 'accentTesmoor'),
    '--accent-2': mix(accent, '#000000', 0.25),
    '--accent-bg': `rgb(${parseColor(accent).join(' ')} / 0.16)`,
    '--accent-fill': mix(accent, c.bg, 0.72),
    '--accent-text': luminance(parseColor(accent)) > 0.7 ? '#111' : '#fff',
    '--bg': c.bg,
    '--side': c.side,
    '--panel': c.panel,
    '--card': c.card,
    '--text': c.text,
    '--muted': c.muted,
    '--secondary': c.secondary,
    '--card-2': mix(c.card, '#ffffff', 0.05),
    '--line': mix(c.card, '#ffffff', 0.08),
    '--line-2': mix(c.card, '#ffffff', 0.14),
    '--dim': mix(c.muted, c.bg, 0.35),
    '--green': c.play,
    '--green-line': mix(c.play, '#ffffff', 0.35),
    '--red': c.danger,
    '--radius': `${clamp(numberOr(theme.radius, 0), 0, 24)}px`,
    '--speed': String(clamp(speed, 0.4, 2.5)),
  };
}

export const fontSizeOf = (theme) => clamp(numberOr(theme.fontSize, 14), 12, 18);

const CLASS_PREFIXES = /^(bs-|sb-|wb-|bg-|hv-|font-)/;

function bodyClasses(body, theme, brand) {
  for (const name of [...body.classList])
    if (CLASS_PREFIXES.test(name) || name === 'no-anim') body.classList.remove(name);
  body.classList.add(
    `bs-${theme.buttonStyle}`,
    `sb-${theme.sidebar}`,
    `wb-${theme.windowButtons}`,
    `bg-${theme.background}`,
    `hv-${theme.hoverAnim}`,
    `font-${theme.font}`,
  );
  body.classList.toggle('theme-compact', theme.preset === 'compact');
  body.classList.toggle('design-zorv', theme.buttonStyle === 'zorv');
  if (theme.animations === false) body.classList.add('no-anim');
  body.classList.toggle('aurora', theme.aurora !== false);
  body.dataset.brand = brand;
}

function storage(action) {
  try {
    return action(window.localStorage);
  } catch {
    return null;
  }
}

function createEngine() {
  let current = { ...ZORV };
  let brand = 'quarlix';

  const apply = (theme, options = {}) => {
    current = normalize(theme);
    const root = document.documentElement;
    for (const [name, value] of Object.entries(properties(current, brand))) root.style.setProperty(name, value);
    const size = `${fontSizeOf(current)}px`;
    root.style.fontSize = size;
    if (document.body) {
      document.body.style.fontSize = size;
      bodyClasses(document.body, current, brand);
    }
    storage((s) => s.setItem('quarlix-theme', JSON.stringify(current)));
    if (!options.silent) document.dispatchEvent(new CustomEvent('themechange', { detail: current }));
    return current;
  };

  const isCustom = (theme = current) => {
    const preset = PRESETS[theme?.preset];
    if (!preset) return true;
    return Object.keys(DEFAULT).some((k) => k !== 'preset' && JSON.stringify(theme[k]) !== JSON.stringify(preset[k]));
  };

  const engine = {
    DEFAULT,
    ZORV,
    PRESETS,
    apply,
    isCustom,
    setBrand(value) {
      brand = value === 'tesmoor' ? 'tesmoor' : 'quarlix';
      storage((s) => s.setItem('quarlix-brand', brand));
      apply(current);
    },
    // The launcher makes no sounds; the hooks stay so that callers need no checks.
    play() {},
    ui() {},
    get current() {
      return current;
    },
    get brand() {
      return brand;
    },
  };

  // First paint: the cached theme when it names a known preset, else the Zorv look.
  const cachedBrand = storage((s) => s.getItem('quarlix-brand'));
  brand = cachedBrand === 'tesmoor' ? 'tesmoor' : 'quarlix';
  const cached = storage((s) => JSON.parse(s.getItem('quarlix-theme') || 'null'));
  current = cached && typeof cached === 'object' && PRESETS[cached.preset] ? { ...DEFAULT, ...cached } : { ...ZORV };
  for (const [name, value] of Object.entries(properties(normalize(current), brand))) {
    document.documentElement.style.setProperty(name, value);
  }
  const paint = () => apply(current, { silent: true });
  if (document.body) paint();
  else document.addEventListener('DOMContentLoaded', paint, { once: true });
  return engine;
}

function sharedEngine() {
  if (typeof window === 'undefined') return null;
  if (!window.Theme) window.Theme = createEngine();
  return window.Theme;
}

export const Theme = sharedEngine();

// Small helpers shared by every page.
import { html } from './html.js';
import { tr } from './i18n.js';
import { S } from './state.js';

export const $ = (selector, root = document) => root.querySelector(selector);
export const $$ = (selector, root = document) => [...root.querySelectorAll(selector)];

/** An icon of the sprite as markup. */
export const icon = (name, cls = '') =>
  html`<svg class="ico ${cls}" aria-hidden="true" focusable="false"><use href="#i-${name}"></use></svg>`;

export function fmtNum(value) {
  const n = Number(value ?? 0) || 0;
  if (Math.abs(n) >= 1e6) return `${(n / 1e6).toFixed(Math.abs(n) < 1e7 ? 1 : 0)}M`;
  if (Math.abs(n) >= 1e3) return `${Math.floor(n / 1e3)}K`;
  return String(n);
}

/** A count with the page language's thousands separators: "1,500" in English, "1.500" in German. */
export const fmtCount = (value) =>
  new Intl.NumberFormat(lang() === 'de' ? 'de-DE' : 'en-US', { maximumFractionDigits: 2 }).format(Number(value) || 0);

export function fmtDate(value) {
  const date = value instanceof Date ? value : new Date(value);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleDateString('de-CH');
}

const AGO = {
  long: ['Never played', 'Just now', (m) => `${m} minutes ago`, '1 hour ago', (h) => `${h} hours ago`, 'Yesterday'],
  short: ['never', 'just now', (m) => `${m} min`, '1 h', (h) => `${h} h`, '1 d'],
};

function agoIn(words, time, now) {
  const [never, justNow, minutes, oneHour, hours, yesterday] = words;
  if (!time) return never;
  const m = Math.floor((now - time) / 60000);
  if (m < 60) return m <= 1 ? justNow : minutes(m);
  const h = Math.floor(m / 60);
  if (h < 24) return h === 1 ? oneHour : hours(h);
  const d = Math.floor(h / 24);
  if (d === 1) return yesterday;
  return words === AGO.short ? `${d} d` : `${d} days ago`;
}

/** How long ago a Unix-millisecond time was, in the page's English (German comes from the language table). */
export const ago = (time, now = Date.now()) => agoIn(AGO.long, time, now);
export const agoShort = (time, now = Date.now()) => agoIn(AGO.short, time, now);
/** `ago` in the page language, for a line that is built from it and so is not looked up as a whole. */
export const agoText = (time, now = Date.now()) => tr(ago(time, now));

export const packLogo = () => 'brand/mirn-mark.png';

/** The avatar service comes from the program's deployment values; without one the mark stands in. */
export function head(name, size = 48) {
  const service = S?.avatarUrl;
  if (!name || !service) return packLogo();
  return `${service.replace(/\/+$/, '')}/avatar/${encodeURIComponent(name)}/${size}`;
}

export const profile = (id) => S?.config?.profiles?.find((p) => p.id === id);

export const playerName = () => S?.account?.name || S?.officialName || S?.chat?.name || '';

export const brand = () => (S?.config?.brand === 'tesmoor' ? 'tesmoor' : 'quarlix');

/** The page language, for texts built from values. */
export const lang = () => (document.documentElement.lang === 'de' ? 'de' : 'en');
export const pick = (en, de) => (lang() === 'de' ? de : en);

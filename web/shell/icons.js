// The icon sprite: line icons from the open icon set, our own mode icons beside them, and our own pixel window
// buttons.

import i61 from 'lucide-static/icons/arrow-right.svg';
import i40 from 'lucide-static/icons/axe.svg';
import i24 from 'lucide-static/icons/bell.svg';
import i2 from 'lucide-static/icons/box.svg';
import i21 from 'lucide-static/icons/chart-column.svg';
import i27 from 'lucide-static/icons/check.svg';
import i32 from 'lucide-static/icons/chevron-down.svg';
import i62 from 'lucide-static/icons/circle-help.svg';
import i35 from 'lucide-static/icons/clock.svg';
import i36 from 'lucide-static/icons/coins.svg';
import i68 from 'lucide-static/icons/copy.svg';
import i55 from 'lucide-static/icons/cpu.svg';
import i45 from 'lucide-static/icons/crown.svg';
import i63 from 'lucide-static/icons/database.svg';
import i15 from 'lucide-static/icons/download.svg';
import i34 from 'lucide-static/icons/external-link.svg';
import i47 from 'lucide-static/icons/film.svg';
import i29 from 'lucide-static/icons/flag.svg';
import i43 from 'lucide-static/icons/flame.svg';
import i16 from 'lucide-static/icons/folder.svg';
import i5 from 'lucide-static/icons/gift.svg';
import i58 from 'lucide-static/icons/globe.svg';
import i56 from 'lucide-static/icons/hard-drive.svg';
import i42 from 'lucide-static/icons/heart.svg';
import i0 from 'lucide-static/icons/house.svg';
import i48 from 'lucide-static/icons/image.svg';
import i26 from 'lucide-static/icons/info.svg';
import i54 from 'lucide-static/icons/keyboard.svg';
import i11 from 'lucide-static/icons/layers.svg';
import i1 from 'lucide-static/icons/layout-grid.svg';
import i22 from 'lucide-static/icons/list.svg';
import i57 from 'lucide-static/icons/lock.svg';
import i66 from 'lucide-static/icons/log-out.svg';
import i9 from 'lucide-static/icons/message-square.svg';
import i65 from 'lucide-static/icons/monitor.svg';
import i6 from 'lucide-static/icons/music.svg';
import i46 from 'lucide-static/icons/package.svg';
import i25 from 'lucide-static/icons/palette.svg';
import i51 from 'lucide-static/icons/pencil.svg';
import i41 from 'lucide-static/icons/pickaxe.svg';
import i50 from 'lucide-static/icons/pin.svg';
import i13 from 'lucide-static/icons/play.svg';
import i17 from 'lucide-static/icons/plus.svg';
import i33 from 'lucide-static/icons/refresh-cw.svg';
import i64 from 'lucide-static/icons/rocket.svg';
import i59 from 'lucide-static/icons/scroll-text.svg';
import i14 from 'lucide-static/icons/search.svg';
import i8 from 'lucide-static/icons/server.svg';
import i12 from 'lucide-static/icons/settings.svg';
import i39 from 'lucide-static/icons/shield.svg';
import i3 from 'lucide-static/icons/shirt.svg';
import i4 from 'lucide-static/icons/shopping-bag.svg';
import i10 from 'lucide-static/icons/sliders-horizontal.svg';
import i30 from 'lucide-static/icons/smile.svg';
import i60 from 'lucide-static/icons/sparkles.svg';
import i67 from 'lucide-static/icons/square-stop.svg';
import i7 from 'lucide-static/icons/star.svg';
import i37 from 'lucide-static/icons/sword.svg';
import i38 from 'lucide-static/icons/swords.svg';
import i44 from 'lucide-static/icons/target.svg';
import i23 from 'lucide-static/icons/terminal.svg';
import i49 from 'lucide-static/icons/trash-2.svg';
import i52 from 'lucide-static/icons/triangle-alert.svg';
import i20 from 'lucide-static/icons/trophy.svg';
import i18 from 'lucide-static/icons/user.svg';
import i19 from 'lucide-static/icons/users.svg';
import i28 from 'lucide-static/icons/video.svg';
import i53 from 'lucide-static/icons/wifi-off.svg';
import i31 from 'lucide-static/icons/x.svg';
import { PVP } from './pvp_icons.js';

const LINE = {
  home: i0,
  grid: i1,
  box: i2,
  shirt: i3,
  bag: i4,
  gift: i5,
  music: i6,
  star: i7,
  server: i8,
  chat: i9,
  sliders: i10,
  layers: i11,
  gear: i12,
  play: i13,
  search: i14,
  download: i15,
  folder: i16,
  plus: i17,
  user: i18,
  users: i19,
  trophy: i20,
  chart: i21,
  list: i22,
  terminal: i23,
  bell: i24,
  palette: i25,
  info: i26,
  check: i27,
  video: i28,
  flag: i29,
  smile: i30,
  x: i31,
  chevron: i32,
  refresh: i33,
  external: i34,
  clock: i35,
  coins: i36,
  sword: i37,
  swords: i38,
  shield: i39,
  axe: i40,
  pickaxe: i41,
  heart: i42,
  flame: i43,
  target: i44,
  crown: i45,
  package: i46,
  film: i47,
  image: i48,
  trash: i49,
  pin: i50,
  edit: i51,
  alert: i52,
  offline: i53,
  keyboard: i54,
  cpu: i55,
  disk: i56,
  lock: i57,
  globe: i58,
  log: i59,
  sparkles: i60,
  arrow: i61,
  help: i62,
  database: i63,
  rocket: i64,
  monitor: i65,
  logout: i66,
  stop: i67,
  copy: i68,
};

// Window buttons are drawn on a 10-unit grid with whole squares, so they stay crisp at every scale.
const WINDOW = {
  'w-min': '<rect x="1" y="7" width="8" height="2"/>',
  'w-max': '<path d="M1 1h8v8H1zM3 4v3h4V4z" fill-rule="evenodd"/>',
  'w-restore': '<path d="M3 1h6v6H7V3H3zM1 4h5v5H1zM2.5 6v1.5h2V6z" fill-rule="evenodd"/>',
  'w-full': '<path d="M1 1h3v2H3v1H1zM6 1h3v3H7V3H6zM1 6h2v1h1v2H1zM7 6h2v3H6V7h1z"/>',
  'w-unfull': '<path d="M3 1h1v3H1V3h2zM6 1h1v2h2v1H6zM1 6h3v3H3V7H1zM6 6h3v1H7v2H6z"/>',
  'w-close': '<path d="M1 1h2v1h1v1h2V2h1V1h2v2H8v1H7v2h1v1h1v2H7V8H6V7H4v1H3v1H1V7h1V6h1V4H2V3H1z"/>',
};

const inner = (svg) =>
  svg
    .replace(/<!--[\s\S]*?-->/g, '')
    .replace(/^[\s\S]*?<svg[^>]*>/, '')
    .replace(/<\/svg>\s*$/, '');

/** The sprite's markup: our own constant text, never a value from outside. */
export function spriteMarkup() {
  const line = Object.entries(LINE).map(
    ([name, svg]) => `<symbol id="i-${name}" viewBox="0 0 24 24">${inner(svg)}</symbol>`,
  );
  const own = Object.entries(PVP).map(([name, body]) => `<symbol id="i-${name}" viewBox="0 0 24 24">${body}</symbol>`);
  const win = Object.entries(WINDOW).map(([id, body]) => `<symbol id="${id}" viewBox="0 0 10 10">${body}</symbol>`);
  return `<svg xmlns="http://www.w3.org/2000/svg" class="sprite" aria-hidden="true">${line.join('')}${own.join('')}${win.join('')}</svg>`;
}

export const ICON_NAMES = [...Object.keys(LINE), ...Object.keys(PVP)];

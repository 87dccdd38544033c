// The console window of one running game: its log, its numbers and how it ended.
import { gameLogFeed } from '#shell/game_log.js';
import { render, trusted } from '#shell/html.js';
import { addTexts, startLanguages, tr } from '#shell/i18n.js';
import { spriteMarkup } from '#shell/icons.js';
import { once } from '#shell/requests.js';
import { call, on, receive } from '#shell/rpc.js';
import deTexts from './pages/console/de.js';
import {
  classify,
  cpuPercent,
  exportName,
  exportText,
  keep,
  MAX_LINES,
  memoryText,
  playTime,
  railOf,
  railSlots,
  tag,
  visible,
} from './pages/console/rules.js';

const COUNTDOWN_SECONDS = 30;
const NO_DRAG = 'button, a, input, label, pre, .cw-view, [contenteditable], select, textarea';

const state = {
  lines: [],
  filter: 'all',
  search: '',
  paused: false,
  autoscroll: true,
  ended: false,
  endedAt: 0,
  name: '',
  startedAt: Date.now(),
  maximized: false,
};

const $ = (id) => document.getElementById(id);
const quiet = (method, ...args) => call(method, ...args).catch(() => {});

window.__launcherEvent = receive;

function showNames() {
  const title = state.name ? `${state.name} - ${tr('Mirn Console')}` : tr('Mirn Console');
  $('cwTitle').textContent = title;
  document.title = title;
  if (!state.ended) $('cwPill').textContent = 'Running';
}

function rowOf(line) {
  const row = document.createElement('div');
  row.className = `con-row${line.level ? ` lvl-${line.level}` : ''}`;
  const source = document.createElement('span');
  source.className = `con-src src-${line.source}`;
  source.textContent = tag(line);
  const text = document.createElement('span');
  text.className = 'con-msg';
  text.textContent = line.text;
  row.append(source, text);
  return row;
}

const shownLines = () => state.lines.filter((l) => visible(l, state.filter, state.search));

function emptyRow() {
  const empty = document.createElement('p');
  empty.className = 'con-empty';
  empty.textContent = tr(state.lines.length ? 'No lines match.' : 'Waiting for Minecraft…');
  return empty;
}

function toEnd() {
  const view = $('cwView');
  if (state.autoscroll) view.scrollTop = view.scrollHeight;
}

function redraw() {
  const rows = shownLines().map(rowOf);
  $('cwView').replaceChildren(...(rows.length ? rows : [emptyRow()]));
  toEnd();
  for (const tab of document.querySelectorAll('[data-cw-tab]')) {
    const active = tab.dataset.cwTab === state.filter;
    tab.classList.toggle('active', active);
    tab.setAttribute('aria-selected', String(active));
  }
}

function addLines(raw) {
  const added = (Array.isArray(raw) ? raw : []).map(classify);
  if (!added.length) return;
  keep(state.lines, added);
  if (!state.ended) $('cwSub').textContent = 'Running';
  if (state.paused) return;
  const view = $('cwView');
  const rows = added.filter((l) => visible(l, state.filter, state.search)).map(rowOf);
  if (!rows.length) return;
  view.querySelector('.con-empty')?.remove();
  view.append(...rows);
  while (view.childElementCount > MAX_LINES) view.firstElementChild.remove();
  toEnd();
}

const log = gameLogFeed(
  (_profile, lines) => addLines(lines),
  () => call('gameLog'),
);

function tickTime() {
  $('cwTime').textContent = playTime(state.startedAt, state.ended ? state.endedAt : Date.now());
}

function showCpu(cpu) {
  const percent = cpuPercent(cpu);
  const el = $('cwCpu');
  if (percent === null) {
    el.textContent = '--';
    return;
  }
  // The pixel font has no percent sign.
  const sign = document.createElement('span');
  sign.className = 'cw-percent';
  sign.textContent = '%';
  el.replaceChildren(String(percent), sign);
}

async function pollStats() {
  if (state.ended) return;
  let stats;
  try {
    stats = await call('procStats');
  } catch {
    return;
  }
  if (state.ended || !stats) return;
  showCpu(stats.cpu);
  $('cwMem').textContent = memoryText(stats.mem);
  const bridge = typeof stats.bridge === 'string' && stats.bridge ? stats.bridge : '--';
  $('cwBridge').textContent = bridge;
  $('cwBridge').title = bridge;
}

// The countdown after a crash starts only once the user can have seen the window.
const countdown = { armed: false, started: false, stopped: false, left: COUNTDOWN_SECONDS, timer: 0, hover: false };

function tick() {
  const text = $('cwCountdown');
  if (countdown.stopped || !countdown.started) {
    text.textContent = '';
    return;
  }
  if (!countdown.hover) countdown.left -= 1;
  text.textContent = countdown.hover ? tr('Closing paused') : `${tr('Closes in')} ${Math.max(0, countdown.left)} s`;
  if (countdown.left <= 0) {
    clearInterval(countdown.timer);
    quiet('win', 'close');
  }
}

function startCountdown() {
  if (!countdown.armed || countdown.started || countdown.stopped) return;
  countdown.started = true;
  tick();
  countdown.timer = setInterval(tick, 1000);
}

function armCountdown() {
  countdown.armed = true;
  if (document.hasFocus()) startCountdown();
}

function gameEnded(data) {
  state.ended = true;
  state.endedAt = Date.now();
  tickTime();
  $('cwCpu').textContent = '--';
  $('cwMem').textContent = '--';
  $('cwExit').textContent = typeof data?.exitCode === 'number' ? String(data.exitCode) : '--';
  const crash = data?.crash === true;
  const sub = $('cwSub');
  // Only a clean exit code reads as normal; any other one without a crash report is just an exit.
  sub.textContent = crash ? 'Crashed' : data?.exitCode === 0 ? 'Exited normally' : 'Exited';
  sub.classList.toggle('crashed', crash);
  $('cwPill').textContent = crash ? 'Crashed' : 'Exited';
  $('cwPill').classList.toggle('crashed', crash);
  $('cwStop').disabled = true;
  $('cwStopLabel').textContent = 'Stop';
  if (!crash) return;
  $('cwEndbar').hidden = false;
  armCountdown();
}

let stopArmed = 0;
function stopClicked() {
  if (state.ended) return;
  const label = $('cwStopLabel');
  if (stopArmed) {
    clearTimeout(stopArmed);
    stopArmed = 0;
    label.textContent = 'Stop';
    once('stop', () =>
      call('stopGame').catch((error) => {
        // A refused stop says so on its button, with the core's reason, and the game goes on.
        if (state.ended) return;
        label.textContent = 'Not stopped';
        $('cwStop').title = error.message;
        setTimeout(() => {
          if (!state.ended && !stopArmed) label.textContent = 'Stop';
          $('cwStop').removeAttribute('title');
        }, 3000);
      }),
    );
    return;
  }
  label.textContent = 'Sure?';
  stopArmed = setTimeout(() => {
    stopArmed = 0;
    if (!state.ended) label.textContent = 'Stop';
  }, 3000);
}

async function copyLines() {
  try {
    await navigator.clipboard.writeText(exportText(shownLines()));
  } catch {
    return;
  }
  const label = $('cwCopyLabel');
  label.textContent = 'Copied';
  setTimeout(() => (label.textContent = 'Copy'), 1200);
}

function exportLines() {
  const address = URL.createObjectURL(new Blob([exportText(shownLines())], { type: 'text/plain;charset=utf-8' }));
  const link = document.createElement('a');
  link.href = address;
  link.download = exportName();
  link.click();
  setTimeout(() => URL.revokeObjectURL(address), 1000);
}

function setMaximizedLook(on) {
  state.maximized = on;
  document.body.classList.toggle('maximized', on);
  const button = $('cwMax');
  const label = on ? 'Restore' : 'Maximize';
  button.dataset.tip = label;
  button.setAttribute('aria-label', label);
  button.querySelector('use').setAttribute('href', on ? '#w-restore' : '#w-max');
}

function toggleMaximize() {
  quiet('win', 'maximize');
  setMaximizedLook(!state.maximized);
}

function wireWindow() {
  $('cwMin').addEventListener('click', () => quiet('win', 'minimize'));
  $('cwMax').addEventListener('click', toggleMaximize);
  $('cwClose').addEventListener('click', () => quiet('win', 'close'));
  $('cwTitlebar').addEventListener('dblclick', (event) => {
    if (!event.target.closest(NO_DRAG)) toggleMaximize();
  });
  const drag = (event, needsNoSelection) => {
    if (event.button !== 0 || event.target.closest(NO_DRAG)) return;
    if (needsNoSelection && String(window.getSelection?.() ?? '')) return;
    if (event.detail > 1) return;
    quiet('win', 'drag');
  };
  $('cwTitlebar').addEventListener('mousedown', (event) => drag(event, false));
  $('cwHead').addEventListener('mousedown', (event) => drag(event, true));
  for (const strip of document.querySelectorAll('.cw-edge')) {
    strip.addEventListener('mousedown', (event) => {
      if (event.button === 0) quiet('win', 'resize', Number(strip.dataset.edge));
    });
  }
  on('window', (data) => setMaximizedLook(data?.maximized === true));
}

function wireLog() {
  for (const tab of document.querySelectorAll('[data-cw-tab]')) {
    tab.addEventListener('click', () => {
      state.filter = tab.dataset.cwTab;
      redraw();
    });
  }
  $('cwSearch').addEventListener('input', (event) => {
    state.search = event.target.value.trim().toLowerCase();
    redraw();
  });
  $('cwPause').addEventListener('change', (event) => {
    state.paused = event.target.checked;
    if (!state.paused) redraw();
  });
  $('cwAuto').addEventListener('change', (event) => {
    state.autoscroll = event.target.checked;
    toEnd();
  });
  $('cwView').addEventListener('scroll', () => {
    const view = $('cwView');
    state.autoscroll = view.scrollHeight - view.scrollTop - view.clientHeight < 30;
    $('cwAuto').checked = state.autoscroll;
  });
  // A smaller window must not read as the user scrolling up.
  new ResizeObserver(() => {
    if ($('cwAuto').checked) {
      state.autoscroll = true;
      toEnd();
    }
  }).observe($('cwView'));
  $('cwCopy').addEventListener('click', copyLines);
  $('cwExport').addEventListener('click', exportLines);
  $('cwStop').addEventListener('click', stopClicked);
}

function wireEndBar() {
  $('cwOpenCrash').addEventListener('click', () => quiet('openCrash'));
  $('cwEndClose').addEventListener('click', () => quiet('win', 'close'));
  $('cwKeep').addEventListener('click', () => {
    countdown.stopped = true;
    clearInterval(countdown.timer);
    $('cwCountdown').textContent = '';
    $('cwKeep').hidden = true;
  });
  window.addEventListener('focus', startCountdown);
  document.addEventListener('pointermove', startCountdown);
  document.documentElement.addEventListener('pointerenter', () => (countdown.hover = true));
  document.documentElement.addEventListener('pointerleave', () => (countdown.hover = false));
  document.addEventListener('pointerover', () => (countdown.hover = true));
}

function banner(slot) {
  const button = document.createElement('button');
  button.className = `cw-banner${slot.title ? '' : ' finished'}`;
  button.style.backgroundImage = `url("${encodeURI(slot.image)}")`;
  button.title = slot.title || slot.alt || '';
  if (slot.title) {
    const texts = document.createElement('span');
    texts.className = 'cw-banner-texts';
    const parts = [
      ['cw-kicker', slot.kicker],
      ['cw-banner-title', slot.title],
      ['cw-banner-sub', slot.subtitle],
      ['cw-cta', slot.cta || 'Open'],
    ];
    for (const [cls, text] of parts) {
      if (!text) continue;
      const part = document.createElement('span');
      part.className = cls;
      part.textContent = text;
      texts.append(part);
    }
    button.append(texts);
  }
  if (slot.url) button.addEventListener('click', () => quiet('openUrl', slot.url));
  return button;
}

async function startRail() {
  let rail;
  try {
    const response = await fetch('ads.json');
    rail = railOf(await response.json());
  } catch {
    rail = null;
  }
  if (!rail?.slots.length) {
    $('cwRail').hidden = true;
    return;
  }
  $('cwRailHeading').textContent = rail.heading;
  let rotation = 0;
  const fill = () => $('cwSlots').replaceChildren(...railSlots(rail.slots, rotation).map(banner));
  fill();
  if (rail.slots.length <= 3) return;
  setInterval(() => {
    [...$('cwSlots').children].forEach((slot, i) => {
      setTimeout(() => slot.classList.add('fading'), i * 180);
    });
    setTimeout(() => {
      rotation += 1;
      fill();
    }, 600);
  }, rail.period * 1000);
}

async function start() {
  addTexts(deTexts);
  render($('sprite'), trusted(spriteMarkup()));
  startLanguages();
  showNames();
  redraw();
  wireWindow();
  wireLog();
  wireEndBar();
  on('gameLog', log.event);
  log.catchUp('');
  on('gameEnded', gameEnded);
  setInterval(pollStats, 2000);
  setInterval(() => !state.ended && tickTime(), 1000);
  startRail();
  try {
    const info = await call('consoleInfo');
    state.name = typeof info?.name === 'string' ? info.name : '';
    if (Number(info?.startedAt)) state.startedAt = Number(info.startedAt);
    showNames();
    if (!state.ended) $('cwSub').textContent = 'Running';
  } catch {}
  pollStats();
}

start();

// The console page: the shown game's log and the launcher's, with filters, statistics and the game's status.
import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { tr } from '#shell/i18n.js';
import { go, registerLoader } from '#shell/navigation.js';
import { markBusy, once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { currentPage } from '#shell/state.js';
import { $, icon, pick, profile } from '#shell/util.js';
import { G, gameLogs, games, logLines, playEvents, playStart, showGame, shownGame, stopGame } from './play.js';
import { BADGE_LINE, clock, consoleRow, gameOf, lineLevel, lineShown } from './rules.js';

const MAX_ROWS = 4000;
const view = { tab: 'game', filter: 'all', search: '', chosen: '', badge: 0, paused: false, autoscroll: true };

const open = () => currentPage === 'console';
const body = () => $('#page-console > .page-body');
const nameOf = (id) => profile(id)?.name || id;

/** Profiles that have a game or a log in this page, in the order they appeared. */
function entries() {
  const ids = [...gameLogs.keys()].filter((id) => gameLogs.get(id).length);
  for (const g of games()) if (!ids.includes(g.profile)) ids.push(g.profile);
  return ids;
}

function shown() {
  const list = entries();
  if (view.chosen && list.includes(view.chosen)) return view.chosen;
  if (shownGame && list.includes(shownGame)) return shownGame;
  if (list.includes(G.profile)) return G.profile;
  return list[0] ?? shownGame ?? '';
}

const source = () => (view.tab === 'game' ? (gameLogs.get(shown()) ?? []) : logLines);

function rowElement(line) {
  const row = consoleRow(line, view.tab);
  const el = document.createElement('div');
  el.className = `con-row${row.level ? ` lvl-${row.level}` : ''}`;
  const src = document.createElement('span');
  src.className = `con-src src-${row.source.toLowerCase()}`;
  src.textContent = row.source;
  if (row.tip) src.title = row.tip;
  const msg = document.createElement('span');
  msg.className = 'con-msg';
  msg.textContent = row.message;
  el.append(src, msg);
  return el;
}

// The view itself is left out of the page walk, so its one text is translated here.
function emptyText() {
  if (source().length) return tr('No lines match the filter.');
  return tr(view.tab === 'game' ? 'Start Minecraft - its log shows up here live.' : 'Nothing logged yet.');
}

function toEnd(box) {
  if (view.autoscroll) box.scrollTop = box.scrollHeight;
}

function redrawView() {
  const box = $('#conView');
  if (!box) return;
  const lines = source().filter((l) => lineShown(l, view.filter, view.search));
  const rows = lines.slice(-MAX_ROWS).map(rowElement);
  if (!rows.length) {
    const empty = document.createElement('p');
    empty.className = 'con-empty';
    empty.textContent = emptyText();
    box.replaceChildren(empty);
  } else box.replaceChildren(...rows);
  toEnd(box);
}

function appendRows(lines) {
  const box = $('#conView');
  if (!box || !open() || view.paused) return;
  const kept = lines.filter((l) => lineShown(l, view.filter, view.search));
  if (!kept.length) return;
  box.querySelector('.con-empty')?.remove();
  box.append(...kept.map(rowElement));
  while (box.childElementCount > MAX_ROWS) box.firstElementChild.remove();
  toEnd(box);
}

let selectKey = '';
function redrawSelector() {
  const select = $('#conGame');
  if (!select) return;
  const list = entries();
  const current = shown();
  const key = JSON.stringify([list, current, list.map((id) => gameOf(G, id)?.state ?? ''), view.tab]);
  if (key === selectKey) return;
  selectKey = key;
  $('#conGameRow').hidden = list.length < 2 || view.tab !== 'game';
  render(
    select,
    html`${list.map(
      (id) =>
        html`<option value="${id}" ${id === current ? 'selected' : ''}>${nameOf(id)}${gameOf(G, id)?.state === 'running' ? ' ●' : ''}</option>`,
    )}`,
  );
}

function redrawStatus() {
  if (!body()?.querySelector('.con')) return;
  const id = shown();
  const game = gameOf(G, id);
  const state = game?.state === 'running' ? 'running' : game ? 'starting' : 'stopped';
  const dot = $('#conDot');
  dot.className = `dot ${state}`;
  const words = { running: ['RUNNING', 'LÄUFT'], starting: ['STARTING', 'STARTET'], stopped: ['STOPPED', 'GESTOPPT'] };
  $('#conState').textContent = pick(...words[state]);
  const starting = games().find((g) => g.state === 'starting');
  let sub = game?.state === 'running' ? 'Minecraft is running' : 'Not running';
  if (game && game.state !== 'running') sub = starting?.detail || 'Minecraft is starting…';
  const count = games().length;
  $('#conSub').textContent =
    count > 1 ? `${tr(sub)} · ${pick(`${count} games running`, `${count} Spiele laufen`)}` : sub;
  const stop = $('#conStop');
  stop.disabled = !game || !!game.stopping;
  // A stop on its way for the game shown takes no second press.
  if (stop.dataset.busy !== `stop:${id}`) {
    stop.dataset.busy = `stop:${id}`;
    markBusy(stop);
  }
  const lines = source();
  let warns = 0;
  let errors = 0;
  for (const l of lines) {
    const level = lineLevel(l);
    if (level === 'warn') warns++;
    else if (level === 'error') errors++;
  }
  $('#conLines').textContent = String(lines.length);
  $('#conWarn').textContent = `${warns} / ${errors}`;
  tickPlaytime();
  redrawSelector();
}

function tickPlaytime() {
  const el = $('#conTime');
  if (!el) return;
  const id = shown();
  const start = playStart.get(id);
  el.textContent = gameOf(G, id) && start !== undefined ? clock(performance.now() - start) : '--:--:--';
}

function paintBadge() {
  const badge = $('#conErrCount');
  if (!badge) return;
  badge.hidden = view.badge === 0;
  badge.textContent = view.badge > 99 ? '99+' : String(view.badge);
}

function paintControls() {
  for (const el of body()?.querySelectorAll('[data-con-tab]') ?? []) {
    el.classList.toggle('active', el.dataset.conTab === view.tab);
    el.setAttribute('aria-selected', String(el.dataset.conTab === view.tab));
  }
  for (const el of body()?.querySelectorAll('[data-con-level]') ?? []) {
    el.classList.toggle('active', el.dataset.conLevel === view.filter);
    el.setAttribute('aria-pressed', String(el.dataset.conLevel === view.filter));
  }
  const auto = $('#conAuto');
  if (auto) auto.checked = view.autoscroll;
}

function markup() {
  return html`<div class="con">
    <div class="con-top">
      <label class="con-pick" id="conGameRow" hidden><span>Which game</span><select class="select" id="conGame" data-no-i18n></select></label>
      <div class="button-row">
        <button class="btn" id="conExport">${icon('download')}<span>Export</span></button>
        <button class="btn" id="conLogs" data-busy="console-logs">${icon('folder')}<span>Logs</span></button>
        <button class="btn danger" id="conStop" disabled>${icon('stop')}<span>Stop</span></button>
      </div>
    </div>
    <div class="con-stats">
      <div class="card con-stat"><span class="muted">Playtime</span><b id="conTime" data-no-i18n>--:--:--</b></div>
      <div class="card con-stat"><span class="muted">Lines</span><b id="conLines" data-no-i18n>0</b></div>
      <div class="card con-stat"><span class="muted">Warnings / Errors</span><b id="conWarn" data-no-i18n>0 / 0</b></div>
      <div class="card con-stat"><span class="muted">Status</span><b><i class="dot" id="conDot"></i><span id="conState" data-no-i18n>STOPPED</span></b></div>
    </div>
    <div class="card con-panel">
      <div class="con-bar">
        <div class="segmented" role="tablist">
          <button class="seg" role="tab" data-con-tab="game">${icon('play')}<span>Game</span></button>
          <button class="seg" role="tab" data-con-tab="launcher">${icon('terminal')}<span>Launcher</span></button>
        </div>
        <div class="segmented con-levels">
          <button class="seg" data-con-level="all">All</button>
          <button class="seg" data-con-level="warn">Warnings</button>
          <button class="seg" data-con-level="error">Errors</button>
        </div>
        <label class="con-search">${icon('search')}<input class="input" id="conSearch" type="search" placeholder="Search console" /></label>
      </div>
      <div class="con-bar">
        <button class="btn" id="conCopy">${icon('copy')}<span>Copy</span></button>
        <button class="btn" id="conClear">${icon('trash')}<span>Clear</span></button>
        <span class="con-gap"></span>
        <label class="con-switch"><span>Pause</span><input type="checkbox" class="switch" id="conPause" /></label>
        <label class="con-switch"><span>Autoscroll</span><input type="checkbox" class="switch" id="conAuto" checked /></label>
      </div>
      <div class="con-view" id="conView" role="log" aria-live="off" data-no-i18n></div>
    </div>
  </div>`;
}

function exportLines() {
  const name = view.tab === 'game' ? `minecraft-${shown() || 'game'}-log.txt` : 'launcher-log.txt';
  const address = URL.createObjectURL(new Blob([source().join('\n')], { type: 'text/plain' }));
  const link = document.createElement('a');
  link.href = address;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(address), 2000);
}

async function copyLines() {
  const text = source()
    .filter((l) => lineShown(l, view.filter, view.search))
    .join('\n');
  try {
    await navigator.clipboard.writeText(text);
    toast('Console copied', 'ok');
  } catch {
    toast('Could not copy', 'error');
  }
}

function clearLines() {
  if (view.tab === 'game') {
    const id = shown();
    gameLogs.set(id, []);
    call('clearGameLog', id).catch((e) => toast(e.message, 'error'));
  } else logLines.length = 0;
  redrawView();
  redrawStatus();
}

function wire(root) {
  $('#page-console').addEventListener('click', (event) => {
    const tab = event.target.closest('[data-con-tab]');
    if (tab) setTab(tab.dataset.conTab);
    const level = event.target.closest('[data-con-level]');
    if (level) {
      view.filter = level.dataset.conLevel;
      paintControls();
      redrawView();
    }
    const id = event.target.closest('button')?.id;
    if (id === 'conExport') exportLines();
    if (id === 'conCopy') copyLines();
    if (id === 'conClear') clearLines();
    if (id === 'conStop' && shown()) stopGame(shown());
    if (id === 'conLogs') {
      const game = view.tab === 'game' ? shown() : null;
      once('console-logs', () => (game === null ? call('openFolder', 'data') : call('openGameLogs', game))).catch((e) =>
        toast(e.message, 'error'),
      );
    }
  });
  root.querySelector('#conSearch').addEventListener('input', (event) => {
    view.search = event.target.value.trim().toLowerCase();
    redrawView();
  });
  root.querySelector('#conGame').addEventListener('change', (event) => {
    view.chosen = event.target.value;
    showGame(view.chosen);
    redrawView();
    redrawStatus();
  });
  root.querySelector('#conPause').addEventListener('change', (event) => {
    view.paused = event.target.checked;
    if (!view.paused) redrawView();
  });
  root.querySelector('#conAuto').addEventListener('change', (event) => {
    view.autoscroll = event.target.checked;
    toEnd($('#conView'));
  });
  const box = root.querySelector('#conView');
  box.addEventListener('scroll', () => {
    const far = box.scrollHeight - box.scrollTop - box.clientHeight > 30;
    if (far === view.autoscroll) {
      view.autoscroll = !far;
      paintControls();
    }
  });
  // The status line sits under the page title and the game's buttons beside it.
  const head = $('#page-console > .page-head');
  if (head && !$('#conSub')) {
    const sub = document.createElement('p');
    sub.id = 'conSub';
    sub.className = 'page-sub';
    head.append(sub, root.querySelector('.con-top'));
  }
}

function setTab(tab) {
  view.tab = tab === 'launcher' ? 'launcher' : 'game';
  selectKey = '';
  paintControls();
  redrawView();
  redrawStatus();
}

function ensure() {
  const root = body();
  if (!root) return null;
  if (!root.querySelector('.con')) {
    render(root, markup());
    wire(root);
    paintControls();
  }
  return root;
}

registerLoader('console', () => {
  if (!ensure()) return;
  view.badge = 0;
  paintBadge();
  document.body.classList.add('on-console');
  redrawView();
  redrawStatus();
});
document.addEventListener('pagechange', (event) => {
  if (event.detail !== 'console') document.body.classList.remove('on-console');
});

playEvents('log', (line) => {
  if (view.tab !== 'launcher') return;
  appendRows([line]);
  if (open()) redrawStatus();
});
playEvents('gameLog', (id, lines) => {
  if (id !== shown()) {
    redrawSelector();
    return;
  }
  if (!open()) {
    view.badge += lines.filter((l) => BADGE_LINE.test(l)).length;
    paintBadge();
  }
  if (view.tab === 'game') appendRows(lines);
  if (open()) redrawStatus();
});
playEvents('game', () => redrawStatus());
playEvents('crash', (id) => {
  view.chosen = id;
  showGame(id);
  ensure();
  setTab('game');
  go('console');
});

document.addEventListener('click', (event) => {
  if (event.target.closest?.('#conErrCount')) go('console');
  const tab = event.target.closest?.('[data-console-tab]');
  if (tab) {
    ensure();
    setTab(tab.dataset.consoleTab);
    go('console');
  }
});
setInterval(() => open() && tickPlaytime(), 1000);
document.addEventListener('langchange', () => open() && redrawView());

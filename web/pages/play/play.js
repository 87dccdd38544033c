// The play view: every Play, Join and quick-play button, the mod check before a start, the progress bar, the running
// games, the launcher log and the game logs that the console shows. All game state comes from `gameState`.
import { modal, toast } from '#shell/feedback.js';
import { gameLogFeed } from '#shell/game_log.js';
import { html, render } from '#shell/html.js';
import { I18N } from '#shell/i18n.js';
import { markBusy, once } from '#shell/requests.js';
import { call, on } from '#shell/rpc.js';
import { actions, fixAction, refreshState, registerRenderer, renderAll, showDiagnostic } from '#shell/start.js';
import { S, setSnapshot } from '#shell/state.js';
import { $, $$, brand, icon, pick, profile } from '#shell/util.js';
import { openLogin } from '../accounts/accounts.js';
import { lastPlayedLabel } from '../profiles/packs.js';
import {
  buttonState,
  gameOf,
  gamesOf,
  isCancelled,
  isServerButton,
  keepNewest,
  ownsGame,
  problemSignature,
  problemText,
  progressLook,
  signInReason,
} from './rules.js';

export let G = { state: 'idle', games: [] };
const launchedJoin = new Map();
const modCheckIgnored = new Map();
export const logLines = [];
export const gameLogs = new Map();
/** Page time of the first game-log event of each profile's current game. */
export const playStart = new Map();

const listeners = { log: [], gameLog: [], game: [], crash: [] };
/** The console listens here: "log" (line), "gameLog" (profile, lines), "game" (), "crash" (profile). */
export const playEvents = (type, listener) => listeners[type].push(listener);
const tell = (type, ...args) => {
  for (const listener of listeners[type]) listener(...args);
};

export const games = () => gamesOf(G);

// Each line of every game's log once, in order; `setGame` asks for the log of every game that it lists.
const logFeed = gameLogFeed(
  (profileId, lines) => {
    const id = profileId || G.profile || '';
    takeGameLog(id, lines);
    tell('gameLog', id, lines);
  },
  (profileId) => call('gameLog', profileId),
);

/** The server address that a starting or running game was sent to join, else ''. */
export function runningJoin() {
  for (const g of games()) {
    const join = launchedJoin.get(g.profile);
    if (join && (g.state === 'starting' || g.state === 'running')) return join;
  }
  return '';
}
const busy = (id) => !!gameOf(G, id);
const nameOf = (id) => profile(id)?.name || 'This profile';
const gameName = (id) => profile(id)?.name || 'Minecraft';

/** The profile a button starts: its own, else the selected one, else the built-in one. */
export const targetProfile = (id) => id || S?.config?.selectedProfile || 'quarlix';

/** A start needs a sign-in when the state is loaded, the launch is direct and no account is active. */
export const needsLogin = () => !!S && !S.account && S.config?.launchMode !== 'official';

// Progress bar.
let hideTimer = null;
const startingGame = () => games().find((g) => g.state === 'starting');

export function showProgress(data = {}) {
  clearTimeout(hideTimer);
  const starting = !!startingGame();
  const done = Number(data.done) || 0;
  const total = Number(data.total) || 0;
  if (total > 0 && done >= total && !starting && !document.body.classList.contains('pack-importing')) {
    hideTimer = setTimeout(hideProgress, 1200);
  }
  const strip = $('#progress');
  if (!strip) return;
  const look = progressLook({ done, total }, starting);
  strip.hidden = false;
  document.body.classList.add('progress-shown');
  strip.classList.toggle('indeterminate', look.indeterminate);
  $('#progStage').textContent = String(data.stage ?? '');
  $('#progBar').style.setProperty('width', `${look.width}%`);
  $('#progNum').textContent = look.count;
}

export function hideProgress() {
  clearTimeout(hideTimer);
  const strip = $('#progress');
  if (strip) strip.hidden = true;
  document.body.classList.remove('progress-shown');
}

const progressShown = () => $('#progress')?.hidden === false;

function startingStage(game) {
  const prefix = games().length > 1 ? `${gameName(game.profile)}: ` : '';
  return prefix + (game.detail || 'Starting Minecraft');
}

// A new game state.
const lastStates = new Map();
let wasStarting = false;

export function setGame(payload) {
  const before = new Map(lastStates);
  const startingBefore = wasStarting;
  G = payload && typeof payload === 'object' ? payload : { state: 'idle', games: [] };
  window.gameState = G;
  const list = games();
  lastStates.clear();
  for (const g of list) {
    lastStates.set(g.profile, g.state);
    if (g.profile) logFeed.catchUp(g.profile);
  }
  // A game that ended takes its play time along; the next game of the profile starts a new one.
  for (const id of before.keys()) if (!lastStates.has(id)) playStart.delete(id);
  const starting = list.find((g) => g.state === 'starting');
  wasStarting = !!starting;

  if (S) document.dispatchEvent(new CustomEvent('gamechange', { detail: G }));
  decoratePlayButtons();
  tell('game');

  const strip = $('#progress');
  if (starting) {
    const stage = startingStage(starting);
    if (!progressShown() || !startingBefore) showProgress({ stage, done: 0, total: 0 });
    else if (starting.detail) $('#progStage').textContent = stage;
    strip?.classList.add('indeterminate');
  } else {
    strip?.classList.remove('indeterminate');
    if (startingBefore) {
      clearTimeout(hideTimer);
      if (list.length) hideTimer = setTimeout(hideProgress, 600);
      else hideProgress();
    }
  }

  for (const g of list) {
    if (before.get(g.profile) === 'starting' && g.state === 'running') {
      toast(
        list.length === 1
          ? 'Minecraft is running - have fun!'
          : pick(`${gameName(g.profile)} is running too - have fun!`, `${gameName(g.profile)} läuft auch - viel Spaß!`),
        'ok',
      );
    }
  }
}

// Buttons.
const LABELS = {
  login: () => html`${icon('user')}<span>Log in</span>`,
  starting: () => html`<i class="spinner" aria-hidden="true"></i><span>Cancel</span>`,
  stopping: () => html`<i class="spinner" aria-hidden="true"></i><span>Stopping…</span>`,
  running: () => html`${icon('stop')}<span>Stop</span>`,
};

const firstLabels = new WeakMap();

function buttonProfile(button) {
  return targetProfile(button.dataset.launch || button.dataset.profile || '');
}

// A button whose start is being prepared, or whose stop is on its way, takes no second press.
const pressKey = (pid, state) => `${state === 'play' || state === 'login' ? 'start' : 'stop'}:${pid}`;
function busyFor(button, pid, state) {
  const key = pressKey(pid, state);
  if (button.dataset.busy === key) return;
  button.dataset.busy = key;
  markBusy(button);
}

function decorate(button) {
  if (!firstLabels.has(button))
    firstLabels.set(
      button,
      [...button.childNodes].map((n) => n.cloneNode(true)),
    );
  const pid = buttonProfile(button);
  const entry = gameOf(G, pid);
  const owns = ownsGame(isServerButton(button), button.dataset.join, launchedJoin.get(pid));
  const state = buttonState(entry, owns, needsLogin());
  busyFor(button, pid, state);
  if (button.dataset.pstate === state) return;
  button.dataset.pstate = state;
  button.disabled = state === 'stopping' || button.dataset.wasDisabled === '1';
  button.classList.toggle('stop', state === 'starting' || state === 'running');
  if (state === 'play') button.replaceChildren(...firstLabels.get(button).map((n) => n.cloneNode(true)));
  else render(button, LABELS[state]());
}

function decorateQuick() {
  const quick = $('#tbQuickPlay');
  if (!quick) return;
  quick.hidden = !S;
  const primary = gamesOf(G).length ? G : null;
  const state = buttonState(primary, true, needsLogin());
  busyFor(quick, targetProfile(''), state);
  quick.disabled = !!G.stopping;
  quick.classList.toggle('stop', state === 'starting' || state === 'running');
  if (quick.dataset.pstate === state) return;
  quick.dataset.pstate = state;
  const [name, tip] = {
    login: ['user', 'Log in'],
    starting: ['', 'Cancel the start'],
    stopping: ['', 'Stopping…'],
    running: ['stop', 'Stop Minecraft'],
    play: ['play', 'Play'],
  }[state];
  render(quick, name ? icon(name) : html`<i class="spinner" aria-hidden="true"></i>`);
  quick.setAttribute('aria-label', tip);
  quick.dataset.tip = tip;
}

export function decoratePlayButtons() {
  for (const button of $$('.btn.play[data-launch], .btn.play[data-open]')) {
    // A button drawn disabled (a server without an address) stays so while it shows no game.
    if (button.dataset.pstate === undefined && button.disabled) button.dataset.wasDisabled = '1';
    decorate(button);
  }
  decorateQuick();
  renderRunningBox();
}

let frame = 0;
function decorateSoon() {
  if (frame) return;
  frame = requestAnimationFrame(() => {
    frame = 0;
    decoratePlayButtons();
  });
}

// The running-games box of the home.
let runningKey = '';
function renderRunningBox() {
  const hero = $('#ohHero');
  if (!hero) return;
  let box = $('#runningGames');
  if (!box) {
    box = document.createElement('div');
    box.id = 'runningGames';
    box.className = 'running-box';
    box.hidden = true;
    hero.append(box);
    runningKey = '';
  }
  const list = games();
  const key = JSON.stringify([list.map((g) => [g.profile, g.state]), I18N.lang]);
  if (key === runningKey) return;
  runningKey = key;
  box.hidden = list.length < 2;
  if (box.hidden) return;
  render(
    box,
    html`<p class="running-title">${pick(`${list.length} games running`, `${list.length} Spiele laufen`)}</p>
      <ul>${list.map((g) => {
        const name = profile(g.profile)?.name || g.profile;
        const tip = g.state === 'starting' ? 'Cancel' : 'Stop';
        return html`<li><i class="dot ${g.state === 'running' ? 'on' : ''}"></i><span data-no-i18n>${name}</span>
          <button class="btn icon-only small" data-stop-game="${g.profile}" data-tip="${tip}" aria-label="${`Stop ${name}`}">${icon('stop')}</button></li>`;
      })}</ul>`,
  );
}

// Starting and stopping.
export function stopGame(profileId = '') {
  return once(`stop:${profileId}`, async () => {
    try {
      const reply = await call('stopGame', profileId);
      setGame(reply);
      const id = profileId || reply?.profile || '';
      toast(pick(`Stopping ${gameName(id)}…`, `${gameName(id)} wird beendet…`));
    } catch (error) {
      toast(error.message, 'error');
    }
  });
}

export function playOrLogin(profileId, action = '', join = '', button = null) {
  const pid = targetProfile(profileId);
  if (busy(pid)) {
    const owns = !button || ownsGame(isServerButton(button), button.dataset.join ?? join, launchedJoin.get(pid));
    if (!owns) {
      toast(`${nameOf(pid)} is already running - stop it first to join another server`);
      return;
    }
    stopGame(pid);
    return;
  }
  if (needsLogin()) {
    openLogin({ profileId, action, join });
    return;
  }
  launch(profileId, action, join);
}

async function modPreflight(pid, startAnyway) {
  let problems;
  try {
    problems = await call('modCheck', pid);
  } catch {
    return false;
  }
  if (!Array.isArray(problems) || !problems.length) return false;
  if (modCheckIgnored.get(pid) === problemSignature(problems)) return false;
  const de = () => I18N.lang === 'de';
  const rows = (list) =>
    html`${list.map(
      (p) => html`<li class="mc-row"><span><b data-no-i18n>${problemText(p, I18N.lang)}</b>
        <small class="muted" data-no-i18n>${p.file ?? ''}</small></span>
        <button class="btn small" data-disable="${p.file ?? ''}">${de() ? 'Deaktivieren' : 'Disable'}</button></li>`,
    )}`;
  modal(
    html`<h2 class="modal-title">${de() ? 'Probleme mit Mods gefunden' : 'Mod problems found'}</h2>
      <p class="modal-text">${
        de()
          ? 'Laut den Angaben der Mods würde Minecraft so wahrscheinlich abstürzen. Deaktiviere die betroffene Mod oder installiere die passende Version.'
          : 'According to the mods themselves, Minecraft would probably crash like this. Disable the mod or install a matching version.'
      }</p>
      <ul class="mc-list" data-no-i18n>${rows(problems)}</ul>
      <div class="modal-actions"><button class="btn" data-close>Cancel</button>
        <button class="btn accent" data-anyway>${de() ? 'Trotzdem starten' : 'Start anyway'}</button></div>`,
    (box, close) => {
      box.addEventListener('click', async (event) => {
        if (event.target.closest('[data-anyway]')) {
          modCheckIgnored.set(pid, problemSignature(problems));
          close();
          startAnyway();
          return;
        }
        const disable = event.target.closest('[data-disable]');
        if (!disable) return;
        disable.disabled = true;
        try {
          await call('setModEnabled', pid, disable.dataset.disable, '', false);
          setSnapshot(await call('state'));
          renderAll();
          const again = await call('modCheck', pid);
          // Closed meanwhile, or started anyway: this dialog starts nothing more.
          if (!box.isConnected) return;
          if (!Array.isArray(again) || !again.length) {
            close();
            toast(de() ? 'Mods in Ordnung - Spiel startet' : 'Mods fixed - starting', 'ok');
            startAnyway();
            return;
          }
          problems = again;
          render(box.querySelector('.mc-list'), rows(problems));
        } catch (error) {
          disable.disabled = false;
          toast(error.message, 'error');
        }
      });
    },
  );
  return true;
}

export async function launch(profileId = '', action = '', join = '', mode = '', checked = false) {
  const pid = targetProfile(profileId);
  // From the press until the game shows as starting (the mod check, a state still loading), a second press of
  // the profile starts nothing; once it shows, a press is its Cancel.
  const prepared = await once(`start:${pid}`, async () => {
    if (busy(pid)) {
      toast(`${nameOf(pid)} is already running`);
      return false;
    }
    if (!checked && (await modPreflight(pid, () => launch(profileId, action, join, mode, true)))) return false;
    launchedJoin.set(pid, join || '');
    if (!S?.config || S.launching) {
      await refreshState().catch(() => {});
      if (S?.launching) {
        toast('Another game is still being prepared - try again in a moment');
        return false;
      }
    }
    const entry = { state: 'starting', detail: 'Preparing', profile: pid, canStop: true };
    setGame({ ...G, state: 'starting', detail: 'Preparing', profile: pid, games: [...games(), entry] });
    showProgress({ stage: 'Preparing', done: 0, total: 1 });
    return true;
  });
  if (!prepared) return;
  const official = mode === 'official' || (!S?.account && S?.config?.launchMode === 'official');
  try {
    const reply = await call('launch', {
      profileId: profileId || S?.config?.selectedProfile || '',
      action,
      join,
      mode,
    });
    if (reply && typeof reply === 'object') setSnapshot(reply);
    renderAll();
    if (official) toast('Minecraft Launcher opened - choose the Mirn profile and press Play', 'ok');
    setGame(S?.game ?? { state: 'idle' });
  } catch (error) {
    await failedStart(error, { profileId, action, join }, pid);
  }
}

async function refreshGame() {
  try {
    await refreshState();
    setGame(S?.game ?? { state: 'idle' });
  } catch {}
}

async function failedStart(error, pending, pid) {
  const text = error?.message ?? '';
  if (isCancelled(text)) return refreshGame();
  const reason = signInReason(text);
  if (reason !== null) {
    await refreshGame();
    openLogin(pending, reason);
    return;
  }
  if (error?.diagnostic) showDiagnostic(error.diagnostic, pid);
  toast(text, 'error', fixAction(error?.diagnostic, pid));
  appendLog(`Error: ${text}`);
  await refreshGame();
}

// Logs.
export function appendLog(line) {
  logLines.push(String(line));
  keepNewest(logLines, 500);
  const panel = $('#logText');
  if (panel) {
    panel.textContent = logLines.join('\n');
    panel.parentElement.scrollTop = panel.parentElement.scrollHeight;
  }
  tell('log', String(line));
}

export let shownGame = '';
export const showGame = (id) => {
  shownGame = id;
};

function takeGameLog(id, lines) {
  const list = gameLogs.get(id) ?? [];
  const fresh = !gameLogs.has(id);
  list.push(...lines.map(String));
  keepNewest(list, 4000);
  gameLogs.set(id, list);
  if (fresh && !shownGame) shownGame = id;
  return list;
}

on('gameLog', (data) => {
  const id = data?.profile || G.profile || '';
  if (!playStart.has(id)) playStart.set(id, performance.now());
  logFeed.event(data);
});

on('gameState', setGame);
on('log', (line) => appendLog(line));
on('status', (data) => {
  const starting = startingGame();
  if (starting && data?.stage) {
    starting.detail = String(data.stage);
    if (G.profile === starting.profile && G.state === 'starting') G.detail = starting.detail;
    showProgress({ ...data, stage: startingStage(starting) });
    tell('game');
    return;
  }
  showProgress(data ?? {});
});
on('gameExit', async (data) => {
  const id = data?.profile ?? '';
  playStart.delete(id);
  await refreshGame();
  if (data?.cancelled) toast('Minecraft stopped', 'ok');
  if (data?.crash) {
    if (data.diagnostic) showDiagnostic(data.diagnostic, id);
    const name = gameName(id);
    toast(
      name === 'Minecraft'
        ? 'Minecraft crashed - see the console'
        : pick(`${name} crashed - see the console`, `${name} ist abgestürzt - siehe Konsole`),
      'error',
      fixAction(data.diagnostic, id),
    );
    tell('crash', id);
  }
});

// Background saving mode: the page rests while the program saves power, the window is hidden or out of focus.
let powerSaving = false;
let blurred = false;
let blurTimer = null;
function saving() {
  const on_ = powerSaving || document.visibilityState === 'hidden' || blurred;
  document.body.classList.toggle('bg-saving', on_);
  globalThis.SkinStage?.setPaused(on_);
}
on('powerSave', (data) => {
  powerSaving = !!data?.saving;
  saving();
});
document.addEventListener('visibilitychange', saving);
window.addEventListener('blur', () => {
  clearTimeout(blurTimer);
  blurTimer = setTimeout(() => {
    blurred = !document.hasFocus();
    saving();
  }, 1500);
});
window.addEventListener('focus', () => {
  clearTimeout(blurTimer);
  blurred = false;
  saving();
});

// Clicks.
// With the partner's brand, quick-play joins the partner's server; its address is a deployment value.
function quickPlay() {
  const id = S?.config?.selectedProfile || '';
  if (brand() === 'tesmoor' && S?.partnerHost) playOrLogin(id, '', S.partnerHost);
  else playOrLogin(id);
}

actions.start = launch;
actions.gameState = setGame;
actions.launch = (id, join, button) => playOrLogin(id ?? '', '', join ?? '', button);
actions.open = (action, button) =>
  playOrLogin(button?.dataset.launch || button?.dataset.profile || '', action, button?.dataset.join ?? '', button);
document.addEventListener('click', (event) => {
  const stop = event.target.closest?.('[data-stop-game]');
  if (stop) stopGame(stop.dataset.stopGame);
});
$('#tbQuickPlay')?.addEventListener('click', quickPlay);

let taken = false;
registerRenderer(() => {
  if (!taken && S?.game) {
    taken = true;
    setGame(S.game);
  }
  decorateSoon();
});
new MutationObserver(decorateSoon).observe(document.body, { childList: true, subtree: true });

// The primary game's log, also of a game that has ended; every running game's comes with the game state.
logFeed.catchUp('');

export const playedLabel = lastPlayedLabel;
Object.assign(window, { playOrLogin, launch, stopGame, setGame, appendLog, playedLabel, showProgress, hideProgress });

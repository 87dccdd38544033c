// The status line under every page: connection, friends, a running game, the version and its update state.

import { toast } from './feedback.js';
import { html, render } from './html.js';
import { go } from './navigation.js';
import { on } from './rpc.js';
import { currentPage, S } from './state.js';
import { $, icon, pick } from './util.js';

let net = { online: true, since: 0 };
const shown = new WeakMap();
const chat = () => window.Chat;

const clock = (since) =>
  new Date(since).toLocaleTimeString(pick('en-GB', 'de-CH'), { hour: '2-digit', minute: '2-digit' });

/** The version item: an update that is ready or coming in, else the version alone (a failed check proves nothing). */
export function versionState(update) {
  if (update?.state === 'ready') return { kind: 'ready', version: update.version };
  if (update?.state === 'downloading') return { kind: 'downloading', version: update.version };
  if (update?.state === 'verifying') return { kind: 'verifying', version: update.version };
  if (update?.state === 'latest') return { kind: 'latest' };
  return { kind: 'plain' };
}

export function renderStatus() {
  const bar = $('#dnStatus');
  if (!bar) return;
  const sync = chat()?.sync?.();
  const offline = !net.online || sync?.offline;
  const conn = offline
    ? html`<span class="sb-item warn" id="dnSbConn">${icon('offline')}<span>${pick('Offline - showing saved data', 'Offline - gespeicherte Daten')}</span>${
        net.since ? html`<span> · ${pick('since', 'seit')} ${clock(net.since)}</span>` : ''
      }<button class="sb-link" id="dnSbRetry">${pick('Retry', 'Erneut versuchen')}</button></span>`
    : sync
      ? html`<span class="sb-item ok" id="dnSbConn"><i class="dot"></i>Mirn online</span>`
      : chat()?.loggedIn?.()
        ? html`<span class="sb-item" id="dnSbConn"><i class="dot"></i>${pick('Connecting…', 'Verbinde…')}</span>`
        : html`<span class="sb-item bad" id="dnSbConn"><i class="dot"></i>${pick('Not connected - friends and chat are off', 'Nicht verbunden - Freunde und Chat sind aus')}</span>`;
  const count = sync ? (sync.friends ?? []).filter((f) => f.online).length : 0;
  const friends = sync
    ? html`<button class="sb-link" id="dnSbFriends">${count} ${count === 1 ? pick('friend online', 'Freund online') : pick('friends online', 'Freunde online')}</button>`
    : '';
  const running = ['starting', 'running', 'launching'].includes(window.gameState?.state);
  const game = running ? html`${icon('play')}<span>${pick('Minecraft running', 'Minecraft läuft')}</span>` : '';
  let version = '';
  if (S) {
    const state = versionState(S.update);
    const tail =
      state.kind === 'ready'
        ? html` · <button class="sb-link accent" id="dnSbUpdate">${state.version} ${pick('ready - restart', 'bereit - neu starten')}</button>`
        : state.kind === 'downloading'
          ? html` · ${pick('downloading', 'lädt')} ${state.version}…`
          : state.kind === 'verifying'
            ? html` · ${pick('checking', 'prüft')} ${state.version}…`
            : state.kind === 'latest'
              ? html` · ${pick('Up to date', 'Aktuell')}`
              : '';
    version = html`Mirn Client <b>${S.version}</b>${tail}`;
  }
  const markup = html`${conn}<span class="sb-item" id="dnSbPlayers"></span><span class="sb-item" id="dnSbFriendsBox">${friends}</span>
      <span class="sb-spacer"></span><span class="sb-item" id="dnSbGame">${game}</span><span class="sb-item" id="dnSbVer">${version}</span>`;
  // The same line again would still redraw the window, and with glass cards that costs a frame of every blur.
  if (shown.get(bar) === String(markup)) return;
  shown.set(bar, String(markup));
  render(bar, markup);
}

async function poll() {
  try {
    const reply = await window.call('netState');
    if (typeof reply?.online === 'boolean') net = reply;
  } catch {}
  renderStatus();
}

export function installStatusBar() {
  document.addEventListener('gamechange', renderStatus);
  setTimeout(poll, 1500);
  setInterval(poll, 30000);
  setInterval(renderStatus, 5000);
  document.addEventListener('launcherready', poll);
  on('update', renderStatus);
  document.addEventListener('langchange', renderStatus);
  on('chatSync', renderStatus);
  on('netState', (data) => {
    const was = net.online;
    net = { online: !!data?.online, since: data?.since ?? 0 };
    renderStatus();
    if (net.online !== was) {
      if (net.online) toast(pick('Back online', 'Wieder online'), 'ok');
      else toast(pick('No connection - showing saved data', 'Keine Verbindung - zeige gespeicherte Daten'));
    }
  });
  $('#dnStatus')?.addEventListener('click', (event) => {
    const retry = event.target.closest('#dnSbRetry');
    if (retry) {
      retry.disabled = true;
      setTimeout(() => (retry.disabled = false), 2500);
      poll();
      window
        .call('chatState')
        .then(() => go(currentPage))
        .catch(() => {});
    }
    if (event.target.closest('#dnSbFriends')) go('chat');
    if (event.target.closest('#dnSbUpdate')) document.dispatchEvent(new CustomEvent('restartupdate'));
  });
  renderStatus();
}

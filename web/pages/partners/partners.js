// The partner servers: the community's own server as a banner, a card per partner, and the popular public servers,
// each with its live status. Every text here comes from a server or the backend and goes through `html`.
import { niceErr } from '#shell/errors.js';
import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { registerLoader } from '#shell/navigation.js';
import { latest, once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { S } from '#shell/state.js';
import { emptyState, loadingState } from '#shell/states.js';
import { $, icon, packLogo, pick } from '#shell/util.js';
import { accentColour, initials, matches, pingBars, SORTS, safeFavicon, showsVersion } from './rules.js';

let partners;
let partnersError = null;
let popular = [];
let popularLoading = false;
let popularFailed = false;
let search = '';
let sort = 'players';

const body = () => $('#page-partners > .page-body');
// Player counts use English separators in both languages.
const count = (n) => String(Math.trunc(Number(n) || 0)).replace(/\B(?=(\d{3})+(?!\d))/g, ',');

function onlineText(status) {
  if (!status?.online) return html`<span class="pt-off">Offline</span>`;
  const max = Number(status.maxPlayers) || 0;
  return html`<span class="pt-on"
    >${max > 0 ? `${count(status.players)} / ${count(max)}` : count(status.players)} ${pick('online', 'online')}</span
  >`;
}

const bars = (ms) =>
  html`<span class="pt-bars" data-bars="${pingBars(ms)}" aria-hidden="true"><i></i><i></i><i></i><i></i></span>`;

function serverIcon(server, own) {
  const favicon = safeFavicon(server.status?.favicon);
  if (own) return html`<img class="pt-icon" src="${packLogo()}" alt="" />`;
  if (favicon) return html`<img class="pt-icon" src="${favicon}" alt="" />`;
  return html`<span class="pt-icon pt-letters" data-no-i18n>${initials(server.name)}</span>`;
}

// Joining a server starts the profile played last on the community's version, not the selected one.
function joinButton(server, label = 'Join') {
  const offline = !server.status?.online;
  if (!server.host) return '';
  const played = window.joinProfile?.() ?? 'quarlix';
  return html`<button class="btn play accent pt-join" data-launch="${played}" data-join="${server.host}" data-srv="${server.host}"
    ${offline ? html`data-tip="The server looks offline right now"` : ''}>
    ${icon('play')}<span>${offline ? 'Try anyway' : label}</span>
  </button>`;
}

function copyHost(server) {
  if (!server.host) return '';
  return html`<button class="pt-host" data-copy="${server.host}" data-tip="Copy IP" data-no-i18n>${server.host}</button>`;
}

function banner(own) {
  const status = own.status ?? {};
  return html`<article class="card pt-banner">
    <img class="pt-banner-logo" src="${packLogo()}" alt="" />
    <div class="pt-banner-text">
      <span class="pt-label">Featured partner</span>
      <h2 data-no-i18n>${own.name}</h2>
      <p class="muted"><span data-no-i18n>${own.host}</span>${status.version ? html` · <span data-no-i18n>${status.version}</span>` : ''}</p>
      <p data-no-i18n>${own.text}</p>
      <p class="pt-line">
        ${status.online ? html`<span class="pt-on">${pick(`${count(status.players)} online`, `${count(status.players)} online`)}</span>` : html`<span class="pt-off">Offline</span>`}
        ${Number(status.pingMs) > 0 ? html`<span class="muted">${status.pingMs} ms</span>` : ''}
      </p>
    </div>
    <div class="pt-banner-actions">
      ${joinButton(own, 'Join now')}
      ${own.host ? html`<button class="btn" data-copy="${own.host}">${icon('copy')}<span>Copy IP</span></button>` : ''}
    </div>
  </article>`;
}

function card(partner) {
  const status = partner.status ?? {};
  const max = Number(status.maxPlayers) || 0;
  const fill = max > 0 ? Math.min(100, Math.round(((Number(status.players) || 0) / max) * 100)) : 0;
  return html`<article class="card pt-card" data-partner="${partner.id}" data-fill="${fill}" data-accent="${accentColour(partner.accent)}">
    <div class="pt-card-art" aria-hidden="true"></div>
    <div class="pt-card-head">
      ${serverIcon(partner, partner.id === 'quarlix')}
      <div class="pt-card-title"><h3 data-no-i18n>${partner.name}</h3>${copyHost(partner)}</div>
      ${bars(status.pingMs)}
    </div>
    <p class="pt-line">${onlineText(status)}${Number(status.pingMs) > 0 ? html`<span class="muted">${status.pingMs} ms</span>` : ''}</p>
    <div class="pt-fill" aria-hidden="true"><i></i></div>
    <p class="pt-text muted"><span data-no-i18n>${partner.text === 'Partner server' ? pick('Partner server', 'Partnerserver') : partner.text}</span>${showsVersion(status.version) ? html` · <span data-no-i18n>${status.version}</span>` : ''}</p>
    ${joinButton(partner)}
  </article>`;
}

function popularRow(server) {
  const status = server.status ?? {};
  return html`<li class="list-row pt-popular" data-popular="${server.id}">
    ${serverIcon(server, false)}
    <div class="pt-popular-text"><strong data-no-i18n>${server.name}</strong><span class="muted" data-no-i18n>${server.text}</span></div>
    ${copyHost(server)}
    ${status.online ? html`<span class="pt-on">${pick(`${count(status.players)} online`, `${count(status.players)} online`)}</span>` : html`<span class="pt-off">Offline</span>`}
    ${bars(status.pingMs)} ${joinButton(server)}
  </li>`;
}

function shown(list) {
  return list.filter((server) => matches(server, search)).sort(SORTS[sort]);
}

// A popular server without an address in this deployment is not offered.
function shownPopular() {
  return shown(popular.filter((server) => server.host));
}

function gridMarkup() {
  if (partnersError) return emptyState({ name: 'alert', title: niceErr(partnersError), text: '' });
  if (partners === undefined) return loadingState();
  const own = !search && partners.find((partner) => partner.id === 'quarlix');
  const cards = shown(partners.filter((partner) => partner !== own));
  return html`${own ? banner(own) : ''}
    <div class="pt-sort" role="group">
      <span class="muted">Sort</span>
      ${[
        ['players', 'Most players'],
        ['ping', 'Lowest ping'],
        ['name', 'A-Z'],
      ].map(
        ([key, label]) =>
          html`<button class="chip ${sort === key ? 'active' : ''}" data-sort="${key}" aria-pressed="${sort === key}">${label}</button>`,
      )}
    </div>
    ${cards.length ? html`<div class="pt-grid">${cards.map(card)}</div>` : own ? '' : emptyState({ name: 'search', title: 'No server found', text: '' })}`;
}

function popularMarkup() {
  const rows = shownPopular();
  // A failed first load keeps the section, so that Refresh can try again.
  if (!rows.length && !popularLoading && !(popularFailed && !popular.length)) return html``;
  return html`<section class="pt-popular-list">
    <div class="pt-popular-head">
      <h2 class="section-title">Popular servers</h2>
      <button class="btn" data-popular-refresh ${popularLoading ? 'disabled' : ''}>${icon('refresh')}<span>Refresh</span></button>
    </div>
    <p class="muted">Quick join - the biggest public servers, not Mirn partners. Their own rules apply (some do not allow every client mod).</p>
    ${rows.length ? html`<ul class="pt-rows">${rows.map(popularRow)}</ul>` : popularLoading ? loadingState() : html`<p class="muted">The servers could not be reached - try again.</p>`}
  </section>`;
}

function applyMarkup() {
  return html`<article class="card pt-apply">
    <div><h2 class="section-title">Run a server? Become a Mirn partner</h2>
      <p class="muted">A spot in the launcher, Mirn Client features on your server and live player counts.</p></div>
    ${S?.partnerApplyUrl ? html`<button class="btn accent" data-apply data-busy="partners:apply">${icon('external')}<span>Apply</span></button>` : ''}
  </article>`;
}

function paint() {
  const root = body();
  if (!root) return;
  if (!root.querySelector('.pt')) {
    render(
      root,
      html`<div class="pt">
        <div class="pt-top">
          <h2 class="section-title">Partner servers</h2>
          <label class="pt-search">${icon('search')}<input class="input" id="partnerSearch" type="search" maxlength="64" placeholder="Search servers" /></label>
        </div>
        <div id="partnerGrid"></div>
        <div id="popularServers"></div>
        <div id="partnerApply"></div>
      </div>`,
    );
  }
  render($('#partnerGrid'), gridMarkup());
  render($('#popularServers'), popularMarkup());
  render($('#partnerApply'), applyMarkup());
  for (const card of root.querySelectorAll('.pt-card')) {
    card.style.setProperty('--pt-accent', card.dataset.accent);
    card.style.setProperty('--pt-fill', `${card.dataset.fill}%`);
  }
}

// Only the last request draws: an earlier one that answers later would show an older list and end the loading.
async function loadPopular(refresh) {
  const stale = latest('partners:popular');
  popularLoading = true;
  paint();
  try {
    const reply = await call('popularServers', refresh);
    if (stale()) return;
    popular = reply ?? popular;
    popularFailed = false;
  } catch {
    if (stale()) return;
    // The list of the last good answer stays.
    popularFailed = true;
  }
  popularLoading = false;
  paint();
}

/** With `reuse`, draws the kept list again, as a search or a new order does. */
export async function loadPartners(reuse = false) {
  if (reuse && partners) return paint();
  partnersError = null;
  if (!partners) paint();
  const stale = latest('partners:list');
  try {
    const reply = await call('partners');
    if (stale()) return;
    partners = reply ?? [];
  } catch (error) {
    if (stale()) return;
    partnersError = error;
  }
  paint();
  if (!popular.length) loadPopular(false);
}

async function copy(text) {
  try {
    await navigator.clipboard.writeText(text);
    toast(pick('IP copied', 'IP kopiert'));
  } catch {
    toast(pick('Could not copy', 'Kopieren fehlgeschlagen'), 'error');
  }
}

function wire() {
  const section = $('#page-partners');
  section?.addEventListener('click', (event) => {
    const target = event.target.closest('button');
    if (!target) return;
    if (target.dataset.copy) copy(target.dataset.copy);
    else if (target.dataset.sort) {
      sort = target.dataset.sort;
      loadPartners(true);
    } else if (target.hasAttribute('data-popular-refresh')) loadPopular(true);
    else if (target.hasAttribute('data-apply'))
      once('partners:apply', () => call('openUrl', S.partnerApplyUrl).catch((error) => toast(error.message, 'error')));
  });
  section?.addEventListener('input', (event) => {
    if (event.target.id !== 'partnerSearch') return;
    search = event.target.value.trim().toLowerCase();
    loadPartners(true);
  });
}

wire();
registerLoader('partners', () => loadPartners(false));

// The PvP page: the Stelmor tier list with its modes, regions, search and a panel per player. The tier service is
// public, so the page works without a login; names and regions come from it and go through `html`.
import { niceErr } from '#shell/errors.js';
import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { go, registerLoader } from '#shell/navigation.js';
import { once } from '#shell/requests.js';
import { call, on } from '#shell/rpc.js';
import { currentPage } from '#shell/state.js';
import { communityBackendOn, emptyState, loadingState, servicesOffState } from '#shell/states.js';
import { $, agoText, head, icon, pick, playerName } from '#shell/util.js';
import { statusDot } from '../chat/rules.js';
import {
  age,
  best,
  bestPeak,
  listRows,
  MODES,
  overallOrder,
  POINTS,
  readPlayers,
  strength,
  tierNumber,
  topModes,
} from './rules.js';

const KEPT_MS = 60000;
const RETRY_MS = 15000;

let players = [];
let loaded = 0;
let loadingNow = false;
let failed = null;
let retryAt = 0;
let mode = 'Overall';
let region = 'ALL';
let search = '';
let selected = null;
let panelTab = 'modes';
const asked = new Set();

const body = () => $('#page-pvp > .page-body');
const me = () => playerName().toLowerCase();
const isMe = (player) => !!me() && player.name.toLowerCase() === me();
const tierChip = (tier, peak = false) =>
  tier
    ? html`<span class="tl-tier ${tier.startsWith('HT') ? 'high' : 'low'} ${peak ? 'peak' : ''}" data-tier="${tierNumber(tier)}" data-no-i18n>${tier}</span>`
    : html`<span class="tl-tier none">—</span>`;
// Friends come from the chat page's last sync, so the marks follow it without a request of their own.
const friendOf = (player) =>
  isMe(player)
    ? undefined
    : (window.Chat?.friends?.() ?? []).find(
        (friend) => String(friend.name).toLowerCase() === player.name.toLowerCase(),
      );
const face = (player, size) => {
  const image = html`<img class="tl-head" src="${head(player.uuid || player.name, size)}" alt="" width="${size}" height="${size}" />`;
  const friend = friendOf(player);
  return friend ? html`<span class="tl-face">${image}<i class="presence ${statusDot(friend)}"></i></span>` : image;
};
const friendMark = (player) =>
  isMe(player)
    ? html`<span class="tl-you">YOU</span>`
    : friendOf(player)
      ? html`<span class="tl-friend" data-tip="${pick('Friend', 'Freund')}">${icon('user')}</span>`
      : '';

function presence(friend) {
  if (friend.online) return friend.server ? `${pick('Online', 'Online')} · ${friend.server}` : pick('Online', 'Online');
  if (friend.lastSeen) return `${pick('Last seen', 'Zuletzt gesehen')} ${agoText(friend.lastSeen)}`;
  return pick('Offline', 'Offline');
}

function subLine() {
  if (loadingNow && !loaded) return pick('Loading…', 'Wird geladen…');
  if (failed && !players.length) return pick('Could not load the tierlist', 'Die Tierlist konnte nicht geladen werden');
  const count = pick(`${players.length} ranked players`, `${players.length} gewertete Spieler`);
  if (!loaded) return count;
  const when = age(Date.now() - loaded);
  const units = { m: 'Min.', h: 'Std.', d: 'T.' };
  const german =
    when === 'just now' ? 'gerade eben' : when.replace(/^(\d+)([mhd]) ago$/, (_, n, unit) => `vor ${n} ${units[unit]}`);
  return `${count} · ${pick(`updated ${when}`, `aktualisiert ${german}`)}`;
}

function podium(rows) {
  const [first, second, third] = rows;
  return html`<div class="tl-podium">
    ${[second, first, third].map(
      ({ player, rank }) => html`<button class="card tl-step" data-rank="${rank}" data-player="${player.name}">
        ${face(player, 48)}<strong data-no-i18n>${player.name}</strong>
        <span>${tierChip(best(player))} <span class="muted" data-no-i18n>${player.region}</span></span>
        ${rank === 1 ? html`<span class="tl-first">#1 overall</span>` : html`<span class="muted" data-no-i18n>#${rank}</span>`}
        <span class="tl-points"><strong data-no-i18n>${player.points}</strong> POINTS</span>
      </button>`,
    )}
  </div>`;
}

function overallView(rows) {
  const top = Math.max(1, ...players.map((player) => player.points));
  return html`${!search && rows.length >= 3 ? podium(rows) : ''}
    <div class="tl-table" role="table">
      <div class="tl-row tl-heads" role="row"><span>#</span><span>PLAYER</span><span>TOP MODES</span><span>REGION</span><span>POINTS</span><span>BEST</span></div>
      ${rows.map(
        ({
          player,
          rank,
        }) => html`<button class="tl-row" role="row" data-player="${player.name}" data-rank="${rank <= 3 ? rank : ''}">
          <span class="tl-rank" data-no-i18n>${rank}</span>
          <span class="tl-who">${face(player, 28)}<span data-no-i18n>${player.name}</span>${friendMark(player)}</span>
          <span class="tl-modes">${topModes(player).map(([name, tier]) => html`<span class="tl-mode-tier"><span data-no-i18n>${MODES.find((m) => m.name === name)?.short ?? name}</span>${tierChip(tier)}</span>`)}</span>
          <span data-no-i18n>${player.region}</span>
          <span class="tl-bar" data-tip="${pick(`${player.points} points`, `${player.points} Punkte`)}" data-share="${Math.round((player.points / top) * 100)}"><i></i><b data-no-i18n>${player.points}</b></span>
          ${tierChip(best(player))}
        </button>`,
      )}
    </div>`;
}

function modeView(rows) {
  return html`<div class="tl-columns">
    ${[1, 2, 3, 4, 5].map((number) => {
      const column = rows.filter(({ player }) => tierNumber(player.tiers[mode]) === number);
      return html`<section class="card tl-column" data-column="${number}">
        <h3><span class="tl-tier-title" data-tier="${number}">${pick(`Tier ${number}`, `Tier ${number}`)}</span>
          <span class="muted">${pick(column.length === 1 ? '1 player' : `${column.length} players`, column.length === 1 ? '1 Spieler' : `${column.length} Spieler`)}</span></h3>
        ${
          column.length
            ? column.map(({ player }) => {
                const tier = player.tiers[mode];
                const peak = player.peaks[mode];
                return html`<button class="tl-entry" data-player="${player.name}">
                  ${face(player, 20)}<span class="tl-entry-name" data-no-i18n>${player.name}</span>
                  ${strength(peak) > strength(tier) ? html`<span class="tl-peak-mark" data-tip="${`Peak ${peak}`}">▲</span>` : ''}
                  <span class="muted" data-no-i18n>${player.region}</span>${tierChip(tier)}
                </button>`;
              })
            : html`<p class="muted tl-none">—</p>`
        }
      </section>`;
    })}
  </div>`;
}

function listMarkup() {
  const rows = listRows(players, { mode, region, search });
  if (!rows.length) {
    if (loadingNow && !players.length) return loadingState('Loading Stelmor tiers…');
    if (failed && !players.length)
      return emptyState({ name: 'alert', title: 'Could not load Stelmor tiers', text: niceErr(failed) });
    if (search) return emptyState({ name: 'search', title: 'No players match your search', text: '' });
    return emptyState({ name: 'trophy', title: 'No ranked players in this mode yet', text: '' });
  }
  return mode === 'Overall' ? overallView(rows) : modeView(rows);
}

function actions(player) {
  const copy = html`<button class="btn" data-copy-name="${player.name}">${icon('copy')}<span>Copy name</span></button>`;
  if (isMe(player)) return copy;
  if (friendOf(player))
    return html`<button class="btn accent" data-message="${player.name}">${icon('chat')}<span>Message</span></button>${copy}`;
  const sent = asked.has(player.name.toLowerCase());
  return html`<button class="btn accent" data-add-friend="${player.name}" data-busy="${friendKey(player.name)}" ${sent ? 'disabled' : ''}>${icon('user')}<span>${sent ? 'Request sent' : 'Add friend'}</span></button>${copy}`;
}

function compare(player) {
  const mine = players.find(isMe);
  if (!mine) return '';
  let ahead = 0;
  let behind = 0;
  const rows = MODES.map(({ name, short }) => {
    const own = mine.tiers[name];
    const theirs = player.tiers[name];
    const delta = strength(own ?? '') - strength(theirs ?? '');
    if (own || theirs) {
      if (delta > 0) ahead += 1;
      if (delta < 0) behind += 1;
    }
    return html`<li><span data-no-i18n>${short}</span>${tierChip(own)}<span class="tl-cmp">${delta > 0 ? '▲' : delta < 0 ? '▼' : '='}</span>${tierChip(theirs)}</li>`;
  });
  const modes = ahead + behind;
  const summary =
    ahead === behind
      ? pick(`Even: ${ahead} vs ${behind} modes`, `Ausgeglichen: ${ahead} zu ${behind} Modi`)
      : ahead > behind
        ? pick(`You are ahead in ${ahead} of ${modes} modes`, `Du liegst in ${ahead} von ${modes} Modi vorn`)
        : pick(
            `${player.name} is ahead in ${behind} of ${modes} modes`,
            `${player.name} liegt in ${behind} von ${modes} Modi vorn`,
          );
  return html`<p class="tl-summary" data-no-i18n>${summary}</p><ul class="tl-compare">${rows}</ul>`;
}

function panel(player) {
  const order = overallOrder(players);
  const rank = order.indexOf(player) + 1;
  const strongestMode = topModes(player, 1)[0]?.[0];
  const top = Math.max(1, ...players.map((p) => p.points));
  const ranked = Object.keys(player.tiers).length;
  const canCompare = !isMe(player) && players.some(isMe);
  const friend = friendOf(player);
  return html`<div class="tl-panel">
    <button class="btn" data-back>${icon('chevron')}<span>Tierlist</span></button>
    <div class="card tl-card">
      ${face(player, 72)}
      <div class="tl-card-text">
        <h2 data-no-i18n>${player.name}</h2>
        <p class="muted tl-where" data-no-i18n>${friend ? presence(friend) : player.region}</p>
        <p class="muted"><span data-no-i18n>${player.region}</span> · ${pick(`${ranked} / ${MODES.length} modes ranked`, `${ranked} / ${MODES.length} Modi gewertet`)}${isMe(player) ? html` · <span class="tl-you">YOU</span>` : friend ? html` · <span class="tl-you">Friend</span>` : ''}</p>
        <div class="tl-facts">
          <span><span class="muted">Overall rank</span><strong data-no-i18n>${rank ? `#${rank}` : '—'}</strong></span>
          <span><span class="muted">Points</span><strong data-no-i18n>${player.points}</strong></span>
          <span><span class="muted">Best</span>${tierChip(best(player))}</span>
          <span><span class="muted">Peak</span>${tierChip(bestPeak(player))}</span>
        </div>
        <span class="tl-bar wide" data-share="${Math.round((player.points / top) * 100)}"><i></i></span>
      </div>
      <div class="tl-actions">${actions(player)}</div>
    </div>
    <div class="segmented" role="tablist">
      <button class="seg ${panelTab === 'modes' ? 'active' : ''}" data-panel-tab="modes">Tiers by mode</button>
      ${canCompare ? html`<button class="seg ${panelTab === 'compare' ? 'active' : ''}" data-panel-tab="compare">Compare with me</button>` : ''}
    </div>
    ${
      panelTab === 'compare' && canCompare
        ? compare(player)
        : html`<div class="tl-mode-cards">${MODES.map(({ name, short, icon: symbol }) => {
            const tier = player.tiers[name];
            const peak = player.peaks[name];
            return html`<button class="card tl-mode-card ${name === strongestMode ? 'best' : ''}" data-mode="${name}">
              <span class="tl-mode-name">${icon(symbol)}<span data-no-i18n>${short}</span></span>${tierChip(tier)}
              <span class="muted">${tier ? pick(`${POINTS[tier]} pts`, `${POINTS[tier]} Pkt.`) : pick('Unranked', 'Nicht gewertet')}</span>
              ${peak && (!tier || strength(peak) > strength(tier)) ? html`<span class="tl-peak" data-no-i18n>${`Peak ${peak}`}</span>` : ''}
              ${name === strongestMode ? html`<span class="tl-best">BEST</span>` : ''}
            </button>`;
          })}</div>`
    }
    <p class="muted tl-foot">HT = high tier, LT = low tier · points: HT1 60, LT1 45, HT2 30, LT2 20, HT3 10, LT3 6, HT4 4, LT4 3, HT5 2, LT5 1</p>
  </div>`;
}

function regions() {
  const found = [...new Set(players.map((player) => player.region))].sort();
  if (found.length <= 1) return html``;
  return html`<div class="tl-regions" role="group">${['ALL', ...found].map(
    (name) =>
      html`<button class="chip ${region === name ? 'active' : ''}" data-region="${name}" aria-pressed="${region === name}" data-no-i18n>${
        name === 'ALL' ? pick('All', 'Alle') : name
      }</button>`,
  )}</div>`;
}

function paint() {
  const root = body();
  if (!root) return;
  if (!communityBackendOn()) return render(root, servicesOffState());
  if (!root.querySelector('.tl')) {
    render(
      root,
      html`<div class="tl">
        <div class="tl-top">
          <div><h2 class="section-title">Stelmor Tierlist</h2><p class="muted tl-sub" id="tierSub"></p></div>
          <div class="tl-tools"><span id="tierRegions"></span>
            <label class="tl-search">${icon('search')}<input class="input" id="tierSearch" type="search" maxlength="32" placeholder="Search player…" /></label>
            <button class="btn" id="tierRefresh" aria-label="Refresh">${icon('refresh')}</button></div>
        </div>
        <div class="tl-mode-tiles" id="tierModes"></div>
        <div class="tl-mode-info" id="tierModeInfo"></div>
        <div id="tierBody"></div>
      </div>`,
    );
  }
  $('#tierSub').textContent = subLine();
  render($('#tierRegions'), regions());
  render(
    $('#tierModes'),
    html`<button class="tl-tile ${mode === 'Overall' ? 'active' : ''}" data-view="Overall">${icon('trophy')}<span>Overall</span></button>${MODES.map(
      ({ name, short, icon: symbol }) =>
        html`<button class="tl-tile ${mode === name ? 'active' : ''}" data-view="${name}">${icon(symbol)}<span data-no-i18n>${short}</span></button>`,
    )}`,
  );
  const info = MODES.find((entry) => entry.name === mode);
  render(
    $('#tierModeInfo'),
    info
      ? html`<strong data-no-i18n>${info.name}</strong> <span class="muted">${info.text}</span>`
      : html`<strong>Overall</strong> <span class="muted">${pick(`Combined points across all ${MODES.length} modes`, `Punkte aller ${MODES.length} Modi zusammen`)}</span>`,
  );
  const player = selected && players.find((entry) => entry.name.toLowerCase() === selected.toLowerCase());
  render($('#tierBody'), player ? panel(player) : listMarkup());
  for (const bar of root.querySelectorAll('.tl-bar')) bar.style.setProperty('--share', `${bar.dataset.share}%`);
}

async function load(force = false) {
  const now = Date.now();
  if (loadingNow) return;
  if (!communityBackendOn()) return paint();
  if (!force && (now < retryAt || (loaded && now - loaded < KEPT_MS))) return paint();
  loadingNow = true;
  paint();
  try {
    const reply = await call('tierList');
    players = readPlayers(reply?.entries);
    loaded = Date.now();
    failed = null;
  } catch (error) {
    failed = error?.message ? error : new Error('No response from the tier service');
    retryAt = Date.now() + RETRY_MS;
  }
  loadingNow = false;
  paint();
}

export const TierList = {
  open() {
    paint();
    return load(false);
  },
  reload: () => load(true),
  select(name) {
    selected = name;
    panelTab = 'modes';
    if (currentPage !== 'pvp') go('pvp');
    else paint();
  },
};

const friendKey = (name) => `pvp:friend:${name.toLowerCase()}`;

/** One request per press; the button says it was sent once the chat has answered. */
function addFriend(name) {
  return once(friendKey(name), async () => {
    try {
      await call('chat', 'friends/add', { name });
      asked.add(name.toLowerCase());
      toast(pick(`Friend request sent to ${name}`, `Freundschaftsanfrage an ${name} gesendet`));
      paint();
    } catch (error) {
      toast(niceErr(error), 'error');
    }
  });
}

async function copyName(name) {
  try {
    await navigator.clipboard.writeText(name);
    toast(pick('Name copied', 'Name kopiert'));
  } catch {
    toast(pick('Could not copy the name', 'Der Name konnte nicht kopiert werden'), 'error');
  }
}

function step(by) {
  const views = ['Overall', ...MODES.map((entry) => entry.name)];
  mode = views[(views.indexOf(mode) + by + views.length) % views.length];
  selected = null;
  paint();
}

function wire() {
  const section = $('#page-pvp');
  section?.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    const data = button.dataset;
    if (data.view) {
      mode = data.view;
      selected = null;
    } else if (data.region) region = data.region;
    else if (data.player) {
      selected = data.player;
      panelTab = 'modes';
    } else if (data.mode) {
      mode = data.mode;
      selected = null;
    } else if (data.panelTab) panelTab = data.panelTab;
    else if (button.hasAttribute('data-back')) selected = null;
    else if (data.addFriend) return addFriend(data.addFriend);
    else if (data.message) return window.Chat?.openChat?.(data.message);
    else if (data.copyName) return copyName(data.copyName);
    else if (button.id === 'tierRefresh') return load(true);
    else return;
    paint();
  });
  section?.addEventListener('input', (event) => {
    if (event.target.id !== 'tierSearch') return;
    search = event.target.value.trim();
    paint();
  });
  document.addEventListener('keydown', (event) => {
    if (currentPage !== 'pvp') return;
    if (event.key === 'Escape' && selected) {
      selected = null;
      paint();
    } else if (event.ctrlKey && event.key.toLowerCase() === 'f') {
      event.preventDefault();
      $('#tierSearch')?.focus();
    } else if (
      (event.key === 'ArrowLeft' || event.key === 'ArrowRight') &&
      !event.target.closest?.('input, textarea, select')
    ) {
      step(event.key === 'ArrowLeft' ? -1 : 1);
    }
  });
  // The age in the sub-line.
  setInterval(() => {
    if (currentPage === 'pvp' && $('#tierSub')) $('#tierSub').textContent = subLine();
  }, 30000);
}

wire();
registerLoader('pvp', () => TierList.open());
on('chatSync', () => currentPage === 'pvp' && paint());
window.TierList = TierList;

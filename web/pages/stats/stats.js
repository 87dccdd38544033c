// The stats page: playtime, PvP and client numbers of a player, and the leaderboards with the switch that hides
// the player from them. Names and numbers come from the backend and go through `html`.
import { niceErr } from '#shell/errors.js';
import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { registerLoader } from '#shell/navigation.js';
import { latest } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { communityServicesOn, emptyState, loadingState, servicesOffState } from '#shell/states.js';
import { $, fmtCount, head, icon, pick, playerName } from '#shell/util.js';
import { wantsLogin } from '../shop/rules.js';
import { BOARDS, CHART, chartBars, chartScale, dayLabel, minutesText, TABS, validName } from './rules.js';

const TAB_KEY = 'quarlix.statsTab';

let tab = localStorage.getItem(TAB_KEY) || 'playtime';
let player = '';
let data;
let dataError = null;
let loading = false;
let board = 'playtime';
const boards = {};
let boardError = null;
let boardLoading = false;
let hiding = false;
// What the switch was set to while its request is on its way, and how often it was set.
let hidingTo = false;
let hides = 0;
// The player's own choice: the stats of a player who was looked up do not tell it.
let ownHidden = false;

const body = () => $('#page-stats > .page-body');
const num = fmtCount;

const tile = (label, value, note = '') =>
  html`<div class="card st-tile"><span class="st-label">${label}</span><strong data-no-i18n>${value}</strong>${note ? html`<span class="st-note muted">${note}</span>` : ''}</div>`;

function chart(daily) {
  const bars = chartBars(daily);
  // The scale stands left of the bars, in room of its own, so the bars keep the drawing's 720 units.
  return html`<svg class="st-chart" viewBox="-56 0 ${CHART.width + 56} ${CHART.height + 18}" role="img" aria-label="Minutes per day">
    ${chartScale(daily).map(
      (line) => html`<line class="st-grid" x1="0" x2="${CHART.width}" y1="${line.y}" y2="${line.y}" />
        <text class="st-scale" x="-8" y="${line.y + 4}">${line.label}</text>`,
    )}
    <line class="st-axis" x1="0" x2="${CHART.width}" y1="${CHART.height}" y2="${CHART.height}" />
    ${bars.map(
      (bar) => html`<g>
        <rect class="${bar.minutes ? 'st-bar' : 'st-bar empty'}" x="${bar.x}" y="${CHART.height - bar.height}" width="${bar.width}" height="${bar.height}"><title>${`${bar.day}: ${minutesText(bar.minutes)}`}</title></rect>
        ${bar.labelled ? html`<text class="${bar === bars.at(-1) ? 'st-day last' : 'st-day'}" x="${bar === bars.at(-1) ? bar.x + bar.width : bar.x + bar.width / 2}" y="${CHART.height + 14}">${dayLabel(bar.day)}</text>` : ''}
      </g>`,
    )}
  </svg>`;
}

function serverBars(servers, label, empty) {
  const rows = Array.isArray(servers) ? servers : [];
  if (!rows.length) return html`<p class="muted">${empty}</p>`;
  const most = Math.max(1, ...rows.map((row) => Number(row.minutes) || 0));
  return html`<ul class="st-servers">
    ${rows.map(
      (row) =>
        html`<li><span data-no-i18n>${row.server}</span><span class="st-meter" data-share="${Math.round(((Number(row.minutes) || 0) / most) * 100)}"><i></i></span><span data-no-i18n>${label(row)}</span></li>`,
    )}
  </ul>`;
}

function playtimeTab() {
  const playtime = data.playtime ?? {};
  const daily = Array.isArray(playtime.daily) ? playtime.daily : [];
  const month = daily.reduce((sum, day) => sum + (Number(day?.minutes) || 0), 0);
  return html`<div class="st-tiles">
      ${tile('Played in total', `${num(playtime.totalHours)} h`)} ${tile('Last 30 days', minutesText(month))}
      ${tile('Longest session', minutesText(playtime.bestSessionMinutes))} ${tile('Advancements', num(data.advancements))}
    </div>
    <section class="card st-block"><h3 class="section-title">Last 30 days</h3><p class="muted">Minutes per day</p>${chart(daily)}</section>
    <section class="card st-block"><h3 class="section-title">Servers</h3>${serverBars(playtime.servers, (row) => minutesText(row.minutes), 'No playtime yet.')}</section>`;
}

function pvpTab() {
  const pvp = data.pvp ?? {};
  const rows = Array.isArray(pvp.servers) ? pvp.servers : [];
  return html`<div class="st-tiles">
      ${tile('Kills', num(pvp.kills))} ${tile('Deaths', num(pvp.deaths))}
      ${tile('K/D', (Number(pvp.kd) || 0).toFixed(2))} ${tile('Best streak', num(pvp.bestStreak))}
      ${Number(pvp.ffaKills) > 0 ? html`${tile('FFA kills', num(pvp.ffaKills), 'counted by the server')} ${tile('FFA best streak', num(pvp.ffaBestStreak), 'counted by the server')}` : ''}
    </div>
    <section class="card st-block"><h3 class="section-title">Per server</h3>
      ${
        rows.length
          ? html`<ul class="st-rows">${rows.map(
              (row) =>
                html`<li><strong data-no-i18n>${row.server}</strong><span data-no-i18n>${pick(`${num(row.kills)} kills · ${num(row.deaths)} deaths · best streak ${num(row.bestStreak)}`, `${num(row.kills)} Kills · ${num(row.deaths)} Tode · beste Serie ${num(row.bestStreak)}`)}</span></li>`,
            )}</ul>`
          : html`<p class="muted">No fights yet.</p>`
      }
    </section>
    <p class="st-foot muted">${icon('info')}<span>Kills count when a player you hit dies within a few seconds, or a death message names you.</span></p>`;
}

function clientTab() {
  const client = data.client ?? {};
  return html`<div class="st-tiles">
      ${tile('Average FPS', num(client.fpsAvg))} ${tile('Average ping', `${num(client.pingAvg)} ms`)}
      ${tile('Best CPS', num(client.maxCps))} ${tile('Blocks walked', num(client.blocksWalked))}
      ${tile('Damage dealt', `${num(client.damageDealt)} ♥`)} ${tile('Damage taken', `${num(client.damageTaken)} ♥`)}
    </div>
    <p class="st-foot muted">${icon('info')}<span>The client uploads these numbers every 5 minutes while you play.</span></p>`;
}

/**
 * A failure of the stats' requests. The core asks for the community login in the store's words; without one the
 * page says what the view needs and where the account is connected.
 */
function failure(error, needs) {
  const text = niceErr(error);
  if (!wantsLogin(text) || /expired/i.test(text)) return emptyState({ name: 'alert', title: text, text: '' });
  const connect = html`<button class="btn accent" data-goto="shop">${icon('user')}<span>Connect</span></button>`;
  return emptyState({ name: 'lock', title: needs, text: '', action: connect });
}

function boardRows() {
  if (boardLoading && !boards[board]) return loadingState('Loading the leaderboard...');
  if (boardError) return failure(boardError, 'Connect your Mirn account to see the leaderboards');
  const entries = Array.isArray(boards[board]?.entries) ? boards[board].entries : [];
  if (!entries.length) return emptyState({ name: 'trophy', title: 'Nobody here yet.', text: '' });
  const me = playerName().toLowerCase();
  const unit = boards[board]?.unit ?? '';
  return html`<ol class="st-board">
    ${entries.map(
      (entry) =>
        html`<li class="list-row ${String(entry.name ?? '').toLowerCase() === me ? 'me' : ''}" data-rank="${Number(entry.rank) <= 3 ? entry.rank : ''}">
          <span class="st-rank" data-no-i18n>#${entry.rank}</span>
          <img class="st-head" src="${head(entry.uuid || entry.name, 24)}" alt="" width="24" height="24" />
          <span class="st-name" data-no-i18n>${entry.name}</span>
          <span class="st-value" data-no-i18n>${num(entry.value)} ${unit}</span>
        </li>`,
    )}
  </ol>`;
}

function leaderboardsTab() {
  return html`<div class="st-chips" role="group">
      ${BOARDS.map(([id, label]) => html`<button class="chip ${board === id ? 'active' : ''}" data-board="${id}" aria-pressed="${board === id}">${label}</button>`)}
    </div>
    <div id="statsBoard">${boardRows()}</div>
    <section class="card st-block st-hide">
      <label class="field-row"><span><strong>Hide me from the leaderboards</strong><br /><span class="muted">Your name will not show up in any leaderboard.</span></span>
        <input type="checkbox" class="switch" id="statsHidden" ${(hiding ? hidingTo : ownHidden) ? 'checked' : ''} ${hiding ? 'disabled' : ''} /></label>
    </section>
    <p class="st-foot muted">${icon('info')}<span>Only values the Mirn backend or the servers can check are ranked - client-counted kills are not, they could be faked.</span></p>`;
}

function tabMarkup() {
  if (tab === 'leaderboards') return leaderboardsTab();
  if (loading && !data) return loadingState('Loading stats...');
  if (dataError && !data) return failure(dataError, 'Connect your Mirn account to see your stats');
  if (!data) return emptyState({ name: 'chart', title: 'No stats yet.', text: '' });
  if (tab === 'pvp') return pvpTab();
  if (tab === 'client') return clientTab();
  return playtimeTab();
}

function paint() {
  const root = body();
  if (!root) return;
  if (!root.querySelector('.st')) {
    render(
      root,
      html`<div class="st">
        <div class="st-top">
          <label class="st-search">${icon('search')}<input class="input" id="statsName" maxlength="16" placeholder="Player name - Enter" /></label>
          <button class="btn" id="statsReload">${icon('refresh')}<span>Reload</span></button>
        </div>
        <div class="segmented st-tabs" role="tablist">${TABS.map(([id, label]) => html`<button class="seg" role="tab" data-stats-tab="${id}">${label}</button>`)}</div>
        <p class="st-other muted" id="statsOther"></p>
        <div id="statsTab"></div>
      </div>`,
    );
  }
  for (const button of root.querySelectorAll('[data-stats-tab]')) {
    const active = button.dataset.statsTab === tab;
    button.classList.toggle('active', active);
    button.setAttribute('aria-selected', active ? 'true' : 'false');
  }
  render(
    $('#statsOther'),
    player ? html`${pick('Stats of ', 'Statistik von ')}<strong data-no-i18n>${data?.name || player}</strong>` : html``,
  );
  render($('#statsTab'), tabMarkup());
  for (const meter of root.querySelectorAll('.st-meter')) meter.style.setProperty('--share', `${meter.dataset.share}%`);
}

async function loadStats() {
  const asked = player;
  const since = hides;
  loading = true;
  dataError = null;
  paint();
  let reply;
  let failure = null;
  try {
    reply = await call('stats', asked);
  } catch (error) {
    failure = error;
  }
  // The switch set since the stats were asked stands over what they tell.
  if (!asked && reply && since === hides && !hiding) ownHidden = !!reply.leaderboardHidden;
  // A reply for a name that was asked before the one shown now is dropped.
  if (asked !== player) return;
  data = reply;
  dataError = failure;
  loading = false;
  paint();
}

/** The board chosen now; its reply is kept under the board asked for, and only the newest request draws. */
async function loadBoard() {
  const asked = board;
  const stale = latest('leaderboard');
  boardLoading = true;
  boardError = null;
  paint();
  let failed = null;
  try {
    boards[asked] = await call('leaderboard', asked);
  } catch (error) {
    failed = error;
  }
  if (stale()) return;
  boardError = failed;
  boardLoading = false;
  paint();
}

async function setHidden(hidden) {
  hiding = true;
  hidingTo = hidden;
  hides++;
  paint();
  try {
    await call('leaderboardHidden', hidden);
    ownHidden = hidden;
    if (data && !player) data.leaderboardHidden = hidden;
    toast(
      hidden
        ? pick('You are hidden from the leaderboards', 'Du bist in den Bestenlisten versteckt')
        : pick('You show up in the leaderboards again', 'Du erscheinst wieder in den Bestenlisten'),
    );
    hiding = false;
    await loadBoard();
  } catch (error) {
    hiding = false;
    toast(niceErr(error), 'error');
    paint();
  }
}

/** Shown: draws, and loads what is missing; `refresh` loads again. */
export function renderStatsPage(refresh = false) {
  const root = body();
  if (!communityServicesOn()) return root && render(root, servicesOffState());
  paint();
  if (refresh || (!data && !loading)) loadStats();
  if (tab === 'leaderboards' && (refresh || !boards[board])) loadBoard();
}

function wire() {
  const section = $('#page-stats');
  section?.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    if (button.dataset.statsTab) {
      tab = button.dataset.statsTab;
      localStorage.setItem(TAB_KEY, tab);
      renderStatsPage();
    } else if (button.dataset.board) {
      board = button.dataset.board;
      loadBoard();
    } else if (button.id === 'statsReload') renderStatsPage(true);
  });
  section?.addEventListener('change', (event) => {
    if (event.target.id === 'statsHidden') setHidden(event.target.checked);
  });
  section?.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.target.id !== 'statsName') return;
    const name = event.target.value.trim();
    if (!validName(name)) {
      toast(pick('Not a valid player name', 'Kein gültiger Spielername'), 'error');
      return;
    }
    player = name;
    data = undefined;
    if (tab === 'leaderboards') {
      tab = 'playtime';
      localStorage.setItem(TAB_KEY, tab);
    }
    loadStats();
  });
}

wire();
registerLoader('stats', () => renderStatsPage(false));

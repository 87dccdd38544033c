// The Modules page: the client mod's modules with their switches and favourites, one state for every Mirn profile.
import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { tr } from '#shell/i18n.js';
import { inTurn, latest } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { $, icon, pick } from '#shell/util.js';
import { ZORV_MODULES } from './modules-data.js';
import { moduleState, noteOf, shownModules } from './rules.js';

export const CATEGORY_TABS = [
  ['all', 'All'],
  ['fav', 'Favorites'],
  ['on', 'Turned on'],
  ['HUD', 'HUD'],
  ['PVP', 'PvP'],
  ['OPTIMIZER', 'Optimizer'],
  ['CHAT', 'Chat'],
  ['COSMETIC', 'Cosmetics'],
  ['CLIENT', 'Client'],
];
const CATEGORY_ICONS = {
  HUD: 'monitor',
  PVP: 'swords',
  OPTIMIZER: 'rocket',
  CHAT: 'chat',
  COSMETIC: 'sparkles',
  CLIENT: 'sliders',
};

export let md = null;
let mdCat = 'all';
let mdQuery = '';
// Switches and stars pressed and not yet answered, by module; a state read before them is read again.
const flipping = new Map();
const starring = new Map();
let changes = 0;

const body = () => $('#page-client > .page-body');

function layout() {
  render(
    body(),
    html`<div class="cm-head">
        <div class="cm-counter"><strong id="cmOn"></strong><span class="muted" id="cmOf"></span></div>
        <label class="md-search">${icon('search')}<input class="input" id="cmQuery" type="search" placeholder="Search modules" /></label>
      </div>
      <div class="cm-tabs segmented" role="tablist" id="cmTabs"></div>
      <p class="cm-note" id="cmNote" hidden></p>
      <div class="cm-grid" id="cmGrid"></div>`,
  );
  const root = body();
  root.querySelector('#cmQuery').addEventListener('input', (event) => {
    mdQuery = event.target.value.trim().toLowerCase();
    draw();
  });
  root.addEventListener('click', onClick);
}

function card(module) {
  const on = md.enabled[module.id];
  const star = md.favorites.includes(module.id);
  return html`<article class="cm-card ${on ? 'on' : ''}" data-module="${module.id}">
    <span class="cm-icon">${icon(CATEGORY_ICONS[module.cat] ?? 'sliders')}</span>
    <div class="cm-text"><h3 data-no-i18n>${module.name}</h3><p class="muted">${module.desc}</p></div>
    <button class="btn icon-only cm-star ${star ? 'on' : ''}" data-star="${module.id}" aria-pressed="${String(star)}"
      aria-label="${star ? 'Remove from favorites' : 'Add to favorites'}" data-tip="${star ? 'Remove from favorites' : 'Add to favorites'}">${icon('star')}</button>
    <input type="checkbox" class="switch" data-switch="${module.id}" aria-label="${module.name}" data-no-i18n ${on ? 'checked' : ''} />
  </article>`;
}

function draw() {
  const root = body();
  if (!root || !md) return;
  if (!root.querySelector('#cmGrid')) layout();
  const total = md.modules.length;
  const count = (category) => shownModules(md, category, '').length;
  root.querySelector('#cmOn').textContent = String(count('on'));
  root.querySelector('#cmOf').textContent = pick(`of ${total} on`, `von ${total} an`);
  render(
    root.querySelector('#cmTabs'),
    html`${CATEGORY_TABS.map(
      ([
        key,
        label,
      ]) => html`<button class="seg ${key === mdCat ? 'active' : ''}" role="tab" aria-selected="${String(key === mdCat)}"
        data-cat="${key}"><span>${label}</span><span class="count">${count(key)}</span></button>`,
    )}`,
  );
  const note = root.querySelector('#cmNote');
  note.textContent = noteOf(md);
  note.hidden = !note.textContent;
  // A German page is searched in both languages, as it shows German but players know the English words too.
  const shown = shownModules(md, mdCat, mdQuery, (module) => `${module.name} ${module.desc} ${tr(module.desc)}`);
  render(
    root.querySelector('#cmGrid'),
    shown.length
      ? html`${shown.map(card)}`
      : html`<p class="empty-line">${icon('info')}<span>${
          mdCat === 'fav' ? 'Star a module to add it to your favorites.' : 'No module matches the search.'
        }</span></p>`,
  );
}

const favorite = (id, on) => {
  md.favorites = on ? [...new Set([...md.favorites, id])] : md.favorites.filter((item) => item !== id);
};

/**
 * A switch or a star shows at once; presses on one module go one after another, and the last one stands. A refusal
 * puts back what the module had before the press.
 */
function change(pending, key, id, on, method, undo) {
  changes++;
  pending.set(id, on);
  return inTurn(
    `${key}:${id}`,
    async (replaced) => {
      try {
        const reply = await call(method, id, on);
        md.running = Boolean(reply?.running);
      } catch (error) {
        toast(error.message, 'error');
        if (!replaced()) undo();
      }
      if (!replaced()) pending.delete(id);
      draw();
    },
    { replaces: true },
  );
}

function flip(id, on) {
  md.enabled[id] = on;
  draw();
  return change(flipping, 'module', id, on, 'setClientModule', () => {
    md.enabled[id] = !on;
  });
}

function star(id) {
  const on = !md.favorites.includes(id);
  favorite(id, on);
  draw();
  return change(starring, 'favorite', id, on, 'setClientModuleFavorite', () => favorite(id, !on));
}

function onClick(event) {
  const tab = event.target.closest('[data-cat]');
  if (tab) {
    mdCat = tab.dataset.cat;
    return draw();
  }
  const starred = event.target.closest('[data-star]');
  if (starred) return star(starred.dataset.star);
  const toggle = event.target.closest('[data-switch]');
  if (toggle) return flip(toggle.dataset.switch, toggle.checked);
  const card = event.target.closest('[data-module]');
  if (card) flip(card.dataset.module, !md.enabled[card.dataset.module]);
}

async function load() {
  if (!md) {
    render(
      body(),
      html`<div class="cm-grid">${Array.from({ length: 12 }, () => html`<article class="cm-card placeholder"></article>`)}</div>`,
    );
  }
  const stale = latest('clientModules');
  const since = changes;
  let state;
  try {
    state = moduleState(await call('clientModules'));
  } catch (error) {
    state = {
      ...moduleState(null),
      enabled: Object.fromEntries(ZORV_MODULES.map((m) => [m.id, false])),
      error: error.message,
    };
  }
  if (stale()) return;
  // A press made while the state was on its way may have come after the core read it: the page asks again.
  if (md && changes !== since) return load();
  for (const [id, on] of flipping) state.enabled[id] = on;
  md = state;
  for (const [id, on] of starring) favorite(id, on);
  draw();
}

document.addEventListener('pagechange', (event) => {
  if (event.detail === 'client') load();
});

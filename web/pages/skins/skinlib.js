// The skin library in the wardrobe's Skins view: search a player, add a file, equip, undo, rename, switch arms and
// remove, with flat card art painted once per skin and arms.
import { closeModal, modal, toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { dropReplies, inTurn, latest, movedOn, once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { $, $$, icon, pick } from '#shell/util.js';
import { caption, cardArtRects, itemKey, PLAYER_NAME, pendingItem, playerKey, sourceLabel } from './rules.js';

export const state = {
  lib: null,
  loading: false,
  synced: false,
  selected: '',
  found: null,
  searching: false,
  thumbs: new Map(),
};

let hooks = { redraw: () => {}, stage: () => null, active: () => false };

/** The wardrobe gives the library its redraw, its preview stage and whether the Skins view shows. */
export function connectSkinLib(wardrobe) {
  hooks = { ...hooks, ...wardrobe };
}

const libRoute = (id) => `/skinlib/${id}.png`;
const playerRoute = (name, ending) => `/skin/${encodeURIComponent(name)}${ending}`;
const item = (id) => state.lib?.items?.find((entry) => entry.id === id);

function paint(key, address, slim) {
  if (state.thumbs.has(key)) return;
  state.thumbs.set(key, '');
  const picture = new Image();
  picture.onload = () => {
    const canvas = document.createElement('canvas');
    canvas.width = 96;
    canvas.height = 192;
    const g = canvas.getContext('2d');
    g.imageSmoothingEnabled = false;
    const older = picture.naturalHeight === 32;
    for (const [sx, sy, w, h, tx, ty, mirrored] of cardArtRects(slim, older)) {
      g.save();
      if (mirrored) {
        g.translate((tx + w) * 6, 0);
        g.scale(-1, 1);
        g.drawImage(picture, sx, sy, w, h, 0, ty * 6, w * 6, h * 6);
      } else {
        g.drawImage(picture, sx, sy, w, h, tx * 6, ty * 6, w * 6, h * 6);
      }
      g.restore();
    }
    const url = canvas.toDataURL('image/png');
    state.thumbs.set(key, url);
    for (const img of $$('img[data-sl-thumb]')) if (img.dataset.slThumb === key) img.src = url;
  };
  picture.src = address;
}

function art(key, address, slim) {
  paint(key, address, slim);
  const url = state.thumbs.get(key);
  return html`<img class="sl-art" data-sl-thumb="${key}" alt="" width="96" height="192" ${url ? html`src="${url}"` : ''} />`;
}

// Counts the sign-ins and sign-outs: what was asked for one account fills no view of the next.
let accountTurn = 0;
const sameAccount = () => movedOn(() => accountTurn);

/** Asks for the library; the reply of one that a newer ask or another account replaced changes nothing. */
export async function refresh(sync) {
  const stale = latest('skinLibrary');
  state.loading = true;
  try {
    const lib = await call('skinLibrary', !!sync);
    if (stale()) return;
    state.lib = lib;
    if (sync) state.synced = true;
  } catch (error) {
    if (!stale()) toast(error.message, 'error');
  } finally {
    if (!stale()) {
      state.loading = false;
      if (hooks.active()) hooks.redraw();
    }
  }
}

// The sync button and the view's own first sync: one at a time for each account.
const syncKey = () => `skinSync:${accountTurn}`;
const sync = () => once(syncKey(), () => refresh(true));

// A failed sync is tried again on the next visit or from the refresh button, never by the redraw it causes.
let syncTried = false;
export function visit() {
  syncTried = false;
}

/** Another account signed in or out: what the library said of the last one is asked anew. */
export function accountChanged() {
  accountTurn++;
  dropReplies('skinLibrary');
  state.lib = null;
  state.loading = false;
  state.synced = false;
  syncTried = false;
  if (hooks.active()) hooks.redraw();
}

export function renderTools(host) {
  if (!state.synced && !state.loading && !syncTried) {
    syncTried = true;
    sync();
  }
  const pending = pendingItem(state.lib);
  render(
    host,
    html`<div class="sl-head">
        <h2 class="section-title">Skin library</h2>
        <p class="sl-lead">Every skin you used or added, plus your Modrinth App skins. Equip one and it goes on your Minecraft account the next time you start the game.</p>
      </div>
      <div class="sl-tools">
        <input class="input" id="slPlayer" maxlength="16" placeholder="Find a player's skin" value="${state.found?.name ?? ''}" autocomplete="off" spellcheck="false" />
        <button class="btn" id="slSearch" ${state.searching ? 'disabled' : ''}>${icon('search')}<span>${state.searching ? 'Searching…' : 'Search'}</span></button>
        <button class="btn" id="slAddFile">${icon('plus')}<span>Add skin file</span></button>
        <input type="file" id="slFile" accept="image/png" hidden />
        <button class="btn icon-only" id="slRefresh" data-busy="${syncKey()}" data-tip="Sync with your account" aria-label="Sync with your account">${icon('refresh')}</button>
      </div>
      ${
        pending
          ? html`<div class="sl-banner" role="status">${icon('clock')}<span data-no-i18n>${pendingLine(pending)}</span>
              <button class="btn" id="slCancel" ${busyChoice('cancel')}>Keep current skin</button></div>`
          : ''
      }
      ${
        state.lib && !state.lib.loggedIn
          ? html`<p class="sl-warning">${icon('alert')}<span>Sign in with Microsoft to change your account skin. You can still collect and preview skins.</span></p>`
          : ''
      }`,
  );
}

function pendingLine(pending) {
  const arms = state.lib.pending.variant === 'slim' ? 'slim' : 'classic';
  return pick(
    html`<b>${pending.name}</b> goes on your account at the next game start (${arms} arms).`,
    html`<b>${pending.name}</b> kommt beim nächsten Spielstart auf dein Konto (${arms === 'slim' ? 'schmale' : 'klassische'} Arme).`,
  );
}

export function renderTiles(host) {
  const lib = state.lib;
  if (!lib) {
    render(host, html`<p class="sl-empty">${state.loading ? 'Loading your skins…' : 'Skins could not be loaded.'}</p>`);
    return;
  }
  const signedIn = !!lib.loggedIn;
  const cards = [];
  if (state.found) {
    const { name, slim } = state.found;
    cards.push(html`<article class="sl-card ${state.selected === 'found' ? 'selected' : ''}" data-sl-found data-busy="${addKey(name)}">
      ${art(playerKey(name, slim), playerRoute(name, '.png'), slim)}
      <span class="chip sl-chip">Search</span>
      <b class="sl-name" data-no-i18n>${name}</b>
      <span class="sl-line">Current skin of this player</span>
      <div class="sl-actions">
        <button class="btn" data-sl-add>Add</button>
        <button class="btn accent" data-sl-addequip ${signedIn ? '' : 'disabled'} ${busyChoice(`found:${name}`)}>Add &amp; equip</button>
      </div>
    </article>`);
  }
  for (const entry of lib.items ?? []) {
    const isPending = lib.pending?.id === entry.id;
    const isCurrent = !isPending && lib.current === entry.id;
    const slim = entry.variant === 'slim';
    cards.push(html`<article class="sl-card ${state.selected === entry.id ? 'selected' : ''} ${isPending ? 'pending' : ''}" data-sl-card="${entry.id}">
      ${art(itemKey(entry), libRoute(entry.id), slim)}
      ${isPending ? html`<span class="chip sl-chip next">Next start</span>` : isCurrent ? html`<span class="chip sl-chip current">Current</span>` : ''}
      <b class="sl-name" data-no-i18n title="${entry.name}">${entry.name}</b>
      <span class="sl-line">${pick(`${sourceLabel(entry.source)} · ${slim ? 'Slim' : 'Classic'}`, `${deLabel(entry.source)} · ${slim ? 'Schmal' : 'Klassisch'}`)}</span>
      <div class="sl-actions">
        ${
          isPending
            ? html`<button class="btn" data-sl-cancel="${entry.id}" ${busyChoice('cancel')}>Undo</button>`
            : isCurrent
              ? html`<button class="btn" disabled>Equipped</button>`
              : html`<button class="btn accent" data-sl-equip="${entry.id}" ${signedIn ? '' : 'disabled'} ${busyChoice(entry.id)}>Equip</button>`
        }
        <button class="btn icon-only" data-sl-variant="${entry.id}" data-busy="skinArms:${entry.id}" data-tip="Switch arms (classic / slim)" aria-label="Switch arms (classic / slim)">${icon('sliders')}</button>
        <button class="btn icon-only" data-sl-rename="${entry.id}" data-tip="Rename" aria-label="Rename">${icon('edit')}</button>
        ${isCurrent ? '' : html`<button class="btn icon-only" data-sl-remove="${entry.id}" data-tip="Remove from library" aria-label="Remove from library">${icon('trash')}</button>`}
      </div>
    </article>`);
  }
  if (!cards.length) {
    render(
      host,
      html`<p class="sl-empty">No skins yet. Search a player or add a skin file - skins you equip are kept here.</p>`,
    );
    return;
  }
  render(host, html`<div class="sl-grid">${cards}</div>`);
}

const DE_LABELS = {
  account: 'Von deinem Konto',
  player: 'Spieler-Skin',
  file: 'Skin-Datei',
  profile: 'Gespeicherter Profil-Skin',
  modrinth: 'Aus der Modrinth App',
};
const deLabel = (source) => DE_LABELS[source] ?? 'Skin';

export const detail = () => caption(state.lib, state.selected, state.found);

export function preview(id = state.selected) {
  state.selected = id;
  const stage = hooks.stage();
  if (!stage) return;
  if (id === 'found' && state.found) stage.setPlayer(state.found.name);
  else if (item(id)) stage.setSkinUrl(libRoute(id), item(id).variant === 'slim');
}

// Every change of the library goes after the one before it, in the order pressed, as the core runs them. A choice
// of what goes on next (an equip, an undo) that a later choice replaced before its turn is dropped: the last stands.
let lastChoice = null;
const busyChoice = (what) => (lastChoice?.what === what ? html`aria-busy="true"` : '');

/**
 * Runs `run(replaced, moved)` in the library's turn and takes the library it answers; true when it was done.
 * `replaced()` says whether a later choice came, `moved()` whether another account signed in. The skins are shared
 * by the accounts, what goes on next is the account's: a choice made for one account is not made for the next, and
 * one replaced before its turn is dropped unless it `keeps` a part of its own.
 */
function act(run, okText, { choice = '', keeps = false } = {}) {
  let replaced = () => false;
  let mine = null;
  if (choice) {
    // The same choice again while it is on its way changes nothing.
    if (lastChoice?.what === choice) return Promise.resolve(false);
    replaced = latest('skinChoice');
    mine = { what: choice };
    lastChoice = mine;
    hooks.redraw();
  }
  const moved = sameAccount();
  return inTurn('skinLibraryChange', async () => {
    if (mine && (moved() || (!keeps && replaced()))) return false;
    try {
      const answer = await run(replaced, moved);
      // The view of another account asks for the library itself.
      if (answer && !moved()) state.lib = answer.library ?? answer;
      const text = typeof okText === 'function' ? okText(replaced) : okText;
      if (text) toast(text, 'ok');
      return true;
    } catch (error) {
      toast(error.message, 'error');
      return false;
    }
  }).finally(() => {
    if (mine && lastChoice === mine) lastChoice = null;
    if (!moved()) hooks.redraw();
  });
}

/** Looks a player up through the local skin route; the answer is {slim, hasCape, at}. */
export async function lookUpPlayer(name) {
  const answer = await fetch(playerRoute(name, '.json'));
  if (answer.status === 404) throw new Error(pick('Player or skin not found.', 'Spieler oder Skin nicht gefunden.'));
  if (!answer.ok) throw new Error(pick('Could not load this skin.', 'Dieser Skin konnte nicht geladen werden.'));
  return answer.json();
}

let searchingFor = '';

function search() {
  const name = ($('#slPlayer')?.value ?? '').trim();
  if (!PLAYER_NAME.test(name)) {
    toast(pick('Enter a valid Minecraft Java username', 'Gib einen gültigen Minecraft-Java-Namen ein'), 'error');
    return;
  }
  // A newer search replaces one on its way; the same name again is the same search.
  if (searchingFor === name) return;
  searchingFor = name;
  const stale = latest('skinLibSearch');
  state.searching = true;
  hooks.redraw();
  lookUpPlayer(name)
    .then(
      (meta) => {
        if (stale()) return;
        state.found = { name, slim: !!meta.slim };
        preview('found');
      },
      (error) => {
        if (!stale()) toast(error.message, 'error');
      },
    )
    .finally(() => {
      if (stale()) return;
      searchingFor = '';
      state.searching = false;
      hooks.redraw();
    });
}

const addKey = (name) => `skinAddPlayer:${name}`;

/** Shows a skin just added unless the player chose another card since the press. */
function showAdded(added, chosen) {
  if (chosen()) return;
  state.selected = added.id;
  preview(added.id);
}

function addFound(equip) {
  const found = state.found;
  if (!found) return;
  const chosen = movedOn(() => state.selected);
  let equipped = false;
  const run = async (replaced, moved) => {
    const added = await call('skinAddPlayer', found.name);
    if (!moved()) {
      if (state.found === found) state.found = null;
      state.lib = added.library;
      showAdded(added, chosen);
    }
    // A choice made after this press, or another account, stands: the skin stays added and is not put on.
    if (!equip || replaced() || moved()) return added.library;
    const variant = added.library?.items?.find((entry) => entry.id === added.id)?.variant ?? 'classic';
    const view = await call('skinEquip', added.id, variant);
    equipped = true;
    return view;
  };
  const said = () =>
    equipped
      ? pick(
          `${found.name}'s skin equipped · shows after the next game start`,
          `Skin von ${found.name} ausgerüstet · sichtbar ab dem nächsten Spielstart`,
        )
      : pick('Skin added to your library', 'Skin zu deiner Sammlung hinzugefügt');
  once(addKey(found.name), () => act(run, said, equip ? { choice: `found:${found.name}`, keeps: true } : {}));
}

function rename(id) {
  const entry = item(id);
  if (!entry) return;
  const key = `skinRename:${id}`;
  modal(
    html`<h2 class="modal-title">Rename skin</h2>
      <input class="input" id="slRename" maxlength="32" value="${entry.name}" autocomplete="off" data-busy="${key}" />
      <div class="modal-actions"><button class="btn" data-close>Cancel</button><button class="btn accent" id="slRenameSave" data-busy="${key}">Save</button></div>`,
    (box, close) => {
      const input = $('#slRename', box);
      // The dialog stays with the typed name until the rename is done; a refusal keeps it for another try.
      const save = () => {
        const name = input.value;
        once(key, async () => {
          if (await act(() => call('skinRename', id, name))) close();
        });
      };
      $('#slRenameSave', box).addEventListener('click', save);
      input.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') save();
      });
      setTimeout(() => {
        input.focus();
        input.select();
      });
    },
  );
}

function remove(id) {
  const entry = item(id);
  if (!entry) return;
  const key = `skinRemove:${id}`;
  modal(
    html`<h2 class="modal-title">Remove skin</h2>
      <p data-no-i18n>${pick(html`Remove <b>${entry.name}</b> from your skin library?`, html`<b>${entry.name}</b> aus deiner Skin-Sammlung entfernen?`)}</p>
      <div class="modal-actions"><button class="btn" data-close>Cancel</button><button class="btn danger" id="slRemoveYes" data-busy="${key}">Remove</button></div>`,
    (box, close) => {
      $('#slRemoveYes', box).addEventListener('click', () =>
        once(key, async () => {
          const removed = async () => {
            const view = await call('skinRemove', id);
            if (state.selected === id) state.selected = '';
            return view;
          };
          if (await act(removed, pick('Skin removed', 'Skin entfernt'))) close();
        }),
      );
    },
  );
}

function readFile(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

async function addFile(input) {
  const file = input.files?.[0];
  input.value = '';
  if (!file) return;
  let data;
  try {
    data = await readFile(file);
  } catch {
    toast(pick('The file could not be read', 'Die Datei konnte nicht gelesen werden'), 'error');
    return;
  }
  modal(
    html`<h2 class="modal-title">Skin arms</h2>
      <p data-no-i18n>${pick(
        html`Which arm width does <b>${file.name}</b> use? You can switch it later on the card.`,
        html`Welche Armbreite nutzt <b>${file.name}</b>? Du kannst sie später auf der Karte ändern.`,
      )}</p>
      <div class="modal-actions" data-busy="skinAddFile"><button class="btn" data-arms="classic">Classic (4 px)</button><button class="btn" data-arms="slim">Slim (3 px)</button></div>`,
    (box, close) => {
      const chosen = movedOn(() => state.selected);
      for (const button of $$('[data-arms]', box)) {
        button.addEventListener('click', () =>
          once('skinAddFile', async () => {
            const arms = button.dataset.arms;
            const done = await act(
              async (_, moved) => {
                const added = await call('skinAddFile', data, file.name, arms);
                if (!moved()) showAdded(added, chosen);
                return added.library;
              },
              pick('Skin added to your library', 'Skin zu deiner Sammlung hinzugefügt'),
            );
            if (done) close();
          }),
        );
      }
    },
  );
}

function equip(id) {
  const entry = item(id);
  if (!entry) return;
  act(
    () => call('skinEquip', entry.id, entry.variant),
    (replaced) =>
      replaced()
        ? ''
        : pick(
            `${entry.name} equipped · shows after the next game start`,
            `${entry.name} ausgerüstet · sichtbar ab dem nächsten Spielstart`,
          ),
    { choice: entry.id },
  );
}

function keepCurrent() {
  act(
    () => call('skinCancelPending'),
    (replaced) => (replaced() ? '' : pick('Your current skin stays', 'Dein aktueller Skin bleibt')),
    { choice: 'cancel' },
  );
}

function switchArms(id) {
  const other = item(id)?.variant === 'slim' ? 'classic' : 'slim';
  once(`skinArms:${id}`, () =>
    act(async (_, moved) => {
      const view = await call('skinSetVariant', id, other);
      if (moved()) return view;
      state.lib = view;
      if (state.selected === id) preview(id);
      return view;
    }),
  );
}

// The first matching hook wins.
const CLICKS = [
  ['#slSearch', () => search()],
  ['#slRefresh', () => sync()],
  ['#slAddFile', () => $('#slFile')?.click()],
  ['#slCancel, [data-sl-cancel]', () => keepCurrent()],
  ['[data-sl-equip]', (el) => equip(el.dataset.slEquip)],
  ['[data-sl-variant]', (el) => switchArms(el.dataset.slVariant)],
  ['[data-sl-rename]', (el) => rename(el.dataset.slRename)],
  ['[data-sl-remove]', (el) => remove(el.dataset.slRemove)],
  ['[data-sl-add]', () => addFound(false)],
  ['[data-sl-addequip]', () => addFound(true)],
  [
    '[data-sl-card]',
    (el) => {
      preview(el.dataset.slCard);
      hooks.redraw();
    },
  ],
  [
    '[data-sl-found]',
    () => {
      preview('found');
      hooks.redraw();
    },
  ],
];

/** A click inside the wardrobe's Skins view; true when the library took it. */
export function click(target) {
  for (const [selector, run] of CLICKS) {
    const el = target.closest(selector);
    if (el) {
      if (!el.disabled) run(el);
      return true;
    }
  }
  return false;
}

export function keydown(event) {
  if (event.key === 'Enter' && event.target.id === 'slPlayer') search();
}

export function change(event) {
  if (event.target.id === 'slFile') addFile(event.target);
}

/** For the closing of dialogs from outside. */
export const closeDialogs = closeModal;

export const SkinLib = { renderTools, renderTiles, detail, refresh, preview, state };
globalThis.SkinLib = SkinLib;

// The wardrobe page's frame: its views (cosmetics, skins, capes and emotes) beside one preview stage that all views
// share.
import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { registerLoader } from '#shell/navigation.js';
import { dropReplies, inTurn, latest, movedOn } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { registerRenderer } from '#shell/start.js';
import { currentPage, S } from '#shell/state.js';
import { $, icon, pick } from '#shell/util.js';
import { Closet, closetClick } from '../shop/closet.js';
import { SkinStage, showNoStage } from './skin.js';
import * as SkinLib from './skinlib.js';

const VIEWS = [
  ['wardrobe', 'Cosmetics'],
  ['skins', 'Skins'],
  ['capes', 'Capes'],
  ['emotes', 'Emotes'],
];

export const wardrobe = {
  view: 'wardrobe',
  previewStage: null,
  stageMade: false,
  typedPlayer: '',
  savedPlayer: '',
  emote: 'idle',
  cosmetic: '',
  previewing: false,
  capes: null,
  capesError: '',
  capesLoading: false,
};

const page = () => $('#page-wardrobe');
const body = () => $('#page-wardrobe > .page-body');
const active = () => currentPage === 'wardrobe';

function frame() {
  if ($('.wd-layout', body())) return;
  render(
    body(),
    html`<div class="wd-views" hidden>${VIEWS.map(([view, label]) => html`<button data-view="${view}">${label}</button>`)}</div>
      <div class="wd-layout">
        <div class="wd-main"><div class="wd-tools"></div><div class="wd-tiles"></div></div>
        <aside class="wd-side card">
          <div class="wd-stage no-skin" id="wdStage"></div>
          <p class="wd-caption" data-no-i18n></p>
          <p class="wd-player" data-no-i18n></p>
        </aside>
      </div>`,
  );
}

export function redraw() {
  if (!body()) return;
  frame();
  page().dataset.view = wardrobe.view;
  const tools = $('.wd-tools', body());
  const tiles = $('.wd-tiles', body());
  const caption = $('.wd-caption', body());
  if (wardrobe.view === 'skins') {
    SkinLib.renderTools(tools);
    SkinLib.renderTiles(tiles);
    caption.textContent = pick(SkinLib.detail(), germanCaption(SkinLib.detail()));
  } else if (wardrobe.view === 'capes') {
    renderCapes(tools, tiles);
    caption.textContent = pick(
      'Your Minecraft capes. The one you wear shows for everyone in the game.',
      'Deine Minecraft-Umhänge. Den getragenen sehen alle im Spiel.',
    );
  } else if (wardrobe.view === 'emotes') {
    Closet.renderEmotes(tools, tiles);
    caption.textContent = pick(
      'Pick an emote to see it on your player.',
      'Wähle ein Emote, um es an deiner Figur zu sehen.',
    );
  } else {
    Closet.render(tools, tiles);
    const count = Closet.record?.loadout?.length ?? 0;
    caption.textContent =
      count === 1
        ? pick('1 piece equipped', '1 Teil angelegt')
        : pick(`${count} pieces equipped`, `${count} Teile angelegt`);
  }
}

// The caption is built from names, so its German is put together here rather than looked up.
function germanCaption(text) {
  const rules = [
    [
      /^(.+)'s skin · add it to your library to equip it\.$/,
      'Skin von $1 · füge ihn deiner Sammlung hinzu, um ihn auszurüsten.',
    ],
    [
      /^Pick a skin to preview it\. .*$/,
      'Wähle einen Skin für die Vorschau. Ausgerüstete Skins wechseln beim nächsten Spielstart auf deinem Konto.',
    ],
    [/^(.+) · goes on your account at the next game start\.$/, '$1 · kommt beim nächsten Spielstart auf dein Konto.'],
    [/^(.+) · this is the skin on your account right now\.$/, '$1 · das ist gerade der Skin auf deinem Konto.'],
    [
      /^(.+) · slim arms\. Equip it .*$/,
      '$1 · schmale Arme. Rüste ihn aus, um ihn ab dem nächsten Spielstart zu tragen.',
    ],
    [
      /^(.+) · classic arms\. Equip it .*$/,
      '$1 · klassische Arme. Rüste ihn aus, um ihn ab dem nächsten Spielstart zu tragen.',
    ],
  ];
  for (const [pattern, german] of rules) if (pattern.test(text)) return text.replace(pattern, german);
  return text;
}

// The capes belong to the account: a sign-in drops the replies on their way, and the view asks again.
async function loadCapes() {
  if (wardrobe.capesLoading) return;
  const stale = latest('mcCapes');
  wardrobe.capesLoading = true;
  try {
    const capes = await call('mcCapes');
    if (stale()) return;
    wardrobe.capes = capes;
    wardrobe.capesError = '';
  } catch (error) {
    if (!stale()) wardrobe.capesError = error.message;
  } finally {
    if (!stale()) {
      wardrobe.capesLoading = false;
      if (active()) redraw();
    }
  }
}

const capeRoute = (url) => `/mccape/${String(url).split('/').pop()}`;

function renderCapes(tools, tiles) {
  render(
    tools,
    html`${Closet.renderCommunityCapes()}<div class="sl-head"><h2 class="section-title">Minecraft capes</h2>
      <p class="sl-lead">Capes that Mojang gave this account. Pick one to wear it, or wear none.</p></div>`,
  );
  if (!wardrobe.capes && !wardrobe.capesError) {
    render(tiles, html`<p class="sl-empty">${wardrobe.capesLoading ? 'Loading your capes…' : ''}</p>`);
    if (!wardrobe.capesLoading) loadCapes();
    return;
  }
  if (wardrobe.capesError && !wardrobe.capes) {
    // Signed out is no failure: the player is told what gives the capes, not the core's bare words.
    const signedOut = !S?.account || /not logged in/i.test(wardrobe.capesError);
    render(
      tiles,
      signedOut
        ? html`<p class="sl-empty">Log in with Microsoft to see and wear the capes of your account.</p>`
        : html`<p class="sl-empty" data-no-i18n>${wardrobe.capesError}</p>`,
    );
    return;
  }
  const list = wardrobe.capes.capes ?? [];
  render(
    tiles,
    html`<div class="sl-grid capes">
      <article class="sl-card ${wardrobe.capes.active ? '' : 'selected'}">
        <div class="cape-art none">${icon('x', 'ico-xl')}</div>
        <b class="sl-name">No cape</b>
        <div class="sl-actions"><button class="btn" data-cape="" ${wardrobe.capes.active ? '' : 'disabled'} ${wearing('')}>Wear none</button></div>
      </article>
      ${list.map(
        (cape) => html`<article class="sl-card ${cape.active ? 'selected' : ''}">
          <img class="cape-art" alt="" src="${capeRoute(cape.url)}" width="80" height="128" />
          <b class="sl-name" data-no-i18n>${cape.alias || cape.id}</b>
          <div class="sl-actions">${cape.active ? html`<button class="btn" disabled>Worn</button>` : html`<button class="btn accent" data-cape="${cape.id}" ${wearing(cape.id)}>Wear</button>`}</div>
        </article>`,
      )}
    </div>`,
  );
}

// Capes worn one after another: a choice replaced before its turn is dropped, and the last one is worn.
let wornLast = null;
const wearing = (id) => (wornLast?.id === id ? html`aria-busy="true"` : '');

function wearCape(id) {
  // The same cape again while it is on its way changes nothing.
  if (wornLast?.id === id) return;
  const mine = { id };
  wornLast = mine;
  const moved = movedOn(() => accountKey(S));
  redraw();
  inTurn(
    'mcCape',
    async (replaced) => {
      // Worn for the account it was chosen for, or not at all.
      if (moved()) return;
      try {
        const capes = await call('setMcCape', id);
        if (moved()) return;
        // The list asked before this change knows nothing of it.
        dropReplies('mcCapes');
        wardrobe.capesLoading = false;
        wardrobe.capes = capes;
        if (!replaced())
          toast(id ? pick('Cape changed', 'Umhang gewechselt') : pick('No cape worn', 'Kein Umhang getragen'), 'ok');
      } catch (error) {
        if (!moved()) toast(error.message, 'error');
      }
    },
    { replaces: true },
  ).finally(() => {
    if (wornLast === mine) wornLast = null;
    if (active()) redraw();
  });
}

/** Makes the preview stage once and shows the player the wardrobe is about. */
export async function ensurePreview() {
  const host = $('#wdStage');
  if (!wardrobe.stageMade && host) {
    wardrobe.stageMade = true;
    // What a try before the first snapshot said goes.
    host.classList.remove('unsupported');
    host.replaceChildren();
    const stage = await SkinStage.create(host, { zoom: 0.85, autoWave: false, angle: 0, turn: 0.4 });
    // Left while the stage was being made: it goes at once.
    if (!active() || !wardrobe.stageMade) {
      stage?.dispose();
      return;
    }
    wardrobe.previewStage = stage;
    if (!stage) showNoStage(host);
    // Before the first snapshot no stage may be made yet: that snapshot's redraw tries again.
    if (!stage && !S) wardrobe.stageMade = false;
  }
  const stage = wardrobe.previewStage;
  stage?.setEmote(wardrobe.view === 'emotes' ? Closet.emote : 'idle');
  if (wardrobe.view === 'wardrobe' || wardrobe.view === 'emotes') Closet.preview();
  else stage?.setCosmetic('');
  const account = S?.account?.name ?? '';
  let shown = account;
  // A newer preview (another view, another account) replaces this one.
  const stale = latest('wardrobePreview');
  try {
    const status = await call('skinStatus', S?.config?.selectedProfile || 'quarlix');
    if (stale()) return;
    wardrobe.savedPlayer = status?.player ?? '';
    shown = wardrobe.typedPlayer || wardrobe.savedPlayer || account;
  } catch {
    if (stale()) return;
  }
  if (wardrobe.view === 'skins' && SkinLib.state.selected) SkinLib.preview();
  else stage?.setPlayer(shown);
  const name = $('.wd-player', body());
  if (name) name.textContent = shown || pick('Not logged in', 'Nicht angemeldet');
}

function setView(view) {
  wardrobe.view = VIEWS.some(([v]) => v === view) ? view : 'wardrobe';
  redraw();
  ensurePreview();
}

SkinLib.connectSkinLib({
  redraw: () => {
    if (wardrobe.view === 'skins') redraw();
  },
  stage: () => wardrobe.previewStage,
  active: () => active() && wardrobe.view === 'skins',
});

document.addEventListener('click', (event) => {
  const target = event.target;
  if (!target.closest?.('#page-wardrobe')) return;
  const view = target.closest('.wd-views [data-view]');
  if (view) return setView(view.dataset.view);
  if (wardrobe.view === 'wardrobe' || wardrobe.view === 'emotes') closetClick(target);
  else if (wardrobe.view === 'skins') SkinLib.click(target);
  else if (wardrobe.view === 'capes') {
    const cape = target.closest('[data-cape]');
    if (cape) wearCape(cape.dataset.cape);
    else closetClick(target);
  }
});
document.addEventListener('keydown', (event) => {
  if (active() && wardrobe.view === 'skins') SkinLib.keydown(event);
});
document.addEventListener('change', (event) => {
  if (active() && wardrobe.view === 'skins') SkinLib.change(event);
});

Closet.hooks = {
  redraw: () => {
    if (active() && wardrobe.view !== 'skins') redraw();
  },
  stage: () => wardrobe.previewStage,
  active: () => active(),
};

registerLoader('wardrobe', () => {
  SkinLib.visit();
  // Changes made in the game show up when the page is opened again.
  Closet.load();
  redraw();
  ensurePreview();
});
// A stage left behind would hold its GL context, buffers and textures: leaving the page frees them, and the next
// visit makes a new stage.
document.addEventListener('pagechange', ({ detail }) => {
  if (detail === 'wardrobe' || !wardrobe.stageMade) return;
  wardrobe.previewStage?.dispose();
  wardrobe.previewStage = null;
  wardrobe.stageMade = false;
  const host = $('#wdStage');
  if (host) host.replaceChildren();
});
// A sign-in or sign-out reaches the page as a new snapshot: the library, the capes and the player's name on the
// stage belong to the account and are asked anew.
const accountKey = (snapshot) => snapshot?.account?.uuid ?? snapshot?.account?.name ?? '';
let shownAccount = null;
registerRenderer((snapshot) => {
  const account = accountKey(snapshot);
  const changed = shownAccount !== null && account !== shownAccount;
  shownAccount = account;
  if (changed) {
    dropReplies('mcCapes');
    wardrobe.capes = null;
    wardrobe.capesError = '';
    wardrobe.capesLoading = false;
    SkinLib.accountChanged();
    Closet.accountChanged();
  }
  if (!active()) return;
  redraw();
  if (changed || !wardrobe.stageMade) ensurePreview();
});

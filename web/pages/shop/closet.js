// The wardrobe's cosmetics and emotes: what the user owns, put on and taken off, saved shortly after the last change
// so that the game wears the same.
import { niceErr } from '#shell/errors.js';
import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { go } from '#shell/navigation.js';
import { dropReplies, inTurn, inTurnBusy, latest } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { communityServicesOn, emptyState, loadingState, servicesOffState } from '#shell/states.js';
import { icon, pick } from '#shell/util.js';
import { cosmetic, loadCosmetics } from './catalogue.js';
import { debounced, PLAYER_NAME, toggleCosmetic, wantsLogin } from './rules.js';
import { cosmeticArt, refreshShopState, shop } from './shop.js';

function renderServicesOff(tools, tiles) {
  render(tools, html``);
  render(tiles, servicesOffState());
}

/** A wardrobe or shop request failed: connecting the account where that is what it wants, else trying again. */
function renderFailure(tools, tiles, error) {
  render(tools, html``);
  const login = wantsLogin(error);
  render(
    tiles,
    emptyState({
      name: login ? 'lock' : 'shirt',
      title: login ? 'Connect your Mirn account' : 'Wardrobe',
      text: niceErr(error),
      // Trying again cannot help before the account is connected, which the store does.
      action: login
        ? html`<button class="btn accent" data-closet-connect>${icon('user')}<span>Connect</span></button>`
        : html`<button class="btn" data-closet-retry>${icon('refresh')}<span>Try again</span></button>`,
    }),
  );
}

const playerRoute = (name, ending) => `/skin/${encodeURIComponent(name)}${ending}`;

// The back slot says its German itself: in the shared texts "Back" is the button that goes back.
const SLOTS = [
  ['all', 'All'],
  ['CAPE', 'Capes'],
  ['WINGS', 'Wings'],
  ['AURA', 'Aura'],
  ['SHIELD', 'Shield'],
  ['SHOULDER', 'Pets'],
  ['BACK', 'Back', 'Rücken'],
  ['HEAD', 'Hats'],
  ['FACE', 'Face'],
  ['HANDS', 'Gloves'],
  ['FEET', 'Boots'],
  ['BODY', 'Body'],
  ['TAIL', 'Tail'],
];

export const EMOTES = [
  ['wave', 'Wave'],
  ['clap', 'Clap'],
  ['cheer', 'Cheer'],
  ['dance', 'Dance'],
  ['facepalm', 'Facepalm'],
  ['point', 'Point'],
  ['salute', 'Salute'],
  ['shrug', 'Shrug'],
  ['yes', 'Yes'],
  ['no', 'No'],
  ['dab', 'Dab'],
  ['flex', 'Flex'],
  ['t_pose', 'T-pose'],
  ['zombie', 'Zombie'],
  ['griddy', 'Griddy'],
  ['loser', 'Loser'],
  ['floss', 'Floss'],
  ['robot', 'Robot'],
  ['hype', 'Hype'],
  ['air_guitar', 'Air guitar'],
];

/** The capes the capes view names, each with one line. */
export const CAPE_TEXTS = {
  aurora: ['Aurora', 'Northern lights rippling in green and violet.'],
  beta: ['Beta', 'For those who were there first; its light never stops moving.'],
  circuit: ['Circuit', 'Green traces on a dark board.'],
  crystal: ['Crystal', 'Blue crystal facets that catch the light.'],
  deep_dark: ['Deep Dark', 'Sculk veins glowing in the dark.'],
  emerald: ['Emerald', 'Cut emeralds on deep green.'],
  ender: ['Ender', 'The void, with a few purple stars.'],
  flame: ['Flame', 'Flames rising from the hem.'],
  frost: ['Frost', 'Snowflakes on a winter sky.'],
  galaxy: ['Galaxy', 'Stars scattered over a night-blue sky.'],
  nebula: ['Nebula', 'Clouds of violet and blue.'],
  ocean: ['Ocean', 'Waves rolling in from the deep.'],
  royal: ['Royal', 'Gold chevrons on royal purple.'],
  sakura: ['Sakura', 'Cherry petals drifting on pink.'],
  seraph: ['Seraph', 'Golden rays on white.'],
  thunder: ['Thunder', 'A bolt of lightning on a storm cloud.'],
};

const IDLE_STATUS = 'Changes save automatically and sync to the Mirn Client';

export const Closet = {
  record: null,
  capes: null,
  error: '',
  loading: false,
  status: IDLE_STATUS,
  slot: 'all',
  collection: 'all',
  search: '',
  emote: 'idle',
  capePlayer: '',
  found: null,
  finding: false,
  hooks: { redraw() {}, stage: () => null, active: () => false },

  async load() {
    if (!communityServicesOn()) return;
    const stale = latest('wardrobeGet');
    const capesStale = latest('closetCapes');
    const since = edits;
    this.loading = true;
    this.error = '';
    this.hooks.redraw();
    let record;
    let capes;
    let failure = null;
    try {
      await loadCosmetics();
      if (!shop.state) await refreshShopState();
      [record, capes] = await Promise.all([call('wardrobeGet'), call('mcCapes').catch(() => null)]);
    } catch (error) {
      failure = error;
    }
    // A newer load answers for the view; a change made meanwhile, or one still on its way to the backend, stands
    // over the record read before it.
    if (stale()) return;
    this.loading = false;
    if (failure) this.error = failure.message || 'Shop request failed';
    else if (edits === since && !saving()) {
      this.record = {
        loadout: Array.isArray(record?.loadout) ? record.loadout : [],
        cape: record?.cape ?? '',
        ...record,
      };
      if (!capesStale()) this.capes = capes;
    }
    this.hooks.redraw();
    this.preview();
    // The capes came for the account before a switch.
    if (capesStale() && this.record && !this.capes) this.loadCapes();
  },

  /** Another Minecraft account signed in: its capes are asked anew, and those asked for the one before show nowhere. */
  accountChanged() {
    dropReplies('closetCapes');
    this.capes = null;
    if (this.record && communityServicesOn()) this.loadCapes();
  },

  async loadCapes() {
    const stale = latest('closetCapes');
    this.hooks.redraw();
    const capes = await call('mcCapes').catch(() => null);
    if (stale()) return;
    this.capes = capes;
    this.hooks.redraw();
    this.preview();
  },

  cards() {
    if (!shop.state || !this.record) return [];
    const items = shop.state.items ?? [];
    const bundles = shop.state.bundles ?? [];
    const themeOf = (id) => bundles.find((bundle) => bundle.items?.includes(id))?.id?.replace(/^bundle:/, '') ?? null;
    const cards = [];
    for (const item of items) {
      if (item.owned !== true) continue;
      if (item.kind === 'cosmetic') {
        const data = cosmetic(String(item.id).replace(/^cosmetic:/, ''));
        if (data)
          cards.push({
            kind: 'cosmetic',
            id: data.id,
            name: data.name,
            slot: data.slot,
            collection: data.collection,
            item,
          });
      } else if (item.kind === 'cape') {
        cards.push({ kind: 'cape', id: item.id, name: item.name, slot: 'CAPE', collection: themeOf(item.id), item });
      }
    }
    const mcCapes = this.capes?.capes ?? [];
    for (const cape of mcCapes) {
      cards.push({ kind: 'mccape', id: cape.id, name: cape.alias || cape.id, slot: 'CAPE', collection: null, cape });
    }
    if (cards.some((card) => card.slot === 'CAPE'))
      cards.push({ kind: 'nocape', id: 'none', name: pick('No cape', 'Kein Umhang'), slot: 'CAPE', collection: null });
    return cards;
  },

  worn(card) {
    const { loadout, cape } = this.record;
    const activeMc = this.capes?.active ?? '';
    if (card.kind === 'cosmetic') return loadout.some((piece) => piece.id === card.id);
    if (card.kind === 'cape') return cape === card.id;
    if (card.kind === 'mccape') return cape === '' && activeMc === card.id;
    return cape === 'none' || (cape === '' && !activeMc);
  },

  render(tools, tiles) {
    if (!communityServicesOn()) return renderServicesOff(tools, tiles);
    if (this.error && !this.record) return renderFailure(tools, tiles, this.error);
    if (!this.record) {
      render(tools, html``);
      render(tiles, loadingState(pick('Loading your wardrobe…', 'Deine Garderobe wird geladen…')));
      if (!this.loading) this.load();
      return;
    }
    const cards = this.cards();
    const counts = new Map();
    for (const card of cards) counts.set(card.slot, (counts.get(card.slot) ?? 0) + 1);
    const themes = (shop.state?.bundles ?? []).map((bundle) => [bundle.id.replace(/^bundle:/, ''), bundle.name]);
    const needle = this.search.trim().toLowerCase();
    const label = (slot) => {
      const [, name = slot, german] = SLOTS.find(([value]) => value === slot) ?? [];
      return german ? pick(name, german) : name;
    };
    const shown = cards
      .filter((card) => this.slot === 'all' || card.slot === this.slot)
      .filter((card) => this.collection === 'all' || card.collection === this.collection)
      .filter((card) => !needle || `${card.name} ${label(card.slot)}`.toLowerCase().includes(needle))
      .sort((a, b) => Number(this.worn(b)) - Number(this.worn(a)) || a.name.localeCompare(b.name));
    render(
      tools,
      html`<div class="sl-head"><h2 class="section-title">Your cosmetics</h2>
          <p class="sl-lead closet-status" data-no-i18n>${pick(this.status, germanStatus(this.status))}</p></div>
        <div class="closet-tools">
          <div class="seg closet-slots">
            ${SLOTS.filter(([slot]) => slot === 'all' || counts.has(slot)).map(
              ([
                slot,
              ]) => html`<button class="${this.slot === slot ? 'active' : ''}" data-closet-slot="${slot}">${label(slot)}
                <small data-no-i18n>${slot === 'all' ? cards.length : counts.get(slot)}</small></button>`,
            )}
          </div>
          <select class="select" data-closet-collection>
            <option value="all">Every collection</option>
            ${themes.map(([id, name]) => html`<option value="${id}" ${this.collection === id ? 'selected' : ''} data-no-i18n>${name}</option>`)}
          </select>
          <input class="input" type="search" id="closetSearch" placeholder="Search your wardrobe" value="${this.search}" />
          <button class="btn" data-closet-strip>${icon('x')}<span>Take everything off</span></button>
        </div>`,
    );
    if (!cards.length) {
      render(
        tiles,
        emptyState({
          name: 'bag',
          title: 'Nothing to wear yet',
          text: 'Cosmetics and capes you get in the store appear here.',
          action: html`<button class="btn accent" data-goto="shop">${icon('bag')}<span>Open the store</span></button>`,
        }),
      );
      return;
    }
    render(
      tiles,
      html`<div class="sl-grid closet-grid">
        ${shown.map((card) => {
          const worn = this.worn(card);
          const art =
            card.kind === 'mccape'
              ? html`<img class="cape-art" alt="" src="/mccape/${String(card.cape.url).split('/').pop()}" width="80" height="128" />`
              : card.kind === 'nocape'
                ? html`<div class="cape-art none">${icon('x', 'ico-xl')}</div>`
                : cosmeticArt(card.item);
          return html`<article class="sl-card ${worn ? 'selected' : ''}">
            ${art}
            <b class="sl-name" data-no-i18n>${card.name}</b>
            <small class="closet-slot">${label(card.slot)}</small>
            <div class="sl-actions">
              <button class="btn ${worn ? '' : 'accent'}" data-closet-card="${card.kind}:${card.id}">${worn ? 'Take off' : 'Wear'}</button>
            </div>
          </article>`;
        })}
      </div>`,
    );
  },

  renderEmotes(tools, tiles) {
    if (!communityServicesOn()) return renderServicesOff(tools, tiles);
    const owned = new Set(
      (shop.state?.items ?? []).filter((item) => item.kind === 'emote' && item.owned === true).map((item) => item.id),
    );
    const mine = EMOTES.filter(([name]) => owned.has(`emote:${name.toUpperCase()}`));
    if (!shop.state && shop.error && !shop.pending) return renderFailure(tools, tiles, shop.error);
    render(tools, html`<div class="sl-head"><h2 class="section-title">Emotes</h2></div>`);
    if (!shop.state) {
      render(tiles, loadingState());
      // A failure is drawn from `shop.error` above: asking again from its own redraw would never end.
      if (!shop.pending)
        refreshShopState()
          .catch(() => {})
          .finally(() => this.hooks.redraw());
      return;
    }
    if (!mine.length) {
      render(
        tiles,
        emptyState({
          name: 'smile',
          title: 'No emotes yet',
          text: 'Emotes you get in the store appear here.',
          action: html`<button class="btn accent" data-goto="shop">${icon('bag')}<span>Open the store</span></button>`,
        }),
      );
      return;
    }
    render(
      tiles,
      html`<div class="sl-grid closet-grid">
        ${[['idle', 'Stop emote'], ...mine].map(
          ([name, title]) => html`<article class="sl-card ${this.emote === name ? 'selected' : ''}">
            <div class="shop-art">${icon(name === 'idle' ? 'stop' : 'smile', 'ico-xl')}</div>
            <b class="sl-name">${title}</b>
            <div class="sl-actions"><button class="btn" data-closet-emote="${name}">${name === 'idle' ? 'Stop' : html`<span data-no-i18n>${pick('Play', 'Abspielen')}</span>`}</button></div>
          </article>`,
        )}
      </div>`,
    );
  },

  /** The community capes the user owns among the named ones as tiles that show the cape on the stage, and a tile
   * for the cape of any player looked up by name. */
  renderCommunityCapes() {
    const owned = [...shop.ownedCapes].map((id) => String(id).replace(/^quarlix:/, '')).filter((id) => CAPE_TEXTS[id]);
    const found = this.found;
    return html`<h2 class="section-title">Community capes</h2>
      <div class="sl-grid capes closet-capes">
        <article class="sl-card closet-find">
          ${
            found?.hasCape
              ? html`<img class="cape-art" alt="" src="${playerRoute(found.name, '.cape.png')}" width="80" height="128" />`
              : html`<div class="cape-art none">${icon(found ? 'x' : 'search', 'ico-xl')}</div>`
          }
          <b class="sl-name" data-no-i18n>${found ? found.name : pick("A player's cape", 'Umhang eines Spielers')}</b>
          <small class="closet-slot" data-no-i18n>${found ? (found.hasCape ? pick('Java cape', 'Java-Umhang') : pick('No cape on this profile', 'Kein Umhang in diesem Profil')) : pick('Look up any Java player', 'Such einen beliebigen Java-Spieler')}</small>
          <input class="input closet-find-name" id="closetCapePlayer" maxlength="16" placeholder="Name" autocomplete="off" value="${this.capePlayer}" />
          <div class="sl-actions"><button class="btn" data-closet-find ${this.finding ? 'disabled' : ''}>Search</button></div>
        </article>
        ${owned.map(
          (id) => html`<article class="sl-card">
            <img class="cape-art" alt="" src="quarlix-capes-preview/${id}.png" width="80" height="128" ${id === 'beta' ? 'data-beta' : ''} />
            <b class="sl-name" data-no-i18n>${CAPE_TEXTS[id][0]}</b>
            <small class="closet-slot" data-no-i18n>${CAPE_TEXTS[id][1]}</small>
            <div class="sl-actions"><button class="btn" data-closet-preview="${id}"><span data-no-i18n>${pick('Preview', 'Vorschau')}</span></button></div>
          </article>`,
        )}
      </div>`;
  },

  /** Shows a player's skin and, when their profile has one, their cape. */
  async findPlayer() {
    // Enter in the name field while a look-up is on its way waits for it, as the Search button does.
    if (this.finding) return;
    const name = this.capePlayer.trim();
    if (!PLAYER_NAME.test(name))
      return toast(
        pick('Enter a valid Minecraft Java username', 'Gib einen gültigen Minecraft-Java-Namen ein'),
        'error',
      );
    this.finding = true;
    this.hooks.redraw();
    try {
      const answer = await fetch(playerRoute(name, '.json'));
      if (answer.status === 404)
        throw new Error(pick('Player or skin not found.', 'Spieler oder Skin nicht gefunden.'));
      if (!answer.ok) throw new Error(pick('Skin could not be loaded.', 'Der Skin konnte nicht geladen werden.'));
      const meta = await answer.json().catch(() => {
        throw new Error(pick('Skin could not be loaded.', 'Der Skin konnte nicht geladen werden.'));
      });
      this.found = { name, hasCape: meta?.hasCape === true };
      this.hooks.stage()?.setPlayer(name);
    } catch (error) {
      toast(error.message, 'error');
    } finally {
      this.finding = false;
      this.hooks.redraw();
    }
  },

  previewCape(id) {
    const stage = this.hooks.stage();
    if (!stage) return;
    stage.setCape(
      id === 'beta'
        ? Array.from({ length: 24 }, (_, n) => `quarlix-capes-animation/beta/frame_${String(n).padStart(2, '0')}.png`)
        : `quarlix-capes/${id}.png`,
    );
  },

  /** The stage (the wardrobe's own unless given) wears the loadout and the cape. */
  preview(stage = this.hooks.stage()) {
    if (!stage || !this.record) return;
    stage.setCosmetics(this.record.loadout.map((piece) => ({ id: piece.id, color: piece.color })));
    const cape = this.record.cape;
    const active = (this.capes?.capes ?? []).find((entry) => entry.id === this.capes?.active);
    if (cape.startsWith('quarlix:')) stage.setCape(`quarlix-capes/${cape.slice(8)}.png`);
    else if (cape === '' && active) stage.setCape(`/mccape/${String(active.url).split('/').pop()}`);
    else stage.setCape([]);
  },

  change(update) {
    this.record = { ...this.record, ...update };
    edits++;
    this.status = 'Saving...';
    this.hooks.redraw();
    this.preview();
    this.save();
  },

  toggle(kind, id) {
    const card = this.cards().find((entry) => entry.kind === kind && String(entry.id) === id);
    if (!card) return;
    if (kind === 'cosmetic') {
      const data = cosmetic(id);
      return this.change({ loadout: toggleCosmetic(this.record.loadout, data, (other) => cosmetic(other)?.slot) });
    }
    if (kind === 'cape') return this.change({ cape: this.worn(card) ? '' : id });
    if (kind === 'mccape' || kind === 'nocape') {
      // Choices of the game's own cape go one after another, each from what the one before left, and the last stands.
      const choose = () =>
        this.setMcCape(kind === 'mccape' && !this.worn(card) ? id : '', { cape: kind === 'nocape' ? 'none' : '' });
      return inTurn('mcCape', choose, { replaces: true });
    }
  },

  /** Sets the game's cape, then the wardrobe; taking everything off goes on without the game's cape. */
  async setMcCape(wanted, update, { anyway = false } = {}) {
    try {
      if (wanted || this.capes?.active) this.capes = await call('setMcCape', wanted);
    } catch (error) {
      toast(error.message, 'error');
      if (!anyway) return;
    }
    this.change(update);
  },

  strip() {
    return inTurn('mcCape', () => this.setMcCape('', { loadout: [], cape: 'none' }, { anyway: true }), {
      replaces: true,
    });
  },
};

// Changes are counted, so that a reply read before the last of them changes nothing on screen.
let edits = 0;
let unsent = false;
const saving = () => unsent || inTurnBusy('wardrobe');

/** Saves what the page shows; a change made while it is on its way stands, and the next save sends it. */
async function saveLoadout() {
  const sent = edits;
  const { loadout, cape } = Closet.record;
  try {
    const saved = await call('wardrobeSet', JSON.stringify({ loadout, cape }));
    if (edits !== sent) return;
    if (saved && typeof saved === 'object')
      Closet.record = { ...Closet.record, ...saved, loadout: saved.loadout ?? loadout };
    Closet.status = 'Saved · syncs to the game';
  } catch (error) {
    toast(error.message, 'error');
    if (edits !== sent) return;
    Closet.status = 'Not saved';
  }
  Closet.hooks.redraw();
}

const saveSoon = debounced(() => {
  unsent = false;
  inTurn('wardrobe', saveLoadout, { replaces: true });
}, 450);

Closet.save = () => {
  unsent = true;
  saveSoon();
};

function germanStatus(status) {
  return (
    {
      [IDLE_STATUS]: 'Änderungen werden automatisch gespeichert und mit dem Mirn Client abgeglichen',
      'Saving...': 'Wird gespeichert...',
      'Saved · syncs to the game': 'Gespeichert · wird ins Spiel übernommen',
      'Not saved': 'Nicht gespeichert',
    }[status] ?? status
  );
}

/** Clicks inside the wardrobe's cosmetics and emotes views; true when one was handled. */
const CLICKS = [
  [
    '[data-closet-card]',
    (el) => {
      const [kind, ...rest] = el.dataset.closetCard.split(':');
      Closet.toggle(kind, rest.join(':'));
    },
  ],
  [
    '[data-closet-slot]',
    (el) => {
      Closet.slot = el.dataset.closetSlot;
      Closet.hooks.redraw();
    },
  ],
  [
    '[data-closet-emote]',
    (el) => {
      Closet.emote = el.dataset.closetEmote;
      Closet.hooks.stage()?.setEmote(Closet.emote);
      Closet.hooks.redraw();
    },
  ],
  ['[data-closet-strip]', () => Closet.strip()],
  ['[data-closet-preview]', (el) => Closet.previewCape(el.dataset.closetPreview)],
  ['[data-closet-find]', () => Closet.findPlayer()],
  ['[data-closet-connect]', () => go('shop')],
  [
    '[data-closet-retry]',
    () => {
      Closet.record = null;
      Closet.error = '';
      Closet.load();
    },
  ],
];

export function closetClick(target) {
  for (const [selector, handle] of CLICKS) {
    const el = target.closest(selector);
    if (el) {
      handle(el);
      return true;
    }
  }
  return false;
}

document.addEventListener('change', (event) => {
  const select = event.target.closest?.('[data-closet-collection]');
  if (!select) return;
  Closet.collection = select.value;
  Closet.hooks.redraw();
});
document.addEventListener('input', (event) => {
  if (event.target.id === 'closetCapePlayer') Closet.capePlayer = event.target.value;
  if (event.target.id !== 'closetSearch') return;
  Closet.search = event.target.value;
  const at = event.target.selectionStart;
  Closet.hooks.redraw();
  const field = document.getElementById('closetSearch');
  field?.focus();
  field?.setSelectionRange(at, at);
});
document.addEventListener('keydown', (event) => {
  if (event.key === 'Enter' && event.target.id === 'closetCapePlayer') Closet.findPlayer();
});

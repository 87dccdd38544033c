// The store: credits, the daily reward, weekly tasks and advancements, collections and the offers, gifts and
// profiles. One copy of the shop state feeds this page, the wardrobe, the title bar's credits and the home.
import { niceErr } from '#shell/errors.js';
import { closeModal, modal, toast } from '#shell/feedback.js';
import { forgetEdits } from '#shell/fields.js';
import { html, render } from '#shell/html.js';
import { tr } from '#shell/i18n.js';
import { go, registerLoader } from '#shell/navigation.js';
import { inTurn, latest, once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { currentPage, S, setSnapshot } from '#shell/state.js';
import { communityServicesOn, emptyState, loadingState, servicesOffState } from '#shell/states.js';
import { $, head, icon, pick } from '#shell/util.js';
import { SkinStage, showNoStage } from '../skins/skin.js';
import { cosmetic, loadCosmetics } from './catalogue.js';
import {
  cardAction,
  dailyDays,
  filterItems,
  GIFT_NAME,
  PLAYER_NAME,
  RARITIES,
  roman,
  sortItems,
  timeLeft,
  wantsLogin,
} from './rules.js';
import './cosmetics3d.js';

export const shop = { state: null, error: '', pending: null, ownedCapes: new Set(), progress: null };

const VIEW_KEY = 'quarlix.shopView';
const view = { kind: 'all', rarity: 'all', show: 'available', sort: 'ending', search: '', ...readView() };
const confirming = new Map();

function readView() {
  try {
    const stored = JSON.parse(localStorage.getItem(VIEW_KEY) ?? '{}');
    const { kind, rarity, show, sort } = stored ?? {};
    return Object.fromEntries(
      Object.entries({ kind, rarity, show, sort }).filter(([, value]) => typeof value === 'string'),
    );
  } catch {
    return {};
  }
}

function keepView() {
  const { kind, rarity, show, sort } = view;
  try {
    localStorage.setItem(VIEW_KEY, JSON.stringify({ kind, rarity, show, sort }));
  } catch {}
}

// Grouped the English way whatever the machine's locale.
export const grouped = (n) => String(Math.trunc(Number(n) || 0)).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
const credits = (n) => `${grouped(n)} ${pick('credits', 'Credits')}`;
const body = () => $('#page-shop > .page-body');
const shown = () => currentPage === 'shop';

const SLOT_ICONS = {
  HEAD: 'crown',
  WINGS: 'sparkles',
  SHIELD: 'shield',
  SHOULDER: 'heart',
  AURA: 'star',
  BACK: 'sword',
};

/** The art of an offer: a cosmetic's thumbnail once it has a model, else its slot's sign on the rarity's colour. */
export function cosmeticArt(item) {
  const id = String(item.id ?? '');
  const rarity = String(item.rarity ?? 'Common').toLowerCase();
  const data = id.startsWith('cosmetic:') ? cosmetic(id.slice(9)) : null;
  if (data?.parts?.length) {
    return html`<div class="shop-art rarity-${rarity}" aria-hidden="true">
      <img alt="" src="cosmetics/thumbs/${data.id}.png" width="96" height="96" /></div>`;
  }
  if (id.startsWith('quarlix:')) {
    return html`<div class="shop-art cape rarity-${rarity}" aria-hidden="true">
      <img alt="" src="quarlix-capes-preview/${id.slice(8)}.png" width="40" height="64" ${id === 'quarlix:beta' ? 'data-beta' : ''} /></div>`;
  }
  const name = data ? (SLOT_ICONS[data.slot] ?? 'shirt') : id.startsWith('emote:') ? 'smile' : 'flag';
  return html`<div class="shop-art rarity-${rarity}" aria-hidden="true">${icon(name, 'ico-xl')}</div>`;
}

/** One shop state request at a time; every caller shares it. */
export function refreshShopState() {
  if (!communityServicesOn()) return Promise.reject(new Error('no community backend is set up for this launcher'));
  shop.pending ??= call('shopState')
    .then((state) => {
      applyShopState(state);
      return state;
    })
    .catch((error) => {
      shop.state = null;
      shop.error = error?.message || 'Shop request failed';
      updateCoinCounter();
      paintHomeDaily();
      throw error;
    })
    .finally(() => {
      shop.pending = null;
    });
  return shop.pending;
}

export function applyShopState(state) {
  if (!state || typeof state !== 'object') return;
  shop.state = state;
  shop.error = '';
  shop.ownedCapes = new Set(
    (state.items ?? []).filter((item) => item.kind === 'cape' && item.owned === true).map((item) => item.id),
  );
  updateCoinCounter();
  paintHomeDaily();
  document.dispatchEvent(new CustomEvent('shopstate'));
}

/** The daily reward on the home page: the week's days, the streak, and the claim; gone without a shop state. */
export function paintHomeDaily() {
  const home = $('#page-home .home');
  if (!home) return;
  let box = $('#homeDaily', home);
  const daily = shop.state?.daily;
  if (!daily) return box?.remove();
  if (!box) {
    box = document.createElement('section');
    box.id = 'homeDaily';
    box.className = 'card home-daily';
    const row = home.querySelector('.home-row');
    if (row) row.before(box);
    else home.append(box);
  }
  const { done, next } = dailyDays(daily);
  const left = Math.max(0, Number(daily.resetAt) - Date.now());
  const wait = `${Math.floor(left / 3_600_000)}h ${Math.floor((left % 3_600_000) / 60_000)}m`;
  render(
    box,
    html`<span class="home-daily-title">${icon('gift')}<b>Daily reward</b></span>
      <ol class="shop-days small">
        ${(daily.rewards ?? []).slice(0, 7).map(
          (amount, index) =>
            html`<li class="${index < done ? 'done' : ''} ${!daily.claimedToday && index + 1 === next ? 'today' : ''} ${index === 6 ? 'bonus' : ''}">
              <small>${pick('Day', 'Tag')} ${index + 1}</small><b data-no-i18n>${amount}</b></li>`,
        )}
      </ol>
      <span class="muted" data-no-i18n>${pick(`${Number(daily.streak) || 0} day streak`, `Serie: ${Number(daily.streak) || 0} Tage`)}</span>
      ${
        daily.claimedToday
          ? html`<button class="btn" disabled>${icon('clock')}<span data-no-i18n>${pick('Next in', 'Nächste in')} ${tr(wait)}</span></button>`
          : html`<button class="btn accent" data-shop-daily data-busy="shop:daily">${icon('coins')}<span data-no-i18n>${pick('Claim', 'Abholen')} +${daily.nextReward ?? daily.rewards?.[next - 1] ?? ''}</span></button>`
      }`,
  );
}

export function updateCoinCounter() {
  for (const id of ['tbCoins']) {
    const chip = document.getElementById(id);
    if (!chip) continue;
    chip.hidden = !shop.state;
    // The word has a span of its own, which a narrow title bar leaves out beside the coin.
    render(
      chip,
      shop.state
        ? html`${icon('coins')}<span data-no-i18n>${grouped(shop.state.coins)}<span class="chip-word"> ${pick('credits', 'Credits')}</span></span>`
        : html`${icon('coins')}<span></span>`,
    );
    chip.setAttribute('aria-label', shop.state ? credits(shop.state.coins) : 'Credits');
  }
}

async function loadProgress() {
  const stale = latest('shopAchievements');
  try {
    const progress = await call('shopAchievements');
    if (!Array.isArray(progress?.series)) throw new Error('No answer from the backend');
    // What a reply unlocked is told once, whichever reply it came with; the newest reply's progress is shown.
    if (!stale()) shop.progress = progress;
    const unlocked = progress.unlocked ?? [];
    for (const entry of unlocked.slice(0, 4))
      toast(`${entry.title} · +${entry.coins} ${pick('credits', 'Credits')}`, 'ok');
    if (unlocked.length > 4) toast(`+${unlocked.length - 4} ${pick('more advancements', 'weitere Erfolge')}`, 'ok');
    if (unlocked.length) refreshShopState().catch(() => {});
  } catch {
    if (stale()) return;
    shop.progress = null;
  }
  if (shown() && !stale()) draw();
}

export async function renderShopPage(refresh = true) {
  if (!body()) return;
  draw();
  if (!refresh || !communityServicesOn()) return;
  await loadCosmetics();
  try {
    await refreshShopState();
    loadProgress();
  } catch {}
  if (shown()) draw();
}

function draw() {
  const root = body();
  if (!root) return;
  if (!communityServicesOn()) return render(root, servicesOffState());
  if (!shop.state) {
    if (shop.pending || !shop.error)
      return render(root, loadingState(pick('Loading the shop...', 'Der Shop wird geladen...')));
    if (wantsLogin(shop.error)) return render(root, connectBox());
    return render(
      root,
      html`${emptyState({ name: 'bag', title: 'Store', text: niceErr(shop.error) })}
        <p class="shop-center"><button class="btn" data-shop-retry>${icon('refresh')}<span>Try again</span></button></p>`,
    );
  }
  if (detail && drawDetail(root)) return;
  const state = shop.state;
  render(
    root,
    html`<div class="shop-top">${wallet(state)} ${dailyBox(state.daily)} ${progressBox()}</div>
      ${collections(state)} ${toolbar(state)} ${grid(state)}`,
  );
}

function connectBox() {
  return html`<div class="card shop-connect">
    ${icon('lock', 'ico-xl')}
    <h2 class="section-title">Connect your Mirn account</h2>
    <p>Type /zorvapp on the server and enter the 6-digit code here, or connect with the login of the game.</p>
    <div class="field-row" data-busy="shop:connect">
      <input class="input" id="shopCode" maxlength="7" placeholder="123456" autocomplete="off" />
      <button class="btn accent" data-shop-pair>Connect</button>
      <button class="btn" data-shop-import>Use the game's login</button>
    </div>
    <p class="shop-error">${shop.error}</p>
  </div>`;
}

function wallet(state) {
  const minutes = Math.floor((Number(state.partialSeconds) || 0) / 60);
  return html`<section class="card shop-wallet">
    <span class="shop-label">Balance</span>
    <b class="shop-coins" data-no-i18n>${icon('coins')}${credits(state.coins)}</b>
    <span class="shop-sub">${Math.floor((Number(state.playSeconds) || 0) / 60)} ${pick('minutes played', 'Minuten gespielt')}</span>
    <span class="shop-sub">${minutes}/10 min ${pick('to the next 100', 'bis zu den nächsten 100')}</span>
    <button class="btn small" data-shop-profile data-busy="shop:profile">${icon('user')}<span>My profile</span></button>
    <label class="switch-row shop-switch"><span>Credit notifications in the game</span>
      <input type="checkbox" class="switch" id="shopCoinNotes" ${(coinNotesTo ?? S?.config?.shopCoinAdvancements !== false) ? 'checked' : ''} /></label>
  </section>`;
}

function dailyBox(daily) {
  if (!daily) return '';
  const { done, next } = dailyDays(daily);
  const rewards = daily.rewards ?? [];
  const left = Math.max(0, Number(daily.resetAt) - Date.now());
  const wait = `${Math.floor(left / 3_600_000)}h ${Math.floor((left % 3_600_000) / 60_000)}m`;
  return html`<section class="card shop-daily">
    <span class="shop-label">Daily reward</span>
    <ol class="shop-days">
      ${rewards.slice(0, 7).map(
        (amount, index) =>
          html`<li class="${index < done ? 'done' : ''} ${!daily.claimedToday && index + 1 === next ? 'today' : ''} ${index === 6 ? 'bonus' : ''}">
            <small>${pick('Day', 'Tag')} ${index + 1}</small><b data-no-i18n>${amount}</b>
          </li>`,
      )}
    </ol>
    ${
      daily.claimedToday
        ? html`<button class="btn" disabled>${icon('clock')}<span data-no-i18n>${pick('Next in', 'Nächste in')} ${tr(wait)}</span></button>`
        : html`<button class="btn accent" data-shop-daily data-busy="shop:daily">${icon('gift')}<span>Claim</span></button>`
    }
  </section>`;
}

function progressBox() {
  const progress = shop.progress;
  if (!progress) return '';
  const weekly = progress.weekly ?? {};
  const featured = shop.state?.items?.find((item) => item.featured && item.available);
  const locked = (progress.series ?? [])
    .filter((series) => !series.hidden)
    .flatMap((series) =>
      (series.tiers ?? [])
        .filter((tier) => !tier.unlocked)
        .slice(0, 1)
        .map((tier) => ({
          series,
          tier,
          share: Math.min(1, (Number(series.value) || 0) / (Number(tier.target) || 1)),
        })),
    )
    .sort((a, b) => b.share - a.share)
    .slice(0, 4);
  return html`<section class="card shop-progress">
    ${
      featured
        ? html`<div class="shop-deal"><span class="shop-label">Deal of the week</span>
          <b data-no-i18n>${featured.name}</b>
          <span><s data-no-i18n>${grouped(featured.basePrice)}</s> <b data-no-i18n>${credits(featured.price)}</b></span>
          <button class="btn small" data-shop-find="${featured.name}">Show</button></div>`
        : ''
    }
    <span class="shop-label">This week</span>
    <ul class="shop-tasks">
      ${(weekly.tasks ?? []).map(
        (task) => html`<li class="${task.done ? 'done' : ''}"><span data-no-i18n>${task.title}</span>
          <progress max="${task.target}" value="${Math.min(task.progress, task.target)}"></progress>
          <small data-no-i18n>+${task.coins}</small></li>`,
      )}
      <li class="${weekly.bonusDone ? 'done' : ''}"><span>All three</span><small data-no-i18n>+${weekly.bonus ?? 0}</small></li>
    </ul>
    <span class="shop-label" data-no-i18n>${pick('Advancements', 'Erfolge')} ${progress.unlockedCount ?? 0}/${progress.totalCount ?? 0}</span>
    <ul class="shop-tasks">
      ${locked.map(
        ({ series, tier, share }) => html`<li><span data-no-i18n>${series.title} ${roman(tier.tier)}</span>
          <progress max="100" value="${Math.round(share * 100)}"></progress><small data-no-i18n>+${tier.coins}</small></li>`,
      )}
    </ul>
    <button class="btn small" data-shop-advancements>All advancements</button>
  </section>`;
}

function collections(state) {
  if (!['available', 'all'].includes(view.show) || !['all', 'cosmetic'].includes(view.kind)) return '';
  const list = (state.bundles ?? []).filter((bundle) => bundle.available || bundle.owned);
  if (!list.length) return '';
  const missing = (bundle) => new Set(bundle.missing ?? []);
  return html`<h2 class="section-title">Collections</h2>
    <div class="shop-bundles">
      ${list.map(
        (bundle) => html`<article class="card shop-bundle">
          <button class="link shop-bundle-name" data-shop-detail="${bundle.id}" data-no-i18n>${bundle.name}</button>
          <div class="shop-thumbs">
            ${(bundle.items ?? []).slice(0, 8).map((id) => {
              const item = state.items?.find((entry) => entry.id === id) ?? { id };
              return html`<span class="${missing(bundle).has(id) ? '' : 'owned'}">${cosmeticArt(item)}</span>`;
            })}
          </div>
          <small data-no-i18n>${(bundle.items ?? []).length} ${pick('pieces', 'Teile')}</small>
          ${
            bundle.owned
              ? html`<span class="shop-done">${icon('check')}<span>Complete</span></span>`
              : html`<span class="shop-price"><s data-no-i18n>${grouped(bundle.fullPrice)}</s> <b data-no-i18n>${credits(bundle.price)}</b>
                  <small data-no-i18n>-${Math.round((bundle.discount ?? 0) * 100)}%</small></span>
                <button class="btn accent" data-shop-bundle="${bundle.id}" data-busy="shop:bundle:${bundle.id}" ${bundle.price > state.coins ? 'disabled' : ''}>Buy collection</button>`
          }
        </article>`,
      )}
    </div>`;
}

const KINDS = [
  ['all', 'All'],
  ['cosmetic', 'Cosmetics'],
  ['cape', 'Capes'],
  ['emote', 'Emotes'],
];
const SHOWS = [
  ['available', 'Available'],
  ['owned', 'Owned'],
  ['ended', 'Ended'],
  ['all', 'Everything'],
];
const SORT_NAMES = [
  ['ending', 'Ending soon'],
  ['price-asc', 'Price: low to high'],
  ['price-desc', 'Price: high to low'],
  ['rarity-desc', 'Rarest first'],
  ['rarity-asc', 'Commonest first'],
  ['name', 'Name'],
  ['affordable', 'Affordable first'],
];

function toolbar(state) {
  const items = state.items ?? [];
  const option = (value, label, current) =>
    html`<option value="${value}" ${value === current ? 'selected' : ''}>${label}</option>`;
  return html`<div class="shop-tools">
    <div class="seg">
      ${KINDS.map(
        ([kind, label]) => html`<button class="${view.kind === kind ? 'active' : ''}" data-shop-kind="${kind}">${label}
          <small data-no-i18n>${kind === 'all' ? items.length : items.filter((item) => item.kind === kind).length}</small></button>`,
      )}
    </div>
    <select class="select" data-shop-view="rarity">
      ${option('all', 'Every rarity', view.rarity)} ${RARITIES.map((rarity) => option(rarity, rarity, view.rarity))}
    </select>
    <select class="select" data-shop-view="show">${SHOWS.map(([value, label]) => option(value, label, view.show))}</select>
    <select class="select" data-shop-view="sort">${SORT_NAMES.map(([value, label]) => option(value, label, view.sort))}</select>
    <input class="input" type="search" id="shopSearch" placeholder="Search the store" value="${view.search}" />
  </div>`;
}

function grid(state) {
  const items = sortItems(filterItems(state.items ?? [], view), view.sort, state.coins);
  const open = (state.items ?? []).filter((item) => item.available && !item.owned);
  const soonest = open
    .map((item) => item.claimUntil)
    .filter(Number.isFinite)
    .sort((a, b) => a - b)[0];
  return html`<p class="shop-summary" data-no-i18n>
      ${pick(`${items.length} shown · ${open.length} open offers`, `${items.length} angezeigt · ${open.length} offene Angebote`)}${
        soonest
          ? ` · ${pick('next ends in', 'nächstes endet in')} ${tr(timeLeft(soonest).text.replace(/ left$/, ''))}`
          : ''
      }
    </p>
    ${
      items.length
        ? html`<div class="shop-grid">${items.map((item) => card(item, state.coins))}</div>`
        : emptyState({ name: 'search', title: 'Nothing here', text: 'No offer matches this view.' })
    }`;
}

/** The one action of an offer: owned, ended, short of credits, or Buy with its confirming second click. */
function actionButton(item, coins) {
  const action = cardAction(item, coins);
  if (action.kind === 'owned') return html`<button class="btn" disabled>${icon('check')}<span>Owned</span></button>`;
  if (action.kind === 'ended') return html`<button class="btn" disabled>Offer ended</button>`;
  if (action.kind === 'short')
    return html`<button class="btn" disabled data-no-i18n>${pick(`${grouped(action.missing)} more credits needed`, `${grouped(action.missing)} Credits fehlen noch`)}</button>`;
  if (confirming.has(item.id) || isBuying(item.id))
    return html`<button class="btn accent confirm" data-shop-buy="${item.id}" data-busy="shop:buy:${item.id}" data-no-i18n>${pick('Confirm · ', 'Bestätigen · ')}${
      item.price ? credits(item.price) : pick('free', 'gratis')
    }</button>`;
  return html`<button class="btn accent" data-shop-buy="${item.id}" data-busy="shop:buy:${item.id}">${action.free ? 'Claim for free' : 'Buy'}</button>`;
}

function card(item, coins) {
  const left = timeLeft(item.claimUntil);
  const deal = item.featured && item.basePrice > item.price;
  const button = actionButton(item, coins);
  const giftable = item.available && item.giftable !== false && item.price > 0;
  return html`<article class="card shop-card ${item.owned ? 'owned' : ''}" data-item="${item.id}">
    <button class="shop-open" data-shop-detail="${item.id}" aria-label="${item.name}">${cosmeticArt(item)}</button>
    <b class="shop-name" data-no-i18n>${item.name}</b>
    <span class="shop-rarity rarity-${String(item.rarity ?? '').toLowerCase()}">${item.rarity}</span>
    <span class="shop-price">
      ${deal ? html`<s data-no-i18n>${grouped(item.basePrice)}</s>` : ''}
      <b data-no-i18n>${item.price ? credits(item.price) : pick('Free', 'Gratis')}</b>
      ${deal ? html`<small data-no-i18n>-${Math.round((1 - item.price / item.basePrice) * 100)}%</small>` : ''}
    </span>
    ${item.owned ? '' : html`<span class="shop-left ${left.urgent ? 'urgent' : ''}">${left.text}</span>`}
    <div class="shop-actions">
      ${button}
      ${giftable ? html`<button class="btn icon-only" data-shop-gift="${item.id}" aria-label="Send as a gift" data-tip="Send as a gift">${icon('gift')}</button>` : ''}
    </div>
  </article>`;
}

const itemOf = (id) => shop.state?.items?.find((item) => item.id === id);
const buying = new Set();
const isBuying = (id) => buying.has(id);

async function buy(id) {
  const item = itemOf(id);
  if (!item || isBuying(id)) return;
  if (!confirming.has(id)) {
    confirming.set(
      id,
      setTimeout(() => {
        confirming.delete(id);
        if (shown()) draw();
      }, 4000),
    );
    return draw();
  }
  clearTimeout(confirming.get(id));
  confirming.delete(id);
  // The confirming button stays, busy, until the purchase is answered: a redraw cannot offer Buy again meanwhile.
  buying.add(id);
  // A cape has a claim request of its own, which names the profile that will wear it.
  const profileId = S.config.selectedProfile;
  await once(`shop:buy:${id}`, async () => {
    try {
      const answer = item.kind === 'cape' ? await call('claimCape', profileId, id) : await call('shopClaim', id);
      applyShopState(answer?.shop);
      toast(`${answer?.item?.name ?? item.name} ${pick('is yours', 'gehört dir')}`, 'ok');
      loadProgress();
    } catch (error) {
      toast(error.message, 'error');
    } finally {
      buying.delete(id);
    }
  });
  if (shown()) draw();
}

async function buyBundle(id) {
  await once(`shop:bundle:${id}`, async () => {
    try {
      const answer = await call('shopBundle', id);
      applyShopState(answer?.shop);
      toast(
        answer?.alreadyOwned
          ? pick('You already own this collection', 'Diese Kollektion hast du schon')
          : `${answer?.bundle?.name ?? ''} ${pick('unlocked!', 'freigeschaltet!')}`,
        'ok',
      );
      loadProgress();
    } catch (error) {
      toast(error.message, 'error');
    }
  });
  if (shown()) draw();
}

function claimDaily() {
  return once('shop:daily', sendDaily);
}

async function sendDaily() {
  try {
    const answer = await call('shopDaily');
    applyShopState(answer?.shop);
    toast(
      answer?.bonus
        ? pick(
            `Day ${answer.streak} bonus: +${answer.reward} credits!`,
            `Bonus für Tag ${answer.streak}: +${answer.reward} Credits!`,
          )
        : pick(
            `+${answer?.reward} credits · day ${answer?.streak} streak`,
            `+${answer?.reward} Credits · Serie Tag ${answer?.streak}`,
          ),
      'ok',
    );
    loadProgress();
  } catch (error) {
    toast(error.message, 'error');
  }
  paintHomeDaily();
  if (shown()) draw();
}

/** Friends from the chat page, online ones first. */
function friends() {
  const known = window.Chat?.friends?.();
  const list = Array.isArray(known) ? known : [];
  return [...list].sort(
    (a, b) => Number(Boolean(b.online)) - Number(Boolean(a.online)) || String(a.name).localeCompare(String(b.name)),
  );
}

export function openGift(id) {
  const item = itemOf(id);
  if (!item) return;
  const short = Math.max(0, item.price - (shop.state?.coins ?? 0));
  modal(
    html`<h2 class="modal-title" data-no-i18n>${pick('Gift', 'Verschenken')}: ${item.name}</h2>
      <div class="shop-quick">${friends()
        .slice(0, 12)
        .map(
          (friend) => html`<button class="chip" data-gift-pick="${friend.name}" data-no-i18n>${friend.name}</button>`,
        )}</div>
      <label class="field-row"><span>Your friend's Minecraft name</span>
        <input class="input" id="giftTo" maxlength="16" autocomplete="off" autofocus /></label>
      ${short ? html`<p class="shop-warning" data-no-i18n>${pick(`${grouped(short)} more credits needed`, `${grouped(short)} Credits fehlen noch`)}</p>` : ''}
      <div class="modal-actions">
        <button class="btn" data-close>Cancel</button>
        <button class="btn accent" id="giftSend" data-busy="shop:gift" ${short ? 'disabled' : ''}>${icon('gift')}<span data-no-i18n>${pick('Send', 'Senden')} · ${credits(item.price)}</span></button>
      </div>`,
    (box, close) => {
      const field = box.querySelector('#giftTo');
      box.addEventListener('click', async (event) => {
        const quick = event.target.closest('[data-gift-pick]');
        if (quick) field.value = quick.dataset.giftPick;
        const send = event.target.closest('#giftSend');
        if (!send) return;
        const to = field.value.trim();
        if (!GIFT_NAME.test(to))
          return toast(
            pick("Enter your friend's Minecraft name", 'Gib den Minecraft-Namen deines Freundes ein'),
            'error',
          );
        // The typed name stays in its field when the gift is refused.
        await once('shop:gift', async () => {
          try {
            const answer = await call('shopGift', id, to);
            applyShopState(answer?.shop);
            toast(`${answer?.item?.name ?? item.name} ${pick('sent to', 'gesendet an')} ${answer?.to ?? to}`, 'ok');
            close();
            loadProgress();
            if (shown()) draw();
          } catch (error) {
            toast(error.message, 'error');
          }
        });
      });
    },
  );
}

/** A player's public profile, or the user's own with the sharing switch. */
export function openZorvProfile(name = '') {
  return once('shop:profile', () => showProfile(name));
}

async function showProfile(name) {
  let profile;
  try {
    profile = await call('profile', name);
  } catch (error) {
    return toast(error.message, 'error');
  }
  if (!profile?.name)
    return toast(pick('Profile not available right now', 'Das Profil ist gerade nicht verfügbar'), 'error');
  const own = !name;
  const stats = profile.stats ?? {};
  const link = `${S?.backendUrl ?? ''}/u/${encodeURIComponent(profile.name)}`;
  const facts = [
    ['Hours played', stats.playHours],
    ['Streak', stats.streak],
    ['Best streak', stats.bestStreak],
    ['Credits earned', stats.coinsEarned],
    ['Items', stats.items],
    ['Gifts sent', stats.giftsSent],
  ];
  modal(
    html`<div class="shop-profile">
      <img class="shop-avatar" alt="" width="56" height="56" src="${head(profile.uuid || profile.name, 56)}" />
      <div><h2 class="modal-title" data-no-i18n>${profile.name}</h2>
        <small data-no-i18n>${pick('Advancements', 'Erfolge')} ${profile.advancements?.unlocked ?? 0}/${profile.advancements?.total ?? 0}</small></div>
    </div>
    <dl class="shop-facts">${facts.map(([label, value]) => html`<div><dt>${label}</dt><dd data-no-i18n>${grouped(value)}</dd></div>`)}</dl>
    <div class="shop-owned">${(profile.owned ?? []).map(
      (item) =>
        html`<span class="chip rarity-${String(item.rarity ?? '').toLowerCase()}" data-no-i18n>${item.name}</span>`,
    )}</div>
    ${
      (profile.gifts ?? []).length
        ? html`<h3 class="section-title">Gifts received</h3><ul class="shop-gifts">${profile.gifts.map(
            (gift) => html`<li data-no-i18n>${gift.item} · ${gift.from}</li>`,
          )}</ul>`
        : ''
    }
    ${
      own
        ? html`<label class="field-row"><span>Public profile link</span>
            <input type="checkbox" class="switch" id="profilePublic" ${profile.public ? 'checked' : ''} /></label>
          <div class="field-row"><input class="input" readonly value="${link}" data-no-i18n /><button class="btn" id="profileCopy">${icon('copy')}<span>Copy</span></button></div>
          <div class="field-row"><input class="input" id="profileOther" maxlength="16" placeholder="A friend's name" />
            <button class="btn" id="profileOpen">Open</button></div>`
        : ''
    }
    <div class="modal-actions"><button class="btn" data-close>Close</button></div>`,
    (box) => {
      // Switches go one after another, and the last one stands; a refused one shows the switch as it was.
      box.querySelector('#profilePublic')?.addEventListener('change', (event) => {
        const wanted = event.target.checked;
        inTurn(
          'profileVisibility',
          async (replaced) => {
            try {
              await call('profileVisibility', wanted);
              if (!replaced())
                toast(
                  wanted
                    ? pick('Profile link is public', 'Der Profil-Link ist öffentlich')
                    : pick('Profile is private', 'Das Profil ist privat'),
                  'ok',
                );
            } catch (error) {
              if (!replaced()) event.target.checked = !wanted;
              toast(error.message, 'error');
            }
          },
          { replaces: true },
        );
      });
      box.querySelector('#profileCopy')?.addEventListener('click', async () => {
        try {
          await navigator.clipboard.writeText(link);
          toast(pick('Link copied', 'Link kopiert'), 'ok');
        } catch {}
      });
      box.querySelector('#profileOpen')?.addEventListener('click', () => {
        const other = box.querySelector('#profileOther').value.trim();
        if (!PLAYER_NAME.test(other))
          return toast(
            pick('Enter a valid Minecraft Java username', 'Gib einen gültigen Minecraft-Java-Namen ein'),
            'error',
          );
        closeModal();
        showProfile(other);
      });
    },
  );
}

function showAdvancements() {
  const series = shop.progress?.series ?? [];
  const categories = [...new Set(series.map((entry) => entry.category))];
  modal(
    html`<h2 class="modal-title">All advancements</h2>
      ${categories.map(
        (category) => html`<h3 class="section-title" data-no-i18n>${category}</h3>
          <ul class="shop-tasks">${series
            .filter((entry) => entry.category === category)
            .flatMap((entry) =>
              (entry.tiers ?? []).map(
                (tier) => html`<li class="${tier.unlocked ? 'done' : ''}" data-no-i18n>
                  <span>${entry.hidden ? '???' : `${entry.title} ${roman(tier.tier)}`}</span>
                  <small>${entry.hidden ? '' : tier.description} · +${tier.coins}</small></li>`,
              ),
            )}</ul>`,
      )}
      <div class="modal-actions"><button class="btn" data-close>Close</button></div>`,
  );
}

const MUTED_KEY = 'quarlix.shopPreviewMuted';
const DANCES = new Set(['griddy', 'loser', 'floss', 'robot', 'hype', 'air_guitar']);
const KIND_NAMES = { cosmetic: 'Cosmetics', cape: 'Capes', emote: 'Emotes' };

// The offer or collection looked at up close, with its stage and its music; null shows the store.
let detail = null;
const bundleOf = (id) => (shop.state?.bundles ?? []).find((entry) => entry.id === id);

/** One offer (or collection) up close, in place of the store: a player wearing it, its state and its actions. */
export async function openDetail(id) {
  if (!itemOf(id) && !bundleOf(id)) return;
  closeDetail();
  const emote = id.startsWith('emote:') ? id.slice(6).toLowerCase() : '';
  const music = DANCES.has(emote) ? new Audio(`emote-music/${emote}.ogg`) : null;
  if (music) {
    music.loop = true;
    music.volume = 0.55;
  }
  const mine = { id, stage: null, music, muted: localStorage.getItem(MUTED_KEY) === '1' };
  detail = mine;
  draw();
  body()?.scrollTo?.(0, 0);
  const host = $('#shopDetailStage');
  if (!host) return;
  const stage = await SkinStage.create(host, { zoom: 0.8, autoWave: false, angle: 0, turn: 0.5 });
  if (detail !== mine || !host.isConnected) return stage?.dispose();
  mine.stage = stage;
  if (!stage) return showNoStage(host);
  stage.setPlayer(S?.account?.name ?? '');
  const bundle = bundleOf(id);
  const pieces = bundle ? bundle.items : [id];
  stage.setCosmetics(
    pieces
      .filter((entry) => entry.startsWith('cosmetic:'))
      .map((entry) => cosmetic(entry.slice(9)))
      .filter(Boolean)
      .map((data) => ({ id: data.id, color: data.color })),
  );
  const cape = pieces.find((entry) => entry.startsWith('quarlix:'));
  if (cape) {
    stage.setCape(
      cape === 'quarlix:beta'
        ? BETA_FRAMES.map((frame) => `quarlix-capes-animation/beta/${frame}`)
        : `quarlix-capes/${cape.slice(8)}.png`,
    );
  }
  if (emote) {
    stage.setEmote(emote);
    if (music && !mine.muted) music.play().catch(() => {});
  }
}

/** Back to the store; the stage and the music go however the detail is left. */
function closeDetail(redraw = false) {
  if (!detail) return;
  detail.music?.pause();
  detail.stage?.dispose();
  detail = null;
  if (redraw && shown()) draw();
}

function drawDetail(root) {
  const id = detail.id;
  const bundle = bundleOf(id);
  const item = itemOf(id);
  if (!item && !bundle) {
    closeDetail();
    return false;
  }
  if (!root.querySelector(`.shop-detail[data-detail="${CSS.escape(id)}"]`)) {
    render(
      root,
      html`<nav class="shop-crumbs" id="shopCrumbs" aria-label="Breadcrumbs"></nav>
        <div class="card shop-detail" data-detail="${id}">
          <div class="shop-detail-stage" id="shopDetailStage"></div>
          <div class="shop-detail-text"></div>
        </div>`,
    );
  }
  render($('#shopCrumbs'), crumbs(item, bundle));
  render(root.querySelector('.shop-detail-text'), bundle ? bundleText(bundle) : itemText(item));
  return true;
}

function crumbs(item, bundle) {
  const within = item ? (shop.state?.bundles ?? []).find((entry) => entry.items?.includes(item.id)) : null;
  const middle = bundle
    ? html`<button class="link" data-shop-back>${pick('Collections', 'Kollektionen')}</button>`
    : within
      ? html`<button class="link" data-shop-detail="${within.id}" data-no-i18n>${within.name}</button>`
      : html`<button class="link" data-shop-back="${item.kind}">${KIND_NAMES[item.kind] ?? 'All'}</button>`;
  return html`<button class="link" data-shop-back>Store</button>
    <span aria-hidden="true">›</span>${middle}<span aria-hidden="true">›</span>
    <b data-no-i18n>${bundle?.name ?? item.name}</b>`;
}

function itemText(item) {
  const data = item.id.startsWith('cosmetic:') ? cosmetic(item.id.slice(9)) : null;
  const bundle = (shop.state?.bundles ?? []).find((entry) => entry.items?.includes(item.id));
  const left = timeLeft(item.claimUntil);
  const until = Number.isFinite(item.claimUntil)
    ? new Date(item.claimUntil).toLocaleDateString(pick('en-GB', 'de-DE'))
    : '';
  const state = item.owned
    ? pick('In your wardrobe', 'In deiner Garderobe')
    : left.over || !item.available
      ? pick('Offer ended', 'Angebot beendet')
      : `${pick('Limited offer', 'Begrenztes Angebot')} · ${left.text}${until ? ` · ${pick('until', 'bis')} ${until}` : ''}`;
  const deal = item.featured && item.basePrice > item.price;
  const giftable = item.available && item.giftable !== false && item.price > 0;
  return html`<h2 class="shop-detail-title" data-no-i18n>${item.name}</h2>
    <span class="shop-rarity rarity-${String(item.rarity ?? '').toLowerCase()}">${item.rarity}</span>
    ${data ? html`<p data-no-i18n>${data.description}</p>` : ''}
    <p class="shop-state ${item.owned ? 'owned' : left.urgent ? 'urgent' : ''}" data-no-i18n>${state}</p>
    ${
      bundle
        ? html`<p class="shop-sub" data-no-i18n>${pick('Part of the collection', 'Teil der Kollektion')}
            <button class="link" data-shop-detail="${bundle.id}">${bundle.name}</button> · -${Math.round((bundle.discount ?? 0) * 100)}%</p>`
        : ''
    }
    <div class="shop-price-box">
      ${deal ? html`<s data-no-i18n>${grouped(item.basePrice)}</s>` : ''}
      <b class="shop-coins" data-no-i18n>${icon('coins')}${item.price ? credits(item.price) : pick('Free', 'Gratis')}</b>
      ${deal ? html`<small data-no-i18n>-${Math.round((1 - item.price / item.basePrice) * 100)}%</small>` : ''}
    </div>
    <div class="shop-actions">
      ${detail?.music ? html`<button class="btn icon-only" id="shopMute" aria-label="Music" data-tip="Music">${icon(detail.muted ? 'x' : 'music')}</button>` : ''}
      ${item.owned ? html`<button class="btn accent" data-goto="wardrobe">${icon('shirt')}<span>Open wardrobe</span></button>` : actionButton(item, shop.state?.coins ?? 0)}
      ${bundle && !bundle.owned && bundle.available ? html`<button class="btn" data-shop-bundle="${bundle.id}" data-busy="shop:bundle:${bundle.id}" ${bundle.price > (shop.state?.coins ?? 0) ? 'disabled' : ''}>Buy collection</button>` : ''}
      ${giftable ? html`<button class="btn" data-shop-gift="${item.id}">${icon('gift')}<span>Gift</span></button>` : ''}
    </div>`;
}

function bundleText(bundle) {
  const missing = new Set(bundle.missing ?? []);
  const pieces = (bundle.items ?? []).map((id) => itemOf(id) ?? { id, name: id });
  const state = bundle.owned
    ? pick('In your wardrobe', 'In deiner Garderobe')
    : bundle.available
      ? `${pick('Limited offer', 'Begrenztes Angebot')} · ${tr(timeLeft(bundle.claimUntil).text)}`
      : pick('Offer ended', 'Angebot beendet');
  return html`<h2 class="shop-detail-title" data-no-i18n>${bundle.name}</h2>
    <p class="shop-state" data-no-i18n>${state}</p>
    <ul class="shop-pieces">${pieces.map(
      (
        piece,
      ) => html`<li class="${missing.has(piece.id) ? '' : 'owned'}"><button class="link" data-shop-detail="${piece.id}" data-no-i18n>${piece.name}</button>
        ${missing.has(piece.id) ? '' : icon('check')}</li>`,
    )}</ul>
    <div class="shop-price-box">
      ${
        bundle.owned
          ? html`<span class="shop-done">${icon('check')}<span>Complete</span></span>`
          : html`<s data-no-i18n>${grouped(bundle.fullPrice)}</s>
        <b class="shop-coins" data-no-i18n>${icon('coins')}${credits(bundle.price)}</b>
        <small data-no-i18n>-${Math.round((bundle.discount ?? 0) * 100)}%</small>`
      }
    </div>
    <div class="shop-actions">
      ${
        bundle.owned
          ? html`<button class="btn accent" data-goto="wardrobe">${icon('shirt')}<span>Open wardrobe</span></button>`
          : bundle.available
            ? html`<button class="btn accent" data-shop-bundle="${bundle.id}" data-busy="shop:bundle:${bundle.id}" ${bundle.price > (shop.state?.coins ?? 0) ? 'disabled' : ''}>Buy collection</button>`
            : ''
      }
    </div>`;
}

function toggleMusic(button) {
  if (!detail?.music) return;
  detail.muted = !detail.muted;
  localStorage.setItem(MUTED_KEY, detail.muted ? '1' : '0');
  if (detail.muted) detail.music.pause();
  else detail.music.play().catch(() => {});
  render(button, icon(detail.muted ? 'x' : 'music'));
}

const BETA_FRAMES = Array.from({ length: 24 }, (_, n) => `frame_${String(n).padStart(2, '0')}.png`);
let betaFrame = 0;

// The beta cape's previews step through their frames.
setInterval(() => {
  if (currentPage !== 'shop' && currentPage !== 'wardrobe') return;
  betaFrame = (betaFrame + 1) % 24;
  for (const picture of document.querySelectorAll('.page.active img[data-beta]')) {
    picture.src = `quarlix-capes-preview/beta/${BETA_FRAMES[betaFrame]}`;
  }
}, 125);

// The credit notes switch while its change is on its way; the store draws it from the snapshot otherwise.
let coinNotesTo = null;

/** Switches go one after another, and the last one stands; a redraw meanwhile shows it as set. */
function setCoinNotes(input) {
  const wanted = input.checked;
  coinNotesTo = wanted;
  return inTurn(
    'shopCoinNotes',
    async (replaced) => {
      try {
        const reply = await call('saveSettings', { shopCoinAdvancements: wanted });
        if (reply?.config) setSnapshot(reply);
        else if (S?.config) S.config.shopCoinAdvancements = wanted;
        if (!replaced())
          toast(
            `${pick('Credit notifications', 'Credit-Hinweise')} ${wanted ? pick('on', 'an') : pick('off', 'aus')}`,
            'ok',
          );
      } catch (error) {
        toast(error.message, 'error');
      }
      if (replaced()) return;
      coinNotesTo = null;
      if (shown()) draw();
    },
    { replaces: true },
  );
}

/** Opens the store with the search set to one item. */
export function openShopItem(name) {
  closeDetail();
  view.search = name;
  view.show = 'all';
  go('shop');
}

function connect(kind) {
  const code = $('#shopCode')?.value.trim() ?? '';
  return once('shop:connect', async () => {
    try {
      if (kind === 'pair') await call('chatPair', code);
      else await call('chatImport');
      toast(pick('Connected', 'Verbunden'), 'ok');
      renderShopPage(true);
    } catch (error) {
      toast(error.message, 'error');
    }
  });
}

const CLICKS = [
  ['[data-shop-buy]', (el) => buy(el.dataset.shopBuy)],
  ['[data-shop-detail]', (el) => openDetail(el.dataset.shopDetail)],
  [
    '[data-shop-back]',
    (el) => {
      if (el.dataset.shopBack) {
        view.kind = el.dataset.shopBack;
        keepView();
      }
      closeDetail(true);
    },
  ],
  ['#shopMute', (el) => toggleMusic(el)],
  ['[data-shop-gift]', (el) => openGift(el.dataset.shopGift)],
  ['[data-shop-bundle]', (el) => buyBundle(el.dataset.shopBundle)],
  ['[data-shop-daily]', () => claimDaily()],
  [
    '[data-shop-kind]',
    (el) => {
      view.kind = el.dataset.shopKind;
      keepView();
      draw();
    },
  ],
  [
    '[data-shop-find]',
    (el) => {
      view.search = el.dataset.shopFind;
      view.show = 'all';
      // The search shows the item looked for, not what was typed before.
      forgetEdits($('#shopSearch'));
      draw();
    },
  ],
  ['[data-shop-advancements]', () => showAdvancements()],
  ['[data-shop-profile]', () => openZorvProfile('')],
  ['[data-shop-retry]', () => renderShopPage(true)],
  ['[data-shop-pair]', () => connect('pair')],
  ['[data-shop-import]', () => connect('import')],
];

document.addEventListener('click', (event) => {
  const homeClaim = event.target.closest?.('#homeDaily [data-shop-daily]');
  if (homeClaim) return claimDaily();
  if (!event.target.closest?.('#page-shop')) return;
  for (const [selector, handle] of CLICKS) {
    const el = event.target.closest(selector);
    if (el) return handle(el);
  }
});
document.addEventListener('change', (event) => {
  if (event.target.id === 'shopCoinNotes') return setCoinNotes(event.target);
  const select = event.target.closest?.('#page-shop [data-shop-view]');
  if (!select) return;
  view[select.dataset.shopView] = select.value;
  keepView();
  draw();
});
document.addEventListener('input', (event) => {
  if (event.target.id !== 'shopSearch') return;
  view.search = event.target.value;
  const at = event.target.selectionStart;
  draw();
  const field = $('#shopSearch');
  field?.focus();
  field?.setSelectionRange(at, at);
});
document.addEventListener('keydown', (event) => {
  if (event.key === 'Enter' && event.target.id === 'shopCode') connect('pair');
});

// Countdowns move while the page is open and nothing waits for a second click or is looked at up close.
setInterval(() => {
  if (shown() && !confirming.size && !detail && shop.state) draw();
}, 60_000);
document.addEventListener('pagechange', ({ detail: page }) => {
  if (page !== 'shop') closeDetail();
  if (page !== 'home') return;
  paintHomeDaily();
  // The account menu's balance comes from here, so it follows what happened in the game meanwhile.
  if (S?.chat?.loggedIn || S?.account) refreshShopState().catch(() => {});
});
// With a community login the credits and the daily reward show from the start.
document.addEventListener('launcherready', () => {
  if (S?.chat?.loggedIn && !shop.state) refreshShopState().catch(() => {});
});

registerLoader('shop', () => renderShopPage(true));
// The title bar's credits are drawn once per change of the balance, so a new language redraws them.
document.addEventListener('langchange', updateCoinCounter);

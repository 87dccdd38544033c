// The home: the hero of one profile with Play, the newest profiles, the servers, the news and the friends,
// and the play dock that the other pages show at their foot.
import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { registerLoader } from '#shell/navigation.js';
import { latest, once } from '#shell/requests.js';
import { call, on } from '#shell/rpc.js';
import { registerRenderer } from '#shell/start.js';
import { currentPage, S } from '#shell/state.js';
import { $, brand, head, icon, pick, profile } from '#shell/util.js';
import {
  artOf,
  artTitle,
  byLastPlayed,
  lastPlayedLabel,
  loaderName,
  loadVersionArt,
  profileKind,
  runState,
  versionArtLoaded,
} from '../profiles/packs.js';
import { paintArt } from '../profiles/profiles.js';
import {
  allowedImage,
  COMMUNITY,
  friendPlace,
  homeFriends,
  joinAddress,
  PARTNER,
  pictureSets,
  postOpening,
  serverList,
} from './rules.js';

export let dockPid = '';
let newsItems = [];

/** The profile that the hero and the dock show: the chosen one while it exists, else the one played last. */
export function heroProfile() {
  const profiles = S?.config?.profiles ?? [];
  return profiles.find((p) => p.id === dockPid) ?? byLastPlayed(profiles)[0] ?? null;
}

const joinOf = (p) => joinAddress(p, S);

/** Of the played profiles on the community's version, the one played last; else the built-in profile. */
export function joinProfile() {
  const played = (S?.config?.profiles ?? []).filter((p) => p.lastPlayed);
  const fitting = S?.mcVersion ? played.filter((p) => p.mcVersion === S.mcVersion) : played;
  return byLastPlayed(fitting)[0]?.id ?? 'quarlix';
}

const cssLayers = (set) => set.map((address) => `url("${String(address).replace(/["\\\n]/g, '')}")`).join(', ');

// A vanilla-flagged profile with a loader is not vanilla: the list's rule decides, the client's own pack is named.
const kindOf = (p) => (p.locked ? 'Mirn Client' : profileKind(p));

function heroMarkup(p) {
  if (!p) {
    return html`<div class="hero-copy">
      <p class="hero-eyebrow">Mirn Client</p>
      <h2 class="hero-title">Create your first profile</h2>
      <div class="hero-actions"><button class="btn accent big" data-goto="profiles">${icon('plus')}<span>New profile</span></button></div>
    </div>`;
  }
  const title = artTitle(p.mcVersion);
  return html`<div class="hero-copy">
    <p class="live-chip off" id="liveChip" hidden><i class="dot"></i><b id="ohLiveN" hidden></b><span id="liveText"></span></p>
    <p class="hero-eyebrow">${kindOf(p)}${title ? html` · <span data-no-i18n>${title}</span>` : ''}</p>
    <h2 class="hero-title" data-no-i18n>${p.name}</h2>
    <p class="hero-line">${loaderName(p.loader)} ${p.mcVersion} · ${lastPlayedLabel(p)}</p>
    <div class="hero-actions" id="heroActions">
      <button class="btn accent big play" data-launch="${p.id}" data-join="${joinOf(p)}">${icon('play')}<span>Play</span></button>
      <button class="btn icon-only big" data-psettings="${p.id}" aria-label="Profile settings" data-tip="Profile settings">${icon('gear')}</button>
      <button class="btn icon-only big" data-pfolder="${p.id}" data-busy="home:folder:${p.id}" aria-label="Open folder" data-tip="Open folder">${icon('folder')}</button>
    </div>
    <p class="hero-running" id="heroRunning">${runningLine()}</p>
  </div>`;
}

function runningLine() {
  const games = (window.gameState?.games ?? []).filter((g) => g.state === 'running').length;
  if (!games) return '';
  return html`${games === 1 ? pick('1 game running', '1 Spiel läuft') : pick(`${games} games running`, `${games} Spiele laufen`)}
    <button class="link" data-goto="console">Console ${icon('arrow')}</button>`;
}

function cardsMarkup(visible, hero, sets) {
  return html`${visible.map(
    (
      p,
    ) => html`<button class="home-card tilt ${p.id === hero?.id ? 'active' : ''}" data-hero="${p.id}" data-set="${cssLayers(sets.get(p.id))}">
      <span class="home-card-art" aria-hidden="true"></span>
      ${runState(p.id) ? html`<i class="dot run"></i>` : ''}
      <b class="home-card-name" data-no-i18n>${p.name}</b>
      <span class="home-card-meta">${loaderName(p.loader)} ${p.mcVersion}</span>
    </button>`,
  )}
  <button class="home-card all tilt" data-goto="profiles">${icon('grid')}<b>All profiles</b><span class="home-card-meta">${S.config.profiles.length}</span></button>`;
}

function serversMarkup() {
  return html`${serverList(S).map((s) => {
    const p = s.profile && profile(s.profile) ? s.profile : joinProfile();
    return html`<div class="srv tilt">
      <span class="srv-logo">${s.logo ? html`<img src="${s.logo}" alt="" width="32" height="32" />` : icon('server')}</span>
      <span class="srv-text"><b data-no-i18n>${s.name}</b><span class="muted" data-no-i18n>${s.host}</span>
        <span class="srv-chips">${(s.chips ?? []).map((c) => html`<i class="chip small">${c}</i>`)}${s.when ? html`<i class="muted">${s.when}</i>` : ''}</span></span>
      <button class="btn play" data-srv data-launch="${p}" data-join="${s.host}" ${s.host ? '' : 'disabled'}>${icon('play')}<span>Join</span></button>
    </div>`;
  })}
  <button class="srv tier tilt" data-goto="pvp">${icon('trophy')}<span class="srv-text"><b>Stelmor</b><span class="muted">Tierlist &amp; duels</span></span></button>`;
}

// Inside a card a whole empty state would be a box in a box: one quiet line says it.
const quiet = (name, text, action = '') =>
  html`<div class="empty-line">${icon(name)}<span>${text}</span>${action}</div>`;

function newsMarkup() {
  const posts = newsItems.slice(0, 2);
  if (!posts.length) {
    return quiet('list', 'No news right now.');
  }
  return html`${posts.map(
    (post, index) => html`<button class="news-card ${
      allowedImage(post.image)
        ? ''
        : `ph tag-${String(post.tag ?? 'News')
            .toLowerCase()
            .replace(/[^a-z]/g, '')}`
    }" data-post="${index}" data-busy="${postOpening(post)}"
      ${allowedImage(post.image) ? html`data-art="${post.image}"` : ''}>
      <i class="chip small" data-no-i18n>${post.tag || 'News'}</i>
      <b data-no-i18n>${post.title ?? ''}</b>
      ${post.date ? html`<span class="muted">${post.date}</span>` : html`<span class="muted" data-no-i18n>${String(post.text ?? '').slice(0, 70)}</span>`}
    </button>`,
  )}`;
}

// The server text of a friend is theirs and stays as it is; only the launcher's own words are translated.
function placeText(friend) {
  const place = friendPlace(friend);
  if (place === 'In the menu') return pick(place, 'Im Menü');
  if (place.startsWith('On ') && place !== friend.server) return pick(place, `Auf ${place.slice(3)}`);
  return place;
}

function friendsMarkup() {
  const chat = S?.chat;
  if (!chat?.loggedIn) {
    return quiet(
      'users',
      'Connect the chat to see your friends here.',
      html`<button class="btn" data-goto="chat">${icon('chat')}<span>Connect</span></button>`,
    );
  }
  const sync = window.Chat?.sync?.();
  if (!sync) return quiet('users', 'Loading friends…');
  const all = sync.friends ?? [];
  const friends = homeFriends(all);
  if (!friends.length)
    return quiet(
      'users',
      'No friends yet - add some in the chat.',
      html`<button class="btn" data-goto="chat">${icon('plus')}<span>Add friends</span></button>`,
    );
  const online = all.filter((friend) => friend.online).length;
  return html`<p class="muted home-friend-count"><span data-no-i18n>${online}</span> <span>online</span> · <span data-no-i18n>${all.length}</span> <span>friends</span></p>
  <div class="home-friend-list">${friends.map(
    (friend) => html`<button class="list-row chat-row" data-friend="${friend.name}">
      <span class="chat-head"><img src="${head(friend.name, 32)}" alt="" data-head /><i class="presence ${
        !friend.online ? '' : friend.status === 'AFK' ? 'afk' : friend.status === 'DO_NOT_DISTURB' ? 'dnd' : 'on'
      }"></i></span>
      <span class="chat-row-text"><b data-no-i18n>${friend.name}</b><span class="muted" data-no-i18n>${placeText(friend)}</span></span>
    </button>`,
  )}</div>`;
}

// The row is drawn again now and then for its times and states; the same markup again would still have the window
// painted and composited anew, which a window drawn in software pays with every core.
const drawn = new WeakMap();
function renderChanged(box, markup) {
  const text = String(markup);
  if (drawn.get(box) === text) return false;
  drawn.set(box, text);
  render(box, markup);
  return true;
}

// A head that cannot be had shows the mark.
function paintFriends(box) {
  if (!renderChanged(box, friendsMarkup())) return;
  for (const image of box.querySelectorAll('img[data-head]'))
    image.addEventListener('error', () => image.setAttribute('src', 'brand/mirn-mark-64.png'), { once: true });
}

function friendsLink() {
  if (!S?.chat?.loggedIn) return 'Friends';
  const online = (window.Chat?.sync?.()?.friends ?? []).filter((friend) => friend.online).length;
  return `${online} ${online === 1 ? 'friend' : 'friends'} online`;
}

function paintFriendsLink() {
  const link = $('#homeFriendsLink');
  if (!link) return;
  link.textContent = friendsLink();
  // Without the chat the link would only repeat the heading.
  link.hidden = !S?.chat?.loggedIn;
}

// After the chat page has taken the new data.
on('chatSync', () =>
  queueMicrotask(() => {
    const friends = $('#homeFriends');
    if (friends && currentPage === 'home') paintFriends(friends);
    paintFriendsLink();
  }),
);
document.addEventListener('click', (event) => {
  if (event.target.closest('#homeFriendsLink')) return window.ChatDock?.open?.();
  const friend = event.target.closest('#homeFriends [data-friend]');
  if (friend) window.Chat?.openChat?.(friend.dataset.friend);
});

function lowerRow() {
  const news = $('#homeNews');
  if (news && renderChanged(news, newsMarkup())) paintArt(news);
  const friends = $('#homeFriends');
  if (friends) paintFriends(friends);
  paintFriendsLink();
}

let heroKey = '';

/** Draws the visible home; global so that a scene can wrap it. */
export function renderOneHome() {
  const root = $('#page-home > .page-body');
  if (!root || !S) return;
  if (!versionArtLoaded()) loadVersionArt().then(() => versionArtLoaded() && renderOneHome());
  const p = heroProfile();
  const sorted = byLastPlayed(S.config?.profiles ?? []);
  const visible = sorted.slice(0, 5);
  const sets = pictureSets(p && !visible.includes(p) ? [...visible, p] : visible);
  if (!root.querySelector('.home')) {
    render(
      root,
      html`<div class="home">
        <section class="hero" id="ohHero"><div class="hero-bg" id="heroBg"></div><div class="hero-shade"></div><div class="oh-copy"></div></section>
        <div class="home-cards" id="homeCards"></div>
        <div class="home-row">
          <section class="card home-servers"><h3 class="section-title">Partnered servers</h3><div id="homeServers" class="srv-list"></div></section>
          <section class="card oh-news"><h3 class="section-title oh-head"><span>News</span><button class="link" data-goto="community">All news ${icon('arrow')}</button></h3><div id="homeNews" class="news-list"></div></section>
          <section class="card home-friends"><h3 class="section-title home-friends-title"><span>Friends</span><button class="sb-link" id="homeFriendsLink" hidden></button></h3><div id="homeFriends"></div></section>
        </div>
      </div>`,
    );
  }
  const key = JSON.stringify([p?.id, p?.name, p?.mcVersion, p?.lastPlayed, p && runState(p.id), joinOf(p), brand()]);
  if (key !== heroKey) {
    heroKey = key;
    render($('#ohHero .oh-copy'), heroMarkup(p));
    paintLive(false);
  }
  const heroSet = p ? sets.get(p.id) : ['zorv-bg.jpg'];
  $('#heroBg').style.setProperty('--art', cssLayers(heroSet));
  $('#ohHero').dataset.set = cssLayers(heroSet);
  const focused = document.activeElement?.dataset?.hero;
  const cards = $('#homeCards');
  render(cards, p ? cardsMarkup(visible, p, sets) : html``);
  cards.hidden = !p;
  for (const el of cards.querySelectorAll('[data-set]')) el.style.setProperty('--art', el.dataset.set);
  if (focused) cards.querySelector(`[data-hero="${CSS.escape(focused)}"]`)?.focus();
  render($('#homeServers'), serversMarkup());
  lowerRow();
  renderDock();
}

// The hero previews the picture of a card the pointer rests on, and cards tilt towards the pointer.
function wireHome() {
  const root = $('#page-home > .page-body');
  let rest = null;
  root?.addEventListener('pointerover', (event) => {
    const card = event.target.closest?.('[data-hero]');
    clearTimeout(rest);
    if (!card || card.classList.contains('active')) return;
    rest = setTimeout(() => $('#heroBg')?.style.setProperty('--art', card.dataset.set), 180);
  });
  root?.addEventListener('pointerout', (event) => {
    const card = event.target.closest?.('[data-hero]');
    if (!card || card.contains(event.relatedTarget)) return;
    clearTimeout(rest);
    const hero = $('#ohHero');
    if (hero) $('#heroBg').style.setProperty('--art', hero.dataset.set);
  });
  let frame = 0;
  root?.addEventListener('pointermove', (event) => {
    if (frame) return;
    frame = requestAnimationFrame(() => {
      frame = 0;
      const tile = event.target.closest?.('.tilt');
      if (!tile) return;
      const r = tile.getBoundingClientRect();
      const x = (event.clientX - r.left) / r.width - 0.5;
      const y = (event.clientY - r.top) / r.height - 0.5;
      tile.style.setProperty('--tx', `${(-y * 14).toFixed(2)}deg`);
      tile.style.setProperty('--ty', `${(x * 18).toFixed(2)}deg`);
      tile.style.setProperty('--lx', `${((x + 0.5) * 100).toFixed(1)}%`);
      tile.style.setProperty('--ly', `${((y + 0.5) * 100).toFixed(1)}%`);
    });
  });
  root?.addEventListener(
    'pointerleave',
    (event) => {
      const tile = event.target.closest?.('.tilt');
      for (const name of ['--tx', '--ty']) tile?.style.setProperty(name, '0deg');
    },
    true,
  );
  root?.addEventListener('click', (event) => {
    const card = event.target.closest('[data-hero]');
    if (card) {
      dockPid = card.dataset.hero;
      renderOneHome();
    }
    const folder = event.target.closest('[data-pfolder]');
    const id = folder?.dataset.pfolder;
    if (id) once(`home:folder:${id}`, () => call('openFolder', id).catch((e) => toast(e.message, 'error')));
    const post = event.target.closest('[data-post]');
    if (post) window.cmOpen(newsItems[Number(post.dataset.post)]);
  });
}

/** Asks for the posts; a list becomes the posts, a failure keeps the ones there are, as does a reply overtaken. */
export async function loadNews() {
  const stale = latest('home:news');
  try {
    const reply = await call('news');
    if (stale()) return newsItems;
    newsItems = Array.isArray(reply) ? reply : [];
  } catch {
    return newsItems;
  }
  lowerRow();
  document.dispatchEvent(new CustomEvent('newschange', { detail: newsItems }));
  return newsItems;
}
export const news = () => newsItems;

// The live player count of the brand's server. The chip stays hidden until there is something to say, and a
// redrawn hero shows the last answer again.
let shown = 0;
let liveStatus = null;
let liveBrand = '';

function paintLive(animate) {
  const chip = $('#liveChip');
  if (!chip) return;
  const name = brand() === 'tesmoor' ? PARTNER : COMMUNITY;
  const count = $('#ohLiveN');
  const online = !!liveStatus?.online;
  // A deployment that names neither a backend nor the server has nothing to report: no "offline" then.
  const nothingAsked = !S?.backendUrl && !(brand() === 'tesmoor' ? S?.partnerHost : S?.host);
  // A count of the other brand is not this one's: the chip waits for its own.
  if (liveStatus && liveBrand !== brand()) {
    liveStatus = null;
    liveCount();
  }
  chip.hidden = !liveStatus || (!online && nothingAsked);
  chip.classList.toggle('off', !online);
  count.hidden = !online;
  if (!liveStatus) return;
  if (!online) {
    count.textContent = '';
    $('#liveText').textContent = pick(`${name} is offline`, `${name} ist offline`);
    return;
  }
  const to = Number(liveStatus.players) || 0;
  $('#liveText').textContent = pick(`playing on ${name} now`, `spielen gerade auf ${name}`);
  if (!animate) {
    count.textContent = String(to);
    return;
  }
  const from = shown;
  const start = performance.now();
  const step = (now) => {
    const k = Math.min(1, (now - start) / 900);
    count.textContent = String(Math.round(from + (to - from) * (1 - (1 - k) ** 3)));
    if (k < 1) requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
  shown = to;
}

// The count of the brand asked for; one that comes after the brand changed asks again for the new one.
export async function liveCount() {
  if (!$('#liveChip') || !S) return;
  const asked = brand();
  const stale = latest('home:live');
  let status = null;
  try {
    status = await call('brandStatus', S.config?.brand ?? 'quarlix');
  } catch {}
  if (stale()) return;
  if (brand() !== asked) return liveCount();
  liveStatus = status && typeof status === 'object' ? status : null;
  liveBrand = asked;
  paintLive(true);
}

const homeVisible = () => currentPage === 'home' && document.visibilityState === 'visible';

// The play dock at the foot of the other pages.
let dockKey = '';
export function renderDock() {
  let dock = $('#playDock');
  if (!dock) {
    dock = document.createElement('div');
    dock.id = 'playDock';
    dock.className = 'play-dock';
    // A row of the window's grid, between the page area and the status line.
    $('#main').after(dock);
  }
  const p = S ? heroProfile() : null;
  dock.hidden = !p || ['home', 'console', 'chat', 'design'].includes(currentPage);
  // The window gives the dock its row only while it shows, so the page area ends right above it.
  document.body.classList.toggle('with-dock', !dock.hidden);
  if (!p) return;
  const key = JSON.stringify([p.id, p.name, p.mcVersion, joinOf(p), brand()]);
  if (key === dockKey) return;
  dockKey = key;
  render(
    dock,
    html`<button class="dock-pick" id="dockPick" aria-haspopup="listbox" aria-label="Choose profile" data-tip="Choose profile">
        <span class="dock-art" data-art="${artOf(p.mcVersion, true)}"></span>
        <span class="dock-text"><b data-no-i18n>${p.name}</b><span class="muted">${loaderName(p.loader)} ${p.mcVersion}</span></span>${icon('chevron')}
      </button>
      <button class="btn accent play" data-launch="${p.id}" data-join="${joinOf(p)}">${icon('play')}<span>Play</span></button>
      <button class="btn icon-only" data-console-tab="launcher" aria-label="Launcher log" data-tip="Launcher log">${icon('log')}</button>
      <button class="btn icon-only" data-psettings="${p.id}" aria-label="Profile settings" data-tip="Profile settings">${icon('gear')}</button>`,
  );
  paintArt(dock);
}

function dockMenu() {
  const dock = $('#playDock');
  const open = dock.querySelector('.dock-menu');
  if (open) return open.remove();
  const current = heroProfile();
  const menu = document.createElement('div');
  menu.className = 'popover dock-menu';
  render(
    menu,
    html`<p class="panel-title">Choose profile</p>
      ${byLastPlayed(S.config.profiles).map(
        (p) => html`<button class="list-row ${p.id === current?.id ? 'active' : ''}" data-dock="${p.id}">
          ${runState(p.id) ? html`<i class="dot run"></i>` : ''}<b data-no-i18n>${p.name}</b><span class="muted">${p.mcVersion}</span></button>`,
      )}
      <button class="list-row" data-goto="profiles">${icon('grid')}<span>All profiles</span></button>`,
  );
  dock.append(menu);
}

document.addEventListener('click', (event) => {
  const pick_ = event.target.closest?.('#dockPick');
  const choice = event.target.closest?.('[data-dock]');
  if (choice) {
    dockPid = choice.dataset.dock;
    dockKey = '';
    renderDock();
  }
  if (pick_) return dockMenu();
  $('#playDock .dock-menu')?.remove();
});

// The shell slides in once the boot screen is gone. A window hidden during the start can stall timers and
// animations, so several later signals also take the classes away: the shell must never stay hidden.
function opening() {
  const boot = document.getElementById('bootScreen');
  const still = boot && !boot.classList.contains('hidden');
  const calm =
    document.body.classList.contains('no-anim') || window.matchMedia('(prefers-reduced-motion: reduce)').matches;
  if (!still || calm) return;
  const body = document.body;
  body.classList.add('one-entering');
  let goneAt = 0;
  const end = () => body.classList.remove('one-entering', 'one-enter');
  document.addEventListener('bootdone', () => {
    goneAt = Date.now();
    body.classList.remove('one-entering');
    body.classList.add('one-enter');
    setTimeout(() => body.classList.remove('one-enter'), 1400);
  });
  const watch = setInterval(() => {
    if (boot.classList.contains('hidden') && !goneAt) goneAt = Date.now();
    if (goneAt && Date.now() - goneAt > 1500) {
      end();
      clearInterval(watch);
    }
  }, 1000);
  const early = () => boot.classList.contains('hidden') && end();
  document.addEventListener('visibilitychange', early);
  window.addEventListener('focus', early);
  document.addEventListener('pointermove', early, { once: true });
}

// The hero follows the pointer through two properties from -0.5 to 0.5, at most once a frame.
function followPointer() {
  const hero = () => $('#ohHero');
  let frame = 0;
  document.addEventListener('pointermove', (event) => {
    const el = hero();
    if (frame || !el?.contains(event.target)) return;
    frame = requestAnimationFrame(() => {
      frame = 0;
      const r = el.getBoundingClientRect();
      el.style.setProperty('--px', ((event.clientX - r.left) / r.width - 0.5).toFixed(3));
      el.style.setProperty('--py', ((event.clientY - r.top) / r.height - 0.5).toFixed(3));
    });
  });
  document.addEventListener('pointerout', (event) => {
    const el = hero();
    if (el && event.target === el && !el.contains(event.relatedTarget)) {
      el.style.setProperty('--px', '0');
      el.style.setProperty('--py', '0');
    }
  });
}

opening();
followPointer();
wireHome();
registerLoader('home', () => {
  renderOneHome();
  setTimeout(liveCount, 300);
});
registerRenderer(() => {
  renderOneHome();
});
document.addEventListener('gamechange', () => renderOneHome());
document.addEventListener('pagechange', () => renderDock());
// Texts built from values are chosen when drawn, so a new language draws them again.
document.addEventListener('langchange', () => {
  heroKey = '';
  dockKey = '';
  renderOneHome();
});
setInterval(() => homeVisible() && lowerRow(), 15000);
setInterval(() => homeVisible() && liveCount(), 45000);
Object.assign(window, { renderOneHome, renderDock, dockMenu, joinProfile, loadNews });

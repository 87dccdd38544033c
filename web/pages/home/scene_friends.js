// The home scene's answering parts on the page: the friends standing in it with their tooltip and menu, the own
// figure that can be picked up, and the sign it writes when a game starts.

import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { go } from '#shell/navigation.js';
import { once } from '#shell/requests.js';
import { call, on } from '#shell/rpc.js';
import { S } from '#shell/state.js';
import { $, head, pick, playerName } from '#shell/util.js';
import { isCommunityServer, panelWhere } from '../chat/rules.js';
import { playOrLogin } from '../play/play.js';
import { joinProfile } from './home.js';
import { EMOTES } from './scene/actor_rules.js';
import { sceneFriends } from './scene/choices.js';

export const FRIEND_SPOTS = [
  [-2.9, -1.7],
  [-4.3, -3.1],
  [-5.7, -4.4],
  [-7.0, -5.7],
  [-1.5, -4.6],
  [-2.9, -5.9],
  [-4.3, -7.2],
  [-5.6, -8.5],
  [-0.1, -7.4],
  [-2.2, -9.3],
];
const RUNNING = ['starting', 'running', 'launching'];

const scene = () => window.__mirnScene;
const hero = () => $('#ohHero');
const chatFriends = () => window.Chat?.friends?.() ?? [];
const gameRuns = () => RUNNING.includes(window.gameState?.state);
const onHome = () => !!$('#page-home.active, #page-home:not([hidden])');

// The list last handed to the scene: its order is the scene's friend index.
let sent = [];
export const friendList = () => {
  sent = sceneFriends(chatFriends());
  return sent;
};

export function refreshFriends() {
  try {
    scene()
      ?.setFriends?.(friendList())
      ?.catch?.(() => {});
  } catch {
    // A friend refresh that fails waits for the next one.
  }
}
let refreshTimer = 0;
on('chatSync', () => {
  clearTimeout(refreshTimer);
  refreshTimer = setTimeout(refreshFriends, 50);
});
setInterval(refreshFriends, 20_000);

// The launch sign: placed when a game is started from the home, cleared a minute later or once no game runs.
let signTimer = 0;
function clearSignSoon(delay) {
  clearTimeout(signTimer);
  signTimer = setTimeout(() => {
    if (!gameRuns()) scene()?.resetLaunch?.();
  }, delay);
}
document.addEventListener(
  'click',
  (event) => {
    const button = event.target instanceof Element ? event.target.closest('[data-launch]') : null;
    if (!button || button.classList.contains('stop') || !scene() || !onHome()) return;
    const name = playerName().slice(0, 15);
    scene().launch?.(
      pick(["You're", 'launching!', 'Have fun,', name], ['Du startest', 'gleich!', 'Viel Spass,', name]),
    );
    clearSignSoon(60_000);
  },
  true,
);
let lastState = null;
on('gameState', (data) => {
  const state = data?.state ?? 'idle';
  if (state === 'idle' && lastState !== 'idle') clearSignSoon(1500);
  lastState = state;
});
on('gameExit', () => clearSignSoon(1500));

// Pointer on the hero.
const CONTROLS =
  'button, a, input, select, textarea, .b-fmenu, .oh-copy, .oh-news, .b-welcome, .b-ticker, [data-goto], [data-launch]';
const overControls = (target) => document.body.classList.contains('b-village') || !!target?.closest?.(CONTROLS);

function ndc(event) {
  const box = hero().getBoundingClientRect();
  return [((event.clientX - box.left) / box.width) * 2 - 1, 1 - ((event.clientY - box.top) / box.height) * 2];
}

let grabbing = false;
let swallowClick = false;
let hoveredFriend = -1;
let menuFriend = -1;
let emoteAt = 0;

function ensureOverlay() {
  const h = hero();
  if (!h) return null;
  if (!h.querySelector('.b-ftip')) {
    const tip = document.createElement('div');
    tip.className = 'b-ftip';
    tip.hidden = true;
    const menu = document.createElement('div');
    menu.className = 'b-fmenu card';
    menu.hidden = true;
    menu.addEventListener('click', menuClick);
    h.append(tip, menu);
  }
  return h;
}

function setHover(i) {
  if (i === hoveredFriend) return;
  hoveredFriend = i;
  scene()?.hoverFriend?.(i);
  hero()?.classList.toggle('b-fhover', i >= 0);
  follow();
}

function clearHovers() {
  scene()?.hoverSelf?.(false);
  setHover(-1);
  hero()?.classList.remove('b-grab');
}

document.addEventListener('pointermove', (event) => {
  const h = hero();
  const s = scene();
  if (!h || !s?.pickSelf) return;
  if (grabbing) {
    s.dragSelf(...ndc(event));
    return;
  }
  const box = h.getBoundingClientRect();
  const inside =
    event.clientX >= box.left && event.clientX <= box.right && event.clientY >= box.top && event.clientY <= box.bottom;
  if (!inside || overControls(event.target)) {
    clearHovers();
    return;
  }
  const [x, y] = ndc(event);
  const onSelf = s.pickSelf(x, y);
  s.hoverSelf(onSelf);
  h.classList.toggle('b-grab', onSelf);
  setHover(onSelf ? -1 : s.pickFriend(x, y));
});

document.addEventListener('pointerleave', clearHovers);
document.addEventListener('pointerdown', (event) => {
  const s = scene();
  const h = hero();
  if (!s?.pickSelf || !h || event.button !== 0 || !h.contains(event.target) || overControls(event.target)) return;
  if (menuFriend >= 0) return;
  const [x, y] = ndc(event);
  if (!s.pickSelf(x, y) || !s.grabSelf(x, y)) return;
  grabbing = true;
  h.setPointerCapture?.(event.pointerId);
  h.classList.add('b-grabbing');
});
document.addEventListener('pointerup', () => {
  if (!grabbing) return;
  grabbing = false;
  swallowClick = true;
  scene()?.dropSelf();
  hero()?.classList.remove('b-grabbing');
});
document.addEventListener(
  'click',
  (event) => {
    if (swallowClick) {
      swallowClick = false;
      event.stopPropagation();
      event.preventDefault();
      return;
    }
    const h = hero();
    const s = scene();
    if (!h || !s?.pickFriend || !h.contains(event.target) || overControls(event.target)) {
      if (menuFriend >= 0 && !event.target?.closest?.('.b-fmenu')) closeMenu();
      return;
    }
    const i = s.pickFriend(...ndc(event));
    if (i >= 0) openFriend(i);
    else if (menuFriend >= 0) closeMenu();
  },
  true,
);
document.addEventListener('contextmenu', (event) => {
  const h = hero();
  const s = scene();
  if (!h || !s?.pickSelf || !h.contains(event.target) || overControls(event.target)) return;
  event.preventDefault();
  const [x, y] = ndc(event);
  if (s.pickSelf(x, y)) {
    s.emote(EMOTES[emoteAt++ % EMOTES.length]);
    return;
  }
  const i = s.pickFriend(x, y);
  if (i >= 0) openFriend(i);
  else closeMenu();
});
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape') closeMenu();
});
// The tooltip and the menu follow a friend once a frame: leaving the home ends them, however it was left.
document.addEventListener('pagechange', ({ detail: page }) => {
  if (page === 'home') return;
  closeMenu();
  clearHovers();
});

// The friend menu.
const friendOf = (name) => chatFriends().find((f) => f.name === name);

function menuMarkup(friend) {
  const where = panelWhere(friend, S?.host);
  const place = where.value ? `${pick('Playing on', 'Spielt auf')} ${where.value}` : placeText(where.text);
  const own = isCommunityServer(friend.server, S?.host);
  const canJoin = friend.online && String(friend.server ?? '').includes('.');
  const dot = !friend.online ? 'off' : friend.status === 'AFK' ? 'away' : where.dot === 'game' ? 'game' : 'on';
  const button = (act, text) => html`<button class="btn small" data-fact="${act}">${text}</button>`;
  return html`<div class="b-fhead"><img src="${head(friend.name, 48)}" alt="" width="48" height="48">
    <div><b>${friend.name}</b><span class="b-fplace"><i class="b-fdot ${dot}"></i>${place}</span></div>
    <button class="b-fclose" data-fact="close" aria-label="Close">×</button></div>
    <div class="b-facts">${[
      canJoin ? button('join', `${pick('Join', 'Beitreten')} ${own ? 'Quarlix' : friend.server}`) : '',
      button('message', pick('Message', 'Nachricht')),
      button('invite', pick('Invite', 'Einladen')),
      own && friend.online ? button('duel', pick('Duel', 'Duell')) : '',
      button('profile', pick('Profile', 'Profil')),
    ]}</div>`;
}

function placeText(text) {
  const de = {
    Offline: 'Offline',
    'Playing on Quarlix': 'Spielt auf Quarlix',
    Away: 'Abwesend',
    'In the launcher': 'Im Launcher',
  };
  return pick(text, de[text] ?? text);
}

function openFriend(i) {
  const s = scene();
  const h = ensureOverlay();
  if (!s || !h) return;
  const name = sent[i]?.name;
  const friend = friendOf(name) ?? { name, online: false };
  if (!name) return;
  if (menuFriend >= 0 && menuFriend !== i) s.releaseFriend();
  menuFriend = i;
  s.focusFriend(i);
  const menu = h.querySelector('.b-fmenu');
  menu.dataset.name = name;
  render(menu, menuMarkup(friend));
  menu.hidden = true;
  follow();
}

export function closeMenu() {
  if (menuFriend < 0) return;
  menuFriend = -1;
  scene()?.releaseFriend?.();
  const menu = hero()?.querySelector('.b-fmenu');
  if (menu) menu.hidden = true;
}

// An invite or a challenge goes once: the social panel's for the same player waits for it too.
function sendChat(name, text, done) {
  return once(`dock:send:${name}`, async () => {
    try {
      const opened = await call('chat', 'open', { name });
      await call('chat', 'send', { conv: opened?.conversation?.conv ?? opened?.conv, text });
      toast(done);
    } catch (error) {
      toast(error.message, 'error');
    }
  });
}

function menuClick(event) {
  const act = event.target.closest('[data-fact]')?.dataset.fact;
  if (!act) return;
  event.stopPropagation();
  const name = event.currentTarget.dataset.name;
  const friend = friendOf(name) ?? { name };
  closeMenu();
  if (act === 'join') {
    const profile = isCommunityServer(friend.server, S?.host)
      ? joinProfile()
      : S?.config?.selectedProfile || joinProfile();
    playOrLogin(profile, '', friend.server);
  } else if (act === 'message') {
    window.Chat?.openChat?.(name);
  } else if (act === 'invite') {
    const host = window.gameState?.games?.[0]?.join || S?.host || 'Quarlix';
    sendChat(
      name,
      `${pick('Join me on', 'Komm zu mir auf')} ${host}! 🎮`,
      pick(`Invite sent to ${name}`, `Einladung an ${name} gesendet`),
    );
  } else if (act === 'duel') {
    const me = playerName();
    sendChat(
      name,
      pick(
        `⚔ ${me} challenges you to a duel on Quarlix - /duel ${me}`,
        `⚔ ${me} fordert dich zum Duell auf Quarlix heraus - /duel ${me}`,
      ),
      pick(`Duel request sent to ${name}`, `Duell-Anfrage an ${name} gesendet`),
    );
  } else if (act === 'profile') {
    go('pvp');
    window.TierList?.select?.(name);
  }
}

// The tooltip and the menu follow the friend while either shows.
let following = 0;
function follow() {
  if (following) return;
  const tick = () => {
    following = 0;
    const s = scene();
    const h = ensureOverlay();
    if (!s || !h || (hoveredFriend < 0 && menuFriend < 0)) {
      if (h) h.querySelector('.b-ftip').hidden = true;
      return;
    }
    const box = h.getBoundingClientRect();
    const tip = h.querySelector('.b-ftip');
    const at = hoveredFriend >= 0 && menuFriend < 0 ? s.friendScreen(hoveredFriend, 2.95) : null;
    if (at) {
      const name = sent[hoveredFriend]?.name ?? '';
      const text = `${name} · ${pick('click', 'klicken')}`;
      if (tip.textContent !== text) tip.textContent = text;
      tip.style.left = `${at.x * box.width}px`;
      tip.style.top = `${at.y * box.height}px`;
      tip.hidden = false;
    } else tip.hidden = true;
    const menu = h.querySelector('.b-fmenu');
    const spot = menuFriend >= 0 ? s.friendScreen(menuFriend, 1.6) : null;
    if (spot && spot.state === 'here') {
      menu.style.left = `${Math.min(box.width - 320, spot.x * box.width + 95)}px`;
      menu.style.top = `${Math.max(70, Math.min(box.height - 300, spot.y * box.height - 170))}px`;
      menu.hidden = false;
    }
    following = requestAnimationFrame(tick);
  };
  following = requestAnimationFrame(tick);
}

// The account block of the title bar and the menu behind it.
import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { go } from '#shell/navigation.js';
import { inTurn } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { registerRenderer } from '#shell/start.js';
import { S } from '#shell/state.js';
import { $, head, icon, packLogo, pick, playerName } from '#shell/util.js';
import { accountMenuClick, accountMenuMarkup, openLogin, openManager } from '../accounts/accounts.js';
import { cycleStatus } from '../chat/chat.js';
import { statusLabel } from '../chat/rules.js';
import { takeState } from '../profiles/profiles.js';
import { grouped, shop } from '../shop/shop.js';

const signedIn = () => !!S?.account || (S?.config?.launchMode === 'official' && !!S?.officialName);

export function renderAccountBlock() {
  if (!S) return;
  const name = playerName();
  const picture = $('#accHead');
  if (picture) {
    const address = head(name, 48);
    if (picture.getAttribute('src') !== address) {
      picture.onerror = () => {
        picture.onerror = null;
        picture.src = packLogo();
      };
      picture.src = address;
    }
  }
  const label = $('#accName');
  if (label) label.textContent = name || pick('Not logged in', 'Nicht angemeldet');
  const mode = $('#accMode');
  if (mode) mode.textContent = signedIn() ? 'Microsoft' : pick('Log in', 'Anmelden');
  $('.account-pick')?.classList.toggle('signed-out', !signedIn());
}

const STATUS_DOT = { ONLINE: 'on', AFK: 'afk', DO_NOT_DISTURB: 'dnd', OFFLINE: '' };

// The status is changed through the pill, so the line only stands where the pill does.
function statusLine() {
  const pill = $('#statusPill');
  if (!pill || pill.hidden) return '';
  const status = S?.config?.onlineStatus || 'ONLINE';
  return html`<button class="list-row am-status" data-am="status">
    <i class="dot ${STATUS_DOT[status] ?? 'on'}"></i><span><b>${statusLabel(status)}</b>
    <small class="muted">click to change</small></span></button>`;
}

function coinLine() {
  if (!shop.state) return '';
  return html`<button class="list-row am-coins" data-am-go="shop">${icon('coins')}<span>
    <b data-no-i18n>${grouped(shop.state.coins)}</b> <small class="muted">Mirn Credits</small></span></button>`;
}

const tile = (key, label, on) =>
  html`<button class="qs-tile ${on ? 'on' : ''}" data-quick="${key}" aria-pressed="${on ? 'true' : 'false'}">
    <b>${label}</b><span>${on ? pick('On', 'An') : pick('Off', 'Aus')}</span></button>`;

function menuMarkup() {
  const name = playerName();
  const inside = signedIn();
  const c = S?.config ?? {};
  // No sound tile: the page plays no sounds, so it would switch nothing.
  return html`<div class="am-head">
      <img src="${head(name, 48)}" alt="" width="40" height="40" />
      <div><b data-no-i18n>${name || pick('Not logged in', 'Nicht angemeldet')}</b>
        <span class="muted">${inside ? 'Microsoft account' : 'Not signed in'}</span></div>
      ${
        inside
          ? html`<button class="btn small" data-am="switch"><span>Switch</span>${icon('arrow')}</button>`
          : html`<button class="btn small accent" data-am="signin"><span>Sign in</span>${icon('arrow')}</button>`
      }
    </div>
    ${statusLine()}${coinLine()}
    ${accountMenuMarkup()}
    <div class="am-list">
      <button class="list-row" data-am-go="stats">${icon('chart')}<span>Stats</span></button>
      <button class="list-row" data-am-go="community">${icon('list')}<span>News &amp; chat</span></button>
      <button class="list-row" data-am-go="console">${icon('terminal')}<span>Console</span></button>
      <button class="list-row" data-am-go="settings">${icon('gear')}<span>Settings</span></button>
    </div>
    <p class="panel-title">Quick settings</p>
    <div class="qs-grid">
      ${tile('discord', 'Discord RPC', !c.noDiscord)}
      ${tile('closeOnLaunch', 'Hide on play', !!c.closeOnLaunch)}
      <button class="qs-tile" data-am-go="design"><b>Design</b><span>Colours &amp; look</span></button>
    </div>
    <button class="list-row" data-am="folder">${icon('folder')}<span>Open launcher folder</span></button>`;
}

let openMenu = null;

function closeMenu() {
  const menu = openMenu;
  if (!menu) return;
  openMenu = null;
  menu.classList.add('closing');
  setTimeout(() => menu.remove(), 140);
}

function place(menu) {
  const block = $('.account-pick').getBoundingClientRect();
  const right = Math.max(8, window.innerWidth - block.right);
  menu.style.setProperty('top', `${block.bottom + 8}px`);
  menu.style.setProperty('right', `${right}px`);
  // In a low window the menu scrolls above the status bar rather than running off the screen.
  menu.style.setProperty('max-height', `${Math.max(160, window.innerHeight - block.bottom - 44)}px`);
}

function showMenu() {
  if (openMenu) return closeMenu();
  const menu = document.createElement('div');
  menu.className = 'popover account-menu-panel';
  menu.setAttribute('role', 'menu');
  render(menu, menuMarkup());
  document.body.append(menu);
  place(menu);
  openMenu = menu;
  menu.addEventListener('click', async (event) => {
    const t = event.target.closest('button');
    if (!t) return;
    closeMenu();
    if (await accountMenuClick(t)) return;
    if (t.dataset.amGo) go(t.dataset.amGo);
    else if (t.dataset.am === 'switch') openManager();
    else if (t.dataset.am === 'signin') openLogin();
    else if (t.dataset.am === 'status') {
      // Back once the core has answered, so that the menu shows the new status and not the one it had.
      await cycleStatus();
      if (!openMenu) showMenu();
    } else if (t.dataset.am === 'folder') call('openFolder', 'data').catch((e) => toast(e.message, 'error'));
    else if (t.dataset.quick) {
      // Each press turns the switch from what the press before it left.
      const key = t.dataset.quick;
      await inTurn(`home:quick:${key}`, async () => {
        const on = key === 'discord' ? !!S.config.noDiscord : !S.config.closeOnLaunch;
        try {
          takeState(await call('saveSettings', { [key]: on }));
        } catch (error) {
          toast(error.message, 'error');
        }
      });
    }
  });
}

function wire() {
  const block = $('.account-pick');
  block?.addEventListener('click', (event) => {
    if (event.target.closest('#accountMenu, #statusPill, #homeCoins')) return;
    showMenu();
  });
  block?.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      showMenu();
    }
  });
  document.addEventListener('pointerdown', (event) => {
    if (openMenu && !openMenu.contains(event.target) && !block?.contains(event.target)) closeMenu();
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') closeMenu();
  });
  document.addEventListener('pagechange', closeMenu);
}

wire();
registerRenderer(renderAccountBlock);
document.addEventListener('langchange', renderAccountBlock);

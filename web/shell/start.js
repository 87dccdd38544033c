// The shell's start: globals for the console and tests, delegated clicks, page events and the start sequence.
import { installAurora } from './aurora.js';
import { closeModal, installBell, modal, notify, toast } from './feedback.js';
import { forgetEdits } from './fields.js';
import { html, render, trusted } from './html.js';
import { I18N, startLanguages } from './i18n.js';
import { spriteMarkup } from './icons.js';
import { go, pageOpenedAnew, registerLoader } from './navigation.js';
import { call, on, quietly, receive } from './rpc.js';
import { Boot, UpdateScreen } from './screens.js';
import { currentPage, S, setSnapshot } from './state.js';
import { installStatusBar } from './statusbar.js';
import { installSystem } from './system.js';
import { installTabs } from './tabs.js';
import { $, $$, brand, pick } from './util.js';
import { installWindow, setMaximized } from './window.js';

const renderers = [];

/** A page's redraw from `S`, run by every `renderAll`. */
export function registerRenderer(renderer) {
  renderers.push(renderer);
}

export function renderAll() {
  if (!S) return;
  document.body.classList.toggle('system-frame', S.customFrame === false);
  setMaximized(S.maximized, document.body.classList.contains('fullscreen'));
  const title = $('#tbTitle');
  if (title) title.textContent = `Mirn Client ${S.version ?? ''}`.trim();
  for (const renderer of renderers) {
    try {
      renderer(S);
    } catch (error) {
      console.error('a page failed to draw', error);
    }
  }
}

/** The title-bar chip that restarts into a downloaded update. */
function showUpdateChip(update) {
  const ready = update?.state === 'ready';
  $('#tbUpdate')?.toggleAttribute('hidden', !ready);
  document.body.classList.toggle('update-ready', ready);
}

export async function refreshState() {
  try {
    setSnapshot(await call('state'));
    showUpdateChip(S?.update);
    renderAll();
    return S;
  } catch (error) {
    toast(error.message, 'error');
    throw error;
  }
}

/** Launch, pack and account hooks that the feature pages fill in; without them a click does nothing. */
export const actions = {
  launch: null,
  open: null,
  start: null,
  gameState: null,
  psettings: null,
  editpack: null,
  signIn: null,
  accounts: null,
};

// The fixes that the launcher applies itself; "login" is mended through the sign-in instead.
const APPLIED_FIXES = ['java', 'memory', 'verify'];

/** The fix of a diagnostic that `applyFix` can carry out, or empty text. */
export const appliedFix = (diagnostic) => (APPLIED_FIXES.includes(diagnostic?.fix) ? diagnostic.fix : '');

// The fields that show what a fix sets: the settings' Java path, and the memory of the profile's editor.
const FIX_FIELDS = {
  java: () => $$('#setJava'),
  memory: (profileId) => $$(`[data-edits="profile:${CSS.escape(profileId)}"] :is(#pkAuto, #pkMem)`),
};

/**
 * Applies a fix for a profile, tells its outcome and reloads the snapshot that it changed. The fields that the fix
 * set show what is stored from then on rather than what was typed before; every other edit stays.
 */
export async function applyFix(code, profileId) {
  try {
    const reply = await call('applyFix', code, profileId);
    for (const field of FIX_FIELDS[code]?.(profileId) ?? []) forgetEdits(field);
    toast(pick(reply?.en ?? '', reply?.de || reply?.en || ''), 'ok');
  } catch (error) {
    toast(error.message, 'error');
  }
  await refreshState();
}

/** A toast's offer of the fix that a diagnostic names, or null. */
export function fixAction(diagnostic, profileId) {
  const code = appliedFix(diagnostic);
  return code ? { label: 'Fix now', run: () => applyFix(code, profileId) } : null;
}

/** Shows the diagnostic of a failed launch; the mods pages may supply a richer dialog through `actions.diagnostic`. */
export function showDiagnostic(diagnostic, profileId) {
  if (actions.diagnostic) return actions.diagnostic(diagnostic, profileId);
  if (!diagnostic) return;
  const de = I18N.lang === 'de';
  // A failure that a new sign-in mends goes straight to the sign-in.
  if (diagnostic.fix === 'login' && actions.signIn) return actions.signIn(null, de ? diagnostic.de : diagnostic.en);
  const code = appliedFix(diagnostic);
  modal(
    html`<h2 class="modal-title">The game could not start</h2>
      <p class="modal-text">${de ? diagnostic.de : diagnostic.en}</p>
      <textarea class="code-box" readonly rows="6" data-no-i18n>${diagnostic.details ?? ''}</textarea>
      <div class="modal-actions">
        <button class="btn" data-close>Close</button>
        ${code ? html`<button class="btn accent" id="diagFix">Fix now</button>` : ''}
      </div>`,
    (box, close) =>
      box.querySelector('#diagFix')?.addEventListener('click', () => {
        close();
        applyFix(code, profileId);
      }),
  );
}

function delegateClicks() {
  document.addEventListener('click', (event) => {
    const target = event.target;
    if (!(target instanceof Element)) return;
    const attr = (name) => target.closest(`[${name}]`)?.getAttribute(name);
    const goto = attr('data-goto');
    if (goto) go(goto);
    const folder = attr('data-folder');
    if (folder) call('openFolder', folder).catch((e) => toast(e.message, 'error'));
    const url = attr('data-url');
    if (url) call('openUrl', url).catch((e) => toast(e.message, 'error'));
    const open = target.closest('[data-open]');
    const launch = target.closest('[data-launch]');
    if (open) actions.open?.(open.dataset.open, open);
    else if (launch) actions.launch?.(launch.dataset.launch, launch.dataset.join, launch);
    const psettings = attr('data-psettings');
    if (psettings) actions.psettings?.(psettings);
    const editpack = attr('data-editpack');
    if (editpack && !target.closest('[data-pin]')) actions.editpack?.(editpack);
  });
}

function pageEvents() {
  on('toast', (data) => toast(data?.text ?? '', data?.kind ?? ''));
  on('recentServers', (list) => {
    if (!S) return;
    S.config.recentServers = Array.isArray(list) ? list : [];
    if (currentPage === 'home') go('home');
  });
  on('window', (data) => setMaximized(!!data?.maximized, !!data?.fullscreen));
  on('update', (data) => {
    if (S) S.update = { ...(S.update ?? {}), ...(data ?? {}) };
    const update = S?.update ?? data;
    showUpdateChip(update);
    if (data?.state === 'error' && UpdateScreen.isOpen()) {
      toast(
        pick(
          `Update failed: ${data.error || 'unknown error'}`,
          `Update fehlgeschlagen: ${data.error || 'unbekannter Fehler'}`,
        ),
        'error',
      );
    }
    UpdateScreen.onState(update, restartUpdate);
  });
  on('open', async (data) => {
    const page = data?.page;
    if (!page) return;
    if (page === 'login') return actions.signIn?.();
    if (page === 'accounts') {
      await refreshState().catch(() => {});
      return actions.accounts?.(data);
    }
    go(page);
  });
}

async function restartUpdate() {
  try {
    await call('restartUpdate');
  } catch (error) {
    toast(error.message, 'error');
    throw error;
  }
}

function about() {
  modal(
    html`<div class="about">
      <img class="about-logo" src="${brand() === 'tesmoor' ? 'brand/logo-wide-tesmoor.png' : 'brand/logo-wide.png'}" alt="" width="260" height="76" />
      <h2 class="modal-title">Mirn Client</h2>
      <p class="modal-text muted">Version ${S?.version ?? ''}</p>
      <div class="row-card">
        <div><b>Licenses &amp; credits</b><span class="muted">Open-source parts and their licenses</span></div>
        <button class="btn" data-show-licenses>Show</button>
      </div>
      <div class="modal-actions"><button class="btn" data-close>Close</button></div>
    </div>`,
    (box, close) =>
      box.querySelector('[data-show-licenses]').addEventListener('click', () => {
        close();
        go('settings');
        setTimeout(() => {
          const section = $('.sx-lic');
          if (section instanceof HTMLDetailsElement) section.open = true;
          section?.scrollIntoView({ block: 'center' });
        }, 120);
      }),
  );
}

function titleBarButtons() {
  $('#sideLogo')?.addEventListener('click', about);
  $('#tbTheme')?.addEventListener('click', () => go('design'));
  $('#tbCoins')?.addEventListener('click', () => go('shop'));
  $('#tbFriends')?.addEventListener('click', () => (window.ChatDock ? window.ChatDock.toggle() : go('chat')));
}

async function startSequence() {
  try {
    await refreshState();
  } catch {
    Boot.finish();
    return;
  }
  Boot.mark(0);
  if (S.config?.brand === 'tesmoor') for (const img of $$('.scr-logo')) img.src = 'brand/logo-wide-tesmoor.png';
  if (S.update?.current) $('#bootVersion').textContent = `Mirn Client ${S.update.current}`;
  document.dispatchEvent(new CustomEvent('snapshotready', { detail: S }));
  Boot.mark(1);
  Boot.track(
    2,
    window.call('brandStatus', S.config?.brand ?? 'quarlix').catch(() => {}),
  );
  Boot.track(3, Promise.resolve(window.loadNews?.()));
  Boot.finish();
  UpdateScreen.onState(S.update, restartUpdate);
  document.dispatchEvent(new CustomEvent('launcherready'));
}

/** The page to open first: the player's chosen start page, or where they were when the page had to be loaded again. */
function startPage() {
  try {
    if (S?.pageRecovered) return localStorage.getItem('mirn.page');
    const prefs = JSON.parse(localStorage.getItem('mirn.prefs') || '{}');
    if (prefs?.startPage === 'last') return localStorage.getItem('mirn.lastPage');
    return prefs?.startPage;
  } catch {
    return 'home';
  }
}

/** Starts the shell; features have registered their loaders and renderers by then. */
export function startShell() {
  window.__launcherEvent = receive;
  render(document.getElementById('sprite'), trusted(spriteMarkup()));
  Object.assign(window, {
    call,
    on,
    go,
    toast,
    notify,
    modal,
    refreshState,
    renderAll,
    showDiagnostic,
    I18N,
    Boot,
    UpdateScreen,
  });
  Object.defineProperty(window, 'S', { get: () => S, configurable: true });
  Object.defineProperty(window, 'currentPage', { get: () => currentPage, configurable: true });
  installWindow();
  installBell();
  installTabs();
  installStatusBar();
  installAurora();
  delegateClicks();
  pageEvents();
  titleBarButtons();
  installSystem();
  startLanguages();
  Boot.paint();
  setTimeout(() => Boot.finish(), 15000);
  document.addEventListener('launcherready', () => {
    quietly('uiReady');
    go(pageOpenedAnew(startPage()));
  });
  document.addEventListener('restartupdate', () => {
    if (['starting', 'running', 'launching'].includes(window.gameState?.state)) {
      toast(
        pick(
          'Stop Minecraft first, then restart to update',
          'Stoppe zuerst Minecraft, dann neu starten zum Aktualisieren',
        ),
        'error',
      );
      return;
    }
    UpdateScreen.show({ ...(S?.update ?? {}), state: 'ready' }, restartUpdate);
  });
  $('#tbUpdate')?.addEventListener('click', () => document.dispatchEvent(new CustomEvent('restartupdate')));
  startSequence();
  return { closeModal, registerLoader };
}

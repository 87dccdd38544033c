// The page side of the accounts: the menu's account list, the manager, the sign-out confirmation, the login box that
// follows a Microsoft sign-in, and the account requests that the game sends through the launcher.
import { closeModal, modal, notify, toast } from '#shell/feedback.js';
import { html } from '#shell/html.js';
import { I18N } from '#shell/i18n.js';
import { inTurn, isBusy, once } from '#shell/requests.js';
import { call, on } from '#shell/rpc.js';
import { actions, refreshState, renderAll } from '#shell/start.js';
import { S, setSnapshot } from '#shell/state.js';
import { head, icon, profile } from '#shell/util.js';
import { gamesOf } from '../play/rules.js';
import { sameUuid } from './rules.js';

const T = (en, de) => (I18N.lang === 'de' ? de : en);

let pendingStart = null;
let loginOpen = false;
let loginBox = null;

const stored = () => (Array.isArray(S?.accounts?.accounts) ? S.accounts.accounts : []);
const activeUuid = () => S?.account?.uuid ?? S?.accounts?.active ?? '';
const running = () => gamesOf(S?.game);

function take(reply) {
  if (reply && typeof reply === 'object' && reply.config) {
    setSnapshot(reply);
    renderAll();
  }
}

// Switches go one after another, as the player chose them, and one that a later switch replaced before its turn is
// dropped; the same switch again while it is the last one on its way adds nothing.
let switching = null;

/** Makes `uuid` the account of the next launch; true once the core took it and no later switch came. */
function switchTo(uuid) {
  if (switching && sameUuid(switching.uuid, uuid)) return Promise.resolve(false);
  const mine = { uuid };
  switching = mine;
  return inTurn(
    'selectAccount',
    async (replaced) => {
      take(await call('selectAccount', uuid));
      return !replaced();
    },
    { replaces: true },
  ).finally(() => {
    if (switching === mine) switching = null;
  });
}

const removeKey = (uuid) => `removeAccount:${uuid}`;

// Starts go through the play view, which imports this module; the hook keeps the two apart.
const start = (pending, mode) =>
  actions.start?.(pending?.profileId ?? '', pending?.action ?? '', pending?.join ?? '', mode);

/** The account part of the account menu. */
export function accountMenuMarkup() {
  const list = stored();
  const active = activeUuid();
  return html`<p class="panel-title">${T('Minecraft accounts', 'Minecraft-Konten')}</p>
    <div class="am-accounts" data-no-i18n>
      ${
        list.length
          ? list.map(
              (
                a,
              ) => html`<button class="list-row am-account ${sameUuid(a.uuid, active) ? 'active' : ''}" data-account="${a.uuid}" role="menuitemradio" aria-checked="${sameUuid(a.uuid, active) ? 'true' : 'false'}">
                <img src="${head(a.name, 32)}" alt="" width="32" height="32" /><b>${a.name}</b>${sameUuid(a.uuid, active) ? icon('check', 'am-check') : ''}</button>`,
            )
          : html`<p class="empty-line">${T('No saved accounts yet.', 'Noch kein Konto gespeichert.')}</p>`
      }
      <button class="list-row" data-am="add">${icon('plus')}<span>${T('Add account', 'Konto hinzufügen')}</span></button>
      <button class="list-row" data-am="manage">${icon('users')}<span>${T('Manage accounts', 'Konten verwalten')}</span></button>
      ${S?.account ? html`<button class="list-row" data-am="logout">${icon('logout')}<span>${T('Log out', 'Abmelden')}</span></button>` : ''}
    </div>`;
}

/** A click in the menu's account part; true when it was one. */
export async function accountMenuClick(button) {
  const uuid = button.dataset.account;
  if (uuid !== undefined) {
    if (sameUuid(uuid, activeUuid()) && !switching) return true;
    const name = stored().find((a) => sameUuid(a.uuid, uuid))?.name ?? '';
    try {
      if (await switchTo(uuid)) toast(T(`Switched to ${name}`, `Konto gewechselt: ${name}`), 'ok');
    } catch (error) {
      toast(error.message, 'error');
    }
    return true;
  }
  const what = button.dataset.am;
  if (what === 'add') openLogin();
  else if (what === 'manage') openManager();
  else if (what === 'logout') confirmSignOut();
  else return false;
  return true;
}

/** Asks before the active account is removed from this computer. */
export function confirmSignOut() {
  const account = S?.account;
  if (!account) return;
  modal(
    html`<h2 class="modal-title" data-no-i18n>${T(`Log out ${account.name}?`, `${account.name} abmelden?`)}</h2>
      <p class="modal-text" data-no-i18n>${T(
        'The saved sign-in is removed from this PC. Running games stay signed in until they are closed.',
        'Die gespeicherte Anmeldung wird von diesem PC entfernt. Laufende Spiele bleiben angemeldet, bis sie geschlossen werden.',
      )}</p>
      <div class="modal-actions" data-no-i18n><button class="btn" data-close>${T('Cancel', 'Abbrechen')}</button>
        <button class="btn accent" data-confirm data-busy="${removeKey(account.uuid)}">${icon('logout')}<span>${T('Log out', 'Abmelden')}</span></button></div>`,
    (box, close) =>
      box.querySelector('[data-confirm]').addEventListener('click', () =>
        once(removeKey(account.uuid), async () => {
          try {
            take(await call('removeAccount', account.uuid));
          } catch (error) {
            toast(error.message, 'error');
            return;
          }
          close();
          toast(T(`${account.name} logged out`, `${account.name} abgemeldet`), 'ok');
        }),
      ),
  );
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Stops the profile's game, waits until it is gone and starts it again directly; false when it would not stop. */
async function restartWith(profileId) {
  await call('stopGame', profileId).catch(() => {});
  for (let i = 0; i < 120; i++) {
    let state = null;
    try {
      state = await call('state');
    } catch {}
    if (state) setSnapshot(state);
    const still = gamesOf(state?.game).some((g) => g.profile === profileId && g.state !== 'idle');
    if (!still) {
      renderAll();
      actions.gameState?.(state?.game);
      start({ profileId }, 'direct');
      return true;
    }
    await sleep(500);
  }
  renderAll();
  return false;
}

const STILL_STOPPING = () =>
  T('The game is still stopping. Use Play once it closes.', 'Das Spiel beendet sich noch. Starte danach mit Play.');

/** The account manager, the choice starting at `preselected`, else the active account, else the first. */
export function openManager(preselected = '') {
  const list = stored();
  const games = running();
  let chosen =
    list.find((a) => sameUuid(a.uuid, preselected))?.uuid ??
    list.find((a) => sameUuid(a.uuid, activeUuid()))?.uuid ??
    list[0]?.uuid ??
    '';
  const active = activeUuid();
  modal(
    html`<h2 class="modal-title">${T('Minecraft accounts', 'Minecraft-Konten')}</h2>
      <p class="modal-text">${T(
        'All added accounts stay saved. A running game keeps its account until restarted.',
        'Alle hinzugefügten Konten bleiben gespeichert. Ein laufendes Spiel behält sein Konto bis zum Neustart.',
      )}</p>
      <div class="acc-list" role="radiogroup" data-no-i18n>${
        list.length
          ? list.map(
              (
                a,
              ) => html`<label class="list-row acc-choice"><input type="radio" name="accChoice" value="${a.uuid}" ${a.uuid === chosen ? 'checked' : ''} />
                <img src="${head(a.name, 40)}" alt="" width="40" height="40" /><span><b>${a.name}</b>${
                  sameUuid(a.uuid, active)
                    ? html`<small class="muted">${T('Selected for new launches', 'Für neue Starts ausgewählt')}</small>`
                    : ''
                }</span></label>`,
            )
          : html`<p class="empty-line">${icon('user')}<span>${T('Add your first Microsoft account.', 'Füge dein erstes Microsoft-Konto hinzu.')}</span></p>`
      }</div>
      ${
        games.length
          ? html`<p class="modal-text muted" data-no-i18n>${T(
              'Restart closes the selected game. Save your world first.',
              'Beim Neustart wird das gewählte Spiel beendet. Speichere zuerst deine Welt.',
            )}</p>
            <select class="select" id="accGame" data-no-i18n>${games.map(
              (g) => html`<option value="${g.profile}">${profile(g.profile)?.name || g.profile}</option>`,
            )}</select>`
          : ''
      }
      <p class="form-error" id="accError" role="alert" hidden data-no-i18n></p>
      <div class="modal-actions" data-no-i18n data-busy="accountManager">
        <button class="btn" data-acc="add">${icon('plus')}<span>${T('Add', 'Hinzufügen')}</span></button>
        <button class="btn" data-acc="remove" ${list.length ? '' : 'disabled'}>${icon('trash')}<span>${T('Remove', 'Entfernen')}</span></button>
        <span class="con-gap"></span>
        <button class="btn" data-close>${T('Close', 'Schließen')}</button>
        ${
          games.length && list.length
            ? html`<button class="btn" data-acc="restart">${icon('refresh')}<span>${T('Restart game with account', 'Spiel mit Konto neu starten')}</span></button>`
            : ''
        }
        <button class="btn accent" data-acc="use" ${list.length ? '' : 'disabled'}>${T('Use for next launch', 'Für nächsten Start verwenden')}</button>
      </div>`,
    (box, close) => {
      const error = box.querySelector('#accError');
      const fail = (text) => {
        error.textContent = text;
        error.hidden = false;
      };
      box.addEventListener('change', (event) => {
        if (event.target.name === 'accChoice') chosen = event.target.value;
      });
      const select = async (uuid) => {
        if (!uuid) {
          fail(T('Select an account.', 'Wähle ein Konto.'));
          return false;
        }
        try {
          return await switchTo(uuid);
        } catch (e) {
          toast(e.message, 'error');
          return false;
        }
      };
      // Use and Restart act once per press, on the account chosen when pressed.
      box.addEventListener('click', (event) => {
        const what = event.target.closest('[data-acc]')?.dataset.acc;
        const uuid = chosen;
        if (what === 'add') {
          close();
          openLogin();
        } else if (what === 'remove') {
          confirmRemove(uuid);
        } else if (what === 'use') {
          once('accountManager', async () => {
            if (!(await select(uuid))) return;
            close();
            toast(T('Account selected for next launch', 'Konto für den nächsten Start ausgewählt'), 'ok');
          });
        } else if (what === 'restart') {
          const game = box.querySelector('#accGame')?.value ?? '';
          once('accountManager', async () => {
            if (!(await select(uuid))) return;
            if (await restartWith(game)) close();
            else fail(STILL_STOPPING());
          });
        }
      });
    },
  );
}

function confirmRemove(uuid) {
  if (!uuid) return;
  modal(
    html`<h2 class="modal-title" data-no-i18n>${T('Remove account?', 'Konto entfernen?')}</h2>
      <p class="modal-text" data-no-i18n>${T(
        'Only the saved sign-in on this PC is removed. Running games stay signed in.',
        'Nur die Anmeldung auf diesem PC wird entfernt. Ein laufendes Spiel bleibt angemeldet.',
      )}</p>
      <div class="modal-actions" data-no-i18n><button class="btn" data-close>${T('Cancel', 'Abbrechen')}</button>
        <button class="btn accent" data-confirm data-busy="${removeKey(uuid)}">${icon('trash')}<span>${T('Remove', 'Entfernen')}</span></button></div>`,
    (box) =>
      box.querySelector('[data-confirm]').addEventListener('click', () =>
        once(removeKey(uuid), async () => {
          try {
            take(await call('removeAccount', uuid));
          } catch (error) {
            toast(error.message, 'error');
            return;
          }
          // Back to the manager, unless the player closed this dialog meanwhile.
          if (box.isConnected) openManager();
        }),
      ),
  );
}

// The login box.
function loginError(text) {
  if (!loginBox?.isConnected) {
    toast(text, 'error');
    return;
  }
  loginBox.querySelector('#loginWait').hidden = true;
  const error = loginBox.querySelector('#loginError');
  error.textContent = text;
  error.hidden = false;
  loginBox.querySelector('[data-login="retry"]').hidden = false;
}

function beginLogin() {
  if (!loginBox) return;
  // One start at a time; its reply is for whichever login box is open by then.
  once('loginStart', async () => {
    if (!loginBox) return;
    loginBox.querySelector('#loginError').hidden = true;
    loginBox.querySelector('[data-login="retry"]').hidden = true;
    loginBox.querySelector('#loginWait').hidden = false;
    try {
      await call('loginStart');
      if (loginBox) loginOpen = true;
    } catch (error) {
      loginError(error.message);
    }
  });
}

// A cancel that comes once the account is stored is refused, and the sign-in's own "Signed in" follows: the player
// must not believe that nothing was added. A start still on its way is cancelled too: the core runs the cancel after
// it.
function cancelLogin() {
  if (!loginOpen && !isBusy('loginStart')) return;
  call('loginCancel').catch((error) => toast(error.message, 'error'));
}

function closeLogin() {
  if (loginBox?.isConnected) closeModal();
  loginBox = null;
}

/** Opens the login box; `pending` is the start that follows a sign-in, `reason` a line on why it is asked. */
export function openLogin(pending = null, reason = '') {
  pendingStart = pending;
  modal(
    html`<div class="login-box" data-no-i18n>
      <img class="login-mark" src="brand/mirn-mark-64.png" alt="" width="48" height="48" />
      <h2 class="modal-title">${T('Sign in with Microsoft', 'Mit Microsoft anmelden')}</h2>
      ${reason ? html`<p class="modal-text login-reason">${reason}</p>` : ''}
      <p class="modal-text">${T(
        'A Microsoft window opens. Sign in there with the account that owns Minecraft.',
        'Ein Microsoft-Fenster öffnet sich. Melde dich dort mit dem Konto an, dem Minecraft gehört.',
      )}</p>
      <p class="login-wait" id="loginWait"><i class="spinner" aria-hidden="true"></i><span>${T('Waiting for the sign-in…', 'Warte auf die Anmeldung…')}</span></p>
      <p class="form-error" id="loginError" role="alert" hidden></p>
      <div class="modal-actions login-actions">
        <button class="btn accent" data-login="retry" data-busy="loginStart" hidden>${icon('refresh')}<span>${T('Try again', 'Erneut versuchen')}</span></button>
        ${
          pending
            ? html`<button class="btn" data-login="official">${T('Play through the Minecraft Launcher instead', 'Stattdessen über den Minecraft Launcher spielen')}</button>`
            : ''
        }
        <button class="btn" data-login="cancel">${T('Cancel', 'Abbrechen')}</button>
      </div></div>`,
    (box) => {
      loginBox = box;
      box.addEventListener('click', (event) => {
        const what = event.target.closest('[data-login]')?.dataset.login;
        if (what === 'retry') beginLogin();
        if (what === 'cancel') {
          cancelLogin();
          loginOpen = false;
          pendingStart = null;
          closeLogin();
        }
        if (what === 'official') {
          const waiting = pendingStart;
          pendingStart = null;
          cancelLogin();
          loginOpen = false;
          closeLogin();
          start(waiting, 'official');
        }
      });
    },
  );
  beginLogin();
}

on('login', async (data) => {
  loginOpen = false;
  // The start that waited for this sign-in, named now: what happens after the awaits below runs that one.
  const waiting = data?.ok ? pendingStart : null;
  if (data?.ok) pendingStart = null;
  if (!data?.ok) {
    if (data?.cancelled) {
      closeLogin();
      pendingStart = null;
    } else loginError(data?.error || T('The sign-in failed.', 'Die Anmeldung ist fehlgeschlagen.'));
    return;
  }
  closeLogin();
  toast(T(`Signed in as ${data.name ?? ''}`, `Angemeldet als ${data.name ?? ''}`), 'ok');
  await call('saveSettings', { launchMode: 'direct' }).catch(() => {});
  document.dispatchEvent(new CustomEvent('launchmodechange', { detail: 'direct' }));
  await refreshState().catch(() => {});
  if (waiting) start(waiting, '');
});

on('sessionNotice', (data) => {
  modal(
    html`<h2 class="modal-title" data-no-i18n>${T('Minecraft session', 'Minecraft-Sitzung')}</h2>
      <p class="modal-text" data-no-i18n>${I18N.lang === 'de' ? data?.de : data?.en}</p>
      <div class="modal-actions" data-no-i18n>
        <button class="btn" data-close>OK</button>
        <button class="btn accent" data-sign-in>${T('Sign in', 'Anmelden')}</button>
      </div>`,
    (box, close) =>
      box.querySelector('[data-sign-in]').addEventListener('click', () => {
        close();
        openLogin();
      }),
  );
});

/** A request of the game's account screen, after the shell has fetched the state. */
async function clientRequest(data) {
  const action = data?.action ?? '';
  const id = String(data?.accountId ?? '');
  if (action === 'add') return openLogin();
  if (action !== 'logout' && action !== 'switch') return openManager(id);
  const account = stored().find((a) => sameUuid(a.uuid, id));
  if (!account) {
    toast(T('This account is not saved in the launcher', 'Dieses Konto ist im Launcher nicht gespeichert'), 'error');
    return;
  }
  try {
    if (action === 'logout') {
      await once(removeKey(account.uuid), async () => {
        take(await call('removeAccount', account.uuid));
        notify('info', {
          en: `${account.name} was logged out (from the game)`,
          de: `${account.name} wurde abgemeldet (vom Spiel aus)`,
        });
      });
      return;
    }
    // A later switch replaced this one: that one tells what it did.
    if (!(await switchTo(account.uuid))) return;
  } catch (error) {
    toast(error.message, 'error');
    return;
  }
  const game = data?.profile ?? data?.profileId ?? '';
  if (game && running().some((g) => g.profile === game && g.state === 'running')) {
    notify('info', {
      en: `Restarting the game as ${account.name}…`,
      de: `Spiel wird mit ${account.name} neu gestartet…`,
    });
    if (!(await restartWith(game))) toast(STILL_STOPPING(), 'error');
    return;
  }
  toast(
    T(`${account.name} is selected for the next launch`, `${account.name} ist für den nächsten Start ausgewählt`),
    'ok',
  );
}

actions.signIn = (pending, reason) => openLogin(pending ?? null, reason ?? '');
actions.accounts = clientRequest;

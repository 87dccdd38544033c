// The settings page: one card at a time, chosen from a side menu or found by a search; the form saves as a whole,
// the extra settings and the zoom at once.
import { modal, notify, toast } from '#shell/feedback.js';
import { forgetEdits, sentFields } from '#shell/fields.js';
import { append, html, render } from '#shell/html.js';
import { I18N } from '#shell/i18n.js';
import { registerLoader } from '#shell/navigation.js';
import { showBugReport } from '#shell/reports.js';
import { inTurn, once } from '#shell/requests.js';
import { call, on } from '#shell/rpc.js';
import { actions, registerRenderer } from '#shell/start.js';
import { currentPage, S, setSnapshot } from '#shell/state.js';
import { $, $$, icon, pick } from '#shell/util.js';
import { takeState } from '../profiles/profiles.js';
import { refreshReplayCard, replayCard, sending, switchReplay } from './instant_replay.js';

export const LICENSES = [
  ['three.js', 'licenses/three.txt'],
  ['skinview3d', 'licenses/skinview3d.txt'],
  ['Lucide icons', 'licenses/lucide.txt'],
  ['Silkscreen font', 'licenses/silkscreen.txt'],
  ['Noto Sans font', 'licenses/noto-sans.txt'],
];

export const MENU = [
  ['Launcher', ['Start', 'Personalize', 'Appearance', 'Language', 'Window', 'Notifications']],
  ['Game', ['Memory & Java', 'Game window', 'Instant replay', 'Mirn Client']],
  ['Account', ['Account']],
  ['Information', ['Updates', 'Help & support', 'Data & storage', 'About']],
];

const START_PAGES = [
  ['home', 'Home'],
  ['last', 'Last page'],
  ['profiles', 'Profiles'],
  ['mods', 'Mods'],
  ['wardrobe', 'Wardrobe'],
  ['partners', 'Servers'],
];

const SHORTCUTS = [
  ['Ctrl + 1 … 9', 'The entries of the main navigation'],
  ['Ctrl + ,', 'Settings'],
  ['F11', 'Full screen'],
  ['Esc', 'Close a dialog'],
];

// Choices held until Save.
const pending = { launchMode: null, windowFrame: null, updateChannel: null };
const body = () => $('#page-settings > .page-body');

// The page shown anew shows what is stored: what was typed or chosen on any card and not saved is dropped. Its cards
// are one form with one Save, so choosing another card keeps the others' edits.
function startAnew() {
  for (const key of Object.keys(pending)) pending[key] = null;
  forgetEdits(body());
}
/** A card button's request, once per press; a refusal is told as the core's error. */
const onceTold = (key, task) => once(key, () => task().catch((error) => toast(error.message, 'error')));

const CHANNEL_NOTES = { release: 'Only finished versions.', beta: 'New versions earlier - may have bugs.' };
let chosen = 'Start';

const prefs = () => {
  try {
    return JSON.parse(localStorage.getItem('mirn.prefs') || '{}') ?? {};
  } catch {
    return {};
  }
};
const setPref = (key, value) => localStorage.setItem('mirn.prefs', JSON.stringify({ ...prefs(), [key]: value }));

const gb = (mb) => `${(mb / 1024).toFixed(1)} GB`;
const extra = (key, fallback) => (sending.has(key) ? sending.get(key) : (S?.config?.[key] ?? fallback));

const seg = (name, value, options) =>
  html`<div class="segmented" role="radiogroup" data-choice="${name}">${options.map(
    ([v, label]) =>
      html`<button type="button" class="seg ${v === value ? 'active' : ''}" role="radio" aria-checked="${v === value ? 'true' : 'false'}" data-value="${v}">${label}</button>`,
  )}</div>`;

// The field of each setting that the game changes too.
const FIELD_OF = { noDiscord: 'setDiscord' };

// The fields that Save sends.
const FORM_FIELDS = [
  'setMemory',
  'setJava',
  'setJvmArgs',
  'setCloseOnLaunch',
  'setConsoleWindow',
  'setMinimizePlay',
  'setDiscord',
  'setModJar',
  'setLegacy',
  'setModUpdate',
  'setNewsUrl',
  'setBackend',
];

// A switch that Save sends waits for it; the others act as they change.
const toggle = (id, label, on, hint = '') =>
  html`<label class="switch-row"><span>${label}${hint ? html`<small class="muted">${hint}</small>` : ''}</span>
    <input type="checkbox" class="switch" id="${id}" ${on ? 'checked' : ''} ${FORM_FIELDS.includes(id) ? 'data-until-save' : ''} /></label>`;

const textField = (id, label, value, placeholder = '') =>
  html`<label class="field-row"><span>${label}</span><input class="input" id="${id}" value="${value ?? ''}" placeholder="${placeholder}" spellcheck="false" data-no-i18n /></label>`;

// The titles of the cards drawn last, which the side menu lists.
let titles = [];
// The card's frame stays whole in the room it has; what does not fit scrolls inside it (`.sx-body`).
const card = (title, name, content) => {
  titles.push(title);
  return html`<section class="card sx-card" data-card="${title}"><div class="sx-body"><h2 class="section-title">${icon(name)}<span>${title}</span></h2>${content}</div></section>`;
};

function cards(c) {
  const frame = pending.windowFrame ?? c.windowFrame ?? 'custom';
  const channel = pending.updateChannel ?? c.updateChannel ?? 'release';
  const mode = pending.launchMode ?? c.launchMode ?? 'direct';
  const memory = c.memoryMb > 0 ? c.memoryMb : 4096;
  const ramAuto = extra('ramAuto', false);
  const zoom = Number(extra('uiZoom', 1)) || 1;
  const account = S.account?.name
    ? pick(`Logged in as ${S.account.name}`, `Angemeldet als ${S.account.name}`)
    : S.officialName
      ? pick(`Minecraft Launcher account: ${S.officialName}`, `Minecraft-Launcher-Konto: ${S.officialName}`)
      : pick(
          'Not logged in. Sign in with Microsoft to start directly.',
          'Nicht angemeldet. Melde dich mit Microsoft an, um direkt zu starten.',
        );
  return html`
    ${card(
      'Start',
      'rocket',
      html`<label class="field-row"><span>Start page</span>
          <select class="select" id="setStartPage">${START_PAGES.map(
            ([v, label]) =>
              html`<option value="${v}" ${(prefs().startPage ?? 'home') === v ? 'selected' : ''}>${label}</option>`,
          )}</select></label>
        ${toggle('setAutostart', 'Start with Windows', sending.get('autostart') ?? !!S.sysInfo?.autostart, 'Only the installed launcher')}
        <div id="setStartMinRow" class="${S.sysInfo?.autostart ? '' : 'dim'}">${toggle('setStartMin', 'Start minimised', extra('startMinimized', false), 'When the launcher starts with the computer')}</div>`,
    )}
    ${card(
      'Personalize',
      'sparkles',
      html`<div class="field-row"><span>Interface size</span>
          <div class="sx-range"><input type="range" id="setZoom" min="0.8" max="1.5" step="0.05" value="${zoom}" /><output id="setZoomText">${Math.round(zoom * 100)}%</output></div></div>
        <div class="field-row"><span>Colours, brand and motion</span><button class="btn" data-goto="design">${icon('palette')}<span>Open Design</span></button></div>`,
    )}
    ${card(
      'Appearance',
      'palette',
      html`<div class="field-row"><span>Window frame</span>${seg('windowFrame', frame, [
        ['custom', 'Mirn'],
        ['system', 'System'],
      ])}</div>
        ${c.legacyElectronTheme ? toggle('setLegacy', 'Old theme', true, 'Once off, it stays off') : ''}`,
    )}
    ${card(
      'Language',
      'globe',
      html`<label class="field-row"><span>Launcher language</span>
        <select id="setLang" class="select"><option value="en">English</option><option value="de">Deutsch</option></select></label>`,
    )}
    ${card(
      'Window',
      'monitor',
      html`${toggle('setCloseOnLaunch', 'Hide the launcher when the game starts', c.closeOnLaunch)}
        ${toggle('setMinimizePlay', 'Minimise while playing', !c.noMinimizePlay)}
        ${toggle('setConsoleWindow', 'Open the game console', !c.noConsoleWindow)}`,
    )}
    ${card('Notifications', 'bell', html`${toggle('setDiscord', 'Show what you play on Discord', !c.noDiscord)}`)}
    ${card(
      'Memory & Java',
      'cpu',
      html`${toggle('setRamAuto', 'Automatic memory', ramAuto, autoHint())}
        <div class="field-row"><span>Memory</span>
          <div class="sx-range"><input type="range" id="setMemory" min="1024" max="${Math.max(16384, memory)}" step="512" value="${memory}" ${ramAuto ? 'disabled' : ''} data-until-save /><output id="setMemoryText">${ramAuto ? pick('Automatic', 'Automatisch') : gb(memory)}</output></div></div>
        <p class="muted sx-sys" id="setSys"></p>
        <div class="field-row"><span>Garbage collector</span>${seg('gcPreset', extra('gcPreset', 'g1'), [
          ['g1', 'G1'],
          ['zgc', 'ZGC'],
          ['custom', 'Custom'],
        ])}</div>
        <div class="field-row"><span>Process priority</span>${seg('priority', extra('priority', 'normal'), [
          ['normal', 'Normal'],
          ['high', 'High'],
        ])}</div>
        ${textField('setJava', 'Java path', c.javaPath, pick('Bundled Java', 'Mitgelieferte Java'))}
        ${textField('setJvmArgs', 'JVM arguments', c.jvmArgs)}`,
    )}
    ${card(
      'Game window',
      'monitor',
      html`<div class="field-row"><span>Resolution</span><div class="sx-res">
          <input class="input" id="setResW" inputmode="numeric" value="${extra('resW', 0) || ''}" placeholder="${pick('Width', 'Breite')}" data-no-i18n />
          <span>×</span>
          <input class="input" id="setResH" inputmode="numeric" value="${extra('resH', 0) || ''}" placeholder="${pick('Height', 'Höhe')}" data-no-i18n /></div></div>
        <p class="muted">Leave both empty for the game's own size.</p>
        ${toggle('setFullscreen', 'Start in full screen', extra('fullscreen', false))}`,
    )}
    ${card('Instant replay', 'video', replayCard())}
    ${card(
      'Mirn Client',
      'star',
      html`<div class="field-row"><span>Launch mode</span>${seg('launchMode', mode, [
        ['direct', 'Direct'],
        ['official', 'Minecraft Launcher'],
      ])}</div>
        <div class="field-row"><span>Client mod jar</span><div class="sx-pick">
          <input class="input" id="setModJar" value="${c.modJarPath ?? ''}" placeholder="${pick('Downloaded automatically', 'Wird automatisch geladen')}" spellcheck="false" data-no-i18n />
          <button class="btn" id="setPickJar" data-busy="settings:pickJar">${icon('folder')}<span>Choose</span></button></div></div>
        ${textField('setModUpdate', 'Mod update address', c.modUpdateUrl)}`,
    )}
    ${card(
      'Account',
      'user',
      html`<p class="sx-line" data-no-i18n>${account}</p>
        <div class="button-row">${
          S.account
            ? html`<button class="btn" id="setLogin">${icon('plus')}<span>Add account</span></button>`
            : html`<button class="btn accent" id="setLogin">${icon('user')}<span>Log in with Microsoft</span></button>`
        }
          <button class="btn" id="setLogout" data-busy="settings:logout" ${S.account ? '' : 'disabled'}>${icon('logout')}<span>Log out</span></button></div>
        <p class="muted sx-note">The Microsoft sign-in window opens directly from this launcher. Your account token is encrypted with Windows.</p>`,
    )}
    ${card(
      'Updates',
      'download',
      html`<p class="sx-line" id="setUpdate">${updateLine()}</p>
        <div class="field-row"><span>Update channel</span>${seg('updateChannel', channel, [
          ['release', 'Stable'],
          ['beta', 'Beta'],
        ])}</div>
        <p class="muted sx-note" id="updChannelNote">${CHANNEL_NOTES[channel] ?? CHANNEL_NOTES.release}</p>
        <div class="button-row"><button class="btn" id="updCheck" data-busy="settings:updCheck" ${['checking', 'downloading'].includes(S.update?.state) ? 'disabled' : ''}>${icon('refresh')}<span>Check for updates</span></button>
          <button class="btn" id="updWhatsNew">${icon('sparkles')}<span>What's new</span></button>
          <button class="btn accent" id="setRestart" ${S.update?.state === 'ready' ? '' : 'hidden'}>${icon('refresh')}<span>Restart to update</span></button></div>
        <div class="sx-rollback" id="setRollback" hidden></div>`,
    )}
    ${card(
      'Help & support',
      'help',
      html`<h3 class="sx-sub">Keyboard shortcuts</h3>
        <dl class="sx-keys">${SHORTCUTS.map(([keys, what]) => html`<dt><kbd data-no-i18n>${keys}</kbd></dt><dd>${what}</dd>`)}</dl>
        <div class="button-row">
          <button class="btn" id="setLogs">${icon('log')}<span>Launcher logs</span></button>
          <button class="btn" id="setGameLogs">${icon('terminal')}<span>Game logs</span></button>
          <button class="btn" id="setCrash" data-busy="settings:crashPending">${icon('alert')}<span>Last crash report</span></button>
          <button class="btn" id="setBug">${icon('flag')}<span>Report a problem</span></button>
          <button class="btn" id="setPerf" data-busy="settings:perfSummary">${icon('clock')}<span>Start timings</span></button>
        </div>`,
    )}
    ${card(
      'Data & storage',
      'database',
      html`<div class="field-row"><span>Data folder</span><button class="btn" data-folder="data">${icon('folder')}<span>Open</span></button></div>
        <p class="muted sx-path" data-no-i18n>${S.dataDir ?? ''}</p>
        <div class="field-row"><span>Settings backup</span><div class="button-row">
          <button class="btn" id="setExport" data-busy="settings:export">${icon('download')}<span>Export</span></button>
          <button class="btn" id="setImport" data-busy="settings:import">${icon('package')}<span>Import</span></button></div></div>
        ${textField('setNewsUrl', 'News address', c.newsUrl)}
        ${textField('setBackend', 'Backend address', c.backendUrl, 'https://')}`,
    )}
    ${card(
      'About',
      'info',
      html`<p class="sx-line" data-no-i18n>Mirn Client ${S.version ?? ''} · Minecraft ${S.mcVersion ?? ''}</p>
        <p class="muted sx-path" data-no-i18n>${S.dataDir ?? ''}</p>
        <h3 class="sx-sub">Licenses &amp; credits</h3>
        <p class="muted">Open-source parts and their licenses</p>
        <ul class="license-list">${LICENSES.map(
          ([name, file]) => html`<li><details class="license" data-file="${file}">
            <summary>${icon('info')}<span>${name}</span></summary><pre class="license-text" data-no-i18n></pre></details></li>`,
        )}</ul>`,
    )}`;
}

async function checkForUpdates() {
  try {
    S.update = await call('checkUpdate');
  } catch (error) {
    toast(error.message, 'error');
  }
  const line = $('#setUpdate');
  if (line) line.textContent = updateLine();
  $('#setRestart')?.toggleAttribute('hidden', S.update?.state !== 'ready');
  const button = $('#updCheck');
  if (button) button.disabled = ['checking', 'downloading'].includes(S.update?.state);
}

/** Switches go one after another, and the last one stands; the switch drawn after each reply shows what is set. */
function switchAutostart(box) {
  const wanted = box.checked;
  sending.set('autostart', wanted);
  return inTurn(
    'autostart',
    async (replaced) => {
      let on;
      try {
        on = !!(await call('setAutostart', wanted));
        if (S.sysInfo) S.sysInfo.autostart = on;
        if (!replaced())
          toast(
            on
              ? pick('Starts with Windows', 'Startet mit Windows')
              : pick('No longer starts with Windows', 'Startet nicht mehr mit Windows'),
            'ok',
          );
      } catch (error) {
        toast(error.message, 'error');
        on = !!S.sysInfo?.autostart;
      }
      if (replaced()) return;
      sending.delete('autostart');
      const shown = $('#setAutostart');
      if (shown) shown.checked = on;
      $('#setStartMinRow')?.classList.toggle('dim', !on);
    },
    { replaces: true },
  );
}

/** The kept previous version, when there is one to go back to. */
async function renderRollback() {
  const box = $('#setRollback');
  if (!box) return;
  const info = await call('rollbackInfo').catch(() => null);
  box.hidden = !info;
  if (!info) return;
  const allow = info.skip && info.skip !== S.version;
  render(
    box,
    html`<p class="sx-line">${pick('Previous version', 'Vorherige Version')}: ${info.version}</p>
      <p class="muted sx-note">${pick(
        'If this version causes problems, go back - automatic updates then skip it until a newer one is out.',
        'Falls diese Version Probleme macht, geh zurück - automatische Updates überspringen sie dann, bis eine neuere da ist.',
      )}</p>
      <div class="button-row"><button class="btn" id="rbGo" data-busy="settings:rollback" data-version="${info.version}">${pick('Go back to', 'Zurück zu')} ${info.version}</button>
        ${allow ? html`<button class="btn" id="rbAllow" data-busy="settings:rbAllow">${pick('Allow updates again', 'Updates wieder erlauben')}</button>` : ''}</div>`,
  );
}

async function goBack(button) {
  if (!button.dataset.armed) {
    button.dataset.armed = '1';
    button.textContent = pick('Really go back? The launcher restarts', 'Wirklich zurück? Der Launcher startet neu');
    return;
  }
  await once('settings:rollback', async () => {
    try {
      await call('rollback');
      toast(pick('Restarting…', 'Starte neu…'), 'ok');
    } catch (error) {
      toast(error.message, 'error');
    }
  });
}

export function updateLine(update = S?.update ?? {}) {
  const v = update.available ?? update.version ?? '';
  switch (update.state) {
    case 'checking':
      return pick('Checking for updates…', 'Suche nach Updates…');
    case 'downloading':
      return pick(`Downloading version ${v}…`, `Lade Version ${v} herunter…`);
    case 'ready':
      return (
        pick(
          `Version ${v} is ready - restart the launcher to use it.`,
          `Version ${v} ist bereit - starte den Launcher neu, um ihn zu nutzen.`,
        ) + (update.notes ? ` ${update.notes}` : '')
      );
    case 'latest':
      return pick(
        `You have the newest version (${update.current ?? ''}).`,
        `Du hast die neueste Version (${update.current ?? ''}).`,
      );
    case 'error':
      return pick(
        `Update check failed: ${update.error || 'unknown error'}`,
        `Update-Prüfung fehlgeschlagen: ${update.error || 'unbekannter Fehler'}`,
      );
    case 'dev':
      return pick(
        `Version ${v} is out. The launcher can't write to its own folder, so it can't update itself here - download the new version or move the launcher to a normal folder.`,
        `Version ${v} ist da. Der Launcher kann nicht in seinen eigenen Ordner schreiben und sich hier nicht selbst aktualisieren - lade die neue Version herunter oder verschiebe den Launcher in einen normalen Ordner.`,
      );
    default:
      return pick(
        `Version ${update.current ?? S?.version ?? ''} · the launcher, the Mirn Client and mods update themselves.`,
        `Version ${update.current ?? S?.version ?? ''} · Launcher, Mirn Client und Mods aktualisieren sich selbst.`,
      );
  }
}

/** The card's group in the side menu: by its English heading, else "More". */
export function groupOf(title) {
  return MENU.find(([, entries]) => entries.includes(title))?.[0] ?? 'More';
}

function menuMarkup(shown) {
  const groups = [...MENU.map(([g]) => g), 'More'];
  return html`<label class="sx-search">${icon('search')}<input class="input" id="setSearch" type="search" placeholder="Search settings" /></label>
    ${groups.map((g) => {
      const mine = shown.filter((t) => groupOf(t) === g);
      return mine.length
        ? html`<p class="sx-group">${g}</p>${mine.map((t) => html`<button class="sx-entry ${t === chosen ? 'active' : ''}" data-entry="${t}">${t}</button>`)}`
        : '';
    })}`;
}

function showCards(search = '') {
  const needle = search.trim().toLowerCase();
  for (const el of $$('.sx-card'))
    el.hidden = needle ? !el.textContent.toLowerCase().includes(needle) : el.dataset.card !== chosen;
  for (const el of $$('.sx-entry')) el.classList.toggle('active', !needle && el.dataset.entry === chosen);
  $('.sx-entry.active')?.scrollIntoView({ block: 'nearest' });
  const none = $('#sxNone');
  if (none) none.hidden = !needle || $$('.sx-card').some((el) => !el.hidden);
}

export function renderSettings() {
  const root = body();
  if (!root || !S) return;
  const c = S.config ?? {};
  const search = $('#setSearch')?.value ?? '';
  const menuScroll = $('#sxMenu')?.scrollTop ?? 0;
  titles = [];
  const drawn = cards(c);
  // One draw for the menu and the cards, so that the search field and its caret are kept as any other field.
  render(
    root,
    html`<div class="sx">
      <nav class="sx-menu card" id="sxMenu" aria-label="Settings">${menuMarkup(titles)}</nav>
      <div class="sx-cards">
        <div class="sx-scroll" id="sxScroll">
          ${drawn}
          <p class="muted sx-none" id="sxNone" hidden>No setting matches your search.</p>
        </div>
        <div class="sx-save"><button class="btn accent" id="setSave" data-busy="settings:save">${icon('check')}<span>Save</span></button></div>
      </div>
    </div>`,
  );
  $('#sxMenu').scrollTop = menuScroll;
  $('#setSearch').value = search;
  $('#setLang').value = I18N.setting;
  showDerived();
  showCards(search);
  renderRollback();
  refreshReplayCard();
  showSystem();
  if (!S.sysInfo) {
    call('sysInfo').then(
      (info) => {
        S.sysInfo = info;
        const box = $('#setAutostart');
        if (box) box.checked = !!info?.autostart;
        $('#setStartMinRow')?.classList.toggle('dim', !info?.autostart);
        showSystem();
      },
      () => {},
    );
  }
}

// The computer's figures, which come once and are written into every draw of the cards.
function showSystem() {
  const info = S.sysInfo;
  const line = $('#setSys');
  if (line)
    line.textContent = info?.ramMb
      ? pick(
          `${gb(info.ramMb)} memory · ${info.threads} threads`,
          `${gb(info.ramMb)} Arbeitsspeicher · ${info.threads} Threads`,
        )
      : '';
  const label = $('#setRamAuto')?.closest('.switch-row')?.firstElementChild;
  if (label && autoHint() && !label.querySelector('small'))
    append(label, html`<small class="muted">${autoHint()}</small>`);
}

const autoHint = () =>
  S.sysInfo?.autoMb
    ? pick(`${gb(S.sysInfo.autoMb)} on this computer`, `${gb(S.sysInfo.autoMb)} auf diesem Computer`)
    : '';

// What shows beside a field follows the field, which a redraw may have kept as the player set it.
function showDerived() {
  const zoom = $('#setZoom');
  if (zoom) $('#setZoomText').textContent = `${Math.round(Number(zoom.value) * 100)}%`;
  const memory = $('#setMemory');
  const auto = !!$('#setRamAuto')?.checked;
  if (!memory) return;
  memory.disabled = auto;
  $('#setMemoryText').textContent = auto ? pick('Automatic', 'Automatisch') : gb(Number(memory.value));
}

function form() {
  const value = (id) => $(`#${id}`)?.value ?? '';
  const on = (id) => !!$(`#${id}`)?.checked;
  const c = S.config;
  return {
    launchMode: pending.launchMode ?? c.launchMode,
    memoryMb: Number(value('setMemory')) || c.memoryMb,
    javaPath: value('setJava'),
    jvmArgs: value('setJvmArgs'),
    closeOnLaunch: on('setCloseOnLaunch'),
    consoleWindow: on('setConsoleWindow'),
    minimizePlay: on('setMinimizePlay'),
    discord: on('setDiscord'),
    modJarPath: value('setModJar'),
    legacyElectronTheme: $('#setLegacy') ? on('setLegacy') : false,
    modUpdateUrl: value('setModUpdate'),
    newsUrl: value('setNewsUrl'),
    windowFrame: pending.windowFrame ?? c.windowFrame ?? 'custom',
    backendUrl: value('setBackend'),
    updateChannel: pending.updateChannel ?? c.updateChannel ?? 'release',
  };
}

async function save() {
  const frameBefore = S.config.windowFrame ?? 'custom';
  const settle = sentFields(FORM_FIELDS.map((id) => $(`#${id}`)));
  const sent = form();
  const chosen = { ...pending };
  try {
    const reply = await call('saveSettings', sent);
    settle();
    // A choice made while the save was on its way waits for the next Save.
    for (const key of Object.keys(pending)) if (pending[key] === chosen[key]) pending[key] = null;
    takeState(reply);
    toast(
      sent.windowFrame !== frameBefore
        ? pick(
            'Saved - the window frame changes after a restart',
            'Gespeichert - der Fensterrahmen ändert sich nach einem Neustart',
          )
        : pick('Settings saved', 'Einstellungen gespeichert'),
      'ok',
    );
  } catch (error) {
    toast(error.message, 'error');
  }
}

const EXTRA_CHOICES = ['gcPreset', 'priority', 'irFps', 'irSeconds'];
const REPLAY_CHOICES = ['irFps', 'irSeconds'];

// The reply is kept without a redraw; a refused change draws the page again, and the fields that sent it show the
// stored state. `settled` runs once the reply is in, before any redraw.
async function changeExtras(fields, settled, method, ...args) {
  const settle = sentFields(fields);
  try {
    const reply = await call(method, ...args);
    settle();
    settled();
    if (reply?.config) setSnapshot(reply);
    return true;
  } catch (error) {
    settle();
    settled();
    toast(error.message, 'error');
    renderSettings();
    return false;
  }
}

/** Changes of one setting go one after another, and the last one stands; until its reply a redraw shows it. */
function setExtra(key, value, field = null) {
  sending.set(key, value);
  return inTurn(
    `extra:${key}`,
    async (replaced) => {
      const settled = () => replaced() || sending.delete(key);
      if ((await changeExtras([field], settled, 'setExtra', key, value)) && REPLAY_CHOICES.includes(key)) {
        if (replaced()) return;
        toast(pick('Saved', 'Gespeichert'), 'ok');
        refreshReplayCard();
      }
    },
    { replaces: true },
  );
}

async function resolution() {
  const read = (id) => {
    const text = $(`#${id}`).value.trim();
    return text === '' ? 0 : Number(text);
  };
  const [w, h] = [read('setResW'), read('setResH')];
  if (![w, h].every((n) => Number.isInteger(n) && (n === 0 || (n >= 360 && n <= 7680)))) {
    // The stored size shows again, as after a size that the core refused.
    forgetEdits($('#setResW'));
    forgetEdits($('#setResH'));
    renderSettings();
    toast(
      pick(
        'A size is a whole number from 360 to 7680, or empty',
        'Eine Größe ist eine ganze Zahl von 360 bis 7680 oder leer',
      ),
      'error',
    );
    return;
  }
  // One change for both, so that a width saved with the height still empty cannot land after the whole size.
  await changeExtras([$('#setResW'), $('#setResH')], () => {}, 'setExtras', { resW: w, resH: h });
}

/** Sizes go one after another, and the last one stands; a refused one draws the stored size again. */
function setZoom(zoom) {
  sending.set('uiZoom', zoom);
  return inTurn(
    'uiZoom',
    async (replaced) => {
      try {
        await call('setZoom', zoom);
        S.config.uiZoom = zoom;
        if (!replaced()) sending.delete('uiZoom');
      } catch (error) {
        toast(error.message, 'error');
        if (replaced()) return;
        sending.delete('uiZoom');
        forgetEdits($('#setZoom'));
        renderSettings();
      }
    },
    { replaces: true },
  );
}

function showReply(method, title, describe) {
  return once(`settings:${method}`, async () => {
    try {
      const reply = await call(method);
      // The dialog opens where it was asked for; a page left meanwhile does not get it.
      if (currentPage !== 'settings') return;
      modal(
        html`<h2 class="modal-title">${title}</h2>${describe(reply)}<div class="modal-actions"><button class="btn" data-close>Close</button></div>`,
      );
    } catch (error) {
      toast(error.message, 'error');
    }
  });
}

const perfRows = (summary) => {
  const row = (label, s) =>
    html`<dt>${label}</dt><dd data-no-i18n>${s?.count ? `${Math.round(s.last)} ms · ${pick('median', 'Median')} ${Math.round(s.median)} ms` : '–'}</dd>`;
  return html`<dl class="sx-keys">${row('Launcher start', summary?.launcher)}${row('Game start', summary?.game)}</dl>`;
};

function wire() {
  const root = body();
  root.addEventListener('click', async (event) => {
    const t = event.target.closest('button');
    if (!t || t.disabled) return;
    const choice = t.closest('[data-choice]');
    if (t.dataset.entry) {
      chosen = t.dataset.entry;
      $('#setSearch').value = '';
      showCards();
      // The card starts at its heading; a scroll kept from a longer card would cut it off.
      $('#sxScroll').scrollTop = 0;
    } else if (choice) {
      const name = choice.dataset.choice;
      const value =
        EXTRA_CHOICES.includes(name) && /^\d+$/.test(t.dataset.value) ? Number(t.dataset.value) : t.dataset.value;
      for (const b of choice.querySelectorAll('.seg')) {
        b.classList.toggle('active', b === t);
        b.setAttribute('aria-checked', String(b === t));
      }
      if (name === 'updateChannel') $('#updChannelNote').textContent = CHANNEL_NOTES[value] ?? '';
      if (name in pending) pending[name] = value;
      else setExtra(name, value);
    } else if (t.id === 'setSave') once('settings:save', save);
    else if (t.id === 'setLogin') actions.signIn?.();
    else if (t.id === 'setLogout')
      onceTold('settings:logout', async () => {
        takeState(await call('logout'));
        toast('Logged out', 'ok');
      });
    else if (t.id === 'setPickJar')
      onceTold('settings:pickJar', async () => {
        const path = await call('pickJar');
        const field = $('#setModJar');
        // A chosen file is an edit as much as a typed one, so a redraw before Save keeps it.
        if (path && field) {
          field.value = path;
          field.dispatchEvent(new Event('input', { bubbles: true }));
        }
      });
    else if (t.id === 'setExport')
      onceTold('settings:export', async () => {
        const reply = await call('settingsExport');
        toast(pick(`Backup saved: ${reply?.file ?? ''}`, `Backup gespeichert: ${reply?.file ?? ''}`), 'ok');
      });
    else if (t.id === 'setImport')
      onceTold('settings:import', async () => {
        const reply = await call('settingsImport');
        if (!reply) return;
        startAnew();
        await window.refreshState();
        toast(
          pick(`Backup restored: ${reply.profiles} profiles`, `Backup wiederhergestellt: ${reply.profiles} Profile`),
          'ok',
        );
      });
    else if (t.id === 'setLogs') call('logsOpen').catch((e) => toast(e.message, 'error'));
    else if (t.id === 'setGameLogs') call('openGameLogs').catch((e) => toast(e.message, 'error'));
    else if (t.id === 'setPerf') showReply('perfSummary', 'Start timings', perfRows);
    else if (t.id === 'setBug') showBugReport();
    else if (t.id === 'setCrash')
      showReply('crashPending', 'Last crash report', (report) =>
        report?.text
          ? html`<textarea class="code-box" readonly rows="8" data-no-i18n>${report.text}</textarea>`
          : html`<p class="modal-text">No crash report. The last run ended normally.</p>`,
      );
    else if (t.id === 'updWhatsNew') window.WhatsNew?.show();
    else if (t.id === 'setRestart') document.dispatchEvent(new CustomEvent('restartupdate'));
    else if (t.id === 'updCheck') once('settings:updCheck', checkForUpdates);
    else if (t.id === 'rbGo') goBack(t);
    else if (t.id === 'rbAllow')
      onceTold('settings:rbAllow', async () => {
        await call('updateSkipClear');
        toast(pick('Updates allowed again', 'Updates wieder erlaubt'), 'ok');
        renderRollback();
      });
  });
  // A card scrolls inside its frame, and the webview brings a field reached by Tab only partly into view there.
  root.addEventListener('focusin', (event) => {
    if (event.target.matches?.('input, select, textarea')) event.target.scrollIntoView({ block: 'nearest' });
  });
  root.addEventListener('input', (event) => {
    const t = event.target;
    if (t.id === 'setSearch') showCards(t.value);
    else if (t.id === 'setZoom' || t.id === 'setMemory') showDerived();
  });
  root.addEventListener('change', (event) => {
    const t = event.target;
    if (t.id === 'setLang') I18N.set(t.value);
    else if (t.id === 'setStartPage') setPref('startPage', t.value);
    else if (t.id === 'setStartMin') setExtra('startMinimized', t.checked, t);
    else if (t.id === 'setAutostart') switchAutostart(t);
    else if (t.id === 'setRamAuto') {
      showDerived();
      setExtra('ramAuto', t.checked, t);
    } else if (t.id === 'setFullscreen') setExtra('fullscreen', t.checked, t);
    else if (t.id === 'setReplay') switchReplay(t);
    else if (t.id === 'setResW' || t.id === 'setResH') resolution();
    else if (t.id === 'setZoom') setZoom(Number(t.value));
  });
  root.addEventListener(
    'toggle',
    async (event) => {
      const item = event.target;
      if (!item.matches?.('.license') || !item.open) return;
      const text = item.querySelector('.license-text');
      if (text.textContent) return;
      try {
        const answer = await fetch(item.dataset.file);
        text.textContent = answer.ok ? await answer.text() : '';
      } catch {}
    },
    true,
  );
  document.addEventListener('langchange', ({ detail }) => {
    const select = $('#setLang');
    if (select) select.value = detail;
  });
}

function events() {
  on('notice', (data) => {
    const text = typeof data === 'string' ? data : (data?.text ?? '');
    if (!text) return;
    notify('info', text);
    toast(text);
  });
  on('clientUpdate', (data) =>
    notify('info', {
      en: `Mirn Client ${data?.version ?? ''} is out - restart Minecraft to get it (it is installed on the next start).`,
      de: `Mirn Client ${data?.version ?? ''} ist da - starte Minecraft neu, um ihn zu bekommen (er wird beim nächsten Start installiert).`,
    }),
  );
  on('settingsChanged', (fields) => {
    if (!S || !fields || typeof fields !== 'object') return;
    Object.assign(S.config, fields);
    // A setting changed elsewhere shows as stored; an unsaved edit of another one stays.
    for (const key of Object.keys(fields)) if (FIELD_OF[key]) forgetEdits($(`#${FIELD_OF[key]}`));
    if (currentPage === 'settings') renderSettings();
  });
  // Heard before the shell merges the event into the state, so the two are merged here as well.
  on('update', (data) => {
    const update = { ...(S?.update ?? {}), ...(data ?? {}) };
    const line = $('#setUpdate');
    if (line) line.textContent = updateLine(update);
    $('#setRestart')?.toggleAttribute('hidden', update.state !== 'ready');
  });
}

// A finished sign-in switches to the direct launch; the saved mode shows again instead of an unsaved choice.
document.addEventListener('launchmodechange', () => {
  pending.launchMode = null;
  if (currentPage === 'settings') renderSettings();
});

wire();
events();
registerLoader('settings', () => {
  startAnew();
  renderSettings();
});
registerRenderer(() => currentPage === 'settings' && renderSettings());
Object.assign(window, { renderSettings, renderUpdate: () => currentPage === 'settings' && renderSettings() });

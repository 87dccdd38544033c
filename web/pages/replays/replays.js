// The Replays page: replays, Frames and screenshots of every profile in three tabs, each card opening a window over
// the page (the replay's details, the Frame editor, or the screenshot viewer).

import { closeModal, modal, notify, toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { go, registerLoader } from '#shell/navigation.js';
import { latest, once } from '#shell/requests.js';
import { call, on } from '#shell/rpc.js';
import { emptyState } from '#shell/states.js';
import { $, agoShort, head, icon, lang, pick } from '#shell/util.js';
import { openEditor } from './editor.js';
import { badge, heads } from './parts.js';
import { byDay, length, playerNames, SORTS, settleWithin, shotTime, size, sortFor, sortsOf, visible } from './rules.js';

const MARK = 'brand/mirn-mark.png';
const LIST_LIMIT = 8000;
const STATUS_LIMIT = 4000;

const P = {
  tab: 'frames',
  sort: 'new',
  search: '',
  replays: [],
  frames: [],
  shots: [],
  shot: -1,
  status: { ffmpeg: true },
  loaded: false,
  loadStarted: false,
};

const body = () => $('#page-replays > .page-body');
const asList = (value) => (Array.isArray(value) ? value : []);

let newestLoad = null;

/** Reads every list again; resolves once the lists of the newest load are shown, which an older load's never replace. */
export function loadReplays() {
  P.loadStarted = true;
  const stale = latest('replaysLists');
  const load = (async () => {
    const [replays, frames, status, shots] = await Promise.all([
      settleWithin(call('replaysList'), LIST_LIMIT, []),
      settleWithin(call('framesList'), LIST_LIMIT, []),
      settleWithin(call('replaysStatus'), STATUS_LIMIT, { ffmpeg: true }),
      settleWithin(call('shotsList'), LIST_LIMIT, []),
    ]);
    if (stale()) return newestLoad;
    Object.assign(P, { replays: asList(replays), frames: asList(frames), shots: asList(shots), loaded: true });
    P.status = status && typeof status === 'object' ? status : { ffmpeg: true };
    draw();
  })();
  newestLoad = load;
  return load;
}

const SORT_LABELS = {
  new: ['Newest', 'Neueste'],
  old: ['Oldest', 'Älteste'],
  long: ['Longest', 'Längste'],
  hl: ['Highlights', 'Highlights'],
};
const TAB_LABELS = { replays: 'Replays', frames: 'Frames', shots: 'Screenshots' };

function subtitle() {
  if (P.tab === 'shots')
    return pick(
      'Every screenshot you took in game (F2), from all profiles - sorted by date.',
      'Alle Screenshots, die du im Spiel gemacht hast (F2), aus allen Profilen - nach Datum sortiert.',
    );
  if (P.tab === 'replays')
    return pick(
      'World replays with a free camera come with a later Mirn Client update. Until then: turn on Instant replay in the settings and press F7 in game - the video lands under Frames.',
      'Welt-Replays mit freier Kamera kommen mit einem späteren Mirn-Client-Update. Bis dahin: Instant-Replay in den Einstellungen einschalten und im Spiel F7 drücken - das Video landet unter Frames.',
    );
  return pick(
    'Your videos - instant replays (F7 in game) and exports. Watch them here, cut the best part, pick a cover and share it.',
    'Deine Videos - Instant-Replays (F7 im Spiel) und Exporte. Hier ansehen, den besten Teil schneiden, ein Cover wählen und teilen.',
  );
}

function mediaCard(record, kind) {
  const picture = (kind === 'replays' ? record.thumb : record.cover) || MARK;
  return html`<button class="card rp-card" data-open-${kind === 'replays' ? 'replay' : 'frame'}="${record.id}">
    <span class="rp-picture ${picture === MARK ? 'is-mark' : ''}">
      <img src="${picture}" alt="" loading="lazy" />
      ${badge(record)}
      ${kind === 'replays' && record.video ? html`<span class="rp-has-video" title="${pick('Has a video', 'Hat ein Video')}">${icon('play')}</span>` : ''}
      ${kind === 'frames' ? html`<span class="rp-play-over">${icon('play')}</span>` : ''}
      <span class="rp-length">${length(record.seconds)}</span>
    </span>
    <span class="rp-card-body">
      <strong class="rp-title" data-no-i18n>${record.title}</strong>
      <span class="rp-line muted"><span data-no-i18n>${record.server || record.pack}</span> · ${agoShort(record.created)}</span>
      ${heads(record)}
    </span>
  </button>`;
}

function dayName(day) {
  const today = new Date();
  const iso = (date) =>
    `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
  if (day === iso(today)) return pick('Today', 'Heute');
  const yesterday = new Date(today);
  yesterday.setDate(today.getDate() - 1);
  if (day === iso(yesterday)) return pick('Yesterday', 'Gestern');
  const date = new Date(`${day}T12:00:00`);
  if (Number.isNaN(date.getTime())) return day;
  return date.toLocaleDateString(lang() === 'de' ? 'de-CH' : 'en-GB', {
    weekday: 'long',
    day: 'numeric',
    month: 'long',
    year: 'numeric',
  });
}

const hoursMinutes = (date) =>
  date.toLocaleTimeString(lang() === 'de' ? 'de-CH' : 'en-GB', { hour: '2-digit', minute: '2-digit' });

function shotsMarkup(shots) {
  if (!shots.length)
    return emptyState({
      name: 'image',
      title: P.search
        ? pick('No screenshots found', 'Keine Screenshots gefunden')
        : pick('No screenshots yet', 'Noch keine Screenshots'),
      text: P.search
        ? ''
        : pick(
            'Press F2 in game - every screenshot of every profile shows up here with date and time.',
            'Drück im Spiel F2 - jeder Screenshot aus jedem Profil erscheint hier mit Datum und Uhrzeit.',
          ),
    });
  let index = 0;
  return html`${byDay(shots).map(
    (group) => html`<section class="rp-day">
      <h3 class="rp-day-head"><span>${dayName(group.day)}</span><span class="muted">${group.shots.length} ${group.shots.length === 1 ? 'Screenshot' : 'Screenshots'}</span></h3>
      <div class="rp-grid">
        ${group.shots.map((shot) => {
          const at = index++;
          return html`<button class="card rp-card rp-shot" data-open-shot="${at}">
            <span class="rp-picture"><img src="${shot.url}" alt="" loading="lazy" /></span>
            <span class="rp-card-body">
              <strong class="rp-title">${hoursMinutes(shotTime(shot))}</strong>
              <span class="rp-line muted" data-no-i18n>${shot.pack}</span>
              <span class="rp-line muted">${shot.width ? `${shot.width}×${shot.height} · ` : ''}${size(shot.bytes)}</span>
            </span>
          </button>`;
        })}
      </div>
    </section>`,
  )}`;
}

function emptyMarkup() {
  const settings = html`<button class="btn" data-goto="settings">${icon('gear')}<span>${pick('Instant replay settings', 'Instant-Replay einstellen')}</span></button>`;
  if (P.tab === 'replays')
    return emptyState({
      name: 'video',
      title: pick('No replays yet', 'Noch keine Replays'),
      text: pick(
        'World replays are not in the Mirn Client yet. For videos of your best moments use Instant replay (Settings) and F7 - they show up under Frames.',
        'Welt-Replays gibt es im Mirn Client noch nicht. Für Videos deiner besten Momente nutze Instant-Replay (Einstellungen) und F7 - sie erscheinen unter Frames.',
      ),
      action: settings,
    });
  return emptyState({
    name: 'film',
    title: pick('No Frames yet', 'Noch keine Frames'),
    text: pick(
      'Turn on Instant replay in the settings, play with the Mirn Client and press F7 when something good happens - the last seconds are saved here as a video.',
      'Schalte Instant-Replay in den Einstellungen ein, spiel mit dem Mirn Client und drück F7, wenn etwas Gutes passiert - die letzten Sekunden landen hier als Video.',
    ),
    action: html`<div class="button-row rp-empty-actions">${settings}${
      P.replays.length
        ? html`<button class="btn" data-tab="replays">${pick('Go to replays', 'Zu den Replays')}</button>`
        : ''
    }</div>`,
  });
}

function gridMarkup() {
  if (!P.loaded)
    return html`<div class="rp-grid">${[0, 1, 2].map(() => html`<span class="card rp-placeholder" aria-hidden="true"></span>`)}</div>`;
  const shown = visible(P.tab, P[P.tab], P.search, P.sort);
  if (P.tab === 'shots') return shotsMarkup(shown);
  if (!shown.length)
    return P[P.tab].length
      ? emptyState({ name: 'search', title: pick('Nothing found', 'Nichts gefunden'), text: '' })
      : emptyMarkup();
  const cards = [];
  for (const record of shown) {
    try {
      cards.push(mediaCard(record, P.tab));
    } catch {}
  }
  return html`<div class="rp-grid">${cards}</div>`;
}

function draw() {
  const root = body();
  if (!root) return;
  if (!root.querySelector('.rp')) build(root);
  P.sort = sortFor(P.tab, P.sort);
  for (const button of root.querySelectorAll('[data-tab]')) {
    if (!button.closest('.rp-tabs')) continue;
    const active = button.dataset.tab === P.tab;
    button.classList.toggle('active', active);
    button.setAttribute('aria-selected', String(active));
    const count = P[button.dataset.tab].length;
    button.querySelector('.count').textContent = count ? String(count) : '';
  }
  for (const button of root.querySelectorAll('[data-sort]')) {
    button.hidden = !sortsOf(P.tab).includes(button.dataset.sort);
    button.setAttribute('aria-pressed', String(button.dataset.sort === P.sort));
  }
  const search = $('#rpSearch');
  search.placeholder =
    P.tab === 'shots'
      ? pick('Search profile or date', 'Profil oder Datum suchen')
      : pick('Search title, player or server', 'Titel, Spieler oder Server suchen');
  $('#rpSubtitle').textContent = subtitle();
  const prompt = $('#rpEncoder');
  prompt.hidden = !(P.tab === 'frames' && P.status?.ffmpeg === false);
  render($('#rpGrid'), gridMarkup());
  if (!P.loadStarted) loadReplays();
}

function build(root) {
  render(
    root,
    html`<div class="rp">
      <div class="rp-bar">
        <p class="rp-subtitle muted" id="rpSubtitle"></p>
        <button class="btn" id="rpFolder" data-busy="replays-folder">${icon('folder')}<span>${pick('Folder', 'Ordner')}</span></button>
        <button class="btn" id="rpRefresh" title="${pick('Refresh', 'Aktualisieren')}" aria-label="${pick('Refresh', 'Aktualisieren')}">${icon('refresh')}</button>
      </div>
      <div class="rp-bar">
        <div class="segmented rp-tabs" role="tablist">
          ${['replays', 'frames', 'shots'].map(
            (tab) =>
              html`<button class="seg" role="tab" data-tab="${tab}">${TAB_LABELS[tab]}<span class="count" data-no-i18n></span></button>`,
          )}
        </div>
        <div class="rp-sorts" role="group">
          <span class="muted rp-sort-label">${pick('Sort', 'Sortieren')}</span>
          ${SORTS.map((sort) => html`<button class="chip" data-sort="${sort}" aria-pressed="false">${pick(...SORT_LABELS[sort])}</button>`)}
        </div>
        <input class="input rp-search" id="rpSearch" type="search" maxlength="40" spellcheck="false" />
      </div>
      <div class="card rp-encoder" id="rpEncoder" hidden>
        ${icon('download')}<span>${pick(
          'Cutting Frames needs ffmpeg (free, about 80 MB). Mirn installs it for you once.',
          'Zum Schneiden braucht Mirn ffmpeg (kostenlos, ca. 80 MB). Mirn installiert es einmal für dich.',
        )}</span>
        <button class="btn accent" id="rpInstall" data-busy="ffmpeg-install">${pick('Install ffmpeg', 'ffmpeg installieren')}</button>
      </div>
      <div id="rpGrid"></div>
    </div>`,
  );
}

/** A failure of frame work: a missing encoder shows the prompt. */
export function failed(error) {
  const text = String(error?.message ?? error);
  if (text.includes('FFMPEG_MISSING')) {
    P.status = { ...P.status, ffmpeg: false };
    draw();
    toast(
      pick('Install ffmpeg first (button on the Frames tab)', 'Installiere zuerst ffmpeg (Button im Frames-Tab)'),
      'error',
    );
  } else toast(text, 'error');
}

function setTab(tab) {
  P.tab = tab;
  P.sort = sortFor(tab, P.sort);
  draw();
}

export function setFrames(frames) {
  if (Array.isArray(frames)) P.frames = frames;
  draw();
}

function setReplays(replays) {
  if (Array.isArray(replays)) P.replays = replays;
  draw();
}

/** Two clicks: the first arms the button, the second acts. */
function armed(button, label) {
  if (button.dataset.armed) return true;
  button.dataset.armed = 'true';
  (button.querySelector('span') ?? button).textContent = label;
  return false;
}

const fact = (label, value) =>
  html`<div class="rp-fact"><span class="muted">${label}</span><strong data-no-i18n>${value}</strong></div>`;
const savedAt = (ms) => new Date(Number(ms) || 0).toLocaleString(lang() === 'de' ? 'de-CH' : 'en-GB');

const makeFrameLabel = () => html`${icon('film')}<span>${pick('Make Frame', 'Frame erstellen')}</span>`;

function openReplay(record) {
  const names = playerNames(record.players).slice(0, 12);
  modal(
    html`<div class="rp-window rp-replay">
      <header class="rp-window-head"><h2 class="modal-title">Replay</h2><button class="btn" data-close aria-label="Close">${icon('x')}</button></header>
      <div class="rp-picture rp-big ${record.thumb ? '' : 'is-mark'}"><img src="${record.thumb || MARK}" alt="" />${badge(record)}<span class="rp-length">${length(record.seconds)}</span></div>
      <input class="input rp-title-field" maxlength="48" value="${record.title}" data-no-i18n />
      <div class="rp-facts">
        ${fact('Server', record.server || '—')}
        ${fact(pick('Profile', 'Profil'), record.pack)}
        ${fact(pick('Saved', 'Gespeichert'), savedAt(record.created))}
        ${fact(pick('Length', 'Länge'), `${length(record.seconds)} · ${size(record.bytes)}`)}
      </div>
      ${names.length ? html`<ul class="rp-players">${names.map((name) => html`<li><img class="rp-head" src="${head(name, 20)}" alt="" data-head /><span data-no-i18n>${name}</span></li>`)}</ul>` : ''}
      <p class="rp-note muted">${icon('info')}<span>${pick(
        'Watching world replays in game comes with a later Mirn Client update. If this replay has a video, make a Frame from it to watch and cut it here.',
        'Welt-Replays im Spiel ansehen kommt mit einem späteren Mirn-Client-Update. Hat dieses Replay ein Video, mach einen Frame daraus, um es hier anzusehen und zu schneiden.',
      )}</span></p>
      <div class="button-row">
        <button class="btn" data-act="title" data-busy="replay-title:${record.id}">${icon('check')}<span>${pick('Save title', 'Titel speichern')}</span></button>
        ${
          record.hasFrame
            ? html`<button class="btn accent" data-act="open-frame">${icon('film')}<span>${pick('Open Frame', 'Frame öffnen')}</span></button>`
            : record.video
              ? html`<button class="btn accent" data-act="make" data-busy="replay-make:${record.id}">${makeFrameLabel()}</button>`
              : ''
        }
        <button class="btn" data-act="reveal" data-busy="replay-reveal:${record.id}">${icon('folder')}<span>${pick('Show file', 'Datei zeigen')}</span></button>
        <button class="btn danger" data-act="delete" data-busy="replay-delete:${record.id}">${icon('trash')}<span>${pick('Delete', 'Löschen')}</span></button>
      </div>
    </div>`,
    (box, close) => {
      // Each press acts once on this replay; what its reply does after the window was closed or replaced stays
      // out of the view the player went to.
      const acts = {
        title: async () => {
          setReplays(await call('replaysRename', record.id, $('.rp-title-field', box).value));
          toast(pick('Saved', 'Gespeichert'), 'ok');
        },
        reveal: () => call('replaysReveal', record.id),
        delete: async () => {
          setReplays(await call('replaysDelete', record.id));
          close();
          toast(pick('Deleted', 'Gelöscht'), 'ok');
        },
        make: async (button) => {
          render(button, html`${icon('film')}<span>${pick(' Making the Frame…', ' Frame wird erstellt…')}</span>`);
          try {
            const made = await call('replaysToFrame', record.id);
            await loadReplays();
            const frame = P.frames.find((entry) => entry.id === made?.id);
            if (box.isConnected) {
              close();
              setTab('frames');
              if (frame) editFrame(frame);
            } else
              toast(
                pick('Frame made', 'Frame erstellt'),
                'ok',
                frame && { label: pick('Open', 'Öffnen'), run: () => openFrame(frame.id) },
              );
          } finally {
            render(button, makeFrameLabel());
          }
        },
      };
      box.addEventListener('click', async (event) => {
        const button = event.target.closest('[data-act]');
        if (!button) return;
        const act = button.dataset.act;
        if (act === 'open-frame') {
          close();
          setTab('frames');
          return;
        }
        if (act === 'delete' && !armed(button, pick(' Really delete?', ' Wirklich löschen?'))) return;
        try {
          await once(`replay-${act}:${record.id}`, () => acts[act](button));
        } catch (error) {
          failed(error);
        }
      });
    },
  );
}

/** Opens a Frame's editor on the Frames tab, from wherever the player is. */
function openFrame(id) {
  Replays.open('frames');
  const frame = P.frames.find((entry) => entry.id === id);
  if (frame) editFrame(frame);
}

function editFrame(record) {
  openEditor(record, {
    onFrames: setFrames,
    onFailed: failed,
    reopen: (id) => {
      const frame = P.frames.find((entry) => entry.id === id);
      if (frame) editFrame(frame);
    },
    offer: openFrame,
  });
}

function openShot(index) {
  const shots = visible('shots', P.shots, P.search, P.sort);
  if (!shots.length) return closeModal();
  P.shot = Math.min(Math.max(index, 0), shots.length - 1);
  const at = P.shot;
  const shot = shots[at];
  const time = shotTime(shot);
  const locale = lang() === 'de' ? 'de-CH' : 'en-GB';
  modal(
    html`<div class="rp-window rp-viewer" tabindex="-1">
      <header class="rp-window-head">
        <div><h2 class="modal-title">Screenshot</h2><p class="muted"><span data-no-i18n>${shot.pack}</span> · ${time.toLocaleString(locale)}</p></div>
        <div class="rp-nav">
          <button class="btn" data-step="-1" ${P.shot === 0 ? 'disabled' : ''} aria-label="Previous">${icon('chevron')}</button>
          <span data-no-i18n>${P.shot + 1} / ${shots.length}</span>
          <button class="btn" data-step="1" ${P.shot === shots.length - 1 ? 'disabled' : ''} aria-label="Next">${icon('chevron')}</button>
          <button class="btn" data-close aria-label="Close">${icon('x')}</button>
        </div>
      </header>
      <img class="rp-shot-image" src="${shot.url}" alt="" />
      <div class="rp-facts">
        ${fact(pick('Profile', 'Profil'), shot.pack)}
        ${fact(pick('Date', 'Datum'), time.toLocaleDateString(locale))}
        ${fact(pick('Time', 'Uhrzeit'), time.toLocaleTimeString(locale))}
        ${fact(pick('Size', 'Größe'), `${shot.width ? `${shot.width}×${shot.height} · ` : ''}${size(shot.bytes)}`)}
        ${fact(pick('File', 'Datei'), shot.file)}
      </div>
      <div class="button-row">
        <button class="btn accent" data-shot="copy" data-busy="shot-copy:${shot.id}">${icon('copy')}<span>${pick('Copy', 'Kopieren')}</span></button>
        <button class="btn" data-shot="open" data-busy="shot-open:${shot.id}">${icon('external')}<span>${pick('Open', 'Öffnen')}</span></button>
        <button class="btn" data-shot="reveal" data-busy="shot-reveal:${shot.id}">${icon('folder')}<span>${pick('Show file', 'Datei zeigen')}</span></button>
        <button class="btn danger" data-shot="delete" data-busy="shot-delete:${shot.id}">${icon('trash')}<span>${pick('Delete', 'Löschen')}</span></button>
      </div>
    </div>`,
    (box) => {
      const viewer = $('.rp-viewer', box);
      viewer.dataset.shotId = shot.id;
      viewer.addEventListener('keydown', (event) => {
        if (event.key === 'ArrowLeft' && P.shot > 0) openShot(P.shot - 1);
        if (event.key === 'ArrowRight' && P.shot < shots.length - 1) openShot(P.shot + 1);
      });
      const acts = {
        copy: async () => {
          await call('shotsCopy', shot.id);
          toast(pick('Screenshot copied - paste it in Discord', 'Screenshot kopiert - füg ihn in Discord ein'), 'ok');
        },
        open: () => call('shotsOpen', shot.id),
        reveal: () => call('shotsReveal', shot.id),
        delete: async () => {
          const reply = await call('shotsDelete', shot.id);
          P.shots = Array.isArray(reply) ? reply : P.shots.filter((entry) => entry.id !== shot.id);
          toast(pick('Moved to the Recycle Bin', 'In den Papierkorb verschoben'), 'ok');
          draw();
          // The viewer shows the shot that took this one's place; one that went on to another shot keeps that
          // shot, counted anew, and nothing opens over a dialog that replaced it or after it was closed.
          const left = visible('shots', P.shots, P.search, P.sort);
          const open = $('#modalRoot .rp-viewer');
          if (box.isConnected) {
            if (left.length) openShot(at);
            else closeModal();
          } else if (open) {
            const still = left.findIndex((entry) => entry.id === open.dataset.shotId);
            if (still >= 0) openShot(still);
          }
        },
      };
      box.addEventListener('click', async (event) => {
        const step = event.target.closest('[data-step]');
        if (step) return openShot(P.shot + Number(step.dataset.step));
        const button = event.target.closest('[data-shot]');
        if (!button) return;
        const act = button.dataset.shot;
        if (act === 'delete' && !armed(button, pick('Really? (Recycle Bin)', 'Wirklich? (Papierkorb)'))) return;
        try {
          await once(`shot-${act}:${shot.id}`, acts[act]);
        } catch (error) {
          toast(error.message, 'error');
        }
      });
    },
  );
  $('.rp-viewer')?.focus();
}

function wire() {
  const page = $('#page-replays');
  page?.addEventListener('click', async (event) => {
    const target = event.target.closest('button');
    if (!target) return;
    if (target.dataset.tab && target.closest('#page-replays')) return setTab(target.dataset.tab);
    if (target.dataset.sort) {
      P.sort = target.dataset.sort;
      return draw();
    }
    if (target.dataset.openReplay) {
      const record = P.replays.find((entry) => entry.id === target.dataset.openReplay);
      if (record) openReplay(record);
      return;
    }
    if (target.dataset.openFrame) {
      const record = P.frames.find((entry) => entry.id === target.dataset.openFrame);
      if (record) editFrame(record);
      return;
    }
    if (target.dataset.openShot) return openShot(Number(target.dataset.openShot));
    try {
      if (target.id === 'rpRefresh') await loadReplays();
      else if (target.id === 'rpFolder') {
        const tab = P.tab;
        await once('replays-folder', () => (tab === 'shots' ? call('shotsFolder') : call('replaysFolder', tab)));
      } else if (target.id === 'rpInstall')
        await once('ffmpeg-install', async () => {
          await call('installFfmpeg');
          toast(
            pick(
              'ffmpeg is installing in the window that opened - come back when it says Done',
              'ffmpeg wird im geöffneten Fenster installiert - komm zurück, wenn dort Done steht',
            ),
            'ok',
          );
        });
    } catch (error) {
      toast(error.message, 'error');
    }
  });
  page?.addEventListener('input', (event) => {
    if (event.target.id !== 'rpSearch') return;
    P.search = event.target.value.trim();
    render($('#rpGrid'), gridMarkup());
  });
  // A player head of a replay that does not load is left out. Only ours: other pages mend their own heads, and
  // taking theirs out shifts their layout under the pointer.
  document.addEventListener(
    'error',
    (event) => {
      if (event.target?.matches?.('img.rp-head[data-head]')) event.target.remove();
    },
    true,
  );
  document.addEventListener('pagechange', (event) => {
    if (event.detail !== 'replays' && $('#modalRoot .rp-window')) closeModal();
  });
  on('replays', (data) => {
    loadReplays();
    const replays = Number(data?.replays) || 0;
    const frames = Number(data?.frames) || 0;
    if (replays + frames <= 0) return;
    notify(
      'video',
      frames > 0
        ? { en: 'New Frame ready', de: 'Neuer Frame fertig' }
        : { en: 'Replay saved', de: 'Replay gespeichert' },
      () => Replays.open(frames > 0 ? 'frames' : 'replays'),
    );
  });
}

export const Replays = {
  open(tab) {
    if (tab && ['replays', 'frames', 'shots'].includes(tab)) P.tab = tab;
    go('replays');
  },
  reload: () => loadReplays(),
};
globalThis.Replays = Replays;

wire();
draw();
registerLoader('replays', () => {
  if (P.loaded) loadReplays();
  else draw();
});

// The Clips page: the clips that the in-game mod saved, with their exported videos, in every profile.

import { modal, toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { registerLoader } from '#shell/navigation.js';
import { latest, once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { emptyState, errorState, loadingState } from '#shell/states.js';
import { $, agoShort, icon, lang, pick } from '#shell/util.js';
import { heads } from './parts.js';
import { length, size, visible } from './rules.js';

const MARK = 'brand/mirn-mark.png';

let clips;
let failure = null;

const body = () => $('#page-clips > .page-body');

function card(clip) {
  return html`<button class="card rp-card" data-clip="${clip.id}">
    <span class="rp-picture ${clip.thumb ? '' : 'is-mark'}">
      <img src="${clip.thumb || MARK}" alt="" loading="lazy" />
      ${clip.video ? html`<span class="rp-has-video" title="${pick('Has a video', 'Hat ein Video')}">${icon('play')}</span>` : ''}
      <span class="rp-length">${length(clip.seconds)}</span>
    </span>
    <span class="rp-card-body">
      <strong class="rp-title" data-no-i18n>${clip.title || '—'}</strong>
      <span class="rp-line muted"><span data-no-i18n>${clip.server || clip.pack}</span> · ${agoShort(clip.created)}</span>
      ${heads(clip)}
    </span>
  </button>`;
}

function listMarkup() {
  if (failure) return errorState(failure);
  if (clips === undefined) return loadingState();
  if (!clips.length)
    return emptyState({
      name: 'film',
      title: pick('No clips yet', 'Noch keine Clips'),
      text: pick(
        'Save a clip in game with the Mirn Client mod - it keeps the last 30 seconds. Export a video there and it plays from here.',
        'Speichere im Spiel mit der Mirn-Client-Mod einen Clip - sie behält die letzten 30 Sekunden. Exportiere dort ein Video, dann spielt es von hier.',
      ),
    });
  return html`<div class="rp-grid">${visible('frames', clips, '', 'new').map(card)}</div>`;
}

function draw() {
  const root = body();
  if (!root) return;
  if (!root.querySelector('.rp')) {
    render(
      root,
      html`<div class="rp">
        <div class="rp-bar">
          <p class="rp-subtitle muted">${pick('Moments you saved in game, from all profiles.', 'Momente, die du im Spiel gespeichert hast, aus allen Profilen.')}</p>
          <button class="btn" id="clipsFolder" data-busy="clips-folder">${icon('folder')}<span>${pick('Folder', 'Ordner')}</span></button>
          <button class="btn" id="clipsRefresh" aria-label="${pick('Refresh', 'Aktualisieren')}">${icon('refresh')}</button>
        </div>
        <div id="clipsGrid"></div>
      </div>`,
    );
  }
  render($('#clipsGrid'), listMarkup());
}

export async function loadClips() {
  const stale = latest('clipsList');
  failure = null;
  draw();
  try {
    const reply = await call('clipsList');
    if (stale()) return;
    clips = Array.isArray(reply) ? reply : [];
  } catch (error) {
    if (stale()) return;
    failure = error;
  }
  draw();
}

const fact = (label, value) =>
  html`<div class="rp-fact"><span class="muted">${label}</span><strong data-no-i18n>${value}</strong></div>`;

const makeMp4Label = () => html`${icon('film')}<span>${pick('Make MP4', 'MP4 erstellen')}</span>`;

function openClip(clip) {
  const saved = clip.created ? new Date(clip.created).toLocaleString(lang() === 'de' ? 'de-CH' : 'en-GB') : '—';
  modal(
    html`<div class="rp-window">
      <header class="rp-window-head"><h2 class="modal-title">Clip</h2><button class="btn" data-close aria-label="Close">${icon('x')}</button></header>
      <div class="rp-picture rp-big ${clip.thumb ? '' : 'is-mark'}"><img src="${clip.thumb || MARK}" alt="" /><span class="rp-length">${length(clip.seconds)}</span></div>
      <input class="input rp-title-field" maxlength="48" value="${clip.title}" data-no-i18n />
      <div class="rp-facts">
        ${fact('Server', clip.server || '—')}
        ${fact(pick('Profile', 'Profil'), clip.pack)}
        ${fact(pick('Saved', 'Gespeichert'), saved)}
        ${fact(pick('Length', 'Länge'), `${length(clip.seconds)} · ${size(clip.bytes)}`)}
        ${fact(pick('Camera keyframes', 'Kamera-Keyframes'), String(clip.keys))}
        ${fact('Video', clip.video ? clip.video.toUpperCase() : '—')}
      </div>
      <div class="button-row">
        <button class="btn" data-clip-act="title" data-busy="clip-title:${clip.id}">${icon('check')}<span>${pick('Save title', 'Titel speichern')}</span></button>
        ${
          clip.video
            ? html`<button class="btn accent" data-clip-act="play" data-busy="clip-play:${clip.id}">${icon('play')}<span>${pick('Play video', 'Video abspielen')}</span></button>
          <button class="btn" data-clip-act="copy" data-busy="clip-copy:${clip.id}">${icon('copy')}<span>${pick('Copy video', 'Video kopieren')}</span></button>`
            : ''
        }
        ${clip.video === 'avi' ? html`<button class="btn" data-clip-act="mp4" data-busy="clip-mp4:${clip.id}">${makeMp4Label()}</button>` : ''}
        <button class="btn" data-clip-act="folder" data-busy="clip-folder:${clip.id}">${icon('folder')}<span>${pick('Folder', 'Ordner')}</span></button>
        <button class="btn danger" data-clip-act="delete" data-busy="clip-delete:${clip.id}">${icon('trash')}<span>${pick('Delete', 'Löschen')}</span></button>
      </div>
    </div>`,
    (box, close) => {
      // A list that a reply gives is newer than any asked for before it.
      const took = (list) => {
        latest('clipsList');
        failure = null;
        clips = Array.isArray(list) ? list : clips;
        draw();
      };
      const acts = {
        title: async () => {
          took(await call('clipsRename', clip.id, $('.rp-title-field', box).value));
          toast(pick('Saved', 'Gespeichert'), 'ok');
        },
        play: () => call('clipsPlayVideo', clip.id),
        copy: async () => {
          await call('clipsCopy', clip.id);
          toast(pick('Video copied - paste it in Discord', 'Video kopiert - füg es in Discord ein'), 'ok');
        },
        folder: () => call('clipsFolder', clip.id),
        mp4: async (button) => {
          render(button, html`${icon('clock')}<span>${pick(' Working…', ' Arbeite…')}</span>`);
          try {
            took(await call('clipsMp4', clip.id));
            close();
            toast(pick('MP4 ready', 'MP4 fertig'), 'ok');
          } finally {
            render(button, makeMp4Label());
          }
        },
        delete: async () => {
          took(await call('clipsDelete', clip.id));
          close();
          toast(pick('Deleted', 'Gelöscht'), 'ok');
        },
      };
      box.addEventListener('click', async (event) => {
        const button = event.target.closest('[data-clip-act]');
        if (!button) return;
        const act = button.dataset.clipAct;
        if (act === 'delete' && !button.dataset.armed) {
          button.dataset.armed = 'true';
          button.querySelector('span').textContent = pick(' Really delete?', ' Wirklich löschen?');
          return;
        }
        try {
          await once(`clip-${act}:${clip.id}`, () => acts[act](button));
        } catch (error) {
          toast(error.message, 'error');
        }
      });
    },
  );
}

$('#page-clips')?.addEventListener('click', async (event) => {
  const button = event.target.closest('button');
  if (!button) return;
  if (button.dataset.clip) {
    const clip = clips?.find((entry) => entry.id === button.dataset.clip);
    if (clip) openClip(clip);
  } else if (button.id === 'clipsRefresh' || button.dataset.retry !== undefined) loadClips();
  else if (button.id === 'clipsFolder')
    once('clips-folder', () => call('clipsFolder', '')).catch((error) => toast(error.message, 'error'));
});

registerLoader('clips', loadClips);

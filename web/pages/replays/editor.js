// The Frame editor: the video played in the page, a cut between two handles on its timeline, and a cover picture.

import { closeModal, modal, toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { $, icon, lang, pick } from '#shell/util.js';
import { badge, heads } from './parts.js';
import { length, moveHandle, playFrom, size, timeAt, wholeVideo } from './rules.js';

const STEP = 1 / 20;

const typing = (target) => target?.closest?.('input, textarea, select, [contenteditable]');

function markup(record) {
  const saved = new Date(Number(record.created) || 0).toLocaleString(lang() === 'de' ? 'de-CH' : 'en-GB');
  return html`<div class="rp-window rp-editor">
    <header class="rp-window-head">
      <h2 class="modal-title">Frame <span class="rp-editor-title" data-no-i18n>${record.title}</span></h2>
      <button class="btn" data-close aria-label="Close">${icon('x')}</button>
    </header>
    <div class="rp-stage">
      <video class="rp-video" src="${record.video}" preload="auto" playsinline></video>
      <button class="rp-big-play" data-ed="toggle" aria-label="${pick('Play', 'Abspielen')}" data-no-i18n>${icon('play')}</button>
    </div>
    <div class="rp-controls">
      <button class="btn" data-ed="toggle" aria-label="Play or pause">${icon('play')}</button>
      <span class="rp-clock" data-no-i18n></span>
      <div class="rp-timeline" role="slider" aria-label="Timeline">
        <span class="rp-range"></span><span class="rp-cover-mark" hidden></span><span class="rp-playhead"></span>
        <span class="rp-handle" data-handle="start" title="${pick('Start here (I)', 'Start hier (I)')}"></span>
        <span class="rp-handle" data-handle="end" title="${pick('End here (O)', 'Ende hier (O)')}"></span>
      </div>
      <label class="rp-loop" title="${pick('Loop the cut', 'Schnitt wiederholen')}"><input type="checkbox" class="switch" checked data-ed="loop" />${icon('refresh')}<span>${pick('Loop', 'Schleife')}</span></label>
    </div>
    <div class="rp-editor-grid">
      <div>
        <input class="input rp-title-field" maxlength="48" value="${record.title}" data-no-i18n />
        <div class="rp-facts">
          <div class="rp-fact"><span class="muted">${pick('Length', 'Länge')}</span><strong class="rp-duration" data-no-i18n>${length(record.seconds)}</strong></div>
          <div class="rp-fact"><span class="muted">${pick('Size', 'Größe')}</span><strong data-no-i18n>${size(record.bytes)}</strong></div>
          <div class="rp-fact"><span class="muted">Server</span><strong data-no-i18n>${record.server || '—'}</strong></div>
          <div class="rp-fact"><span class="muted">${pick('Saved', 'Gespeichert')}</span><strong data-no-i18n>${saved}</strong></div>
        </div>
        <div class="rp-editor-tags">${badge(record)}${heads(record)}</div>
      </div>
      <div class="card rp-cut">
        <h3 class="section-title">${pick('Cut', 'Schnitt')}</h3>
        <div class="rp-cut-row"><span>Start</span><strong class="rp-a" data-no-i18n></strong><button class="btn" data-ed="start" title="${pick('Start here (I)', 'Start hier (I)')}">${pick('Here', 'Hier')}</button></div>
        <div class="rp-cut-row"><span>${pick('End', 'Ende')}</span><strong class="rp-b" data-no-i18n></strong><button class="btn" data-ed="end" title="${pick('End here (O)', 'Ende hier (O)')}">${pick('Here', 'Hier')}</button></div>
        <div class="rp-cut-row"><span>${pick('New length', 'Neue Länge')}</span><strong class="rp-new-length" data-no-i18n></strong></div>
        <div class="rp-cut-row"><span>Cover</span><strong class="rp-cover" data-no-i18n>—</strong><button class="btn" data-ed="cover" title="${pick('Use this moment as cover', 'Diesen Moment als Cover')}">${icon('image')}</button></div>
      </div>
    </div>
    <div class="button-row">
      <button class="btn" data-ed="title" data-busy="frame-title:${record.id}">${icon('check')}<span>${pick('Save title', 'Titel speichern')}</span></button>
      <button class="btn" data-ed="reveal" data-busy="frame-reveal:${record.id}">${icon('folder')}<span>${pick('Show file', 'Datei zeigen')}</span></button>
      <button class="btn danger" data-ed="delete" data-busy="frame-delete:${record.id}" aria-label="${pick('Delete', 'Löschen')}">${icon('trash')}<span></span></button>
      <button class="btn accent rp-main" data-ed="save" data-busy="frame-save:${record.id}"></button>
    </div>
  </div>`;
}

/**
 * Opens the editor over the page. `hooks`: onFrames(list), onFailed(error), reopen(id) (the new Frame of a cut, in
 * the place of this editor) and offer(id) (the same from a toast, once the player has left this editor).
 */
export function openEditor(record, hooks) {
  const E = { record, a: 0, b: Number(record.seconds) || 0, cover: null, loop: true, working: false };
  let frame = 0;

  modal(markup(record), (box, close) => {
    const video = $('.rp-video', box);
    const bar = $('.rp-timeline', box);
    const known = () => Number.isFinite(video.duration) && video.duration > 0;
    const duration = () => (known() ? video.duration : Number(record.seconds) > 0 ? Number(record.seconds) : 1);
    E.video = video;

    // Paint runs every frame, so a button is drawn again only when what it shows changes: a press whose label is
    // replaced before the release gives no click.
    const drawn = new WeakMap();
    const redraw = (button, key, markup) => {
      const shown = `${key}:${lang()}`;
      if (drawn.get(button) === shown) return;
      drawn.set(button, shown);
      render(button, markup());
    };

    const paint = () => {
      const total = duration();
      const at = (time) => `${(Math.min(Math.max(time / total, 0), 1) * 100).toFixed(3)}%`;
      bar.style.setProperty('--a', at(E.a));
      bar.style.setProperty('--b', at(E.b));
      bar.style.setProperty('--t', at(video.currentTime || 0));
      const coverMark = $('.rp-cover-mark', box);
      coverMark.hidden = E.cover === null;
      if (E.cover !== null) bar.style.setProperty('--c', at(E.cover));
      $('.rp-clock', box).textContent = `${length(video.currentTime || 0, true)} / ${length(total, true)}`;
      $('.rp-a', box).textContent = length(E.a, true);
      $('.rp-b', box).textContent = length(E.b, true);
      $('.rp-new-length', box).textContent = length(E.b - E.a, true);
      $('.rp-cover', box).textContent = E.cover === null ? '—' : length(E.cover, true);
      const whole = wholeVideo(E, total);
      const main = $('.rp-main', box);
      main.disabled = E.working || (whole && E.cover === null);
      const label = E.working ? 'working' : whole ? 'cover' : 'cut';
      redraw(main, label, () =>
        label === 'working'
          ? html`${icon('clock')}<span>${pick(' Working…', ' Arbeite…')}</span>`
          : label === 'cover'
            ? html`${icon('image')}<span>${pick('Save cover', 'Cover speichern')}</span>`
            : html`${icon('film')}<span>${pick('Save cut as new Frame', 'Schnitt als neuen Frame speichern')}</span>`,
      );
      const face = video.paused ? 'play' : 'stop';
      for (const toggle of box.querySelectorAll('[data-ed="toggle"]')) redraw(toggle, face, () => icon(face));
      box.querySelector('.rp-big-play').hidden = !video.paused;
    };

    const tick = () => {
      if (!video.isConnected) {
        video.pause();
        return;
      }
      if (!video.paused && video.currentTime >= E.b) {
        if (E.loop) video.currentTime = E.a;
        else video.pause();
      }
      paint();
      frame = requestAnimationFrame(tick);
    };

    const seek = (time) => {
      video.currentTime = Math.min(Math.max(time, 0), duration());
      paint();
    };

    const toggle = () => {
      if (video.paused) {
        video.currentTime = playFrom(video.currentTime, E);
        video.play().catch(() => {});
      } else video.pause();
      paint();
    };

    const setHandle = (which, time) => {
      Object.assign(E, moveHandle(which, time, E));
      seek(which === 'start' ? E.a : E.b);
    };

    video.addEventListener('loadedmetadata', () => {
      if (known()) {
        E.b = video.duration;
        $('.rp-duration', box).textContent = length(video.duration);
      }
      paint();
    });
    video.addEventListener('play', paint);
    video.addEventListener('pause', paint);

    bar.addEventListener('pointerdown', (event) => {
      const rect = bar.getBoundingClientRect();
      const time = () => timeAt(event.clientX, rect.left, rect.width, duration());
      const handle = event.target.closest('[data-handle]')?.dataset.handle;
      if (!handle) return seek(time());
      bar.setPointerCapture?.(event.pointerId);
      const move = (moved) => setHandle(handle, timeAt(moved.clientX, rect.left, rect.width, duration()));
      const up = () => {
        bar.removeEventListener('pointermove', move);
        bar.removeEventListener('pointerup', up);
      };
      bar.addEventListener('pointermove', move);
      bar.addEventListener('pointerup', up);
    });

    box.addEventListener('keydown', (event) => {
      if (typing(event.target)) return;
      const key = event.key.toLowerCase();
      if (key === 'i') setHandle('start', video.currentTime);
      else if (key === 'o') setHandle('end', video.currentTime);
      else if (event.key === ' ') toggle();
      else if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
        const step = (event.shiftKey ? 1 : STEP) * (event.key === 'ArrowLeft' ? -1 : 1);
        seek(video.currentTime + step);
      } else return;
      event.preventDefault();
    });

    // What reaches the core acts once on this Frame; a reply that comes after the player closed or replaced this
    // editor opens nothing over what they went to.
    const requests = {
      title: async () => {
        hooks.onFrames(await call('framesRename', record.id, $('.rp-title-field', box).value));
        toast(pick('Saved', 'Gespeichert'), 'ok');
      },
      reveal: () => call('framesReveal', record.id),
      delete: async () => {
        hooks.onFrames(await call('framesDelete', record.id));
        close();
        toast(pick('Deleted', 'Gelöscht'), 'ok');
      },
      save: async () => {
        E.working = true;
        paint();
        try {
          if (wholeVideo(E, duration())) {
            hooks.onFrames(await call('framesCover', record.id, E.cover));
            close();
            toast(pick('Cover saved', 'Cover gespeichert'), 'ok');
            return;
          }
          const reply = await call('framesCut', record.id, E.a, E.b, $('.rp-title-field', box).value, E.cover ?? -1);
          hooks.onFrames(Array.isArray(reply?.frames) ? reply.frames : undefined);
          const here = box.isConnected;
          close();
          const saved = pick('New Frame saved', 'Neuer Frame gespeichert');
          if (here) {
            toast(saved, 'ok');
            hooks.reopen(reply?.id);
          } else if (reply?.id) toast(saved, 'ok', { label: pick('Open', 'Öffnen'), run: () => hooks.offer(reply.id) });
          else toast(saved, 'ok');
        } finally {
          E.working = false;
          if (box.isConnected) paint();
        }
      },
    };

    const run = async (button, act) => {
      try {
        if (act === 'toggle') toggle();
        else if (act === 'loop') E.loop = button.checked;
        else if (act === 'start') setHandle('start', video.currentTime);
        else if (act === 'end') setHandle('end', video.currentTime);
        else if (act === 'cover') {
          E.cover = video.currentTime;
          paint();
        } else if (requests[act]) {
          if (act === 'delete' && !button.dataset.armed) {
            button.dataset.armed = 'true';
            button.querySelector('span').textContent = pick(' Really delete?', ' Wirklich löschen?');
            return;
          }
          await once(`frame-${act}:${record.id}`, requests[act]);
        }
      } catch (error) {
        hooks.onFailed(error);
      }
    };

    box.addEventListener('click', (event) => {
      const button = event.target.closest('[data-ed]');
      if (button && button.dataset.ed !== 'loop') run(button, button.dataset.ed);
    });
    box.addEventListener('change', (event) => {
      if (event.target.dataset?.ed === 'loop') run(event.target, 'loop');
    });
    paint();
    frame = requestAnimationFrame(tick);
  });
  return () => {
    cancelAnimationFrame(frame);
    closeModal();
  };
}

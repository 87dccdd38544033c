// Toasts, the notification bell and dialogs.
import { niceErr } from './errors.js';
import { append, html, render } from './html.js';
import { $, agoText, icon, pick } from './util.js';

let toastTimer = null;

/** Shows one toast; `action` ({label, run}) adds a button that closes the toast and runs. */
export function toast(message, kind = '', action = null) {
  const text = kind === 'error' ? niceErr(message) : String(message ?? '');
  document.querySelector('body > .toast')?.remove();
  clearTimeout(toastTimer);
  append(
    document.body,
    html`<div class="toast ${kind}" role="${kind === 'error' ? 'alert' : 'status'}">
      ${icon(kind === 'error' ? 'info' : 'check')}<span class="toast-text">${text}</span>
      ${action ? html`<button class="btn toast-action">${action.label}</button>` : ''}
    </div>`,
  );
  const shown = document.body.lastElementChild;
  shown.querySelector('.toast-action')?.addEventListener('click', () => {
    shown.remove();
    action.run();
  });
  // A toast with something to press stays long enough to reach it.
  toastTimer = setTimeout(() => shown.remove(), action ? 10000 : kind === 'error' ? 6000 : 3200);
  if (kind === 'error') notify('info', text);
}

const notes = [];
const LONGEST_LIST = 30;

function paintBadge() {
  const badge = $('#bellCount');
  if (!badge) return;
  const unread = notes.filter((n) => n.unread).length;
  badge.textContent = String(unread);
  badge.hidden = unread === 0;
}

/**
 * Adds a note to the bell. `text` is a text, or `{ en, de }` for one built from values: the bell may be opened
 * after a change of language, and a note must read in the language shown then.
 */
export function notify(iconName, text, action) {
  const kept =
    text && typeof text === 'object' ? { en: String(text.en ?? ''), de: String(text.de ?? '') } : String(text ?? '');
  notes.unshift({ icon: iconName, text: kept, time: Date.now(), action, unread: true });
  notes.length = Math.min(notes.length, LONGEST_LIST);
  paintBadge();
  if ($('#bellPanel')) paintBell();
}

export const notifications = () => notes.slice();

function closeBell() {
  $('#bellPanel')?.remove();
  $('#tbBell')?.setAttribute('aria-expanded', 'false');
}

function paintBell() {
  const panel = $('#bellPanel');
  render(
    panel,
    html`<div class="panel-head"><span class="panel-title">Notifications</span></div>
      ${
        notes.length
          ? html`<ul class="bell-list">
              ${notes.map(
                (n, i) => html`<li>
                  <button class="bell-item ${n.action ? 'has-action' : ''}" data-note="${i}">
                    ${icon(n.icon)}<span class="bell-text">${typeof n.text === 'string' ? n.text : pick(n.text.en, n.text.de)}</span><span class="bell-time">${agoText(n.time)}</span>
                  </button>
                </li>`,
              )}
            </ul>`
          : html`<div class="empty-line">${icon('bell')}<span>No notifications</span></div>`
      }`,
  );
}

export function toggleBell() {
  if ($('#bellPanel')) return closeBell();
  append(
    document.body,
    html`<div id="bellPanel" class="popover bell-panel" role="dialog" aria-label="Notifications"></div>`,
  );
  paintBell();
  for (const n of notes) n.unread = false;
  paintBadge();
  $('#tbBell')?.setAttribute('aria-expanded', 'true');
}

export function installBell() {
  $('#tbBell')?.addEventListener('click', (event) => {
    event.stopPropagation();
    toggleBell();
  });
  document.addEventListener('click', (event) => {
    const panel = $('#bellPanel');
    if (!panel) return;
    const item = event.target.closest?.('[data-note]');
    if (item && panel.contains(item)) {
      const note = notes[Number(item.dataset.note)];
      if (note?.action) {
        closeBell();
        note.action();
      }
      return;
    }
    if (!panel.contains(event.target)) closeBell();
  });
  paintBadge();
}

let closeOpen = null;

/** Shows one dialog and gives its close function; a new dialog replaces the open one. */
export function modal(markup, mount) {
  const root = $('#modalRoot');
  const opener = document.activeElement;
  // A dialog opens anew: what was typed into one that it replaces belongs to that one.
  root.replaceChildren();
  render(
    root,
    html`<div class="backdrop"><div class="modal" role="dialog" aria-modal="true" tabindex="-1">${markup}</div></div>`,
  );
  const backdrop = root.firstElementChild;
  const box = backdrop.firstElementChild;
  const close = () => {
    if (!root.contains(backdrop)) return;
    root.replaceChildren();
    closeOpen = null;
    if (opener?.isConnected) opener.focus?.();
  };
  backdrop.addEventListener('mousedown', (event) => {
    if (event.target === backdrop) close();
  });
  box.addEventListener('click', (event) => {
    if (event.target.closest('[data-close]')) close();
  });
  closeOpen = close;
  mount?.(box, close);
  (box.querySelector('[autofocus], button, input, select, textarea') ?? box).focus();
  return close;
}

/** Closes the open dialog; true when there was one. */
export function closeModal() {
  if (!closeOpen) return false;
  closeOpen();
  return true;
}

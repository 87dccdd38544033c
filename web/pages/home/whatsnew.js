// "What's new" after an update: once per new version, and again from the settings.
import { modal } from '#shell/feedback.js';
import { html } from '#shell/html.js';
import { S } from '#shell/state.js';
import { icon, pick } from '#shell/util.js';
import { isNewer } from './rules.js';

const SEEN = 'quarlix-seen-version';
const GROUPS = [
  ['new', 'New'],
  ['improved', 'Improved'],
  ['fixed', 'Fixed'],
];

async function entries() {
  try {
    const answer = await fetch('whatsnew.json', { cache: 'no-store' });
    const list = answer.ok ? await answer.json() : [];
    return Array.isArray(list) ? list : [];
  } catch {
    return [];
  }
}

function longDate(text) {
  const date = new Date(`${text}T12:00:00`);
  if (Number.isNaN(date.getTime())) return '';
  return date.toLocaleDateString(pick('en-GB', 'de-CH'), { day: 'numeric', month: 'long', year: 'numeric' });
}

let open = false;

function dialog(entry) {
  if (open || !entry) return;
  open = true;
  const items = Array.isArray(entry.items) ? entry.items : [];
  const close = modal(
    html`<div class="whats-new" id="whatsNew">
      <p class="wn-head"><img src="brand/mirn-mark-64.png" alt="" width="32" height="32" />
        <span data-no-i18n>v${entry.version} · ${longDate(entry.date)}</span></p>
      <h2 class="modal-title">What's new</h2>
      ${entry.title ? html`<p class="modal-text" data-no-i18n>${entry.title}</p>` : ''}
      ${GROUPS.map(([type, label]) => {
        const mine = items.filter((item) => (item.type ?? 'new') === type);
        return mine.length
          ? html`<h3 class="wn-group">${label} <span class="count">${mine.length}</span></h3>
              <ul class="wn-list">${mine.map((item) => html`<li>${icon('check')}<span>${item.text}</span></li>`)}</ul>`
          : '';
      })}
      <div class="modal-actions"><span class="muted wn-foot">Open it again: Settings › Updates › What's new</span>
        <button class="btn accent" data-close data-got>Got it</button></div>
    </div>`,
    (box, done) => {
      box.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') done();
      });
      setTimeout(() => box.querySelector('[data-got]')?.focus(), 50);
    },
  );
  const root = document.getElementById('modalRoot');
  new MutationObserver((_, watcher) => {
    if (!root.contains(document.getElementById('whatsNew'))) {
      open = false;
      watcher.disconnect();
    }
  }).observe(root, { childList: true });
  return close;
}

export const WhatsNew = {
  async check() {
    const current = S?.version;
    if (!current) return;
    let seen = null;
    try {
      seen = localStorage.getItem(SEEN);
      localStorage.setItem(SEEN, current);
    } catch {}
    if (!seen || !isNewer(current, seen)) return;
    const entry = (await entries()).find((e) => e.version === current);
    if (entry) setTimeout(() => dialog(entry), 600);
  },
  async show(version) {
    const list = await entries();
    dialog(list.find((e) => e.version === version) ?? list.find((e) => e.version === S?.version) ?? list[0]);
  },
};

document.addEventListener('launcherready', () => setTimeout(() => WhatsNew.check(), 400));
window.WhatsNew = WhatsNew;

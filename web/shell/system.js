// Pixel-exact design units, keyboard shortcuts, click feedback and the check for a crash of the last run.
import { modal } from './feedback.js';
import { html } from './html.js';
import { go } from './navigation.js';
import { crashSendMarkup, wireCrashSend } from './reports.js';
import { call } from './rpc.js';
import { $, $$ } from './util.js';

/** n design pixels as a length that covers whole screen pixels at the ratio d. */
export const px = (n, d) => `${Math.max(1, Math.round(n * d)) / d}px`;

/** A pixel-font size of k font pixels: one font pixel is 0.15625 em, and halves round down. */
export const pixelFont = (k, d) => `${Math.max(1, Math.floor(k * d + 0.45)) / (0.15625 * d)}px`;

export function designUnits(d) {
  return {
    '--u': px(3, d),
    '--u3': `${(3 * Math.max(1, Math.round(3 * d))) / d}px`,
    '--l1': px(1, d),
    '--l2': px(2, d),
    '--sq': px(10, d),
    '--sq8': px(8, d),
    '--pc-btn': pixelFont(2, d),
    '--pc-big': pixelFont(3, d),
    '--pc-h1': pixelFont(4, d),
    '--pc-h2': pixelFont(3, d),
  };
}

function applyUnits() {
  const d = window.devicePixelRatio || 1;
  for (const [name, value] of Object.entries(designUnits(d))) document.body.style.setProperty(name, value);
  const bar = $('#titlebar');
  if (bar) document.body.style.setProperty('--tbh', `${bar.getBoundingClientRect().height}px`);
}

function watchResolution() {
  const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
  query.addEventListener(
    'change',
    () => {
      applyUnits();
      watchResolution();
    },
    { once: true },
  );
}

const PRESSABLE =
  'button, .btn, .tab, .nav-entry, .chip, .seg, .tb-icon, .win-btn, .preset, .rail-link, [role="tab"], [role="button"]';

function clickFeedback(event) {
  if (event.button !== 0 || document.body.classList.contains('no-anim')) return;
  const target = event.target.closest?.(PRESSABLE);
  const kind = window.Theme?.current?.clickAnim;
  if (!target || !kind || kind === 'none') return;
  const name = `fx-${kind === 'ripple' || kind === 'pixel' ? 'press' : kind}`;
  target.classList.remove(name);
  void target.offsetWidth;
  target.classList.add(name);
  setTimeout(() => target.classList.remove(name), 600);
}

function shortcuts(event) {
  if (!event.ctrlKey || event.altKey || event.metaKey) return;
  if (event.key === ',') {
    event.preventDefault();
    go('settings');
    return;
  }
  const number = Number(event.key);
  if (number >= 1 && number <= 9) {
    const entries = $$('nav.side [data-page]').filter((el) => el.offsetParent !== null);
    const entry = entries[number - 1];
    if (entry) {
      event.preventDefault();
      go(entry.dataset.page);
    }
  }
}

async function checkCrash() {
  let report;
  try {
    report = await call('crashPending');
  } catch {
    return;
  }
  if (!report?.text) return;
  modal(
    html`<h2 class="modal-title">Mirn Client closed unexpectedly</h2>
      <p class="modal-text">The last run ended with a fault. Sending the report helps to fix it; tokens, addresses and paths are removed first.</p>
      <textarea class="code-box" readonly rows="8" data-no-i18n>${report.text}</textarea>
      ${crashSendMarkup()}
      <div class="modal-actions">
        <button class="btn" data-logs>Open logs</button>
        <button class="btn" data-close data-dismiss>Close</button>
        <button class="btn accent" data-send>Send report</button>
      </div>`,
    (box, close) => {
      box.querySelector('[data-logs]').addEventListener('click', () => call('logsOpen').catch(() => {}));
      box.querySelector('[data-dismiss]').addEventListener('click', () => call('crashDismiss').catch(() => {}));
      wireCrashSend(box, close);
    },
  );
}

export function installSystem() {
  applyUnits();
  watchResolution();
  window.addEventListener('resize', applyUnits);
  document.addEventListener('pointerdown', clickFeedback);
  document.addEventListener('keydown', shortcuts);
  document.addEventListener('launcherready', () => setTimeout(checkCrash, 1500));
}

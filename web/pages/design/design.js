// The Design page: the two brands, the accents and motion. Only the keys a user may change are kept (lockTheme).

import { modal, toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { registerLoader } from '#shell/navigation.js';
import { quietly } from '#shell/rpc.js';
import { currentPage, S } from '#shell/state.js';
import { lockTheme, mix, NAMETAG_COLORS, Theme, ZORV } from '#shell/theme.js';
import { $, $$, icon } from '#shell/util.js';

let saveTimer = null;

function saveLater(delay) {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(() => quietly('saveTheme', Theme.current), delay);
}

export function setTheme(theme, save = true, delay = 400) {
  Theme.apply(theme);
  document.body.classList.toggle('aurora', Theme.current.aurora !== false);
  if (currentPage === 'design') renderDesign();
  if (save) saveLater(delay);
}

let lastPointer = null;
document.addEventListener('pointerdown', (event) => {
  lastPointer = { x: event.clientX, y: event.clientY };
});

export function setBrand(value) {
  if (!S) return;
  const next = value === 'tesmoor' ? 'tesmoor' : 'quarlix';
  if (next === Theme.brand) return;
  const change = () => {
    S.config.brand = next;
    Theme.setBrand(next);
    document.dispatchEvent(new CustomEvent('brandchange', { detail: next }));
    if (currentPage === 'design') renderDesign();
  };
  const motion =
    Theme.current.animations !== false &&
    typeof document.startViewTransition === 'function' &&
    !window.matchMedia('(prefers-reduced-motion: reduce)').matches;
  if (motion) {
    const x = lastPointer?.x ?? window.innerWidth / 2;
    const y = lastPointer?.y ?? window.innerHeight / 2;
    const r = Math.hypot(Math.max(x, window.innerWidth - x), Math.max(y, window.innerHeight - y));
    const root = document.documentElement;
    root.style.setProperty('--bt-x', `${x}px`);
    root.style.setProperty('--bt-y', `${y}px`);
    root.style.setProperty('--bt-r', `${r}px`);
    root.dataset.brandSwitch = next;
    document.startViewTransition(change).finished.finally(() => delete root.dataset.brandSwitch);
  } else change();
  quietly('setBrand', next);
}

const swatch = (colour) => html`<i class="swatch" data-colour="${colour}"></i>`;

function presetCard(brand, name, accent) {
  const on = Theme.brand === brand;
  return html`<button class="preset ${on ? 'active' : ''}" data-brand="${brand}" aria-pressed="${on}">
    <span class="preset-mark" data-colour="${accent}"><img src="brand/mirn-mark.png" alt="" width="40" height="40" /></span>
    <span class="preset-name">${name}</span>
    <span class="swatches">${[ZORV.bg, ZORV.card, accent, mix(accent, '#000000', 0.4)].map(swatch)}</span>
  </button>`;
}

const toggle = (key, label) =>
  html`<label class="switch-row"><span>${label}</span>
    <input type="checkbox" class="switch" data-key="${key}" ${Theme.current[key] !== false ? 'checked' : ''} /></label>`;

export function renderDesign() {
  const page = $('#page-design .page-body');
  if (!page) return;
  const t = Theme.current;
  render(
    page,
    html`<nav class="rail" aria-label="Sections">
        <button class="rail-link" data-jump="dsThemes">Themes</button>
        <button class="rail-link" data-jump="dsColors">Colors</button>
        <button class="rail-link" data-jump="dsMotion">Sound &amp; motion</button>
      </nav>
      <div class="rail-body">
        <section class="card" id="dsThemes">
          <h2 class="section-title">Themes</h2>
          <div class="preset-row">
            ${presetCard('quarlix', 'Mirn gold', ZORV.accent)} ${presetCard('tesmoor', 'Tesmoor green', ZORV.accentTesmoor)}
          </div>
        </section>
        <section class="card" id="dsColors">
          <h2 class="section-title">Colors</h2>
          <label class="field-row"><span>Accent (Mirn)</span><input type="color" data-colour-key="accent" value="${t.accent}" /></label>
          <label class="field-row"><span>Accent (Tesmoor)</span><input type="color" data-colour-key="accentTesmoor" value="${t.accentTesmoor}" /></label>
        </section>
        <section class="card" id="dsMotion">
          <h2 class="section-title">Sound &amp; motion</h2>
          <label class="field-row"><span>Animation speed: <b id="dsSpeed">${Number(t.speed).toFixed(1)}×</b></span>
            <input type="range" min="0.5" max="2" step="0.1" value="${t.speed}" data-range="speed" /></label>
          ${toggle('animations', 'Animations')} ${toggle('hero3d', '3D skin on the home page')}
          ${toggle('aurora', 'Aurora background (coloured lights, glass cards)')}
          <div class="field-row"><span>Nametag logo</span>
            <div class="segmented" role="group" aria-label="Nametag logo">
              ${NAMETAG_COLORS.map(
                (c) =>
                  html`<button class="seg ${t.nametagColor === c ? 'active' : ''}" data-nametag="${c}" aria-pressed="${t.nametagColor === c}">${c[0].toUpperCase() + c.slice(1)}</button>`,
              )}
            </div>
          </div>
        </section>
        <div class="button-row">
          <button class="btn" id="themeReset">${icon('refresh')}<span>Reset</span></button>
          <button class="btn" id="themeExport">${icon('download')}<span>Export</span></button>
          <button class="btn" id="themeImport">${icon('plus')}<span>Import</span></button>
        </div>
      </div>`,
  );
  // Colours go through the CSS object model: the policy allows no style attributes in markup.
  for (const el of $$('[data-colour]', page)) el.style.setProperty('--swatch', el.dataset.colour);
  observeSections(page);
}

let observer = null;
function observeSections(page) {
  observer?.disconnect();
  observer = new IntersectionObserver(
    (entries) => {
      const top = entries
        .filter((e) => e.isIntersecting)
        .sort((a, b) => a.boundingClientRect.top - b.boundingClientRect.top)[0];
      if (!top) return;
      for (const link of $$('.rail-link', page)) link.classList.toggle('active', link.dataset.jump === top.target.id);
    },
    { root: $('#main'), rootMargin: '-70px 0px -72% 0px' },
  );
  for (const section of $$('.rail-body > section', page)) observer.observe(section);
}

function exportTheme() {
  const text = JSON.stringify(Theme.current, null, 2);
  modal(
    html`<h2 class="modal-title">Export theme</h2>
      <textarea class="code-box" readonly rows="10">${text}</textarea>
      <div class="modal-actions"><button class="btn" data-close>Close</button><button class="btn accent" data-copy>Copy</button></div>`,
    (box) =>
      box.querySelector('[data-copy]').addEventListener('click', async () => {
        try {
          await navigator.clipboard.writeText(text);
        } catch {
          box.querySelector('textarea').select();
          document.execCommand('copy');
        }
        toast('Copied', 'ok');
      }),
  );
}

/** The theme of an imported text, or null when it is no JSON object. */
export function parseImport(text) {
  try {
    const value = JSON.parse(text);
    return value && typeof value === 'object' && !Array.isArray(value) ? lockTheme(value) : null;
  } catch {
    return null;
  }
}

function importTheme() {
  modal(
    html`<h2 class="modal-title">Import theme</h2>
      <textarea class="code-box" rows="10" placeholder="{ }" aria-label="Theme"></textarea>
      <div class="modal-actions"><button class="btn" data-close>Cancel</button><button class="btn accent" data-import>Import</button></div>`,
    (box, close) =>
      box.querySelector('[data-import]').addEventListener('click', () => {
        const theme = parseImport(box.querySelector('textarea').value);
        if (!theme) return toast('That is not a valid theme', 'error');
        setTheme(theme);
        close();
        toast('Theme imported', 'ok');
      }),
  );
}

function bind() {
  const page = $('#page-design');
  page.addEventListener('click', (event) => {
    const t = event.target.closest('button');
    if (!t) return;
    if (t.dataset.brand) setBrand(t.dataset.brand);
    else if (t.dataset.nametag) setTheme({ ...Theme.current, nametagColor: t.dataset.nametag });
    else if (t.dataset.jump) {
      const smooth = Theme.current.animations !== false;
      document.getElementById(t.dataset.jump)?.scrollIntoView({ behavior: smooth ? 'smooth' : 'auto', block: 'start' });
    } else if (t.id === 'themeReset') {
      setTheme(lockTheme({ sound: Theme.current.sound, volume: Theme.current.volume }));
      toast('Colors and motion reset', 'ok');
    } else if (t.id === 'themeExport') exportTheme();
    else if (t.id === 'themeImport') importTheme();
  });
  page.addEventListener('change', (event) => {
    const key = event.target.dataset?.key;
    if (key) setTheme({ ...Theme.current, [key]: event.target.checked });
  });
  page.addEventListener('input', (event) => {
    const el = event.target;
    if (el.dataset.colourKey) {
      Theme.apply({ ...Theme.current, [el.dataset.colourKey]: el.value });
      saveLater(500);
    } else if (el.dataset.range) {
      Theme.apply({ ...Theme.current, [el.dataset.range]: Number(el.value) });
      $('#dsSpeed').textContent = `${Number(el.value).toFixed(1)}×`;
      saveLater(500);
    }
  });
}

// At start: the brand of the settings, and their saved theme locked and applied; saved back once per page storage
// or when locking changed it.
document.addEventListener('snapshotready', ({ detail: state }) => {
  Theme.setBrand(state?.config?.brand);
  const stored = state?.config?.theme;
  if (!stored || typeof stored !== 'object' || !Object.keys(stored).length) {
    Theme.apply(ZORV, { silent: true });
    return;
  }
  const saved = { ...Theme.DEFAULT, ...stored };
  const locked = lockTheme(saved);
  let first = false;
  try {
    first = localStorage.getItem('quarlix-sound-v2') === null;
    localStorage.setItem('quarlix-sound-v2', '1');
  } catch {}
  const differs = Object.keys(locked).some((k) => JSON.stringify(locked[k]) !== JSON.stringify(saved[k]));
  setTheme(locked, first || differs);
});

bind();
registerLoader('design', renderDesign);

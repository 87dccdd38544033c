// Keeps the page's own preferences in the program's UI state file as well, so they survive a lost browser storage,
// and sets the page-wide conventions that every feature relies on.

export const MIRRORED = /^(mirn\.|quarlix\.|quarlix-)/;
export const NOT_MIRRORED = new Set(['mirn.splash']);
export const LONGEST = 65536;

export const isMirrored = (key) => typeof key === 'string' && MIRRORED.test(key) && !NOT_MIRRORED.has(key);

/** Every mirrored key with its value, leaving out values that are too long. */
export function collect(store) {
  const values = {};
  for (let i = 0; i < store.length; i++) {
    const key = store.key(i);
    if (!isMirrored(key)) continue;
    const value = store.getItem(key);
    if (typeof value === 'string' && value.length <= LONGEST) values[key] = value;
  }
  return values;
}

/** Mirrors changes of the storage through `send`, batched: one save 600 ms after the first change. */
export function mirror(store, send, { ready = () => true, timers = globalThis } = {}) {
  let planned = null;
  const save = () => {
    planned = null;
    if (!ready()) {
      planned = timers.setTimeout(save, 1000);
      return;
    }
    let values;
    try {
      values = collect(store);
    } catch {
      return;
    }
    Promise.resolve(send(values)).catch(() => {});
  };
  const schedule = () => {
    if (planned === null) planned = timers.setTimeout(save, 600);
  };
  const proto = Object.getPrototypeOf(store);
  const { setItem, removeItem } = proto;
  proto.setItem = function (key, value) {
    setItem.call(this, key, value);
    if (this === store && isMirrored(String(key))) schedule();
  };
  proto.removeItem = function (key) {
    removeItem.call(this, key);
    if (this === store && isMirrored(String(key))) schedule();
  };
  return { save, schedule };
}

function allowsMenu(target) {
  if (String(window.getSelection?.() ?? '').length > 0) return true;
  const el = target instanceof Element ? target : target?.parentElement;
  return !!el?.closest('input, textarea, [contenteditable=""], [contenteditable="true"], .allow-ctx');
}

function markZeroCounts(root) {
  for (const count of root.querySelectorAll('.tab .count')) {
    const text = count.textContent.trim();
    count.classList.toggle('is-zero', text === '' || text === '0');
  }
}

// "110 305" in every language: plain number texts share one style.
function plainNumbers() {
  const original = Number.prototype.toLocaleString;
  Number.prototype.toLocaleString = function (locales, options) {
    if (options !== undefined || !Number.isFinite(Number(this))) return original.call(this, locales, options);
    return original.call(this, 'en-US', { maximumFractionDigits: 2 }).replace(/,/g, ' ');
  };
}

export function installConventions() {
  document.addEventListener('contextmenu', (event) => {
    if (!allowsMenu(event.target)) event.preventDefault();
  });
  plainNumbers();
  const watch = () => {
    markZeroCounts(document.body);
    new MutationObserver(() => markZeroCounts(document.body)).observe(document.body, {
      subtree: true,
      childList: true,
      characterData: true,
    });
  };
  if (document.body) watch();
  else document.addEventListener('DOMContentLoaded', watch, { once: true });
}

export function installMirroring() {
  let store;
  try {
    store = window.localStorage;
  } catch {
    return;
  }
  const { save } = mirror(store, (values) => window.call('uiStateSave', values), {
    ready: () => typeof window.call === 'function',
  });
  window.addEventListener('load', () => setTimeout(save, 3000), { once: true });
}

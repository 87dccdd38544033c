// The custom title bar: window buttons, drag and double click, the resize strips, keys and tooltips.
import { closeModal } from './feedback.js';
import { quietly } from './rpc.js';
import { $, $$ } from './util.js';

const NO_DRAG = 'button, summary, details, a, input, select, textarea, #accountOptions, .account-pick, [data-edge]';

function useIcon(button, id) {
  button?.querySelector('use')?.setAttribute('href', `#${id}`);
}

export function setMaximized(maximized, fullscreen) {
  document.body.classList.toggle('maximized', !!maximized);
  document.body.classList.toggle('fullscreen', !!fullscreen);
  useIcon($('[data-win="maximize"]'), maximized || fullscreen ? 'w-restore' : 'w-max');
  const full = $('[data-win="fullscreen"]');
  useIcon(full, fullscreen ? 'w-unfull' : 'w-full');
  const title = fullscreen ? 'Leave fullscreen (F11)' : 'Fullscreen (F11)';
  full?.setAttribute('title', title);
  full?.setAttribute('aria-label', title);
}

const typing = (el) => !!el?.closest?.('input, textarea, select, [contenteditable="true"]');

function installTooltips() {
  let tip = null;
  const hide = () => {
    tip?.remove();
    tip = null;
  };
  document.addEventListener('pointerover', (event) => {
    const owner = event.target.closest?.('[data-tip]');
    // A navigation entry whose label shows needs no tip.
    if (!owner || owner.querySelector('.nav-label')?.offsetParent) return hide();
    if (tip?.owner === owner) return;
    hide();
    tip = document.createElement('div');
    tip.className = 'tip';
    tip.role = 'tooltip';
    tip.textContent = owner.dataset.tip;
    tip.owner = owner;
    document.body.append(tip);
    const box = owner.getBoundingClientRect();
    const width = tip.offsetWidth;
    const left = Math.min(box.left + box.width / 2 - width / 2, window.innerWidth - 8 - width);
    tip.style.left = `${Math.max(8, left)}px`;
    tip.style.top = `${box.bottom + 6}px`;
  });
  document.addEventListener('pointerdown', hide, true);
  document.addEventListener('pagechange', hide);
}

export function installWindow() {
  for (const button of $$('[data-win]')) button.addEventListener('click', () => quietly('window', button.dataset.win));
  const bar = $('#titlebar');
  bar?.addEventListener('mousedown', (event) => {
    if (event.button === 0 && !event.target.closest(NO_DRAG) && event.detail < 2) quietly('window', 'drag');
  });
  bar?.addEventListener('dblclick', (event) => {
    if (!event.target.closest(NO_DRAG)) quietly('window', 'maximize');
  });
  for (const strip of $$('[data-edge]')) {
    strip.addEventListener('mousedown', (event) => {
      if (event.button === 0) quietly('window', 'resize', Number(strip.dataset.edge));
    });
  }
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && closeModal()) {
      event.preventDefault();
      return;
    }
    const leave = event.key === 'Escape' && document.body.classList.contains('fullscreen') && !typing(event.target);
    if (event.key === 'F11' || leave) {
      event.preventDefault();
      quietly('window', 'fullscreen');
    }
  });
  // A picture that fails shows the mark, once.
  document.addEventListener(
    'error',
    (event) => {
      const img = event.target;
      if (!(img instanceof HTMLImageElement) || img.dataset.fallback) return;
      img.dataset.fallback = '1';
      img.src = 'brand/mirn-mark.png';
    },
    true,
  );
  installTooltips();
}

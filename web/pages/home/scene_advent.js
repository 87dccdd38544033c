// The December parts of the home: the advent calendar window and the village where the day's gift is hidden.
import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { $, pick } from '#shell/util.js';
import { adventKey, DOORS, doorClasses, withDoor } from './advent_doors.js';
import { symbol } from './advent_symbols.js';
import { sceneEvent } from './scene/choices.js';

const scene = () => window.__mirnScene;
const hero = () => $('#ohHero');
const SPOT_NAMES = {
  chest: ['the chest', 'die Truhe'],
  barrel: ['the barrel', 'das Fass'],
  table: ['the table', 'den Tisch'],
  bed: ['the bed', 'das Bett'],
};

export const adventOn = () => sceneEvent() === 'advent';
const today = () => new Date().getDate();

export function adventState() {
  try {
    const state = JSON.parse(localStorage.getItem(adventKey()));
    const opened = Array.isArray(state?.opened) ? state.opened : [];
    return { opened: opened.filter((d) => Number.isInteger(d) && d >= 1 && d <= 24) };
  } catch {
    return { opened: [] };
  }
}
function openDoor(n) {
  const state = withDoor(adventState(), n);
  try {
    localStorage.setItem(adventKey(), JSON.stringify(state));
  } catch {
    // A full or closed store only loses the mark.
  }
  return state;
}
export const todayOpened = () => adventState().opened.includes(today());

// The calendar window.
let selected = 0;
function ensure(className) {
  const h = hero();
  if (!h) return null;
  let el = h.querySelector(`.${className}`);
  if (!el) {
    el = document.createElement('div');
    el.className = ['b-vbar', 'b-gift'].includes(className) ? `${className} card` : className;
    el.hidden = true;
    h.append(el);
  }
  return el;
}

function doorContent(n, state) {
  const door = DOORS[n - 1];
  if (state.opened.includes(n))
    return html`<div class="b-door-content"><span class="b-door-symbol">${symbol(door.symbol)}</span><small>${pick(
      'Door',
      'Türchen',
    )} ${n}</small><b>${pick(...door.title)}</b><p>${pick(...door.text)}</p></div>`;
  return html`<button class="btn accent" data-adv="open">${pick(`Open door ${n}`, `Türchen ${n} öffnen`)}</button>`;
}

function paintWindow(pop = false) {
  const el = ensure('b-advent');
  if (!el) return;
  const state = adventState();
  const day = today();
  const doors = DOORS.map((door, i) => {
    const n = i + 1;
    const label = state.opened.includes(n) ? symbol(door.symbol) : String(n);
    return html`<button class="b-door ${doorClasses(n, day, state.opened, selected)}" data-door="${n}" ${
      n > day ? 'disabled' : ''
    }>${label}</button>`;
  });
  render(
    el,
    html`<div class="b-advent-card card" role="dialog">
    <header><b>${pick('Advent calendar', 'Adventskalender')}</b><span>${pick(
      `Door ${day} is ready`,
      `Türchen ${day} ist bereit`,
    )}</span><button class="b-adv-close" data-adv="close" aria-label="Close">×</button></header>
    <div class="b-doors">${doors}</div><div class="b-door-body${pop ? ' pop' : ''}">${doorContent(selected, state)}</div></div>`,
  );
}

let waiting = 0;
export function openAdvent() {
  const s = scene();
  if (!s?.openEvent?.()) return false;
  selected = today();
  clearInterval(waiting);
  waiting = setInterval(() => {
    if (!scene()?.eventOpen?.()) return;
    clearInterval(waiting);
    paintWindow();
    ensure('b-advent').hidden = false;
  }, 120);
  return true;
}

function closeAdvent() {
  clearInterval(waiting);
  const el = hero()?.querySelector('.b-advent');
  if (el) el.hidden = true;
  scene()?.closeEvent?.(adventState());
}
const adventShown = () => hero()?.querySelector('.b-advent')?.hidden === false;

document.addEventListener('click', (event) => {
  const el = event.target instanceof Element ? event.target.closest('.b-advent') : null;
  if (!el) return;
  const door = event.target.closest('[data-door]');
  const act = event.target.closest('[data-adv]')?.dataset.adv;
  if (door && !door.disabled) {
    selected = Number(door.dataset.door);
    paintWindow();
  } else if (act === 'open') {
    openDoor(selected);
    paintWindow(true);
  } else if (act === 'close' || event.target === el) closeAdvent();
});

// The village.
let villageOn = false;
let lastHouse = -1;
let lastSpot = -1;
let messageTimer = 0;

function bar() {
  const el = ensure('b-vbar');
  if (el && !el.firstChild) {
    render(
      el,
      html`<div class="b-vtitle"></div><div class="b-vmsg"></div><button class="btn" data-vil="back"></button>`,
    );
    el.querySelector('[data-vil="back"]').addEventListener('click', (event) => {
      event.stopPropagation();
      back();
    });
  }
  return el;
}
function paintBar() {
  const el = bar();
  if (!el) return;
  const inside = scene()?.houseState?.() === 'inside' || scene()?.houseState?.() === 'entering';
  el.querySelector('.b-vtitle').textContent = `Advent · ${pick('Day', 'Tag')} ${today()}`;
  el.querySelector('.b-vmsg').textContent = inside
    ? pick('Search the chest, the barrel, the table or the bed.', 'Durchsuch Truhe, Fass, Tisch oder Bett.')
    : pick(
        "Today's gift is hidden in one of the houses - the one that sparkles is a good start.",
        'Das heutige Geschenk ist in einem der Häuser versteckt - das funkelnde ist ein guter Anfang.',
      );
  el.querySelector('[data-vil="back"]').textContent = inside
    ? pick('Leave house', 'Haus verlassen')
    : pick('Back home', 'Zurück');
}
const repaintLater = (ms) => {
  clearTimeout(messageTimer);
  messageTimer = setTimeout(paintBar, ms);
};

/** Opens the village when today's gift still waits in it; otherwise the calendar. */
export function openVillage() {
  const s = scene();
  if (s?.showVillage && !todayOpened() && s.giftHouse?.() >= 0 && s.showVillage(true)) {
    villageOn = true;
    document.body.classList.add('b-village');
    paintBar();
    bar().hidden = false;
    return true;
  }
  return openAdvent();
}

function closeVillage() {
  villageOn = false;
  scene()?.showVillage?.(false);
  document.body.classList.remove('b-village');
  const el = hero()?.querySelector('.b-vbar');
  if (el) el.hidden = true;
  tip(null);
}

function back() {
  const s = scene();
  if (s?.houseIndex?.() >= 0) {
    s.exitHouse();
    tip(null);
    repaintLater(1300);
  } else closeVillage();
}

function tip(at, kind) {
  const el = ensure('b-vtip');
  if (!el) return;
  if (!at) {
    el.hidden = true;
    return;
  }
  el.textContent = `${pick('Search', 'Durchsuch')} ${pick(...(SPOT_NAMES[kind] ?? SPOT_NAMES.chest))}`;
  el.style.left = `${at[0]}px`;
  el.style.top = `${at[1]}px`;
  el.hidden = false;
}

function ndc(event) {
  const box = hero().getBoundingClientRect();
  return [((event.clientX - box.left) / box.width) * 2 - 1, 1 - ((event.clientY - box.top) / box.height) * 2];
}
const overBar = (target) => !!target?.closest?.('.b-vbar, .b-advent, .b-gift');

document.addEventListener('pointermove', (event) => {
  const s = scene();
  const h = hero();
  if (!s?.pickEvent || !h) return;
  if (!villageOn) {
    const on =
      h.contains(event.target) &&
      !event.target.closest('button, a, input, .oh-copy, .oh-news') &&
      s.pickEvent(...ndc(event));
    s.hoverEvent(on);
    h.classList.toggle('b-evhover', on);
    return;
  }
  if (overBar(event.target)) return;
  const [x, y] = ndc(event);
  if (s.houseState() === 'outside' && s.villageState() === 'open') {
    const i = s.pickHouse(x, y);
    if (i !== lastHouse) s.hoverHouse(i);
    lastHouse = i;
  } else if (s.houseState() === 'inside') {
    const j = s.pickSpot(x, y);
    if (j !== lastSpot) s.hoverSpot(j);
    lastSpot = j;
    const box = h.getBoundingClientRect();
    tip(j >= 0 ? [event.clientX - box.left + 14, event.clientY - box.top + 14] : null, s.spotScreen(j)?.kind);
  }
});

document.addEventListener(
  'click',
  (event) => {
    const s = scene();
    const h = hero();
    if (!s?.pickEvent || !h) return;
    if (villageOn) {
      if (overBar(event.target)) return;
      event.stopPropagation();
      if (!h.contains(event.target)) return;
      const [x, y] = ndc(event);
      if (s.houseState() === 'outside' && s.villageState() === 'open') {
        const i = s.pickHouse(x, y);
        if (i >= 0 && s.enterHouse(i)) repaintLater(1400);
      } else if (s.houseState() === 'inside') {
        const j = s.pickSpot(x, y);
        if (j >= 0) searched(s, s.searchSpot(j));
      }
      return;
    }
    if (!h.contains(event.target) || event.target.closest('button, a, input, .oh-copy, .oh-news')) return;
    if (s.pickEvent(...ndc(event))) {
      event.stopPropagation();
      openVillage();
    }
  },
  true,
);

function searched(s, answer) {
  if (answer === 'found' || answer === 'taken') {
    const n = today();
    s.closeEvent?.(openDoor(n));
    tip(null);
    setTimeout(() => giftToast(n), 900);
    return;
  }
  const here = s.houseIndex() === s.giftHouse();
  toast(
    `${pick('Nothing here', 'Hier ist nichts')} - ${
      here
        ? pick('Keep looking in this house.', 'Such weiter in diesem Haus.')
        : pick('Maybe in another house?', 'Vielleicht in einem anderen Haus?')
    }`,
  );
  // A miss is told briefly, so the next search is not hidden behind it.
  const shown = document.querySelector('body > .toast');
  setTimeout(() => shown?.remove(), 1800);
}

function giftToast(n) {
  const el = ensure('b-gift');
  if (!el) return;
  const door = DOORS[n - 1];
  render(
    el,
    html`<span class="b-door-symbol">${symbol(door.symbol)}</span><b>${pick('You found it!', 'Gefunden!')} · ${pick(
      'Day',
      'Tag',
    )} ${n}</b><b>${pick(...door.title)}</b><p>${pick(...door.text)}</p><button class="btn accent" data-gift="home">${pick(
      'Back home',
      'Zurück',
    )}</button>`,
  );
  el.hidden = false;
  el.querySelector('[data-gift]').addEventListener('click', (event) => {
    event.stopPropagation();
    el.hidden = true;
    const s = scene();
    if (s?.houseIndex?.() >= 0) {
      s.exitHouse();
      setTimeout(closeVillage, 2500);
    } else closeVillage();
  });
}

document.addEventListener('keydown', (event) => {
  if (event.key !== 'Escape') return;
  if (villageOn) back();
  else if (adventShown()) closeAdvent();
});

// The boot screen over the first start and the update screen from download to restart.
import { html, render } from './html.js';
import { $, $$ } from './util.js';

const BOOT_TITLES = ['Signing in', 'Loading profiles', 'Checking servers', 'Loading news'];

function createBoot() {
  const done = [false, false, false, false];
  let finished = false;
  let waiting = false;

  const paint = () => {
    const screen = $('#bootScreen');
    if (!screen) return;
    const current = done.indexOf(false);
    $$('.boot-step', screen).forEach((step, i) => {
      step.classList.toggle('done', done[i]);
      step.classList.toggle('on', i === current);
    });
    const percent = Math.round((done.filter(Boolean).length / 4) * 100);
    const bar = $('#bootBar');
    if (bar) bar.style.width = `${Math.max(4, percent)}%`;
    const number = $('#bootPct');
    if (number) number.textContent = `${percent}%`;
    const title = $('#bootTitle');
    if (title) title.textContent = current < 0 ? 'Ready' : BOOT_TITLES[current];
  };

  const boot = {
    mark(i) {
      if (finished) return;
      done[i] = true;
      paint();
    },
    track(i, promise, longest = 4000) {
      let marked = false;
      const once = () => {
        if (marked) return;
        marked = true;
        boot.mark(i);
      };
      Promise.resolve(promise).then(once, once);
      setTimeout(once, longest);
    },
    finish() {
      if (finished || waiting) return;
      if (window.__bootGate && !boot.gateWaited) {
        waiting = true;
        boot.gateWaited = true;
        const limit = new Promise((resolve) => setTimeout(resolve, 6000));
        Promise.race([Promise.resolve(window.__bootGate).catch(() => {}), limit]).then(() => {
          waiting = false;
          boot.finish();
        });
        return;
      }
      done.fill(true);
      paint();
      finished = true;
      const screen = $('#bootScreen');
      screen?.classList.add('out');
      setTimeout(() => {
        screen?.classList.add('hidden');
        document.dispatchEvent(new CustomEvent('bootdone'));
      }, 200);
    },
    get finished() {
      return finished;
    },
    paint,
  };
  return boot;
}

export const Boot = createBoot();

export const UPDATE_STEPS = [
  { name: 'Downloading', title: 'Downloading update', end: 0.7 },
  { name: 'Verifying', title: 'Verifying download', end: 0.8 },
  { name: 'Installing', title: 'Installing update', end: 0.92 },
  { name: 'Restarting', title: 'Restarting launcher', end: 1 },
];

/** Progress from 0 to 1 of an update state. */
export function updateProgress(u) {
  switch (u?.state) {
    case 'downloading':
      return u.total > 0 ? Math.min(1, u.done / u.total) * 0.7 : 0.05;
    case 'verifying':
      return 0.7;
    case 'installing':
      return 0.8;
    case 'ready':
      return 1;
    default:
      return 0;
  }
}

export const updateStep = (p) => {
  const index = UPDATE_STEPS.findIndex((step) => step.end > p);
  return index < 0 ? 3 : index;
};

const MB = 1048576;
const mb = (bytes) => (bytes / MB).toFixed(1);

const LINE_WORDS = {
  en: { checking: 'checking the file…', ok: 'Checksum OK', now: 'restarting now', left: (s) => `about ${s} s left` },
  de: {
    checking: 'Datei wird geprüft…',
    ok: 'Prüfsumme OK',
    now: 'startet jetzt neu',
    left: (s) => `noch etwa ${s} s`,
  },
};

/** The size and time lines of the card. */
export function updateLines(u, p, speed, lang = 'en') {
  const words = LINE_WORDS[lang] ?? LINE_WORDS.en;
  const step = updateStep(p);
  const total = Math.max(u.total, 0);
  const real = u.state === 'downloading' ? u.done || 0 : total;
  let size;
  if (step === 0) {
    const shown = total ? Math.min(real, total * Math.min(1, p / 0.7)) : real;
    size = total ? `${mb(shown)} / ${mb(total)} MB` : `${mb(shown)} MB`;
    if (u.state === 'downloading' && speed > 0) size += ` · ${mb(speed)} MB/s`;
  } else {
    size = `${total ? `${mb(total)} MB · ` : ''}${step === 1 ? words.checking : words.ok}`;
  }
  let time;
  if (p >= 1) time = words.now;
  else {
    const left = u.state === 'downloading' && speed > 0 && total ? Math.ceil((total - (u.done || 0)) / speed) : 0;
    time = words.left(left);
  }
  return { size, time };
}

export const splitNotes = (notes) =>
  String(notes ?? '')
    .split(/\s*(?:;|\n|\r|•)\s*/)
    .map((n) => n.trim())
    .filter(Boolean);

function createUpdateScreen() {
  const u = {};
  let restart = null;
  let open = false;
  let ticker = null;
  let measure = null;
  let speed = 0;
  let restarting = false;

  const tick = () => {
    const p = updateProgress(u);
    const step = updateStep(p);
    if (u.state === 'downloading') {
      const now = Date.now();
      if (!measure) measure = { time: now, bytes: u.done || 0 };
      else if (now - measure.time > 400) {
        speed = ((u.done || 0) - measure.bytes) / ((now - measure.time) / 1000);
        measure = { time: now, bytes: u.done || 0 };
      }
    }
    $('#updTitle').textContent = UPDATE_STEPS[step].title;
    $('#updPct').textContent = `${Math.floor(p * 100)}%`;
    $('#updBar').style.width = `${(p * 100).toFixed(1)}%`;
    const lines = updateLines(u, p, speed, document.documentElement.lang);
    $('#updSize').textContent = lines.size;
    $('#updTime').textContent = lines.time;
    $$('#updSteps li').forEach((li, i) => {
      li.classList.toggle('done', p >= 1 || i < step);
      li.classList.toggle('on', p < 1 && i === step);
    });
    if (p >= 1 && u.state === 'ready' && !restarting && restart) {
      restarting = true;
      setTimeout(async () => {
        try {
          await restart();
        } catch {
          screen.hide();
        }
      }, 600);
    }
  };

  const screen = {
    show(state, restartFunction) {
      Object.assign(u, state ?? {});
      if (restartFunction) restart = restartFunction;
      if (!open) {
        open = true;
        restarting = false;
        measure = null;
        speed = 0;
        $('#updFrom').textContent = u.current ?? '';
        $('#updTo').textContent = u.version ?? '';
        $('#updNotesVer').textContent = u.version ?? '';
        const notes = splitNotes(u.notes);
        render($('#updNotes'), html`${notes.map((n) => html`<li>${n}</li>`)}`);
        $('#updNotesBox').hidden = notes.length === 0;
        const el = $('#updScreen');
        el.classList.remove('hidden', 'out');
        el.setAttribute('aria-hidden', 'false');
        clearInterval(ticker);
        ticker = setInterval(tick, 100);
      }
      tick();
    },
    hide() {
      if (!open) return;
      open = false;
      clearInterval(ticker);
      const el = $('#updScreen');
      el.classList.add('out');
      el.setAttribute('aria-hidden', 'true');
      setTimeout(() => {
        if (!open) el.classList.add('hidden');
      }, 300);
    },
    onState(state, restartFunction) {
      if (!state) return;
      if (open) {
        if (['error', 'latest', 'dev'].includes(state.state)) screen.hide();
        else screen.show(state, restartFunction);
      } else if (state.startup && ['downloading', 'verifying', 'installing', 'ready'].includes(state.state)) {
        screen.show(state, restartFunction);
      }
    },
    isOpen: () => open,
  };
  return screen;
}

export const UpdateScreen = createUpdateScreen();

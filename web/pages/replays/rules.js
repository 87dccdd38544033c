// The Replays page's pure rules: formats, filters, orders and the editor's handles. No document, so Node runs them.

export const TABS = ['replays', 'frames', 'shots'];
export const SORTS = ['new', 'old', 'long', 'hl'];
export const HIGHLIGHTS = {
  kill: ['Kill', 'Kill'],
  totem: ['Totem', 'Totem'],
  clutch: ['Clutch', 'Clutch'],
  win: ['Win', 'Sieg'],
  death: ['Death', 'Tod'],
};
/** The shortest part a cut may keep, in seconds. */
export const GAP = 0.2;

const seconds = (value) => (Number.isFinite(value) && value > 0 ? value : 0);

/** m:ss, or m:ss.t with tenths. */
export function length(value, tenths = false) {
  const total = seconds(value);
  const minutes = Math.floor(total / 60);
  const rest = total - minutes * 60;
  const whole = Math.floor(rest);
  const text = `${minutes}:${String(whole).padStart(2, '0')}`;
  return tenths ? `${text}.${Math.floor((rest - whole) * 10)}` : text;
}

export function size(bytes) {
  const value = Number(bytes) || 0;
  if (value > 1048576) return `${(value / 1048576).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(value / 1024))} KB`;
}

/** The names of an array, or the keys of an object, without colour codes; only real player names, once each. */
export function playerNames(players) {
  const raw = Array.isArray(players) ? players : players && typeof players === 'object' ? Object.keys(players) : [];
  const names = [];
  for (const item of raw) {
    const name = String(item)
      .replace(/§[\s\S]?/g, '')
      .trim();
    if (/^[A-Za-z0-9_]{3,16}$/.test(name) && !names.includes(name)) names.push(name);
  }
  return names;
}

export const highlightOf = (record) => (Object.hasOwn(HIGHLIGHTS, record?.highlight) ? record.highlight : '');

/** The sorts that a tab offers; a hidden one falls back to "new". */
export const sortsOf = (tab) => (tab === 'shots' ? ['new', 'old'] : ['new', 'long', 'hl']);
export const sortFor = (tab, sort) => (sortsOf(tab).includes(sort) ? sort : 'new');

const created = (record) => Number(record?.created) || 0;

/** The records of a tab that match the search, in the chosen order. */
export function visible(tab, records, search, sort) {
  const needle = String(search ?? '')
    .trim()
    .toLowerCase();
  const list = Array.isArray(records) ? records : [];
  if (tab === 'shots') {
    const kept = list.filter((shot) =>
      [shot.pack, shot.file, shot.taken].some((text) =>
        String(text ?? '')
          .toLowerCase()
          .includes(needle),
      ),
    );
    const order = sortFor(tab, sort) === 'old' ? 1 : -1;
    return kept.sort((a, b) => order * (created(a) - created(b)));
  }
  const kept = list.filter((record) =>
    [record.title, record.server, record.pack, record.highlight, ...playerNames(record.players)].some((text) =>
      String(text ?? '')
        .toLowerCase()
        .includes(needle),
    ),
  );
  const chosen = sortFor(tab, sort);
  if (chosen === 'long') return kept.sort((a, b) => seconds(b.seconds) - seconds(a.seconds));
  if (chosen === 'hl')
    return kept.sort(
      (a, b) => Number(Boolean(highlightOf(b))) - Number(Boolean(highlightOf(a))) || created(b) - created(a),
    );
  return kept.sort((a, b) => created(b) - created(a));
}

/** The day of a screenshot: its taken date, else the UTC date of its file time. */
export const dayOf = (shot) =>
  shot.taken ? String(shot.taken).slice(0, 10) : new Date(created(shot)).toISOString().slice(0, 10);

/** Screenshots grouped by day, in their order. */
export function byDay(shots) {
  const groups = [];
  for (const shot of shots) {
    const day = dayOf(shot);
    if (groups.at(-1)?.day !== day) groups.push({ day, shots: [] });
    groups.at(-1).shots.push(shot);
  }
  return groups;
}

/** The moment a screenshot was taken: its taken text when it reads, else its file time. */
export function shotTime(shot) {
  const taken = shot.taken ? new Date(String(shot.taken).replace(' ', 'T')) : null;
  return taken && !Number.isNaN(taken.getTime()) ? taken : new Date(created(shot));
}

/** Where a handle may go: the start stays 0.2 s before the end, the end 0.2 s after the start. */
export function moveHandle(which, time, cut) {
  if (which === 'start') return { ...cut, a: Math.max(0, Math.min(time, cut.b - GAP)) };
  return { ...cut, b: Math.max(time, cut.a + GAP) };
}

/** The whole video is chosen: only a cover can be saved then. */
export const wholeVideo = (cut, duration) => cut.a < 0.05 && cut.b > duration - 0.05;

/** The time under the pointer, clamped to the bar. */
export const timeAt = (x, left, width, duration) => (Math.min(Math.max(x - left, 0), width) / (width || 1)) * duration;

/** A play that starts before the cut or at its very end starts at its start. */
export const playFrom = (time, cut) => (time < cut.a || Math.abs(time - cut.b) < 0.05 ? cut.a : time);

/** Each answer within its limit, else its fallback; never rejects. */
export function settleWithin(promise, ms, fallback, timers = globalThis) {
  return new Promise((resolve) => {
    const timer = timers.setTimeout(() => resolve(fallback), ms);
    promise.then(
      (value) => {
        timers.clearTimeout(timer);
        resolve(value);
      },
      () => {
        timers.clearTimeout(timer);
        resolve(fallback);
      },
    );
  });
}

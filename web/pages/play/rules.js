// The play view's rules that need no page: the games of a state, which button shows a game, console lines and the
// texts of mod problems.

/** The list of games of a `gameState` payload: its `games`, else the payload itself while it starts or runs. */
export function gamesOf(game) {
  if (Array.isArray(game?.games)) return game.games;
  return game && ['starting', 'running'].includes(game.state) ? [game] : [];
}

export const gameOf = (game, id) => gamesOf(game).find((g) => g.profile === id);

/** A server button joins a server: it has `data-srv` or the class `srv-chip`. */
export const isServerButton = (button) => button.hasAttribute?.('data-srv') || !!button.classList?.contains('srv-chip');

/**
 * Whether the button shows its profile's game. `recorded` is the address the profile was started for, undefined
 * when this page did not start it: server buttons need their own address recorded, others any but another one.
 */
export function ownsGame(server, join, recorded) {
  const own = join ?? '';
  if (server) return recorded !== undefined && recorded !== '' && recorded === own;
  return recorded === undefined || recorded === '' || recorded === own;
}

/** The state a button shows: its game's when it owns it, else "login" or "play". */
export function buttonState(entry, owns, needsLogin) {
  if (entry && owns) {
    if (entry.stopping) return 'stopping';
    return entry.state === 'running' ? 'running' : 'starting';
  }
  return needsLogin ? 'login' : 'play';
}

/** The signature of a list of mod problems, compared with the one the user chose to ignore. */
export const problemSignature = (problems) =>
  JSON.stringify(problems.map((p) => [p?.file ?? '', p?.kind ?? '', p?.dep ?? '']));

const DEP_NAMES = { minecraft: 'Minecraft', fabricloader: 'Fabric Loader' };

/** A mod problem in the page's language: English is the problem's own text, German is built from its fields. */
export function problemText(problem, lang) {
  const p = problem ?? {};
  if (lang !== 'de') return String(p.text ?? '');
  const dep = DEP_NAMES[p.dep] ?? p.dep ?? '';
  const need = String(p.need ?? '').replaceAll(' or ', ' oder ');
  switch (p.kind) {
    case 'duplicate':
      return `${p.mod} ist doppelt installiert (auch als ${p.other}) - Fabric startet so nicht`;
    case 'version':
      return p.dep === 'minecraft'
        ? `${p.mod} braucht Minecraft ${need} (dieses Profil: ${p.have})`
        : `${p.mod} braucht ${dep} ${need} (installiert: ${p.have})`;
    case 'missing':
      return `${p.mod} braucht die Mod „${dep}“, die nicht installiert ist`;
    case 'breaks':
      return `${p.mod} funktioniert nicht zusammen mit ${dep} ${p.have}`;
    default:
      return String(p.text ?? '');
  }
}

/** A launch error that the user caused by cancelling, shown as nothing. */
export const isCancelled = (text) => /cancelled$/i.test(String(text ?? '').trim());

const SIGN_IN_AGAIN = /^(?:Microsoft login: )?Sign in again: /;

/** The reason of a launch error that asks for a new sign-in, else null. */
export function signInReason(text) {
  const t = String(text ?? '');
  return SIGN_IN_AGAIN.test(t) ? t.replace(SIGN_IN_AGAIN, '') : null;
}

const ERROR_LINE = /\/(ERROR|FATAL)\]|^\s+at |^Caused by|Exception\b|^---- Minecraft Crash Report/;
const WARN_LINE = /\/WARN(ING)?\]/;
export const BADGE_LINE = /\/(ERROR|FATAL)\]/;

/** "own", "error", "warn" or "". */
export function lineLevel(line) {
  const t = String(line);
  if (t.startsWith('[Launcher]')) return 'own';
  if (ERROR_LINE.test(t)) return 'error';
  if (WARN_LINE.test(t)) return 'warn';
  return '';
}

/** Whether the level filter ("all", "warn", "error") and the lower-case search keep a line. */
export function lineShown(line, filter, search) {
  const level = lineLevel(line);
  if (filter === 'error' && level !== 'error') return false;
  if (filter === 'warn' && level !== 'error' && level !== 'warn') return false;
  return !search || String(line).toLowerCase().includes(search);
}

const GAME_PREFIX = /^\[(\d\d:\d\d:\d\d)\] \[([^\]]*?)\/(INFO|WARN|WARNING|ERROR|FATAL|DEBUG)\]: ?/;

/** A console row: its source column, the tooltip of the source, the message and the level. */
export function consoleRow(line, tab) {
  const text = String(line);
  const level = lineLevel(text);
  if (level === 'own') {
    return { source: 'STARTER', tip: '', message: text.slice('[Launcher]'.length).trimStart(), level };
  }
  const m = GAME_PREFIX.exec(text);
  if (m) {
    const kind = m[3];
    const source = kind === 'ERROR' || kind === 'FATAL' ? 'ERROR' : kind.startsWith('WARN') ? 'WARN' : 'GAME';
    return { source, tip: `${m[1]} · ${m[2]}`, message: text.slice(m[0].length), level };
  }
  const source = level === 'error' ? 'ERROR' : tab === 'game' ? 'GAME' : 'STARTER';
  return { source, tip: '', message: text, level };
}

/** Elapsed milliseconds as HH:MM:SS, hours not wrapping. */
export function clock(ms) {
  const s = Math.max(0, Math.floor(ms / 1000));
  const two = (n) => String(n).padStart(2, '0');
  return `${two(Math.floor(s / 3600))}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}`;
}

/** The progress bar's look: width in percent, the count text and whether it is indeterminate. */
export function progressLook({ done = 0, total = 0 } = {}, starting = false) {
  const d = Number(done) || 0;
  const t = Number(total) || 0;
  return {
    width: t > 0 ? Math.min(100, Math.round((d / t) * 100)) : 0,
    count: t > 1 ? `${d} / ${t}` : '',
    indeterminate: !(t > 0) || (starting && t <= 1 && d >= t),
  };
}

/** Keeps the newest `limit` entries of a list in place. */
export function keepNewest(list, limit) {
  if (list.length > limit) list.splice(0, list.length - limit);
  return list;
}

// A page's game logs, each line once and in order. Events sent before the page listened are lost, so the page asks
// for a profile's lines so far (`gameLog`) and counts on from their line numbers; until that answer is there, the
// profile's events wait.

/**
 * The lines of a `gameLog` event or reply ({lines, seq}) after line number `seen`: its last line is number `seq`.
 * Without a number every line counts as new.
 */
export function linesAfter(seen, data) {
  const lines = Array.isArray(data?.lines) ? data.lines : [];
  const seq = Number(data?.seq);
  if (!Number.isFinite(seq)) return lines;
  return lines.slice(Math.max(0, lines.length - Math.max(0, seq - seen)));
}

/**
 * The feed of one page. `show(profile, lines)` gets the new lines of every answer and event; `ask(profile)` gives a
 * promise of that profile's lines so far, where '' asks for the primary game, whose answer names its profile.
 * `catchUp(profile)` asks once for a profile that the page has not seen yet (while '' is asked, every event waits);
 * `event(data)` takes a `gameLog` event, and one of a profile not seen yet asks first.
 */
export function gameLogFeed(show, ask) {
  const seen = new Map();
  const asked = new Set();
  let early = [];

  const profileOf = (data) => String(data?.profile ?? '');
  const waits = (id) => asked.has('') || asked.has(id);

  function take(data) {
    const id = profileOf(data);
    const before = seen.get(id) ?? 0;
    const lines = linesAfter(before, data);
    const seq = Number(data?.seq);
    seen.set(id, Number.isFinite(seq) ? Math.max(before, seq) : before);
    if (lines.length) show(id, lines.map(String));
  }

  function answered(id, answer) {
    asked.delete(id);
    if (answer) take(answer);
    // Without an answer the events count from nothing; either way nobody asks again.
    if (!seen.has(id)) seen.set(id, 0);
    const waiting = early;
    early = [];
    for (const data of waiting) event(data);
  }

  function catchUp(id) {
    const profile = String(id ?? '');
    if (asked.has(profile) || seen.has(profile)) return;
    asked.add(profile);
    Promise.resolve()
      .then(() => ask(profile))
      .catch(() => null)
      .then((answer) => answered(profile, answer));
  }

  function event(data) {
    const id = profileOf(data);
    if (id && !waits(id) && !seen.has(id)) catchUp(id);
    if (waits(id)) early.push(data);
    else take(data);
  }

  return { catchUp, event };
}

// What tests of the real page share: waiting for it to boot, and a stand-in for the core in front of its `rpc`.

/** The page of a document once its boot screen has gone. */
export async function bootedPage(launcher, role) {
  const { page } = await launcher.document(role);
  await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  return page;
}

// Runs in the page. Every call is recorded; a method with planned replies is answered from them instead of by
// the core: one reply for every call, a list taken in turn, or "hold" for a reply that comes only when released.
// `replies` plans them before the page's own scripts run.
function standInRpc(replies = {}) {
  const real = window.rpc;
  window.__calls = [];
  window.__replies = replies;
  window.__held = [];
  let id = 9_000_000;
  window.rpc = (method, args) => {
    window.__calls.push([method, args]);
    const planned = window.__replies[method];
    if (planned === undefined) return real(method, args);
    const reply = Array.isArray(planned) ? planned.shift() : planned;
    const mine = ++id;
    if (reply === 'hold') window.__held.push([method, mine]);
    else setTimeout(() => window.__launcherEvent({ type: 'rpc', data: { id: mine, ok: !reply.error, ...reply } }));
    return mine;
  };
}

/**
 * Puts the stand-in in front of the page's `rpc`, at once or, with `beforeLoad`, for every load from the next on,
 * with `replies` planned from the start. `answer(replies)` plans replies by method, `release(method, reply, { error })` gives
 * the oldest held call of the method its reply, or with `error` a refusal (false when none is held), `calls(method)` gives the arguments of each call so far, and
 * `send(type, data)` delivers an event as the core would.
 */
export async function standIn(page, { beforeLoad = false, replies = {} } = {}) {
  if (beforeLoad) await page.addInitScript(standInRpc, replies);
  else await page.evaluate(standInRpc, replies);
  return {
    answer: (replies) => page.evaluate((r) => Object.assign(window.__replies, r), replies),
    release: (method, reply, { error } = {}) =>
      page.evaluate(
        ([m, r, e]) => {
          const held = window.__held.findIndex(([name]) => name === m);
          if (held < 0) return false;
          const [[, id]] = window.__held.splice(held, 1);
          window.__launcherEvent({ type: 'rpc', data: e ? { id, ok: false, error: e } : { id, ok: true, data: r } });
          return true;
        },
        [method, reply, error ?? ''],
      ),
    calls: (method) =>
      page.evaluate((m) => window.__calls.filter(([name]) => name === m).map(([, args]) => args), method),
    send: (type, data) => page.evaluate(([t, d]) => window.__launcherEvent({ type: t, data: d }), [type, data]),
  };
}

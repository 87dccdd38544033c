// What a press starts acts once, on what it was pressed for, and a reply that comes after the view moved on changes
// nothing there. Pages send through `call`; these wrap what happens around it:
// - `once(key, task)`: a control whose request is on its way takes no second press. Controls and boxes that carry
//   `data-busy="<key>"` show busy (`aria-busy`) and swallow clicks, submits and Enter until the task has ended, and a
//   redraw marks the ones it draws again.
// - `latest(kind)`: the reply of a request that a newer one of its kind has replaced is stale.
// - `movedOn(read, ...)`: the view has moved on since the request was sent (another thing chosen, another account).
// - `inTurn(key, task)`: choices that replace one another go one after another; with `replaces`, one still waiting
//   when a newer one comes is dropped, so the last one stands.
// A task names its thing when it starts and uses that name after every `await`, never the page's state read again.

const running = new Map();
let guarding = false;

const BUSY = '[data-busy]';

function busyBox(node) {
  for (let box = node?.closest?.(BUSY); box; box = box.parentElement?.closest(BUSY))
    if (running.has(box.getAttribute('data-busy'))) return box;
  return null;
}

function guard() {
  if (guarding || typeof document === 'undefined') return;
  guarding = true;
  const swallow = (event) => {
    if (event.type === 'keydown' && (event.key !== 'Enter' || event.isComposing)) return;
    if (!busyBox(event.target)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
  };
  for (const type of ['click', 'dblclick', 'submit', 'keydown']) document.addEventListener(type, swallow, true);
}

/** Sets `aria-busy` on every control and box in `root` (and `root` itself) whose `data-busy` names a running task. */
export function markBusy(root = typeof document === 'undefined' ? null : document) {
  if (!root?.querySelectorAll) return;
  const boxes = [...root.querySelectorAll(BUSY)];
  if (root.matches?.(BUSY)) boxes.push(root);
  for (const box of boxes) {
    const busy = running.has(box.getAttribute('data-busy'));
    if (busy) box.setAttribute('aria-busy', 'true');
    else box.removeAttribute('aria-busy');
  }
}

/** True while a task of `key` is on its way. */
export const isBusy = (key) => running.has(key);

/**
 * Runs `task` for `key` unless one of the same key is still on its way; resolves to the task's result, and at once
 * to undefined for a press taken while busy. Everything the press does belongs inside the task, after its reply.
 */
export function once(key, task) {
  guard();
  if (running.has(key)) return Promise.resolve(undefined);
  const run = Promise.resolve().then(task);
  running.set(key, run);
  markBusy();
  const done = () => {
    if (running.get(key) === run) running.delete(key);
    markBusy();
  };
  run.then(done, done);
  return run;
}

const generations = new Map();

/**
 * Notes a new request of `kind`; the function given back says whether its reply is stale: a newer request of the
 * kind was noted since, or `dropReplies(kind)` was called.
 */
export function latest(kind) {
  const mine = (generations.get(kind) ?? 0) + 1;
  generations.set(kind, mine);
  return () => generations.get(kind) !== mine;
}

/** Makes the replies of every request of `kind` on its way stale: its view was opened anew. */
export function dropReplies(kind) {
  generations.set(kind, (generations.get(kind) ?? 0) + 1);
}

/** Reads what the view shows now; the function given back is true once any of the reads gives another value. */
export function movedOn(...reads) {
  const then = reads.map((read) => read());
  return () => reads.some((read, i) => !Object.is(read(), then[i]));
}

const turns = new Map();

/**
 * Runs `task(replaced)` after every earlier task of `key` has ended, failed ones included; `replaced()` is true once
 * a newer task of the key came. With `replaces`, a task that had to wait and is replaced before its turn is dropped
 * and resolves to undefined: the last choice stands.
 */
export function inTurn(key, task, { replaces = false } = {}) {
  const waits = turns.has(key);
  const turn = turns.get(key) ?? { tail: Promise.resolve(), count: 0 };
  turns.set(key, turn);
  const mine = ++turn.count;
  const replaced = () => turn.count !== mine;
  const run = turn.tail.then(() => (waits && replaces && replaced() ? undefined : task(replaced)));
  const done = () => {
    if (!replaced()) turns.delete(key);
  };
  turn.tail = run.then(done, done);
  return run;
}

/** True while a task of `key` runs or waits for its turn. */
export const inTurnBusy = (key) => turns.has(key);

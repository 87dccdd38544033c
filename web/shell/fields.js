// What the player has typed outlives a redraw of the same view, and only that. A page draws itself anew from every
// snapshot, which replaces its fields; `render` notes the fields that the player has edited and the one in focus, and
// puts their values, focus, caret and scroll back into the fields of the same key in the new markup. The key names
// the thing that a field edits (`data-edits` on the boxes around it: a profile, a message, a conversation), so the
// field of another thing shown in the same place never takes the edit. A field counts as edited from its input event
// until a redraw draws the same value, a save that sent it has its reply (`sentFields`), the page sets the field
// itself, or its view is opened anew (`forgetEdits`). A choice (a switch, a list, a slider) acts as it changes, so its
// edit ends with its change event, unless it waits for a Save button (`data-until-save` on the field or around it).

const FIELDS = 'input:not([type="file"]), textarea, select, [contenteditable]:not([contenteditable="false"])';
// Attributes that the language layer rewrites after a draw, so they cannot tell a field.
const UNSTABLE = new Set(['data-tip', 'data-no-i18n']);

// A field's edit, which moves on to the field that takes its place.
const edits = new WeakMap();
let count = 0;
let listening = false;

const TEXTS = new Set(['', 'text', 'search', 'email', 'url', 'tel', 'password', 'number']);
const isText = (el) =>
  el instanceof HTMLTextAreaElement ||
  (el instanceof HTMLInputElement ? TEXTS.has(el.getAttribute('type') ?? '') : isHost(el));

function listen() {
  if (listening || typeof document === 'undefined') return;
  listening = true;
  document.addEventListener(
    'input',
    (event) => {
      const field = event.target;
      if (!(field instanceof Element) || !field.matches(FIELDS)) return;
      const edit = edits.get(field) ?? {};
      edit.at = ++count;
      edit.open = true;
      edit.value = shownValue(field);
      edits.set(field, edit);
    },
    true,
  );
  document.addEventListener(
    'change',
    (event) => {
      const field = event.target;
      if (!(field instanceof Element) || isText(field) || field.closest('[data-until-save]')) return;
      const edit = edits.get(field);
      if (edit) edit.open = false;
    },
    true,
  );
}

const isHost = (el) =>
  !(el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement);
const isChoice = (el) => el instanceof HTMLInputElement && (el.type === 'checkbox' || el.type === 'radio');

function shownValue(el) {
  if (isChoice(el)) return String(el.checked);
  if (el instanceof HTMLSelectElement && el.multiple) return [...el.selectedOptions].map((o) => o.value).join('\n');
  return isHost(el) ? el.textContent : el.value;
}

function identity(node) {
  let text = '';
  for (const { name, value } of node.attributes)
    if (name === 'name' || (name.startsWith('data-') && !UNSTABLE.has(name))) text += `[${name}=${value}]`;
  return text;
}

// The things that the boxes around the field edit, outermost first.
function thingOf(field) {
  let thing = '';
  for (let node = field.closest('[data-edits]'); node; node = node.parentElement?.closest('[data-edits]'))
    thing = `${node.getAttribute('data-edits')}/${thing}`;
  return thing;
}

// The thing the field edits, and the field's id or what tells it apart within its nearest ancestor with an id or a
// thing: its name and data attributes and theirs, and the value of a choice, whose group shares one name. The box of
// a thing ends the walk, as its other data attributes may follow the thing's state.
function keyOf(field, root) {
  let key = `${thingOf(field)}${field.tagName}:${field.getAttribute('type') ?? ''}`;
  if (field.id) return `${key}#${field.id}`;
  key += identity(field);
  if (isChoice(field)) key += `=${field.getAttribute('value') ?? ''}`;
  for (let node = field.parentElement; node && node !== root; node = node.parentElement) {
    if (node.id) return `${key}<#${node.id}`;
    if (node.hasAttribute('data-edits')) return key;
    const own = identity(node);
    if (own) key += `<${own}`;
  }
  return key;
}

function selectionOf(field) {
  if (isHost(field)) {
    const range = getSelection();
    if (!range?.anchorNode || !field.contains(range.anchorNode) || !field.contains(range.focusNode)) return null;
    return [range.anchorNode, range.anchorOffset, range.focusNode, range.focusOffset];
  }
  try {
    return field.selectionStart === null ? null : [field.selectionStart, field.selectionEnd, field.selectionDirection];
  } catch {
    return null;
  }
}

// The scroll of the focused field and of each box around it up to the target, by how far up it lies.
function scrollsOf(field, target) {
  const scrolls = [];
  for (let node = field, up = 0; node && node !== target; node = node.parentElement, up++)
    if (node.scrollTop || node.scrollLeft)
      scrolls.push([up, node.tagName, node.className, node.scrollTop, node.scrollLeft]);
  return scrolls;
}

function note(target) {
  const focused = document.activeElement;
  const kept = [];
  for (const field of target.querySelectorAll(FIELDS)) {
    const edit = edits.get(field);
    // A field that no longer shows what was typed into it was set by the page, which shows the state there again.
    if (edit?.open && shownValue(field) !== edit.value) edit.open = false;
    const isFocused = field === focused;
    if (!edit?.open && !isFocused) continue;
    kept.push({
      key: keyOf(field, target),
      field,
      edit: edit?.open ? edit : null,
      value: shownValue(field),
      focused: isFocused,
      selection: isFocused ? selectionOf(field) : null,
      scrolls: isFocused
        ? scrollsOf(field, target)
        : [[0, field.tagName, field.className, field.scrollTop, field.scrollLeft]],
    });
  }
  return kept;
}

function putBack(old, field) {
  if (isChoice(field)) field.checked = old.checked;
  else if (old instanceof HTMLSelectElement && old.multiple)
    for (const option of field.options)
      option.selected = [...old.selectedOptions].some((o) => o.value === option.value);
  else if (isHost(field)) field.replaceChildren(...old.childNodes);
  else field.value = old.value;
}

function restore(target, kept) {
  const fresh = new Map();
  for (const field of target.querySelectorAll(FIELDS)) {
    const key = keyOf(field, target);
    fresh.set(key, fresh.has(key) ? null : field);
  }
  for (const one of kept) {
    const field = fresh.get(one.key);
    if (!field) continue;
    // A field drawn with what the player typed shows the new state: the save has gone through.
    if (one.edit && shownValue(field) !== one.value) {
      putBack(one.field, field);
      edits.set(field, one.edit);
    }
    if (one.focused) focusAgain(one, field);
    for (const [up, tag, className, top, left] of one.scrolls) {
      let node = field;
      for (let i = 0; i < up && node; i++) node = node.parentElement;
      if (node?.tagName !== tag || node.className !== className) continue;
      node.scrollTop = top;
      node.scrollLeft = left;
    }
  }
}

function focusAgain(one, field) {
  field.focus({ preventScroll: true });
  const at = one.selection;
  if (!at || shownValue(field) !== one.value) return;
  if (isHost(field)) getSelection()?.setBaseAndExtent(...at);
  else {
    try {
      field.setSelectionRange(...at);
    } catch {}
  }
}

/** Replaces the target's children with the nodes while keeping its edited and focused fields (see above). */
export function replaceKeepingFields(target, nodes) {
  listen();
  const kept = note(target);
  target.replaceChildren(nodes);
  if (kept.length) restore(target, kept);
}

/**
 * Ends the edits of the fields in `root` (or of `root`, a field), so that the next redraw shows the state in them:
 * their view is opened anew (the page shown again, an import, a setting changed elsewhere). The caller draws.
 */
export function forgetEdits(root) {
  if (!root) return;
  for (const field of root.matches?.(FIELDS) ? [root] : root.querySelectorAll(FIELDS)) {
    const edit = edits.get(field);
    if (edit) edit.open = false;
  }
}

/**
 * Notes the edits of the fields that a save reads; the returned function, called once the save has been taken,
 * lets the next redraw show the new state in each of them that the player has not edited again since.
 */
export function sentFields(fields) {
  const sent = [];
  for (const field of fields) {
    const edit = field && edits.get(field);
    if (edit?.open) sent.push([edit, edit.at]);
  }
  return () => {
    for (const [edit, at] of sent) if (edit.at === at) edit.open = false;
  };
}

// What the chat page knows, shared by its views: the chat state, the last sync and the open conversation, with the
// lookups and the message text that every view draws.

import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { currentPage, S } from '#shell/state.js';
import { $, agoText, pick } from '#shell/util.js';
import { emojiName, segments, statusDot, whereText } from './rules.js';

export const chat = {
  state: null,
  sync: null,
  tab: 'chats',
  search: '',
  open: '',
  messages: [],
  loading: false,
  historyError: '',
  highestEvent: 0,
  markedUnread: '',
  editing: null,
  deleting: 0,
  newLine: new Map(),
  live: false,
  typing: [],
};

// What was typed and not yet sent, by conversation: each composer starts with its own. A draft may reply to a
// message, which goes with it until it is sent.
export const drafts = new Map();
export const replies = new Map();

/**
 * Sends the draft `text` of `conv` with the message it replies to. The composers of the conversation are busy until
 * the backend has it, and the text and the reply stay its draft until then: a refusal (told) loses nothing, and a
 * second press sends nothing. Resolves to the reply, else to undefined.
 */
export function sendDraft(conv, text) {
  return once(`send:${conv}`, async () => {
    const reply = replies.get(conv);
    try {
      const answer = await call('chat', 'send', reply ? { conv, text, reply: reply.id } : { conv, text });
      // What was typed or chosen meanwhile is a new draft, and stays.
      if (drafts.get(conv)?.trim() === text) drafts.delete(conv);
      if (replies.get(conv) === reply) replies.delete(conv);
      return answer ?? {};
    } catch (error) {
      toast(error.message, 'error');
    }
  });
}

export const root = () => $('#page-chat > .page-body');
export const visible = () => currentPage === 'chat';
export const selfUuid = () => chat.sync?.self?.uuid ?? chat.state?.uuid ?? '';
export const hasBackend = () => !!(chat.state?.backendUrl ?? S?.backendUrl);
export const conversation = (conv) => (chat.sync?.conversations ?? []).find((item) => item.conv === conv);
export const friendByUuid = (uuid) => (chat.sync?.friends ?? []).find((friend) => friend.uuid === uuid);
export const friendByName = (name) =>
  (chat.sync?.friends ?? []).find((friend) => String(friend.name).toLowerCase() === String(name).toLowerCase());
export const isOwn = (message) => !!message?.from?.uuid && message.from.uuid === selfUuid();

export function where(friend) {
  const { text, value } = whereText(friend, agoText);
  return value === undefined
    ? pick(text, GERMAN_WHERE[text] ?? text)
    : pick(text, GERMAN_WHERE[text] ?? text).replace('{}', value);
}

const GERMAN_WHERE = {
  'Last seen {}': 'Zuletzt gesehen {}',
  Offline: 'Offline',
  'On Quarlix': 'Auf Quarlix',
  'On Tesmoor': 'Auf Tesmoor',
  'In the menu': 'Im Menü',
  Singleplayer: 'Einzelspieler',
  'Playing on {}': 'Spielt auf {}',
};

// ---- message text ----

export function messageText(text) {
  return segments(text).map((piece) => {
    if (piece.kind === 'img') {
      const base = String(S?.backendUrl ?? '').replace(/\/+$/, '');
      return base
        ? html`<img class="msg-picture" src="${base}/img/${piece.id}" alt="[picture]" loading="lazy" />`
        : '[picture]';
    }
    if (piece.kind === 'emoji')
      return html`<img class="msg-emoji" src="/emoji/${piece.name}.png" alt="${piece.text}" data-emoji="${piece.text}" />`;
    return piece.text;
  });
}

let itemEmojis = null;
/** The item emojis that the launcher serves, each with its name and the game's English and German names. */
export async function loadItemEmojis() {
  if (itemEmojis) return itemEmojis;
  try {
    const answer = await fetch('/emoji/list.json');
    const list = answer.ok ? await answer.json() : [];
    itemEmojis = Array.isArray(list) ? list.filter((item) => /^[a-z0-9_]{2,32}$/.test(item?.name ?? '')) : [];
  } catch {
    itemEmojis = [];
  }
  for (const word of document.querySelectorAll('.emoji-word')) word.textContent = itemLabel(word.title);
  return itemEmojis;
}

/** The game's name of an item in the page language once the list is known, else the words of its code. */
export function itemLabel(code) {
  const name = String(code).replace(/^:|:$/g, '');
  const item = itemEmojis?.find((entry) => entry.name === name);
  return item ? pick(item.label, item.de || item.label) : emojiName(code);
}

// Without the game's pictures an item emoji reads as its name in a small tag; the code stays its tip and copy.
function emojiWord(code) {
  const word = document.createElement('span');
  word.className = 'emoji-word';
  word.textContent = itemLabel(code);
  word.title = code;
  word.dataset.noI18n = '';
  return word;
}

// A missing item picture goes back to the text it stood for, and a head that cannot be had shows the mark. A head
// keeps the address it was drawn for in `data-head`, by which a redraw finds it again.
export function mendEmojis(scope) {
  for (const image of scope.querySelectorAll('img[data-head]')) {
    if (image.dataset.head) continue;
    image.dataset.head = image.getAttribute('src') ?? '';
    const fallback = () => image.setAttribute('src', 'brand/mirn-mark-64.png');
    if (image.complete && image.naturalWidth === 0) fallback();
    else image.addEventListener('error', fallback, { once: true });
  }
  if (!itemEmojis && scope.querySelector('img.msg-emoji')) loadItemEmojis();
  for (const image of scope.querySelectorAll('img.msg-emoji')) {
    const fallback = () => image.replaceWith(emojiWord(image.dataset.emoji ?? ''));
    if (image.complete && image.naturalWidth === 0) fallback();
    else image.addEventListener('error', fallback, { once: true });
  }
}

const headKey = (image, address) => `${image.className}|${address}`;

/**
 * Fills `target` with markup and puts back the heads that it showed already. A new picture of the same player
 * loads again: it blinks, and while syncs redraw faster than the head service answers it never shows at all.
 */
export function renderKeepingHeads(target, markup) {
  if (!target) return;
  const shown = new Map();
  for (const image of target.querySelectorAll('img[data-head]')) {
    const key = headKey(image, image.dataset.head || image.getAttribute('src'));
    shown.set(key, [...(shown.get(key) ?? []), image]);
  }
  render(target, markup);
  for (const image of target.querySelectorAll('img[data-head]')) {
    const kept = shown.get(headKey(image, image.getAttribute('src')))?.shift();
    if (kept) image.replaceWith(kept);
  }
  mendEmojis(target);
}

export const dot = (friend) => html`<i class="presence ${statusDot(friend)}"></i>`;

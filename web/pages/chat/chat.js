// The chat page: the login card, the lists of chats, friends and requests, one open conversation with its tools,
// the friends online, and the notifications, badges and status pill that follow the chat sync. Nothing is kept
// here: the program syncs, and the page draws what arrives.

import { notify, toast } from '#shell/feedback.js';
import { html } from '#shell/html.js';
import { go, registerLoader } from '#shell/navigation.js';
import { inTurn, latest, movedOn, once } from '#shell/requests.js';
import { call, on } from '#shell/rpc.js';
import { actions, registerRenderer } from '#shell/start.js';
import { S } from '#shell/state.js';
import { emptyState } from '#shell/states.js';
import { $, head, icon, pick } from '#shell/util.js';
import { canDelete, mainMarkup, typingText } from './conversation.js';
import { closePop, openMessageMenu, openPicker } from './popovers.js';
import {
  badgeText,
  cut,
  eventNote,
  isMinecraftName,
  joinable,
  nextStatus,
  previewText,
  sortedFriends,
  statusLabel,
  toggledReactions,
  unreadTotal,
} from './rules.js';
import {
  chat,
  conversation,
  dot,
  drafts,
  friendByName,
  friendByUuid,
  hasBackend,
  isOwn,
  itemLabel,
  loadItemEmojis,
  renderKeepingHeads,
  replies,
  root,
  selfUuid,
  sendDraft,
  visible,
  where,
} from './store.js';

// ---- lists ----

function previewOf(conv) {
  const last = conv.last;
  if (!last) return pick('No messages yet', 'Noch keine Nachrichten');
  if (last.deleted) return pick('Message deleted', 'Nachricht gelöscht');
  const own = last.from?.uuid === selfUuid() ? pick('You: ', 'Du: ') : '';
  return `${own}${cut(previewText(last.text, itemLabel), 60)}`;
}

function conversationRow(conv) {
  const group = conv.type === 'group';
  const friend = conv.other ? friendByUuid(conv.other.uuid) : null;
  const unread = Number(conv.unread) || 0;
  return html`<button class="list-row chat-row ${conv.conv === chat.open ? 'active' : ''}" data-act="open" data-conv="${conv.conv}">
    <span class="chat-head">${group ? html`<img src="brand/mirn-mark-64.png" alt="" />` : html`<img src="${head(conv.other?.name ?? conv.title, 40)}" alt="" data-head />`}${friend ? dot(friend) : ''}</span>
    <span class="chat-row-text"><b data-no-i18n>${conv.title}</b><span class="muted" data-no-i18n>${previewOf(conv)}</span></span>
    ${unread ? html`<span class="badge">${badgeText(unread)}</span>` : ''}
  </button>`;
}

function friendRow(friend) {
  return html`<div class="list-row chat-row">
    <span class="chat-head"><img src="${head(friend.name, 40)}" alt="" data-head />${dot(friend)}</span>
    <span class="chat-row-text"><b data-no-i18n>${friend.name}</b><span class="muted" data-no-i18n>${where(friend)}</span></span>
    <span class="chat-row-tools">
      <button class="btn small" data-act="message" data-name="${friend.name}">${icon('chat')}<span>Message</span></button>
      ${joinable(friend) ? html`<button class="btn small play" data-launch="quarlix" data-join="${friend.server}">Join</button>` : ''}
      <button class="btn small ghost" data-act="friend" data-kind="remove" data-name="${friend.name}" data-busy="friend:${friend.name}" aria-label="Remove friend" data-tip="Remove friend">${icon('x')}</button>
    </span>
  </div>`;
}

function requestRows() {
  const incoming = chat.sync?.incoming ?? [];
  const outgoing = chat.sync?.outgoing ?? [];
  if (!incoming.length && !outgoing.length) return emptyState({ name: 'users', title: 'No open requests' });
  return html`${incoming.map(
    (request) => html`<div class="list-row chat-row">
      <span class="chat-head"><img src="${head(request.name, 40)}" alt="" data-head /></span>
      <span class="chat-row-text"><b data-no-i18n>${request.name}</b><span class="muted">Wants to be your friend</span></span>
      <span class="chat-row-tools" data-busy="friend:${request.name}">
        <button class="btn small accent" data-act="friend" data-kind="accept" data-name="${request.name}">Accept</button>
        <button class="btn small" data-act="friend" data-kind="deny" data-name="${request.name}">Deny</button>
      </span>
    </div>`,
  )}${outgoing.map(
    (request) => html`<div class="list-row chat-row">
      <span class="chat-head"><img src="${head(request.name, 40)}" alt="" data-head /></span>
      <span class="chat-row-text"><b data-no-i18n>${request.name}</b><span class="muted">Request sent</span></span>
      <span class="chat-row-tools"><button class="btn small" data-act="friend" data-kind="cancel" data-name="${request.name}" data-busy="friend:${request.name}" data-no-i18n>${pick('Cancel', 'Zurückziehen')}</button></span>
    </div>`,
  )}`;
}

const matches = (text) =>
  !chat.search ||
  String(text ?? '')
    .toLowerCase()
    .includes(chat.search.toLowerCase());

function listMarkup() {
  if (chat.tab === 'friends') {
    const friends = sortedFriends(chat.sync?.friends).filter((friend) => matches(friend.name));
    return friends.length
      ? friends.map(friendRow)
      : emptyState({
          name: 'users',
          title: 'No friends yet',
          text: 'Type a name above and press Enter to send a request',
        });
  }
  if (chat.tab === 'requests') return requestRows();
  const convs = (chat.sync?.conversations ?? []).filter((conv) => matches(conv.title));
  return convs.length
    ? convs.map(conversationRow)
    : emptyState({ name: 'chat', title: 'No chats yet', text: "Type a friend's name above and press Enter" });
}

function sideMarkup() {
  const incoming = chat.sync?.incoming?.length ?? 0;
  const tab = (name, label, count = 0) =>
    html`<button class="tab ${chat.tab === name ? 'active' : ''}" data-act="tab" data-tab="${name}" aria-pressed="${chat.tab === name}">${label}${
      count ? html` <span class="badge">${badgeText(count)}</span>` : ''
    }</button>`;
  return html`<div class="tabs chat-tabs">${tab('chats', 'Chats')}${tab('friends', 'Friends')}${tab('requests', 'Requests', incoming)}</div>
    <label class="chat-search">${icon('search')}<input class="input" id="chatSearch" maxlength="32" placeholder="Search or add" value="${chat.search}" data-busy="friend:add" /></label>
    <div class="chat-list" id="chatList">${listMarkup()}</div>`;
}

function onlineMarkup() {
  const friends = sortedFriends(chat.sync?.friends);
  const online = friends.filter((friend) => friend.online).length;
  return html`<h3 class="section-title">Online <span class="muted">${online} / ${friends.length}</span></h3>
    <div class="chat-online-list">${friends.map(
      (
        friend,
      ) => html`<button class="list-row chat-row ${friend.online ? '' : 'dim'}" data-act="message" data-name="${friend.name}">
        <span class="chat-head"><img src="${head(friend.name, 32)}" alt="" data-head />${dot(friend)}</span>
        <span class="chat-row-text"><b data-no-i18n>${friend.name}</b><span class="muted" data-no-i18n>${where(friend)}</span></span>
      </button>`,
    )}</div>`;
}

// ---- whole page ----

function loginMarkup() {
  return html`<section class="card chat-login">
    <img class="chat-login-mark" src="brand/mirn-mark-64.png" alt="" width="56" height="56" />
    <h2>Chat with your friends</h2>
    <p class="muted">The same chat as in the Mirn Client. It connects by itself: start the Mirn Client once with Play - the game checks your Microsoft account with Mojang and the launcher takes that login over.</p>
    <div class="chat-login-actions">
      <button class="btn play accent" data-launch="quarlix">Start Mirn to connect</button>
      <button class="btn" data-act="auto" data-busy="chat:connect">${icon('refresh')}<span>Connect automatically</span></button>
    </div>
    <p class="chat-pair-line">or type <b>/zorvapp</b> in game and enter the code:</p>
    <form class="chat-pair" id="chatPair" data-busy="chat:connect">
      <input class="input" id="chatCode" maxlength="7" placeholder="000000" inputmode="numeric" autocomplete="off" />
      <button class="btn accent" type="submit">Connect</button>
    </form>
  </section>`;
}

function pageMarkup() {
  if (!hasBackend()) {
    return emptyState({
      name: 'chat',
      title: 'Chat is not available',
      text: 'This launcher has no community server to chat through.',
    });
  }
  if (!chat.state?.loggedIn) return loginMarkup();
  const name = chat.state.name || chat.sync?.self?.name;
  return html`<div class="chat-bar">
      <span class="muted">${name ? html`${pick('as', 'als')} <b data-no-i18n>${name}</b>` : pick('as you', 'als du')}</span>
      ${chat.sync?.offline ? html`<span class="chip small warn">${icon('offline')}<span>Offline - showing saved data</span></span>` : ''}
      <button class="btn small ghost" data-act="logout" data-busy="chat:logout">${icon('logout')}<span>Disconnect</span></button>
    </div>
    <div class="chat-layout">
      <aside class="card chat-side" id="chatSide">${sideMarkup()}</aside>
      <section class="card chat-main" id="chatMain">${mainMarkup()}</section>
      <aside class="card chat-online" id="chatOnline">${onlineMarkup()}</aside>
    </div>`;
}

function scrollToEnd() {
  const box = $('#chatMessages');
  if (!box) return;
  const line = $('#chatNewLine');
  if (line) line.scrollIntoView({ block: 'center' });
  else box.scrollTop = box.scrollHeight;
}

// What was typed into the composer and the edit box is kept by the shell across these redraws, each for its own
// conversation or message.
function renderChat() {
  const body = root();
  if (!body) return;
  renderKeepingHeads(body, pageMarkup());
  if (chat.editing) $('#chatEdit')?.focus();
  scrollToEnd();
  paintBadges();
}

function renderMain() {
  const main = $('#chatMain');
  if (!main) return renderChat();
  renderKeepingHeads(main, mainMarkup());
  if (chat.editing) $('#chatEdit')?.focus();
  scrollToEnd();
}

function renderLists() {
  const side = $('#chatSide');
  if (!side) return renderChat();
  const list = $('#chatList');
  if (list && $('#chatSearch') === document.activeElement) renderKeepingHeads(list, listMarkup());
  else renderKeepingHeads(side, sideMarkup());
  renderKeepingHeads($('#chatOnline'), onlineMarkup());
}

// ---- badges and the status pill ----

function paintBadges() {
  const total = chat.state?.loggedIn ? unreadTotal(chat.sync) : 0;
  for (const id of ['#chatCount', '#tbFriendsBadge']) {
    const badge = $(id);
    if (!badge) continue;
    badge.textContent = badgeText(total);
    badge.hidden = !total;
  }
}

const PILL_DOT = { ONLINE: 'on', AFK: 'afk', DO_NOT_DISTURB: 'dnd', OFFLINE: '' };

function paintPill() {
  const pill = $('#statusPill');
  if (!pill) return;
  const status = S?.config?.onlineStatus || 'ONLINE';
  pill.hidden = !S?.account && !chat.state?.loggedIn;
  pill.dataset.status = status;
  pill.querySelector('.dot')?.setAttribute('class', `dot ${PILL_DOT[status] ?? 'on'}`);
  const label = $('#statusLabel');
  if (label) label.textContent = statusLabel(status);
  pill.setAttribute('role', 'button');
  pill.setAttribute('tabindex', '0');
}

/**
 * The next status, asked of the core; resolves once the pill shows what the core answered. Each press steps on from
 * the status that the one before it left.
 */
export function cycleStatus() {
  return inTurn('chat:status', async () => {
    const next = nextStatus(S?.config?.onlineStatus || 'ONLINE');
    try {
      const status = await call('setStatus', next);
      if (S?.config) S.config.onlineStatus = status;
      paintPill();
    } catch (error) {
      toast(error.message, 'error');
    }
  });
}

// ---- actions ----

// The chat state comes from the last request that asks or changes it: a state read before a sign-out or a
// connect answered would undo it on the page.
async function refreshChatState() {
  const stale = latest('chat:state');
  let state;
  try {
    state = await call('chatState');
  } catch {
    state = S?.chat ?? null;
  }
  if (stale()) return;
  chat.state = state;
  renderChat();
}

function forgetChat() {
  chat.sync = null;
  chat.open = '';
  chat.messages = [];
  chat.live = false;
  chat.editing = null;
  replies.clear();
}

function connect(method, ...args) {
  return once('chat:connect', async () => {
    latest('chat:state');
    try {
      chat.state = await call(method, ...args);
      toast(`${pick('Connected as', 'Verbunden als')} ${chat.state.name || selfUuid()}`);
    } catch (error) {
      toast(error.message, 'error');
    }
    renderChat();
  });
}

function logout() {
  return once('chat:logout', async () => {
    latest('chat:state');
    try {
      chat.state = await call('chatLogout');
    } catch {
      chat.state = { loggedIn: false, backendUrl: S?.backendUrl ?? '' };
    }
    forgetChat();
    renderChat();
  });
}

async function openConversation(conv) {
  if (!conv) return;
  // Only the last one opened draws its history, also when it is the same conversation again.
  const stale = latest('chat:history');
  chat.open = conv;
  chat.editing = null;
  chat.markedUnread = chat.markedUnread === conv ? '' : chat.markedUnread;
  chat.messages = [];
  chat.loading = true;
  chat.historyError = '';
  renderChat();
  try {
    const reply = await call('chat', 'history', { conv });
    if (stale()) return;
    chat.messages = Array.isArray(reply?.messages) ? reply.messages : [];
    placeNewLine(conversation(conv));
  } catch (error) {
    if (stale()) return;
    chat.historyError = error.message;
  }
  chat.loading = false;
  const found = conversation(conv);
  if (found) found.unread = 0;
  call('chat', 'read', { conv }).catch(() => {});
  renderChat();
}

function placeNewLine(conv) {
  const unread = Number(conv?.unread) || 0;
  if (!unread || chat.newLine.has(conv.conv)) return;
  const tail = chat.messages.slice(-unread);
  const first = tail.find((message) => !isOwn(message));
  if (first) chat.newLine.set(conv.conv, first.id);
}

// The conversation opens once its reply is there, unless the player chose another one or another chat meanwhile.
async function openChatWith(name) {
  go('chat');
  const stale = latest('chat:open');
  const moved = movedOn(
    () => chat.open,
    () => chat.state?.loggedIn,
  );
  try {
    const reply = await call('chat', 'open', { name });
    const conv = reply?.conversation;
    if (!conv?.conv || stale() || moved()) return;
    if (chat.sync && !conversation(conv.conv)) chat.sync.conversations = [...(chat.sync.conversations ?? []), conv];
    await openConversation(conv.conv);
  } catch (error) {
    if (!stale()) toast(error.message, 'error');
  }
}

/** A request about one player, once at a time for them; resolves to true once the backend has taken it. */
function friendAction(kind, name, key = `friend:${name}`) {
  return once(key, async () => {
    try {
      await call('chat', `friends/${kind}`, { name });
      if (kind === 'add')
        toast(`${pick('Friend request sent to', 'Freundschaftsanfrage an')} ${name}${pick('', ' gesendet')}`);
      if (kind === 'accept') toast(pick(`You are now friends with ${name}`, `Du bist jetzt mit ${name} befreundet`));
      if (kind === 'remove') toast(pick('Removed', 'Entfernt'));
      return true;
    } catch (error) {
      toast(error.message, 'error');
      return false;
    }
  });
}

async function send(conv, text) {
  chat.newLine.delete(conv);
  const sent = await sendDraft(conv, text);
  if (!sent) return;
  if (sent.msg && chat.open === conv && !chat.messages.some((message) => message.id === sent.msg.id))
    chat.messages.push(sent.msg);
  // Emptied by the page, which ends the edit; what was typed meanwhile stays.
  const input = $('#chatInput');
  if (input && chat.open === conv && input.value.trim() === text) input.value = '';
  if (chat.open === conv) renderMain();
}

const messageById = (id) => chat.messages.find((message) => message.id === Number(id));

// Shown at once, put back when the backend refuses; resolves to the reply, or null for a refusal.
async function optimistic(message, change, request) {
  const before = structuredClone(message);
  change(message);
  renderMain();
  try {
    return (await request()) ?? {};
  } catch (error) {
    Object.assign(message, before);
    for (const key of Object.keys(message)) if (!(key in before)) delete message[key];
    renderMain();
    toast(error.message, 'error');
    return null;
  }
}

// Each press toggles what the press before it left, so they go one after another.
function react(id, emoji) {
  const conv = chat.open;
  return inTurn(`chat:react:${conv}:${id}`, async () => {
    const message = chat.open === conv ? messageById(id) : null;
    if (!message) return;
    const on = !(message.reactions?.[emoji] ?? []).includes(selfUuid());
    const reply = await optimistic(
      message,
      (shown) => {
        shown.reactions = toggledReactions(shown.reactions, emoji, selfUuid());
      },
      () => call('chat', 'msg/react', { conv, id: message.id, emoji, on }),
    );
    if (reply?.reactions) {
      message.reactions = reply.reactions;
      if (chat.open === conv) renderMain();
    }
  });
}

async function saveEdit(id, text) {
  const message = messageById(id);
  const conv = chat.open;
  chat.editing = null;
  const trimmed = text.trim();
  if (!message || !trimmed || trimmed === message.text) return renderMain();
  const saved = await optimistic(
    message,
    (shown) => {
      shown.text = trimmed;
      shown.edited = Date.now();
    },
    () => call('chat', 'msg/edit', { conv, id: message.id, text: trimmed }),
  );
  // A refused edit opens again with what was typed, while its message shows and nothing else is being edited.
  if (saved || chat.open !== conv || chat.editing || messageById(id) !== message) return;
  chat.editing = message.id;
  renderMain();
  const field = $('#chatEdit');
  if (!field) return;
  field.value = text;
  field.dispatchEvent(new Event('input', { bubbles: true }));
}

async function remove(id) {
  const message = messageById(id);
  if (!message) return;
  if (chat.deleting !== message.id) {
    chat.deleting = message.id;
    return renderMain();
  }
  chat.deleting = 0;
  const conv = chat.open;
  await optimistic(
    message,
    (shown) => {
      shown.text = '';
      shown.deleted = true;
      shown.reactions = {};
    },
    () => call('chat', 'msg/delete', { conv, id: message.id }),
  );
}

function markUnread(id) {
  const index = chat.messages.findIndex((message) => message.id === Number(id));
  if (index < 0) return;
  const conv = chat.open;
  const from = chat.messages[index].id;
  const unread = Math.max(1, chat.messages.length - index);
  return once(`chat:unread:${conv}`, async () => {
    try {
      await call('chat', 'unread', { conv, id: from });
      chat.markedUnread = conv;
      const found = conversation(conv);
      if (found) found.unread = unread;
      chat.newLine.set(conv, from);
      renderChat();
      toast(pick('Marked as unread', 'Als ungelesen markiert'));
    } catch (error) {
      toast(error.message, 'error');
    }
  });
}

// The name stays in the field until the backend has the request: a refusal loses nothing.
async function searchEnter(text) {
  const name = text.trim();
  if (!isMinecraftName(name)) return;
  const friend = friendByName(name);
  if (friend) return openChatWith(friend.name);
  if (!(await friendAction('add', name, 'friend:add'))) return;
  if (chat.search.trim() !== name) return;
  chat.search = '';
  const field = $('#chatSearch');
  if (field) field.value = '';
  if (visible()) renderLists();
}

function lastEditable() {
  return [...chat.messages].reverse().find((message) => isOwn(message) && message.id > 0 && !message.deleted);
}

function insertIntoInput(piece) {
  const input = $('#chatInput');
  if (!input) return;
  const at = input.selectionStart ?? input.value.length;
  input.value = `${input.value.slice(0, at)}${piece}${input.value.slice(input.selectionEnd ?? at)}`.slice(0, 500);
  // As typed: the draft and a redraw keep it.
  input.dispatchEvent(new Event('input', { bubbles: true }));
  input.focus();
}

async function menuChoice(message, choice) {
  if (choice === 'copy') {
    try {
      await navigator.clipboard.writeText(message.text ?? '');
      toast(pick('Copied', 'Kopiert'));
    } catch {
      toast(pick('Could not copy', 'Kopieren ging nicht'), 'error');
    }
  } else if (choice === 'reply') {
    replies.set(chat.open, message);
    renderMain();
    $('#chatInput')?.focus();
  } else if (choice === 'edit') {
    chat.editing = message.id;
    renderMain();
  } else if (choice === 'delete') {
    // The menu asked twice already.
    chat.deleting = message.id;
    remove(message.id);
  }
}

function wire() {
  const body = root();
  if (!body) return;
  body.addEventListener('click', (event) => {
    const target = event.target.closest('[data-act]');
    if (!target || !body.contains(target)) return;
    const { act, id, name } = target.dataset;
    if (act !== 'delete') chat.deleting = 0;
    if (act === 'picker') return openPicker(target, insertIntoInput, true);
    if (act === 'more') return openPicker(target, (symbol) => react(id, symbol), false);
    if (act === 'tab') {
      chat.tab = target.dataset.tab;
      renderLists();
    } else if (act === 'open') openConversation(target.dataset.conv);
    else if (act === 'message') openChatWith(name);
    else if (act === 'friend') friendAction(target.dataset.kind, name);
    else if (act === 'auto') connect('chatAuto');
    else if (act === 'logout') logout();
    else if (act === 'react') react(id, target.dataset.emoji);
    else if (act === 'reply') {
      const message = messageById(id);
      if (message) replies.set(chat.open, message);
      renderMain();
      $('#chatInput')?.focus();
    } else if (act === 'noreply') {
      replies.delete(chat.open);
      renderMain();
    } else if (act === 'edit') {
      chat.editing = Number(id);
      renderMain();
    } else if (act === 'delete') remove(id);
    else if (act === 'unread') markUnread(id);
    else if (act === 'jump') {
      const shown = $(`#msg-${Number(id)}`);
      shown?.scrollIntoView({ block: 'center' });
      shown?.classList.add('flash');
      setTimeout(() => shown?.classList.remove('flash'), 1200);
    }
  });
  body.addEventListener('contextmenu', (event) => {
    const shown = event.target.closest('.msg');
    const message = shown && messageById(shown.dataset.id);
    if (!message || !(message.id > 0) || message.deleted) return;
    event.preventDefault();
    openMessageMenu(message, event.clientX, event.clientY, {
      canEdit: isOwn(message),
      canDelete: canDelete(message),
      onChoice: (choice) => menuChoice(message, choice),
    });
  });
  // Only the user's scrolling: a redraw or a picture that loads moves the list too.
  body.addEventListener('wheel', closePop, { capture: true, passive: true });
  document.addEventListener('pointerdown', (event) => {
    if (!event.target.closest('#chatPop, [data-act="picker"], [data-act="more"]')) closePop();
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') closePop();
  });
  document.addEventListener('pagechange', closePop);
  body.addEventListener('submit', (event) => {
    event.preventDefault();
    if (event.target.id === 'chatPair') connect('chatPair', $('#chatCode')?.value ?? '');
    if (event.target.id === 'chatCompose') {
      const input = $('#chatInput');
      const text = input?.value.trim() ?? '';
      if (!text || !chat.open) return;
      drafts.set(chat.open, input.value);
      send(chat.open, text);
    }
  });
  body.addEventListener('input', (event) => {
    if (event.target.id === 'chatInput') drafts.set(chat.open, event.target.value);
    if (event.target.id === 'chatSearch') {
      chat.search = event.target.value;
      renderKeepingHeads($('#chatList'), listMarkup());
    }
  });
  body.addEventListener('keydown', (event) => {
    const { id } = event.target;
    if (id === 'chatSearch' && event.key === 'Enter') searchEnter(event.target.value);
    if (id === 'chatInput' && event.key === 'Escape' && replies.has(chat.open)) {
      replies.delete(chat.open);
      renderMain();
    }
    if (id === 'chatInput' && event.key === 'ArrowUp' && !event.target.value) {
      const message = lastEditable();
      if (message) {
        chat.editing = message.id;
        renderMain();
      }
    }
    if (id === 'chatEdit' && event.key === 'Enter') saveEdit(chat.editing, event.target.value);
    if (id === 'chatEdit' && event.key === 'Escape') {
      chat.editing = null;
      renderMain();
    }
  });
  const pill = $('#statusPill');
  pill?.addEventListener('click', cycleStatus);
  pill?.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      cycleStatus();
    }
  });
}

// ---- the sync ----

function notifyMessage(message) {
  const text = `${message.from?.name ?? ''}: ${cut(previewText(message.text, itemLabel), 80)}`;
  notify('chat', text, () => {
    go('chat');
    openConversation(message.conv);
  });
  if (!visible()) window.Theme?.play?.('bubble', 0.8);
}

function notifyEvent(event) {
  const note = eventNote(event);
  if (!note) return;
  notify(
    note.category === 'play' ? 'play' : note.category === 'users' ? 'users' : 'chat',
    { en: note.text, de: note.de ?? note.text },
    () => {
      if (note.address) return actions.launch?.('quarlix', note.address);
      go('chat');
      if (note.tab) {
        chat.tab = note.tab;
        renderChat();
      }
      if (note.conv) openConversation(note.conv);
    },
  );
}

function applyEvent(event) {
  const data = event?.data ?? {};
  const patch = (change) => {
    for (const message of chat.messages)
      if (message.id === data.id && (!data.conv || message.conv === data.conv)) change(message);
    for (const conv of chat.sync?.conversations ?? [])
      if (conv.conv === data.conv && conv.last?.id === data.id) change(conv.last);
  };
  if (event.type === 'msg_edit')
    patch((message) => {
      message.text = data.text;
      message.edited = data.edited || Date.now();
    });
  if (event.type === 'msg_delete')
    patch((message) => {
      message.text = '';
      message.deleted = true;
      message.reactions = {};
    });
  if (event.type === 'msg_react')
    patch((message) => {
      message.reactions = data.reactions ?? {};
    });
}

function onSync(data) {
  if (!data || typeof data !== 'object') return;
  const first = !chat.sync;
  chat.sync = data;
  if (!chat.state?.loggedIn)
    chat.state = { ...(chat.state ?? {}), loggedIn: true, name: data.self?.name, uuid: data.self?.uuid };
  let added = false;
  for (const message of data.messages ?? []) {
    if (message.conv === chat.open) {
      if (!chat.messages.some((shown) => shown.id === message.id)) {
        chat.messages.push(message);
        added = true;
      }
    } else if (chat.live && message.from?.uuid !== selfUuid()) {
      notifyMessage(message);
    }
  }
  if (added && visible() && chat.markedUnread !== chat.open) call('chat', 'read', { conv: chat.open }).catch(() => {});
  const events = data.events ?? [];
  for (const event of events) applyEvent(event);
  for (const event of events) if (chat.live && Number(event.id) > chat.highestEvent) notifyEvent(event);
  chat.highestEvent = Math.max(chat.highestEvent, ...events.map((event) => Number(event.id) || 0));
  if (!data.offline) chat.live = true;
  if (visible() || first) {
    if (!root()?.querySelector('.chat-layout')) renderChat();
    else {
      renderLists();
      // A redraw would throw away the edit being typed; the new messages show once it ends.
      if ((added || events.length) && !chat.editing) renderMain();
      const typing = $('#chatTyping');
      if (typing) typing.textContent = typingText();
    }
  }
  paintBadges();
}

on('chatSync', onSync);
on('chatAuth', (data) => {
  if (data?.loggedIn) return refreshChatState();
  chat.state = { loggedIn: false, backendUrl: chat.state?.backendUrl ?? S?.backendUrl ?? '' };
  forgetChat();
  renderChat();
  toast('Could not reconnect the chat by itself - press Connect', 'error');
});
on('chatError', () => {});
on('settingsChanged', paintPill);

registerLoader('chat', () => {
  if (!chat.state) chat.state = S?.chat ?? null;
  renderChat();
  refreshChatState();
  // The previews name items as the game does once the launcher's list is known.
  loadItemEmojis().then(() => visible() && renderChat());
});
registerRenderer((snapshot) => {
  if (!chat.state || !chat.sync) chat.state = snapshot.chat ?? chat.state;
  paintPill();
  paintBadges();
});
document.addEventListener('langchange', () => visible() && renderChat());
// The start's first sync may arrive before the page listens: showing the chat for a moment asks for a pass at once.
document.addEventListener('launcherready', () => {
  if (!S?.chat?.loggedIn || chat.sync) return;
  call('chatVisible', true)
    .then(() => call('chatVisible', visible()))
    .catch(() => {});
});

wire();

/** What the rest of the page reads of the chat. */
window.Chat = {
  refresh: refreshChatState,
  friends: () => chat.sync?.friends ?? [],
  sync: () => chat.sync,
  loggedIn: () => !!chat.state?.loggedIn,
  autoConnect: () => connect('chatAuto'),
  open: openConversation,
  openChat: openChatWith,
};

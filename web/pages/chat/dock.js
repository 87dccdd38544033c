// The social panel: chats, friends and requests in a panel that slides in over any page, with a small
// conversation view of its own. It draws what the chat page keeps; the program syncs.

import { runningJoin } from '#pages/play/play.js';
import { toast } from '#shell/feedback.js';
import { append, html } from '#shell/html.js';
import { go } from '#shell/navigation.js';
import { latest, movedOn, once } from '#shell/requests.js';
import { call, on } from '#shell/rpc.js';
import { actions } from '#shell/start.js';
import { S } from '#shell/state.js';
import { $, agoShort, head, icon, pick } from '#shell/util.js';
import {
  badgeText,
  cut,
  isCommunityServer,
  isMinecraftName,
  messageTime,
  panelFriends,
  panelWhere,
  previewText,
  withChatTab,
} from './rules.js';
import { drafts, itemLabel, messageText, renderKeepingHeads, replies, sendDraft } from './store.js';

// The panel's composer is shorter than the chat page's, whose drafts it shares: a longer draft shows whole, and is
// sent from here only once it fits.
const LIMIT = 256;

const dock = { open: false, tab: 'chats', search: '', chatTabs: [], current: '', messages: [] };
const sync = () => window.Chat?.sync?.() ?? null;
const selfUuid = () => sync()?.self?.uuid ?? '';
const conversation = (conv) => (sync()?.conversations ?? []).find((item) => item.conv === conv);
const friendOf = (conv) =>
  conv?.other ? (sync()?.friends ?? []).find((friend) => friend.uuid === conv.other.uuid) : null;
const panel = () => $('#socialDock');

function where(friend) {
  const { text, value } = panelWhere(friend, S?.host);
  const german = {
    Offline: 'Offline',
    'Playing on Quarlix': 'Spielt auf Quarlix',
    'Playing on {}': 'Spielt auf {}',
    Away: 'Abwesend',
    'In the launcher': 'Im Launcher',
  }[text];
  return pick(text, german).replace('{}', value ?? '');
}

const dotOf = (friend) =>
  html`<i class="presence ${{ off: '', game: 'on', away: 'afk', on: 'on' }[panelWhere(friend, S?.host).dot]}"></i>`;

function previewOf(conv) {
  const last = conv.last;
  if (!last) return pick('No messages yet', 'Noch keine Nachrichten');
  if (last.deleted) return pick('Message deleted', 'Nachricht gelöscht');
  return `${last.from?.uuid === selfUuid() ? pick('You: ', 'Du: ') : ''}${cut(previewText(last.text, itemLabel), 48)}`;
}

function friendButtons(friend) {
  const server = String(friend.server ?? '');
  return html`${friend.online && server.includes('.') ? html`<button class="btn small" data-dock="join" data-name="${friend.name}">${pick('Join', 'Beitreten')}</button>` : ''}
    ${friend.online ? html`<button class="btn small" data-dock="invite" data-name="${friend.name}" data-busy="dock:send:${friend.name}">${pick('Invite', 'Einladen')}</button>` : ''}
    <button class="btn small" data-dock="message" data-name="${friend.name}">${pick('Message', 'Nachricht')}</button>`;
}

function friendRow(friend) {
  return html`<div class="list-row chat-row ${friend.online ? '' : 'dim'}">
    <span class="chat-head"><img src="${head(friend.name, 32)}" alt="" data-head />${dotOf(friend)}</span>
    <span class="chat-row-text"><b data-no-i18n>${friend.name}</b><span class="muted" data-no-i18n>${where(friend)}</span></span>
    <span class="chat-row-tools">${friendButtons(friend)}</span>
  </div>`;
}

function listMarkup() {
  const data = sync();
  if (!data) {
    return html`<div class="dock-empty"><b>${pick('Chat is not connected', 'Chat ist nicht verbunden')}</b>
      <span class="muted">${pick('Sign in to talk to your friends.', 'Melde dich an, um mit deinen Freunden zu schreiben.')}</span>
      <button class="btn accent" data-dock="connect">${pick('Connect', 'Verbinden')}</button></div>`;
  }
  const text = dock.search.trim().toLowerCase();
  if (dock.tab === 'friends') {
    const friends = panelFriends(data.friends).filter((friend) => String(friend.name).toLowerCase().includes(text));
    const exact = (data.friends ?? []).some((friend) => String(friend.name).toLowerCase() === text);
    const add =
      !exact && isMinecraftName(dock.search.trim(), 3)
        ? html`<button class="list-row chat-row" data-dock="add" data-busy="friend:add">${icon('plus')}<span>${pick('Send a friend request to', 'Freundschaftsanfrage an')} <b data-no-i18n>${dock.search.trim()}</b></span></button>`
        : '';
    if (!friends.length && !add)
      return html`<p class="muted dock-note">${pick('No friends yet', 'Noch keine Freunde')} - ${pick('Type a name above and press Enter to send a request.', 'Tippe oben einen Namen und drück Enter, um eine Anfrage zu senden.')}</p>`;
    const online = friends.filter((friend) => friend.online);
    const offline = friends.filter((friend) => !friend.online);
    return html`${add}${online.length ? html`<h4 class="dock-section">Online ${online.length}</h4>${online.map(friendRow)}` : ''}${
      offline.length ? html`<h4 class="dock-section">Offline ${offline.length}</h4>${offline.map(friendRow)}` : ''
    }`;
  }
  if (dock.tab === 'requests') {
    const incoming = data.incoming ?? [];
    const outgoing = data.outgoing ?? [];
    if (!incoming.length && !outgoing.length)
      return html`<p class="muted dock-note">${pick('No open requests', 'Keine offenen Anfragen')} - ${pick('Type a name above and press Enter to add a friend.', 'Tippe oben einen Namen und drück Enter, um jemanden hinzuzufügen.')}</p>`;
    const row = (request, buttons, note) => html`<div class="list-row chat-row">
      <span class="chat-head"><img src="${head(request.name, 32)}" alt="" data-head /></span>
      <span class="chat-row-text"><b data-no-i18n>${request.name}</b><span class="muted">${note}</span></span>
      <span class="chat-row-tools" data-busy="friend:${request.name}">${buttons}</span></div>`;
    return html`${incoming.length ? html`<h4 class="dock-section">${pick('Incoming', 'Eingehend')} ${incoming.length}</h4>` : ''}${incoming.map(
      (request) =>
        row(
          request,
          html`<button class="btn small accent" data-dock="accept" data-name="${request.name}">${pick('Accept', 'Annehmen')}</button><button class="btn small" data-dock="deny" data-name="${request.name}">${pick('Decline', 'Ablehnen')}</button>`,
          pick('Wants to be your friend', 'Möchte dein Freund sein'),
        ),
    )}${outgoing.length ? html`<h4 class="dock-section">${pick('Sent', 'Gesendet')} ${outgoing.length}</h4>` : ''}${outgoing.map(
      (request) =>
        row(
          request,
          html`<button class="btn small" data-dock="cancel" data-name="${request.name}">${pick('Cancel', 'Zurückziehen')}</button>`,
          pick('Request sent', 'Anfrage gesendet'),
        ),
    )}`;
  }
  const convs = (data.conversations ?? []).filter((conv) => String(conv.title).toLowerCase().includes(text));
  if (!convs.length)
    return html`<p class="muted dock-note">${pick('No chats yet', 'Noch keine Chats')} - ${pick('Open a friend and write the first message.', 'Öffne einen Freund und schreib die erste Nachricht.')}</p>`;
  return convs.map((conv) => {
    const unread = Number(conv.unread) || 0;
    const friend = friendOf(conv);
    return html`<button class="list-row chat-row" data-dock="open" data-conv="${conv.conv}">
      <span class="chat-head"><img src="${conv.type === 'group' ? 'brand/mirn-mark-64.png' : head(conv.other?.name ?? conv.title, 32)}" alt="" data-head />${friend ? dotOf(friend) : ''}</span>
      <span class="chat-row-text"><b data-no-i18n>${conv.title}</b><span class="muted" data-no-i18n>${previewOf(conv)}</span></span>
      ${unread ? html`<span class="badge">${badgeText(unread)}</span>` : conv.last ? html`<span class="muted small">${agoShort(messageTime(conv.last))}</span>` : ''}
    </button>`;
  });
}

function conversationMarkup(conv) {
  const friend = friendOf(conv);
  const own = friend && isCommunityServer(friend.server, S?.host) && friend.online;
  const messages = dock.messages.slice(-120);
  const replyTo = replies.get(conv.conv);
  return html`<div class="dock-conv-head">
      <button class="btn small ghost dock-back" data-dock="back" aria-label="${pick('All chats', 'Alle Chats')}" data-tip="${pick('All chats', 'Alle Chats')}">${icon('chevron')}</button>
      <span class="chat-head"><img src="${conv.type === 'group' ? 'brand/mirn-mark-64.png' : head(conv.other?.name ?? conv.title, 32)}" alt="" data-head />${friend ? dotOf(friend) : ''}</span>
      <span class="chat-row-text"><b data-no-i18n>${conv.title}</b><span class="muted" data-no-i18n>${conv.type === 'group' ? pick('Group', 'Gruppe') : friend ? where(friend) : ''}</span></span>
    </div>
    ${
      friend
        ? html`<div class="dock-actions">${friendButtons(friend)}${own ? html`<button class="btn small" data-dock="duel" data-name="${friend.name}" data-busy="dock:send:${friend.name}">${icon('swords')}<span>${pick('Duel', 'Duell')}</span></button>` : ''}<button class="btn small" data-dock="profile" data-name="${friend.name}">${pick('Profile', 'Profil')}</button></div>`
        : ''
    }
    <div class="dock-messages" id="dockMessages">${
      messages.length
        ? messages.map((message, index) => {
            const mine = message.from?.uuid === selfUuid();
            const first = index === 0 || messages[index - 1].from?.uuid !== message.from?.uuid;
            return html`<div class="dock-msg ${mine ? 'own' : ''}">
              ${!mine && first ? html`<img class="dock-msg-head" src="${head(message.from?.name, 24)}" alt="" data-head />` : html`<span class="dock-msg-head"></span>`}
              <span class="dock-bubble" data-no-i18n>${message.deleted ? pick('Message deleted', 'Nachricht gelöscht') : messageText(message.text)}</span>
              ${first ? html`<span class="dock-time muted">${new Date(messageTime(message)).toLocaleTimeString(pick('en-GB', 'de-DE'), { hour: '2-digit', minute: '2-digit' })}</span>` : ''}
            </div>`;
          })
        : html`<p class="muted dock-note"><b>${pick('Say hi', 'Sag hallo')}</b> - ${pick('Messages stay here and in-game.', 'Nachrichten bleiben hier und im Spiel.')}</p>`
    }</div>
    ${replyTo ? html`<div class="chat-replying"><span>${pick('Replying to', 'Antwort an')} <b data-no-i18n>${replyTo.from?.name ?? ''}</b></span><button class="btn small ghost" data-dock="noreply" aria-label="${pick('Cancel', 'Abbrechen')}">${icon('x')}</button></div>` : ''}
    <form class="chat-compose" id="dockCompose" data-edits="conversation:${conv.conv}" data-busy="send:${conv.conv}"><input class="input" id="dockInput" maxlength="${LIMIT}" autocomplete="off" placeholder="${pick('Message ', 'Nachricht an ')}${conv.title}" value="${drafts.get(conv.conv) ?? ''}" aria-describedby="dockLimit" data-no-i18n /><button class="btn accent" type="submit">${pick('Send', 'Senden')}</button></form>
    <p class="small dock-note dock-limit" id="dockLimit" role="status" hidden></p>
    <p class="muted small dock-note">${pick('Also works in-game: open it with the friends key, no alt-tab.', 'Geht auch im Spiel: mit der Freunde-Taste öffnen, kein Alt-Tab.')}</p>`;
}

function renderDock() {
  const box = panel();
  if (!box) return;
  const data = sync();
  const unread = (data?.conversations ?? []).reduce((sum, conv) => sum + (Number(conv.unread) || 0), 0);
  const online = (data?.friends ?? []).filter((friend) => friend.online).length;
  const incoming = data?.incoming?.length ?? 0;
  const tab = (name, label, count, hot = false) =>
    html`<button class="tab ${dock.tab === name && !dock.current ? 'active' : ''} ${hot && count ? 'hot' : ''}" data-dock="tab" data-tab="${name}">${label}${count ? html` <span class="badge">${badgeText(count)}</span>` : ''}</button>`;
  const current = conversation(dock.current);
  const placeholders = {
    chats: ['Search chats', 'Chats durchsuchen'],
    friends: ['Search or add a friend by name', 'Freund suchen oder per Name hinzufügen'],
    requests: ['Add a friend by name', 'Freund per Name hinzufügen'],
  };
  renderKeepingHeads(
    box,
    html`<header class="dock-head"><b>Social</b>
        <button class="btn small ghost" data-dock="full">${pick('Open the full chat', 'Vollen Chat öffnen')}</button>
        <button class="btn small ghost icon-only" data-dock="close" aria-label="${pick('Close', 'Schließen')}">${icon('x')}</button></header>
      <div class="tabs dock-tabs">${tab('chats', 'Chats', unread)}${tab('friends', pick('Friends', 'Freunde'), online)}${tab('requests', pick('Requests', 'Anfragen'), incoming, true)}</div>
      ${
        dock.chatTabs.length
          ? html`<div class="dock-chat-tabs">${dock.chatTabs.map((conv) => {
              const item = conversation(conv);
              if (!item) return '';
              const count = conv === dock.current ? 0 : Number(item.unread) || 0;
              return html`<span class="dock-chat-tab ${conv === dock.current ? 'active' : ''}"><button data-dock="open" data-conv="${conv}"><img src="${item.type === 'group' ? 'brand/mirn-mark-64.png' : head(item.other?.name ?? item.title, 16)}" alt="" data-head /><span data-no-i18n>${item.title}</span>${count ? html`<span class="badge">${badgeText(count)}</span>` : ''}</button><button class="dock-tab-close" data-dock="untab" data-conv="${conv}" aria-label="${pick('Close', 'Schließen')}">${icon('x')}</button></span>`;
            })}</div>`
          : ''
      }
      ${
        current
          ? conversationMarkup(current)
          : html`<input class="input dock-search" id="dockSearch" maxlength="32" value="${dock.search}" placeholder="${pick(...placeholders[dock.tab])}" data-no-i18n /><div class="dock-list" id="dockList">${listMarkup()}</div>`
      }`,
  );
  const list = $('#dockMessages');
  if (list) list.scrollTop = list.scrollHeight;
  paintLimit();
}

const tooLong = (text) => text.length > LIMIT;

// A draft from the chat page longer than the panel takes says so: shortened here it can be sent, and the full chat
// sends it whole.
function paintLimit() {
  const field = $('#dockInput');
  const note = $('#dockLimit');
  if (!field || !note) return;
  const over = tooLong(field.value.trim());
  field.toggleAttribute('aria-invalid', over);
  note.hidden = !over;
  note.textContent = over
    ? pick(
        `${field.value.trim().length} of ${LIMIT} characters: shorten it here, or send it from the full chat.`,
        `${field.value.trim().length} von ${LIMIT} Zeichen: hier kürzen oder aus dem vollen Chat senden.`,
      )
    : '';
}

// Only the conversation opened last takes a history, also when it is the same one again.
async function openConversation(conv) {
  if (!conversation(conv)) return;
  const stale = latest('dock:history');
  dock.current = conv;
  dock.chatTabs = withChatTab(dock.chatTabs, conv);
  dock.messages = [];
  renderDock();
  try {
    const reply = await call('chat', 'history', { conv });
    if (stale() || dock.current !== conv) return;
    dock.messages = Array.isArray(reply?.messages) ? reply.messages : [];
  } catch (error) {
    if (stale() || dock.current !== conv) return;
    toast(error.message, 'error');
  }
  call('chat', 'read', { conv }).catch(() => {});
  renderDock();
}

// The conversation opens once its reply is there, unless the player went on to another one or another tab.
async function openChat(name) {
  openDock();
  const stale = latest('dock:open');
  const moved = movedOn(
    () => dock.current,
    () => dock.tab,
  );
  try {
    const reply = await call('chat', 'open', { name });
    const conv = reply?.conversation;
    if (!conv?.conv || stale() || moved()) return;
    if (sync() && !conversation(conv.conv)) sync().conversations = [...(sync().conversations ?? []), conv];
    await openConversation(conv.conv);
  } catch (error) {
    if (!stale()) toast(error.message, 'error');
  }
}

// An invite or a challenge: once per press, and none while the one before for the player is on its way.
function sendTo(name, text, done) {
  return once(`dock:send:${name}`, async () => {
    const conv = (sync()?.conversations ?? []).find((item) => item.other?.name?.toLowerCase() === name.toLowerCase());
    try {
      await call('chat', 'send', conv ? { conv: conv.conv, text } : { to: name, text });
      toast(done);
    } catch (error) {
      toast(error.message, 'error');
    }
  });
}

// The name stays in the field until the backend has the request, and what was typed meanwhile stays too.
function addFriend(name) {
  if (!isMinecraftName(name, 3))
    return toast(pick('That is not a Minecraft name', 'Das ist kein Minecraft-Name'), 'error');
  return once('friend:add', async () => {
    try {
      await call('chat', 'friends/add', { name });
      toast(pick(`Friend request sent to ${name}`, `Freundschaftsanfrage an ${name} gesendet`));
    } catch (error) {
      return toast(error.message, 'error');
    }
    if (dock.search.trim() !== name) return;
    dock.search = '';
    const field = $('#dockSearch');
    if (field) field.value = '';
    if ($('#dockList')) renderKeepingHeads($('#dockList'), listMarkup());
  });
}

async function act(kind, name) {
  const friend = (sync()?.friends ?? []).find((item) => item.name === name);
  const myName = sync()?.self?.name ?? '';
  if (kind === 'join' && friend) {
    closeDock();
    const played = window.joinProfile?.() ?? 'quarlix';
    const profile = isCommunityServer(friend.server, S?.host) ? played : S?.config?.selectedProfile || played;
    return actions.launch?.(profile, friend.server);
  }
  if (kind === 'message') return openChat(name);
  if (kind === 'invite') {
    const address = runningJoin() || S?.host || 'Quarlix';
    return sendTo(
      name,
      pick(`Join me on ${address}!`, `Komm zu mir auf ${address}!`),
      pick(`Invite sent to ${name}`, `Einladung an ${name} gesendet`),
    );
  }
  if (kind === 'duel')
    return sendTo(
      name,
      pick(
        `⚔ ${myName} challenges you to a duel on Quarlix - /duel ${myName}`,
        `⚔ ${myName} fordert dich zum Duell auf Quarlix heraus - /duel ${myName}`,
      ),
      pick(`Duel request sent to ${name}`, `Duell-Anfrage an ${name} gesendet`),
    );
  if (kind === 'profile') {
    closeDock();
    go('pvp');
    return window.TierList?.select?.(name);
  }
  if (['accept', 'deny', 'cancel'].includes(kind)) {
    return once(`friend:${name}`, async () => {
      try {
        await call('chat', `friends/${kind}`, { name });
        if (kind === 'accept') toast(pick(`You are now friends with ${name}`, `Du bist jetzt mit ${name} befreundet`));
      } catch (error) {
        toast(error.message, 'error');
      }
    });
  }
}

function openDock() {
  if (!panel())
    append(document.body, html`<aside class="card social-dock" id="socialDock" aria-label="Social"></aside>`);
  dock.open = true;
  panel().classList.add('open');
  renderDock();
}

function closeDock() {
  dock.open = false;
  panel()?.classList.remove('open');
}

function onClick(event) {
  const target = event.target.closest('[data-dock]');
  if (!target) return;
  const { name, conv } = target.dataset;
  const kind = target.dataset.dock;
  if (kind === 'close') return closeDock();
  if (kind === 'full') {
    const open = dock.current;
    closeDock();
    go('chat');
    if (open) window.Chat?.open?.(open);
    return;
  }
  if (kind === 'connect') {
    closeDock();
    return go('chat');
  }
  if (kind === 'tab') {
    dock.tab = target.dataset.tab;
    dock.current = '';
    return renderDock();
  }
  if (kind === 'back') {
    dock.current = '';
    return renderDock();
  }
  if (kind === 'noreply') {
    replies.delete(dock.current);
    return renderDock();
  }
  if (kind === 'open') return openConversation(conv);
  if (kind === 'untab') {
    dock.chatTabs = dock.chatTabs.filter((item) => item !== conv);
    if (dock.current === conv) {
      dock.current = '';
      const last = dock.chatTabs.at(-1);
      if (last) return openConversation(last);
    }
    return renderDock();
  }
  if (kind === 'add') return addFriend(dock.search.trim());
  act(kind, name);
}

function wire() {
  document.addEventListener('click', (event) => {
    if (panel()?.contains(event.target)) onClick(event);
  });
  document.addEventListener('pointerdown', (event) => {
    if (!dock.open || panel()?.contains(event.target)) return;
    if (event.target.closest('#tbFriends, .modal, .toast, .scene-friend-menu, #homeFriendsLink')) return;
    closeDock();
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && dock.open) closeDock();
    if (event.target.id === 'dockSearch' && event.key === 'Enter') {
      const text = event.target.value.trim();
      if (dock.tab === 'chats') {
        const found = (sync()?.conversations ?? []).find((conv) =>
          String(conv.title).toLowerCase().includes(text.toLowerCase()),
        );
        if (found) openConversation(found.conv);
      } else {
        const friend = (sync()?.friends ?? []).find((item) => String(item.name).toLowerCase() === text.toLowerCase());
        if (friend) openChat(friend.name);
        else addFriend(text);
      }
    }
  });
  document.addEventListener('input', (event) => {
    if (event.target.id === 'dockInput' && dock.current) {
      drafts.set(dock.current, event.target.value);
      paintLimit();
    }
    if (event.target.id !== 'dockSearch') return;
    dock.search = event.target.value;
    renderKeepingHeads($('#dockList'), listMarkup());
  });
  document.addEventListener('submit', (event) => {
    if (event.target.id !== 'dockCompose') return;
    event.preventDefault();
    const input = $('#dockInput');
    const text = input?.value.trim() ?? '';
    if (!text || !dock.current) return;
    if (tooLong(text)) {
      paintLimit();
      return toast(
        pick(
          `The panel sends at most ${LIMIT} characters: shorten the message, or send it from the full chat`,
          `Das Panel sendet höchstens ${LIMIT} Zeichen: kürze die Nachricht oder sende sie aus dem vollen Chat`,
        ),
        'error',
      );
    }
    const conv = dock.current;
    drafts.set(conv, input.value);
    sendDraft(conv, text).then((sent) => {
      if (!sent) return;
      if (sent.msg && dock.current === conv && !dock.messages.some((message) => message.id === sent.msg.id))
        dock.messages.push(sent.msg);
      // Emptied by the page, which ends the edit; what was typed meanwhile stays.
      const field = $('#dockInput');
      if (field && dock.current === conv && field.value.trim() === text) field.value = '';
      if (dock.open) renderDock();
    });
  });
  document.addEventListener('pagechange', (event) => event.detail === 'chat' && closeDock());
}

on('chatSync', (data) =>
  queueMicrotask(() => {
    for (const message of data?.messages ?? []) {
      if (message.conv === dock.current && !dock.messages.some((shown) => shown.id === message.id)) {
        dock.messages.push(message);
        if (dock.open) call('chat', 'read', { conv: dock.current }).catch(() => {});
      }
    }
    if (dock.open) renderDock();
  }),
);

wire();

window.ChatDock = {
  open: openDock,
  close: closeDock,
  toggle: () => (dock.open ? closeDock() : openDock()),
  isOpen: () => dock.open,
  render: renderDock,
  openChat,
  act,
};

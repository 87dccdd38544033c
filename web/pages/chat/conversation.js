// The open conversation as markup: day lines, the NEW line, runs of one sender, quotes, reactions and the tools.

import { niceErr } from '#shell/errors.js';
import { html } from '#shell/html.js';
import { emptyState } from '#shell/states.js';
import { head, icon, pick } from '#shell/util.js';
import { cut, isCompact, messageTime, previewText, sameDay, typingLine } from './rules.js';
import {
  chat,
  conversation,
  dot,
  drafts,
  friendByUuid,
  isOwn,
  itemLabel,
  messageText,
  replies,
  selfUuid,
  where,
} from './store.js';

const QUICK = ['♥', '★', '✔', '✘', '⚔', '☺', '☹', '☠', '⚡', 'GG'];

// ---- the open conversation ----

function dayLine(time) {
  const day = new Date(time);
  if (sameDay(day, Date.now())) return pick('Today', 'Heute');
  return day.toLocaleDateString(pick('en-GB', 'de-DE'), { weekday: 'long', day: 'numeric', month: 'long' });
}

const clockOf = (time) =>
  new Date(time).toLocaleTimeString(pick('en-GB', 'de-DE'), { hour: '2-digit', minute: '2-digit' });

function reactionTip(uuids) {
  const names = uuids.map((uuid) => {
    if (uuid === selfUuid()) return pick('You', 'Du');
    const known = friendByUuid(uuid)?.name ?? chat.messages.find((message) => message.from?.uuid === uuid)?.from?.name;
    return known ?? pick('Someone', 'Jemand');
  });
  return names.join(', ');
}

function reactionsMarkup(message) {
  const entries = Object.entries(message.reactions ?? {}).filter(([, who]) => who?.length);
  if (!entries.length) return '';
  return html`<div class="msg-reactions">${entries.map(
    ([emoji, who]) =>
      html`<button class="reaction ${who.includes(selfUuid()) ? 'mine' : ''}" data-act="react" data-id="${message.id}" data-emoji="${emoji}" data-tip="${reactionTip(who)}" data-no-i18n>${emoji} <b>${who.length}</b></button>`,
  )}</div>`;
}

export function canDelete(message) {
  const conv = conversation(chat.open);
  return isOwn(message) || (conv?.type === 'group' && conv.owner === selfUuid());
}

function toolsMarkup(message) {
  if (!(message.id > 0) || message.deleted) return '';
  const deleting = chat.deleting === message.id;
  return html`<div class="msg-tools" role="toolbar">
    ${QUICK.map((emoji) => html`<button class="msg-tool" data-act="react" data-id="${message.id}" data-emoji="${emoji}" data-no-i18n>${emoji}</button>`)}
    <button class="msg-tool" data-act="more" data-id="${message.id}" aria-label="More reactions" data-tip="More reactions">${icon('smile')}</button>
    <button class="msg-tool" data-act="reply" data-id="${message.id}" aria-label="Reply" data-tip="Reply">${icon('chat')}</button>
    ${isOwn(message) ? html`<button class="msg-tool" data-act="edit" data-id="${message.id}" aria-label="Edit" data-tip="Edit">${icon('edit')}</button>` : ''}
    <button class="msg-tool" data-act="unread" data-id="${message.id}" aria-label="Mark unread" data-tip="Mark unread">${icon('flag')}</button>
    ${
      canDelete(message)
        ? html`<button class="msg-tool danger" data-act="delete" data-id="${message.id}" aria-label="Delete for everyone" data-tip="${deleting ? pick('Click again to delete', 'Nochmal klicken zum Löschen') : pick('Delete for everyone', 'Für alle löschen')}">${icon('trash')}${deleting ? html`<span>${pick('Click again to delete', 'Nochmal klicken zum Löschen')}</span>` : ''}</button>`
        : ''
    }
  </div>`;
}

function messageMarkup(message, previous, afterNewLine) {
  const compact = isCompact(previous, message, afterNewLine);
  const time = messageTime(message);
  const editing = chat.editing === message.id;
  const quote = message.reply
    ? html`<button class="msg-quote" data-act="jump" data-id="${message.reply.id}"><b data-no-i18n>${message.reply.name}</b> <span data-no-i18n>${cut(previewText(message.reply.text, itemLabel), 80)}</span></button>`
    : '';
  const body = message.deleted
    ? html`<span class="muted">${pick('Message deleted', 'Nachricht gelöscht')}</span>`
    : editing
      ? html`<input class="input msg-edit" id="chatEdit" maxlength="500" value="${message.text}" /><span class="muted small">Enter to save · Esc to cancel</span>`
      : html`${messageText(message.text)}${message.edited ? html` <span class="muted small" data-tip="${clockOf(message.edited)}">(edited)</span>` : ''}`;
  return html`<div class="msg ${compact ? 'compact' : ''} ${isOwn(message) ? 'own' : ''}" id="msg-${message.id}" data-id="${message.id}" data-edits="message:${message.id}">
    ${compact ? html`<span class="msg-gutter">${clockOf(time)}</span>` : html`<img class="msg-head" src="${head(message.from?.name, 40)}" alt="" data-head />`}
    <div class="msg-body">
      ${compact ? '' : html`<div class="msg-meta"><b data-no-i18n>${message.from?.name ?? ''}</b><span class="muted">${clockOf(time)}</span></div>`}
      ${quote}<div class="text">${body}</div>${reactionsMarkup(message)}
    </div>
    ${toolsMarkup(message)}
  </div>`;
}

function messagesMarkup() {
  if (chat.loading) return html`<p class="muted chat-note">${pick('Loading…', 'Wird geladen…')}</p>`;
  if (chat.historyError) return html`<p class="chat-note error" data-no-i18n>${niceErr(chat.historyError)}</p>`;
  if (!chat.messages.length) return html`<p class="chat-note muted">Say hi!</p>`;
  const firstNew = chat.newLine.get(chat.open);
  const parts = [];
  let previous = null;
  for (const message of chat.messages) {
    const time = messageTime(message);
    if (!previous || !sameDay(messageTime(previous), time)) {
      parts.push(html`<div class="day-line"><span>${dayLine(time)}</span></div>`);
      previous = null;
    }
    const newHere = firstNew === message.id;
    if (newHere) parts.push(html`<div class="new-line" id="chatNewLine"><span>NEW</span></div>`);
    parts.push(messageMarkup(message, previous, newHere));
    previous = message;
  }
  return parts;
}

function headerMarkup(conv) {
  if (conv.type === 'group') {
    return html`<img class="chat-title-head" src="brand/mirn-mark-64.png" alt="" />
      <span class="chat-row-text"><b data-no-i18n>${conv.title}</b><span class="muted">${(conv.members ?? []).length} ${pick('members', 'Mitglieder')}</span></span>`;
  }
  const friend = conv.other ? friendByUuid(conv.other.uuid) : null;
  return html`<span class="chat-head"><img class="chat-title-head" src="${head(conv.other?.name ?? conv.title, 40)}" alt="" data-head />${friend ? dot(friend) : ''}</span>
    <span class="chat-row-text"><b data-no-i18n>${conv.title}</b><span class="muted" data-no-i18n>${friend ? where(friend) : ''}</span></span>`;
}

export function mainMarkup() {
  const conv = conversation(chat.open);
  if (!conv) {
    return emptyState({ name: 'chat', title: 'Pick a chat', text: 'Open a friend and write the first message.' });
  }
  const placeholder = `${pick('Message ', 'Nachricht an ')}${conv.title}`;
  const replyTo = replies.get(conv.conv);
  const replying = replyTo
    ? html`<div class="chat-replying"><span>${pick('Replying to', 'Antwort an')} <b data-no-i18n>${replyTo.from?.name ?? ''}</b></span><button class="btn small ghost" data-act="noreply" aria-label="Cancel">${icon('x')}</button></div>`
    : '';
  return html`<header class="chat-header">${headerMarkup(conv)}</header>
    <div class="chat-messages" id="chatMessages">${messagesMarkup()}</div>
    <div class="chat-typing muted" id="chatTyping" data-no-i18n>${typingText()}</div>
    ${replying}
    <form class="chat-compose" id="chatCompose" data-edits="conversation:${conv.conv}" data-busy="send:${conv.conv}">
      <button class="btn icon-only" type="button" data-act="picker" aria-label="Emoji" data-tip="Emoji">${icon('smile')}</button>
      <input class="input" id="chatInput" maxlength="500" autocomplete="off" placeholder="${placeholder}" value="${drafts.get(conv.conv) ?? ''}" data-no-i18n />
      <button class="btn accent" type="submit" aria-label="Send">${icon('arrow')}<span>Send</span></button>
    </form>`;
}

export function typingText() {
  const names = (chat.sync?.typing ?? []).filter((item) => item.conv === chat.open).map((item) => item.name);
  if (!names.length) return '';
  const line = typingLine(names);
  return pick(line, line.replace(/ is typing…$/, ' schreibt…').replace(/ are typing…$/, ' schreiben…'));
}

// The chat's pure rules: message text tokens, previews, where a friend is, badges and the status cycle.

const TOKEN = /\[img:([0-9a-f]{16})\]|:([a-z0-9_]{2,32}):/g;

/** "Diamond sword" for ":diamond_sword:": an item emoji's readable name. */
export function emojiName(code) {
  const words = String(code).replace(/^:|:$/g, '').replace(/_/g, ' ').trim();
  return words ? words[0].toUpperCase() + words.slice(1) : '';
}

/** The text as pieces: plain text, pictures by their 16-digit id, and item emojis by name. */
export function segments(text) {
  const pieces = [];
  const source = String(text ?? '');
  let last = 0;
  for (const match of source.matchAll(TOKEN)) {
    if (match.index > last) pieces.push({ kind: 'text', text: source.slice(last, match.index) });
    pieces.push(match[1] ? { kind: 'img', id: match[1] } : { kind: 'emoji', name: match[2], text: match[0] });
    last = match.index + match[0].length;
  }
  if (last < source.length) pieces.push({ kind: 'text', text: source.slice(last) });
  return pieces;
}

/**
 * One line of a message for lists and notifications: pictures as "[picture]", item emojis by their names, which
 * `nameOf` gives (the words of the code unless the page knows the game's names).
 */
export const previewText = (text, nameOf = emojiName) =>
  segments(text)
    .map((piece) => (piece.kind === 'img' ? '[picture]' : piece.kind === 'emoji' ? nameOf(piece.name) : piece.text))
    .join('');

export const cut = (text, most) => {
  const chars = [...String(text ?? '')];
  return chars.length > most ? `${chars.slice(0, most - 1).join('')}…` : chars.join('');
};

/** "99+" above 99, nothing at 0. */
export const badgeText = (count) => (count > 99 ? '99+' : count > 0 ? String(count) : '');

export const unreadTotal = (sync) =>
  (sync?.conversations ?? []).reduce((sum, conv) => sum + (Number(conv.unread) || 0), 0) +
  (sync?.incoming?.length ?? 0);

export const isMinecraftName = (name, shortest = 1) =>
  new RegExp(`^[A-Za-z0-9_]{${shortest},16}$`).test(String(name ?? ''));

export const STATUSES = [
  ['ONLINE', 'Online'],
  ['AFK', 'Away'],
  ['DO_NOT_DISTURB', 'Do not disturb'],
  ['OFFLINE', 'Invisible'],
];

export function nextStatus(status) {
  const index = STATUSES.findIndex(([name]) => name === status);
  return STATUSES[(index + 1) % STATUSES.length][0];
}

export const statusLabel = (status) => (STATUSES.find(([name]) => name === status) ?? STATUSES[0])[1];

export const statusDot = (friend) =>
  !friend?.online ? '' : friend.status === 'AFK' ? 'afk' : friend.status === 'DO_NOT_DISTURB' ? 'dnd' : 'on';

/** Where a friend is, as the chat page says it. `ago` gives a relative time. */
export function whereText(friend, ago) {
  if (!friend?.online)
    return friend?.lastSeen ? { text: 'Last seen {}', value: ago(friend.lastSeen) } : { text: 'Offline' };
  const server = String(friend.server ?? '');
  if (/quarlix/i.test(server)) return { text: 'On Quarlix' };
  if (/tesmoor/i.test(server)) return { text: 'On Tesmoor' };
  if (server === '' || server === 'Menu') return { text: 'In the menu' };
  if (server === 'Singleplayer') return { text: 'Singleplayer' };
  return { text: 'Playing on {}', value: server };
}

/** Whether the friend plays on a server that one can join: its text has a dot. */
export const joinable = (friend) => !!friend?.online && String(friend.server ?? '').includes('.');

export const FIVE_MINUTES = 300_000;
export const messageTime = (message) => Number(message?.at ?? message?.time ?? 0);

/** Drawn without head and name: the same sender as the one before, soon after it, answering nothing. */
export const isCompact = (previous, message, afterNewLine) =>
  !!previous &&
  !afterNewLine &&
  !message.reply &&
  previous.from?.uuid === message.from?.uuid &&
  messageTime(message) - messageTime(previous) < FIVE_MINUTES;

export const sameDay = (a, b) => new Date(a).toDateString() === new Date(b).toDateString();

/** The typing line: "A is typing…", or several names with "are". */
export function typingLine(names) {
  if (!names.length) return '';
  return `${names.join(', ')} ${names.length === 1 ? 'is' : 'are'} typing…`;
}

/** Friends sorted for the lists: online first, then by name. */
export const sortedFriends = (friends) =>
  [...(friends ?? [])].sort(
    (a, b) => Number(!!b.online) - Number(!!a.online) || String(a.name).localeCompare(String(b.name)),
  );

/** The reactions with the player's own uuid added or taken out of one emoji's list. */
export function toggledReactions(reactions, emoji, uuid) {
  const next = { ...(reactions ?? {}) };
  const who = new Set(next[emoji] ?? []);
  if (who.has(uuid)) who.delete(uuid);
  else who.add(uuid);
  if (who.size) next[emoji] = [...who];
  else delete next[emoji];
  return next;
}

/** What the bell says of an event, in English and German, or nothing for events that do not notify. */
export function eventNote(event) {
  const data = event?.data ?? {};
  const from = data.from?.name;
  const who = (de) => from || (de ? 'Jemand' : 'Someone');
  switch (event?.type) {
    case 'friend_request':
      return {
        category: 'users',
        text: `${who(false)} wants to be your friend`,
        de: `${who(true)} möchte dein Freund sein`,
        tab: 'requests',
      };
    case 'friend_accept':
      return {
        category: 'users',
        text: `${who(false)} accepted your friend request`,
        de: `${who(true)} hat deine Freundschaftsanfrage angenommen`,
      };
    case 'invite': {
      const where = data.label || data.address || '';
      return {
        category: 'play',
        text: `${who(false)} invites you to ${where}`,
        de: `${who(true)} lädt dich zu ${where} ein`,
        address: data.address,
      };
    }
    case 'group_added': {
      const by = data.by?.name;
      return {
        category: 'chat',
        text: `${by || 'Someone'} added you to a group`,
        de: `${by || 'Jemand'} hat dich zu einer Gruppe hinzugefügt`,
        conv: data.conv,
      };
    }
    default:
      return null;
  }
}

/** Whether a server text is the community's own server: its name or its address. */
export const isCommunityServer = (server, host) => {
  const text = String(server ?? '');
  return /quarlix/i.test(text) || (!!host && text.toLowerCase() === String(host).toLowerCase());
};

const onAServer = (friend) => !['', 'Menu', 'Singleplayer'].includes(String(friend?.server ?? ''));

/** Where a friend is, as the social panel says it, and the class of its dot. */
export function panelWhere(friend, host) {
  if (!friend?.online) return { text: 'Offline', dot: 'off' };
  if (onAServer(friend))
    return isCommunityServer(friend.server, host)
      ? { text: 'Playing on Quarlix', dot: 'game' }
      : { text: 'Playing on {}', value: friend.server, dot: 'game' };
  return friend.status === 'AFK' ? { text: 'Away', dot: 'away' } : { text: 'In the launcher', dot: 'on' };
}

/** The panel's friends: online first, then those on a server, then by name. */
export const panelFriends = (friends) =>
  [...(friends ?? [])].sort(
    (a, b) =>
      Number(!!b.online) - Number(!!a.online) ||
      Number(!!b.online && onAServer(b)) - Number(!!a.online && onAServer(a)) ||
      String(a.name).localeCompare(String(b.name)),
  );

/** The panel's chat tabs after opening `conv`: newest last, five at most. */
export const withChatTab = (tabs, conv) => [...tabs.filter((tab) => tab !== conv), conv].slice(-5);

import { expect, test } from '@playwright/test';
import {
  badgeText,
  emojiName,
  eventNote,
  isCompact,
  nextStatus,
  panelFriends,
  panelWhere,
  previewText,
  segments,
  toggledReactions,
  unreadTotal,
  whereText,
  withChatTab,
} from '../../web/pages/chat/rules.js';

// The chat's pure rules, run in Node without a browser.

test('message text splits into text, pictures and item emojis, names them, and previews pictures', () => {
  expect(segments('gg :mace: [img:0123456789abcdef] :Mace: :a: x')).toEqual([
    { kind: 'text', text: 'gg ' },
    { kind: 'emoji', name: 'mace', text: ':mace:' },
    { kind: 'text', text: ' ' },
    { kind: 'img', id: '0123456789abcdef' },
    { kind: 'text', text: ' :Mace: :a: x' },
  ]);
  expect(segments('[img:0123456789ABCDEF]')).toEqual([{ kind: 'text', text: '[img:0123456789ABCDEF]' }]);
  expect(previewText('look [img:0123456789abcdef]! :totem:')).toBe('look [picture]! Totem');
  // Without the game's pictures an item reads as its name.
  expect([':mace:', ':diamond_sword:', 'xp_bottle', '::'].map(emojiName)).toEqual([
    'Mace',
    'Diamond sword',
    'Xp bottle',
    '',
  ]);
});

test('badges, unread sums and the status cycle', () => {
  for (const [count, text] of [
    [0, ''],
    [1, '1'],
    [99, '99'],
    [100, '99+'],
    [120, '99+'],
  ])
    expect(badgeText(count)).toBe(text);
  expect(unreadTotal({ conversations: [{ unread: 3 }, { unread: 0 }, {}], incoming: [{ name: 'A' }] })).toBe(4);
  expect(unreadTotal(null)).toBe(0);
  expect(['ONLINE', 'AFK', 'DO_NOT_DISTURB', 'OFFLINE', 'odd'].map(nextStatus)).toEqual([
    'AFK',
    'DO_NOT_DISTURB',
    'OFFLINE',
    'ONLINE',
    'ONLINE',
  ]);
});

test('where a friend is', () => {
  const ago = () => '5 minutes ago';
  for (const [friend, text, value] of [
    [{ online: false, lastSeen: 5 }, 'Last seen {}', '5 minutes ago'],
    [{ online: false }, 'Offline'],
    [{ online: true, server: 'play.QUARLIX.test' }, 'On Quarlix'],
    [{ online: true, server: 'Tesmoor Survival' }, 'On Tesmoor'],
    [{ online: true, server: 'Menu' }, 'In the menu'],
    [{ online: true, server: '' }, 'In the menu'],
    [{ online: true, server: 'Singleplayer' }, 'Singleplayer'],
    [{ online: true, server: 'mc.example.net' }, 'Playing on {}', 'mc.example.net'],
  ])
    expect(whereText(friend, ago)).toEqual(value === undefined ? { text } : { text, value });
});

test('runs of one sender are compact only within five minutes and without a reply or a NEW line', () => {
  const ada = { uuid: 'a' };
  const first = { from: ada, at: 1_000_000 };
  expect(isCompact(first, { from: ada, at: 1_299_999 }, false)).toBe(true);
  expect(isCompact(first, { from: ada, at: 1_300_000 }, false)).toBe(false);
  expect(isCompact(first, { from: ada, at: 1_000_001, reply: { id: 1 } }, false)).toBe(false);
  expect(isCompact(first, { from: ada, at: 1_000_001 }, true)).toBe(false);
  expect(isCompact(first, { from: { uuid: 'b' }, at: 1_000_001 }, false)).toBe(false);
  expect(isCompact(null, { from: ada, at: 1 }, false)).toBe(false);
});

test('reactions toggle the own uuid, and events name their sender or "Someone"', () => {
  expect(toggledReactions({ '★': ['b'] }, '★', 'a')).toEqual({ '★': ['b', 'a'] });
  expect(toggledReactions({ '★': ['a'] }, '★', 'a')).toEqual({});
  expect(eventNote({ type: 'friend_request', data: { from: { name: 'Kes' } } })).toMatchObject({
    category: 'users',
    text: 'Kes wants to be your friend',
  });
  expect(eventNote({ type: 'invite', data: { address: 'mc.example.net' } })).toMatchObject({
    category: 'play',
    text: 'Someone invites you to mc.example.net',
  });
  expect(eventNote({ type: 'group_added', data: { conv: 'g' } }).text).toBe('Someone added you to a group');
  expect(eventNote({ type: 'msg_edit', data: {} })).toBeNull();
});

test('the social panel keeps five chat tabs, newest last, and says where friends are', () => {
  let tabs = [];
  for (const conv of ['a', 'b', 'c', 'd', 'e', 'f', 'c']) tabs = withChatTab(tabs, conv);
  expect(tabs).toEqual(['b', 'd', 'e', 'f', 'c']);
  const host = 'play.quarlix.test';
  for (const [friend, text, dot] of [
    [{ online: false, server: 'play.quarlix.test' }, 'Offline', 'off'],
    [{ online: true, server: 'Play.Quarlix.Test' }, 'Playing on Quarlix', 'game'],
    [{ online: true, server: 'mc.example.net' }, 'Playing on {}', 'game'],
    [{ online: true, server: 'Menu', status: 'AFK' }, 'Away', 'away'],
    [{ online: true, server: '' }, 'In the launcher', 'on'],
  ])
    expect(panelWhere(friend, host)).toMatchObject({ text, dot });
  const order = panelFriends([
    { name: 'c', online: false },
    { name: 'b', online: true, server: 'Menu' },
    { name: 'a', online: true, server: 'mc.example.net' },
    { name: 'd', online: true, server: 'mc.example.net' },
  ]).map((friend) => friend.name);
  expect(order).toEqual(['a', 'd', 'b', 'c']);
});

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServices } from '../services/index.js';
import { expect, test } from './kit/fixtures.js';
import { bootedPage, standIn } from './kit/page.js';
import { deployedEnvironment } from './kit/stand_ins.js';

// The chat page in Chromium against the real core and the stand-in backend: a conversation, sending and editing,
// friends and requests, notifications, and markup in what other players write shown as text.

let services;
test.beforeEach(async () => {
  services = await startServices();
});
test.afterEach(async () => {
  expect(services.community.violations).toEqual([]);
  await services?.stop();
});

const ADA = '2f9c7a41b3e04d0f8a66c1d25e7b9f03';
const DIRECT = `dm-${ADA.slice(0, 8)}`;
const GROUP = `group-${ADA.slice(0, 8)}`;

const deployment = () => deployedEnvironment(services);

/** A data folder where Ada signed in and the chat synced once, by requests alone. */
async function signedIn(startLauncher) {
  const launcher = await startLauncher({ environment: deployment() });
  const main = await launcher.document('main');
  const from = (await launcher.connected()).lines.length;
  await launcher.call('loginStart');
  const open = await launcher.waitFor((line) => line.window === 'sign-in' && 'open' in line, { from });
  await launcher.send({ window: 'sign-in', navigate: services.microsoft.authorize(open.open, 'ada@example.test') });
  await main.waitForEvent('chatSync', (data) => data.self?.uuid === ADA);
  await launcher.endSession();
  return launcher.appData;
}

/** The launcher with its page on Ada's data folder, once the page has booted. */
async function chatPage(startLauncher, appData) {
  const launcher = await startLauncher({ page: true, appData, environment: deployment() });
  return { launcher, page: await bootedPage(launcher) };
}

/** The sync of the start may come before the page listens; the next one is due 12 s later. */
async function friendsSynced(launcher, page) {
  await launcher.advanceClock(12_000);
  await expect(page.locator('#tbFriendsBadge')).toHaveText('3');
}

test('chat, edit, friends and notifications work in the page, and markup from other players stays text', async ({
  startLauncher,
}) => {
  const appData = await signedIn(startLauncher);
  const { chat } = services.community;
  chat.say(DIRECT, 'SkyeRunner', '<img src=x onerror="window.__pwned=1"><b>bold</b> :mace:');

  const { page } = await chatPage(startLauncher, appData);
  await page.evaluate(() => window.go('chat'));
  await page.locator('#chatList .chat-row', { hasText: 'SkyeRunner' }).click();
  const messages = page.locator('#chatMessages');
  await expect(messages).toContainText('<img src=x onerror="window.__pwned=1"><b>bold</b>');
  // Without a game jar there is no picture: the item reads as its name, with its code as the tip.
  await expect(messages.locator('.msg', { hasText: 'bold' }).locator('.emoji-word[title=":mace:"]')).toHaveText('Mace');
  expect(await messages.locator('b', { hasText: /^bold$/ }).count()).toBe(0);

  // Sending, then editing the own last message with the up arrow.
  await page.fill('#chatInput', 'on my way');
  await page.press('#chatInput', 'Enter');
  await expect(messages).toContainText('on my way');
  await page.press('#chatInput', 'ArrowUp');
  await page.fill('#chatEdit', 'on my way now');
  await page.press('#chatEdit', 'Enter');
  await expect(messages).toContainText('on my way now');
  await expect.poll(() => chat.messages.at(-1)).toMatchObject({ text: 'on my way now', edited: expect.any(Number) });

  // A reaction shows at once and reaches the backend.
  await messages.locator('.msg', { hasText: 'on my way now' }).hover();
  await messages.locator('.msg', { hasText: 'on my way now' }).locator('.msg-tool', { hasText: '★' }).click();
  await expect(messages.locator('.reaction.mine')).toContainText('★');
  await expect.poll(() => chat.messages.at(-1).reactions['★']).toEqual([ADA]);

  // The picker offers the item emojis of the launcher's list; the message menu deletes on a second click.
  await page.locator('[data-act="picker"]').click();
  await expect(page.locator('#chatPop .chat-items .msg-tool')).toHaveCount(32);
  await page.locator('#chatPop [data-item="mace"]').click();
  await expect(page.locator('#chatInput')).toHaveValue(':mace:');
  await page.fill('#chatInput', '');
  await messages.locator('.msg', { hasText: 'on my way now' }).click({ button: 'right' });
  await expect(page.locator('#chatPop')).toContainText('Copy message');
  await page.locator('#chatPop [data-menu="delete"]').click();
  await expect(page.locator('#chatPop')).toContainText('Click again to delete');
  await page.locator('#chatPop [data-menu="delete"]').click();
  await expect(messages).toContainText('Message deleted');
  await expect.poll(() => chat.messages.at(-1).deleted).toBe(true);

  // Friends and requests.
  await page.locator('.chat-tabs .tab', { hasText: 'Friends' }).click();
  await expect(page.locator('#chatList')).toContainText('SkyeRunner');
  await expect(page.locator('#chatList')).toContainText('On Quarlix');
  await page.locator('.chat-tabs .tab', { hasText: 'Requests' }).click();
  await page.locator('#chatList .chat-row', { hasText: 'Kestrel' }).getByRole('button', { name: 'Accept' }).click();
  await expect(page.locator('body > .toast')).toContainText('You are now friends with Kestrel');
  await page.fill('#chatSearch', 'Brambleback2');
  await page.press('#chatSearch', 'Enter');
  await expect(page.locator('body > .toast')).toContainText('Friend request sent to Brambleback2');
  await expect(page.locator('#chatSearch')).toHaveValue('');
  await expect.poll(() => chat.outgoing.get(ADA).map((request) => request.name)).toContain('Brambleback2');

  // What arrives later notifies once, with the sender's markup as text.
  chat.say(GROUP, 'Moss_Lantern', '<script>window.__pwned=2</script>see you there');
  chat.event('friend_request', { from: { name: '<img src=x onerror="window.__pwned=3">' } }, ADA);
  await page.evaluate(() => window.call('chatVisible', true));
  await page.locator('#tbBell').click();
  const bell = page.locator('#bellPanel');
  await expect(bell).toContainText('Moss_Lantern: <script>window.__pwned=2</script>see you there');
  await expect(bell).toContainText('<img src=x onerror="window.__pwned=3"> wants to be your friend');
  await expect(page.locator('#chatCount')).toBeVisible();
  expect(await page.evaluate(() => window.__pwned)).toBeUndefined();
  expect(await page.locator('#chatMessages script, #bellPanel img[src="x"]').count()).toBe(0);

  // The status pill cycles and saves.
  await page.locator('#statusPill').click();
  await expect(page.locator('#statusLabel')).toHaveText('Away');
  await expect.poll(() => services.community.presence.get(ADA)?.status).toBe('AFK');
});

test('a message that arrives while one is being edited waits until the edit ends', async ({ startLauncher }) => {
  const appData = await signedIn(startLauncher);
  const { page } = await chatPage(startLauncher, appData);
  await page.evaluate(() => window.go('chat'));
  await page.locator('#chatList .chat-row', { hasText: 'SkyeRunner' }).click();
  await page.fill('#chatInput', 'see you at spawn');
  await page.press('#chatInput', 'Enter');
  const messages = page.locator('#chatMessages');
  await expect(messages).toContainText('see you at spawn');
  await page.press('#chatInput', 'ArrowUp');
  await page.fill('#chatEdit', 'see you at the nether portal');

  services.community.chat.say(DIRECT, 'SkyeRunner', 'which one?');
  await page.evaluate(() => window.call('chatVisible', true));
  await expect(page.locator('#chatList')).toContainText('which one?');
  await expect(page.locator('#chatEdit')).toHaveValue('see you at the nether portal');
  await page.press('#chatEdit', 'Enter');
  await expect(messages).toContainText('see you at the nether portal');
  await expect(messages).toContainText('which one?');
});

test('an edit box starts with its own message, and what was typed there is never sent for another', async ({
  startLauncher,
}) => {
  const appData = await signedIn(startLauncher);
  const { page } = await chatPage(startLauncher, appData);
  await page.evaluate(() => window.go('chat'));
  await page.locator('#chatList .chat-row', { hasText: 'SkyeRunner' }).click();
  const messages = page.locator('#chatMessages');
  for (const text of ['first of two', 'second of two']) {
    await page.fill('#chatInput', text);
    await page.press('#chatInput', 'Enter');
    await expect(messages).toContainText(text);
  }
  await page.press('#chatInput', 'ArrowUp');
  await expect(page.locator('#chatEdit')).toHaveValue('second of two');
  await page.fill('#chatEdit', 'typed for the second');

  const id = await messages.locator('.msg', { hasText: 'first of two' }).getAttribute('data-id');
  const earlier = messages.locator(`.msg[data-id="${id}"]`);
  await earlier.hover();
  await earlier.locator('[data-act="edit"]').click();
  await expect(earlier.locator('#chatEdit')).toHaveValue('first of two');
  await page.fill('#chatEdit', 'first of two, edited');
  await page.press('#chatEdit', 'Enter');
  await expect(messages).toContainText('first of two, edited');
  const own = () => services.community.chat.messages.filter((m) => m.from.uuid === ADA).map((m) => m.text);
  await expect.poll(own).toEqual(['first of two, edited', 'second of two']);
});

// A draft typed into one conversation stays with it: another conversation opens with its own field, and the draft
// is there again when its conversation is opened again, in the chat page and in the social panel alike. Each switch
// goes straight from one conversation to the other, as a redraw of the same view, which keeps what was typed.
const draftViews = [
  {
    view: 'the chat page',
    field: '#chatInput',
    open: async (page, title) => {
      if (!(await page.locator('#chatList').isVisible())) await page.evaluate(() => window.go('chat'));
      await page.locator('#chatList .chat-row', { hasText: title }).click();
      await expect(page.locator('.chat-header')).toContainText(title);
    },
  },
  {
    view: 'the social panel',
    field: '#dockInput',
    open: async (page, title) => {
      if (!(await page.locator('#socialDock.open').count())) await page.locator('#tbFriends').click();
      const dock = page.locator('#socialDock.open');
      const tab = dock.locator('.dock-chat-tab', { hasText: title });
      if (await tab.count()) await tab.locator('[data-dock="open"]').click();
      else {
        if (await dock.locator('[data-dock="back"]').count()) await dock.locator('[data-dock="back"]').click();
        await dock.locator('.tab', { hasText: 'Chats' }).click();
        await dock.locator('.chat-row', { hasText: title }).click({ timeout: 15_000 });
      }
      await expect(dock.locator('.dock-chat-tab.active')).toContainText(title);
    },
  },
];

test('a draft stays with the conversation it was typed in and is sent only there', async ({ startLauncher }) => {
  const appData = await signedIn(startLauncher);
  for (const { view, field, open } of draftViews) {
    await test.step(view, async () => {
      const { launcher, page } = await chatPage(startLauncher, appData);
      await launcher.advanceClock(12_000);
      const sent = () => services.community.chat.messages.filter((m) => m.from.uuid === ADA);
      const before = sent().length;
      const since = () =>
        sent()
          .slice(before)
          .map((m) => [m.conv, m.text]);
      // Both opened once, so that the panel has a tab for each.
      await open(page, 'Arena squad');
      await open(page, 'SkyeRunner');
      await page.fill(field, `for Skye from ${view}`);
      await open(page, 'Arena squad');
      await expect(page.locator(field)).toHaveValue('');
      await page.press(field, 'Enter');
      await page.fill(field, `for the squad from ${view}`);
      await page.press(field, 'Enter');
      await expect.poll(since).toEqual([[GROUP, `for the squad from ${view}`]]);
      await expect(page.locator(field)).toHaveValue('');
      await open(page, 'SkyeRunner');
      await expect(page.locator(field)).toHaveValue(`for Skye from ${view}`);
      await page.press(field, 'Enter');
      await expect.poll(since).toEqual([
        [GROUP, `for the squad from ${view}`],
        [DIRECT, `for Skye from ${view}`],
      ]);
      await expect(page.locator(field)).toHaveValue('');
      await launcher.endSession();
      await launcher.waitForExit();
    });
  }
});

test('a message that could not be sent keeps its text and what it replied to, and is sent once per press', async ({
  startLauncher,
}) => {
  const appData = await signedIn(startLauncher);
  const { page } = await chatPage(startLauncher, appData);
  await page.evaluate(() => window.go('chat'));
  await page.locator('#chatList .chat-row', { hasText: 'SkyeRunner' }).click();
  const messages = page.locator('#chatMessages');
  const quoted = messages.locator('.msg', { hasText: 'gg last night' });
  await quoted.hover();
  await quoted.locator('[data-act="reply"]').click();
  const replying = page.locator('#chatMain .chat-replying');
  await expect(replying).toContainText('SkyeRunner');

  const core = await standIn(page);
  const sends = async () => (await core.calls('chat')).filter(([sub]) => sub === 'send');
  await page.fill('#chatInput', 'rematch at 8');
  await core.answer({ chat: 'hold' });
  await page.press('#chatInput', 'Enter');
  await expect(page.locator('#chatCompose')).toHaveAttribute('aria-busy', 'true');
  await page.press('#chatInput', 'Enter');
  await page.locator('#chatCompose [type="submit"]').click();
  expect(await sends()).toHaveLength(1);
  await core.answer({ chat: undefined });
  expect(await core.release('chat', null, { error: 'The chat is busy, try again' })).toBe(true);
  await expect(page.locator('body > .toast')).toContainText('The chat is busy, try again');
  await expect(page.locator('#chatCompose')).not.toHaveAttribute('aria-busy');
  await expect(page.locator('#chatInput')).toHaveValue('rematch at 8');
  await expect(replying).toContainText('SkyeRunner');

  // The text and its reply stay with their conversation, and go together.
  await page.locator('#chatList .chat-row', { hasText: 'Arena squad' }).click();
  await expect(page.locator('.chat-header')).toContainText('Arena squad');
  await expect(replying).toHaveCount(0);
  await page.locator('#chatList .chat-row', { hasText: 'SkyeRunner' }).click();
  await expect(replying).toContainText('SkyeRunner');
  await page.press('#chatInput', 'Enter');
  await expect
    .poll(() => services.community.chat.messages.at(-1))
    .toMatchObject({
      text: 'rematch at 8',
      reply: { name: 'SkyeRunner', text: expect.stringContaining('gg last night') },
    });
  await expect(messages.locator('.msg', { hasText: 'rematch at 8' }).locator('.msg-quote')).toContainText(
    'gg last night',
  );
  await expect(page.locator('#chatInput')).toHaveValue('');
  await expect(replying).toHaveCount(0);
  expect(await sends()).toHaveLength(2);
});

test('a draft longer than the social panel takes shows whole there and is sent from it only once it fits', async ({
  startLauncher,
}) => {
  const appData = await signedIn(startLauncher);
  const { launcher, page } = await chatPage(startLauncher, appData);
  await friendsSynced(launcher, page);
  const long = `${'ride to the outpost, '.repeat(14)}and back`;
  await page.evaluate(() => window.go('chat'));
  await page.locator('#chatList .chat-row', { hasText: 'SkyeRunner' }).click();
  await page.fill('#chatInput', long);
  await expect(page.locator('#chatInput')).toHaveValue(long);

  await page.evaluate(() => window.go('profiles'));
  await page.locator('#tbFriends').click();
  const dock = page.locator('#socialDock.open');
  await dock.locator('.chat-row', { hasText: 'SkyeRunner' }).click();
  await expect(page.locator('#dockInput')).toHaveValue(long);
  await expect(page.locator('#dockLimit')).toBeVisible();
  await expect(page.locator('#dockLimit')).toContainText(`${long.length} of 256 characters`);
  const before = services.community.chat.messages.length;
  await page.press('#dockInput', 'Enter');
  await expect(page.locator('body > .toast')).toContainText('The panel sends at most 256 characters');
  await expect(page.locator('#dockInput')).toHaveValue(long);

  // Shortened in the panel, it fits and goes.
  const fits = long.slice(0, 256);
  await page.fill('#dockInput', fits);
  await expect(page.locator('#dockLimit')).toBeHidden();
  await page.press('#dockInput', 'Enter');
  await expect.poll(() => services.community.chat.messages.at(-1).text).toBe(fits.trim());
  expect(services.community.chat.messages.length).toBe(before + 1);
  await expect(page.locator('#dockInput')).toHaveValue('');
});

// Each request of the chat page and the social panel goes once while its reply is on its way, and a refusal shows
// the core's error and keeps what was typed.
const presses = [
  {
    what: "the chat page's Accept",
    sub: 'friends/accept',
    show: async (page) => {
      await page.evaluate(() => window.go('chat'));
      await page.locator('.chat-tabs .tab', { hasText: 'Requests' }).click();
    },
    control: (page) =>
      page.locator('#chatList .chat-row', { hasText: 'Kestrel' }).getByRole('button', { name: 'Accept' }),
  },
  {
    what: "the chat page's Remove friend",
    sub: 'friends/remove',
    show: async (page) => {
      await page.evaluate(() => window.go('chat'));
      await page.locator('.chat-tabs .tab', { hasText: 'Friends' }).click();
    },
    control: (page) =>
      page.locator('#chatList .chat-row', { hasText: 'SkyeRunner' }).getByRole('button', { name: 'Remove friend' }),
  },
  {
    what: "the chat page's friend request from the search",
    sub: 'friends/add',
    show: async (page) => {
      await page.evaluate(() => window.go('chat'));
      await page.fill('#chatSearch', 'Brambleback2');
    },
    control: (page) => page.locator('#chatSearch'),
    press: (control) => control.press('Enter'),
    kept: ['#chatSearch', 'Brambleback2'],
  },
  {
    what: "the social panel's Decline",
    sub: 'friends/deny',
    show: async (page) => {
      await page.locator('#tbFriends').click();
      await page.locator('#socialDock.open .tab', { hasText: 'Requests' }).click();
    },
    control: (page) =>
      page.locator('#socialDock .chat-row', { hasText: 'Kestrel' }).getByRole('button', { name: 'Decline' }),
  },
  {
    what: "the social panel's Invite",
    sub: 'send',
    show: async (page) => {
      await page.locator('#tbFriends').click();
      await page.locator('#socialDock.open .tab', { hasText: 'Friends' }).click();
    },
    control: (page) =>
      page.locator('#socialDock .chat-row', { hasText: 'SkyeRunner' }).getByRole('button', { name: 'Invite' }),
  },
  {
    what: "the social panel's friend request from the search",
    sub: 'friends/add',
    show: async (page) => {
      await page.locator('#tbFriends').click();
      await page.locator('#socialDock.open .tab', { hasText: 'Friends' }).click();
      await page.fill('#dockSearch', 'Brambleback2');
    },
    control: (page) => page.locator('#dockSearch'),
    press: (control) => control.press('Enter'),
    kept: ['#dockSearch', 'Brambleback2'],
  },
];

test('a second press while a friend request, an answer or an invite is on its way sends nothing, and a refusal keeps the name', async ({
  startLauncher,
}) => {
  const appData = await signedIn(startLauncher);
  const { launcher, page } = await chatPage(startLauncher, appData);
  await friendsSynced(launcher, page);
  const core = await standIn(page);
  for (const { what, sub, show, control, press = (button) => button.click(), kept } of presses) {
    await test.step(what, async () => {
      await show(page);
      const pressed = control(page);
      const sent = async () => (await core.calls('chat')).filter(([name]) => name === sub).length;
      const before = await sent();
      await core.answer({ chat: 'hold' });
      await press(pressed);
      await press(pressed);
      await expect.poll(sent).toBe(before + 1);
      await expect(page.locator('[aria-busy="true"]').first()).toBeVisible();
      await core.answer({ chat: undefined });
      expect(await core.release('chat', null, { error: `Refused: ${what}` })).toBe(true);
      await expect(page.locator('body > .toast', { hasText: `Refused: ${what}` })).toBeVisible();
      await expect(page.locator('[aria-busy="true"]')).toHaveCount(0);
      if (kept) await expect(page.locator(kept[0])).toHaveValue(kept[1]);
      await page.keyboard.press('Escape');
    });
  }
});

// A reply for a conversation that the player has left changes nothing in the one they went to.
const lateOpens = [
  {
    view: 'the chat page',
    message: async (page) => {
      await page.evaluate(() => window.go('chat'));
      await page.locator('.chat-tabs .tab', { hasText: 'Friends' }).click();
      await page
        .locator('#chatList .chat-row', { hasText: 'SkyeRunner' })
        .getByRole('button', { name: 'Message' })
        .click();
    },
    other: async (page) => {
      await page.locator('.chat-tabs .tab', { hasText: 'Chats' }).click();
      await page.locator('#chatList .chat-row', { hasText: 'Arena squad' }).click();
    },
    title: (page) => page.locator('.chat-header'),
  },
  {
    view: 'the social panel',
    message: async (page) => {
      await page.locator('#tbFriends').click();
      await page.locator('#socialDock.open .tab', { hasText: 'Friends' }).click();
      await page
        .locator('#socialDock .chat-row', { hasText: 'SkyeRunner' })
        .getByRole('button', { name: 'Message' })
        .click();
    },
    other: async (page) => {
      await page.locator('#socialDock .tab', { hasText: 'Chats' }).click();
      await page.locator('#socialDock .chat-row', { hasText: 'Arena squad' }).click();
    },
    title: (page) => page.locator('#socialDock .dock-conv-head'),
  },
];

test('a conversation asked for and left before its reply does not take over the one chosen since', async ({
  startLauncher,
}) => {
  const appData = await signedIn(startLauncher);
  const { launcher, page } = await chatPage(startLauncher, appData);
  await friendsSynced(launcher, page);
  const core = await standIn(page);
  for (const { view, message, other, title } of lateOpens) {
    await test.step(view, async () => {
      await core.answer({ chat: 'hold' });
      await message(page);
      await expect.poll(async () => (await core.calls('chat')).some(([sub]) => sub === 'open')).toBe(true);
      await core.answer({ chat: undefined });
      await other(page);
      await expect(title(page)).toContainText('Arena squad');
      expect(await core.release('chat', { conversation: { conv: DIRECT } })).toBe(true);
      // The history the late reply would ask for comes from the core, and the view stays.
      await page.waitForTimeout(300);
      await expect(title(page)).toContainText('Arena squad');
      await expect(title(page)).not.toContainText('SkyeRunner');
      await page.keyboard.press('Escape');
    });
  }

  // A history refused after the player went on tells nothing in the conversation they went to.
  await page.evaluate(() => window.go('chat'));
  await core.answer({ chat: 'hold' });
  await page.locator('#chatList .chat-row', { hasText: 'SkyeRunner' }).click();
  await page.locator('#chatList .chat-row', { hasText: 'Arena squad' }).click();
  expect(await core.release('chat', null, { error: 'The history of Skye could not be read' })).toBe(true);
  await core.answer({ chat: undefined });
  const history = (await core.calls('chat')).filter(([sub]) => sub === 'history').at(-1);
  expect(history[1].conv).toBe(GROUP);
  expect(await core.release('chat', { messages: [] })).toBe(true);
  await expect(page.locator('#chatMessages')).toContainText('Say hi!');
  await expect(page.locator('#chatMessages')).not.toContainText('could not be read');
});

test('a refused edit opens again with what was typed, and a mark as unread counts in its own conversation', async ({
  startLauncher,
}) => {
  const appData = await signedIn(startLauncher);
  const { page } = await chatPage(startLauncher, appData);
  await page.evaluate(() => window.go('chat'));
  await page.locator('#chatList .chat-row', { hasText: 'SkyeRunner' }).click();
  const messages = page.locator('#chatMessages');
  for (const text of ['first of three', 'second of three']) {
    await page.fill('#chatInput', text);
    await page.press('#chatInput', 'Enter');
    await expect(messages).toContainText(text);
  }
  const core = await standIn(page);
  await page.press('#chatInput', 'ArrowUp');
  await page.fill('#chatEdit', 'second of three, edited');
  await core.answer({ chat: 'hold' });
  await page.press('#chatEdit', 'Enter');
  await expect(messages).toContainText('second of three, edited');
  await core.answer({ chat: undefined });
  expect(await core.release('chat', null, { error: 'Edits are paused' })).toBe(true);
  await expect(page.locator('body > .toast')).toContainText('Edits are paused');
  await expect(page.locator('#chatEdit')).toHaveValue('second of three, edited');
  await page.press('#chatEdit', 'Enter');
  await expect.poll(() => services.community.chat.messages.at(-1).text).toBe('second of three, edited');

  // Marked unread from the first of Skye's three messages, answered once the squad is open.
  const first = messages.locator('.msg', { hasText: 'gg last night' });
  await first.hover();
  await core.answer({ chat: 'hold' });
  await first.locator('[data-act="unread"]').click();
  await core.answer({ chat: undefined });
  await page.locator('#chatList .chat-row', { hasText: 'Arena squad' }).click();
  await expect(messages).toContainText('Tournament starts');
  expect(await core.release('chat', {})).toBe(true);
  await expect(page.locator('#chatList .chat-row', { hasText: 'SkyeRunner' }).locator('.badge')).toHaveText('3');
  await page.locator('#chatList .chat-row', { hasText: 'SkyeRunner' }).click();
  await expect(page.locator('#chatNewLine + .msg')).toContainText('gg last night');
});

test('presses of the status pill step on one after another, from what the press before left', async ({
  startLauncher,
}) => {
  const appData = await signedIn(startLauncher);
  const { page } = await chatPage(startLauncher, appData);
  const core = await standIn(page);
  await core.answer({ setStatus: 'hold' });
  const pill = page.locator('#statusPill');
  await pill.click();
  await pill.click();
  await expect.poll(() => core.calls('setStatus')).toEqual([['AFK']]);
  expect(await core.release('setStatus', 'AFK')).toBe(true);
  await expect(page.locator('#statusLabel')).toHaveText('Away');
  await expect.poll(() => core.calls('setStatus')).toEqual([['AFK'], ['DO_NOT_DISTURB']]);
  expect(await core.release('setStatus', 'DO_NOT_DISTURB')).toBe(true);
  await expect(page.locator('#statusLabel')).toHaveText('Do not disturb');
});

test('Disconnect goes once, and a chat state read before it answered does not connect the page again', async ({
  startLauncher,
}) => {
  const appData = await signedIn(startLauncher);
  const { launcher, page } = await chatPage(startLauncher, appData);
  const { backendUrl } = await launcher.call('state');
  const core = await standIn(page);
  await core.answer({ chatState: 'hold', chatLogout: 'hold' });
  await page.evaluate(() => window.go('chat'));
  await expect.poll(async () => (await core.calls('chatState')).length).toBe(1);
  const disconnect = page.getByRole('button', { name: 'Disconnect' });
  await disconnect.click();
  await disconnect.click();
  await expect.poll(async () => (await core.calls('chatLogout')).length).toBe(1);
  await expect(disconnect).toHaveAttribute('aria-busy', 'true');
  expect(await core.release('chatLogout', { loggedIn: false, backendUrl })).toBe(true);
  await expect(page.locator('.chat-login')).toBeVisible();
  expect(await core.release('chatState', { loggedIn: true, name: 'AdaBuilds', uuid: ADA, backendUrl })).toBe(true);
  await page.waitForTimeout(300);
  await expect(page.locator('.chat-login')).toBeVisible();
  await expect(page.locator('.chat-bar')).toHaveCount(0);
});

test('the social panel opens from the title bar, talks in its own view and closes with Escape', async ({
  startLauncher,
}) => {
  const appData = await signedIn(startLauncher);
  const { launcher, page } = await chatPage(startLauncher, appData);
  await friendsSynced(launcher, page);
  await page.locator('#tbFriends').click();
  const dock = page.locator('#socialDock.open');
  await expect(dock).toContainText('Arena squad');
  await dock.locator('.tab', { hasText: 'Friends' }).click();
  await expect(dock).toContainText('Playing on Quarlix');
  await dock.locator('.chat-row', { hasText: 'SkyeRunner' }).getByRole('button', { name: 'Message' }).click();
  await expect(dock.locator('.dock-chat-tab.active')).toContainText('SkyeRunner');
  await page.fill('#dockInput', '<b>hi</b> from the panel');
  await page.press('#dockInput', 'Enter');
  await expect(dock.locator('.dock-bubble', { hasText: '<b>hi</b> from the panel' })).toBeVisible();
  await expect.poll(() => services.community.chat.messages.at(-1).text).toBe('<b>hi</b> from the panel');
  await page.keyboard.press('Escape');
  await expect(page.locator('#socialDock.open')).toHaveCount(0);
});

test('the open social panel keeps its writing line clear of toasts and the play dock, and names beside buttons', async ({
  startLauncher,
}) => {
  const appData = await signedIn(startLauncher);
  const launcher = await startLauncher({ page: true, appData, environment: deployment() });
  const { page } = await launcher.document();
  await page.setViewportSize({ width: 1100, height: 680 });
  await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  await page.evaluate(() => window.I18N.set('de'));
  await page.evaluate(() => window.go('profiles'));
  await expect(page.locator('#playDock')).toBeVisible();
  await page.locator('#tbFriends').click();
  const dock = page.locator('#socialDock.open');
  await dock.locator('.tab', { hasText: 'Freunde' }).click();
  // The widest row: an online friend with all three buttons, in the longer German.
  const row = dock.locator('.chat-row', { hasText: 'Spielt auf Quarlix' });
  const box = async (locator) => locator.evaluate((el) => el.getBoundingClientRect().toJSON());
  const [name, panel] = [await box(row.locator('b')), await box(dock)];
  expect(name.width).toBeGreaterThan(40);
  for (const button of await row.locator('button').all())
    expect((await box(button)).right).toBeLessThanOrEqual(panel.right);

  await row.getByRole('button', { name: 'Nachricht' }).click();
  await page.evaluate(() => window.toast('Request sent to SomeoneWithALongName', 'ok'));
  const input = await box(page.locator('#dockInput'));
  const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
  for (const cover of ['body > .toast', '#playDock'])
    expect(apart(await box(page.locator(cover)), input), cover).toBe(true);

  // The chat page's own list is as narrow, and its tabs hold their German labels.
  await page.keyboard.press('Escape');
  await page.evaluate(() => window.go('chat'));
  await page.locator('#page-chat .chat-tabs .tab', { hasText: 'Freunde' }).click();
  const list = await box(page.locator('#chatList'));
  const full = page.locator('#chatList .chat-row:has([data-join])');
  expect((await box(full.locator('b'))).width).toBeGreaterThan(40);
  for (const button of await full.locator('button').all())
    expect((await box(button)).right).toBeLessThanOrEqual(list.right);
  const requests = page.locator('#page-chat .chat-tabs .tab', { hasText: 'Anfragen' });
  expect((await box(requests.locator('.badge'))).right).toBeLessThanOrEqual((await box(requests)).right);
  expect((await box(requests)).right).toBeLessThanOrEqual((await box(page.locator('#page-chat .chat-tabs'))).right);
});

test("the social panel's Invite names the server of the running game, else the community's", async ({
  startLauncher,
}) => {
  const appData = await signedIn(startLauncher);
  const { launcher, page } = await chatPage(startLauncher, appData);
  await friendsSynced(launcher, page);
  const { messages } = services.community.chat;
  const invite = async () => {
    await page.locator('#tbFriends').click();
    const dock = page.locator('#socialDock.open');
    await dock.locator('.tab', { hasText: 'Friends' }).click();
    const before = messages.length;
    await dock.locator('.chat-row', { hasText: 'SkyeRunner' }).getByRole('button', { name: 'Invite' }).click();
    await expect(page.locator('body > .toast')).toHaveText('Invite sent to SkyeRunner');
    await expect.poll(() => messages.length).toBe(before + 1);
    await page.keyboard.press('Escape');
    return messages.at(-1).text;
  };
  expect(await invite()).toBe(`Join me on ${services.deployment.communityServer}!`);

  // A game started to join another server; its start never answers, so it stays in the page's state.
  await page.evaluate(() => {
    const real = window.rpc;
    window.rpc = (method, args) => (method === 'launch' ? 9_000_001 : real(method, args));
    document.body.insertAdjacentHTML(
      'beforeend',
      '<button id="joinElsewhere" data-launch="quarlix" data-join="far.example.test:25570">Join</button>',
    );
  });
  await page.locator('#joinElsewhere').click();
  await expect.poll(() => page.evaluate(() => window.gameState?.games?.[0]?.state)).toBe('starting');
  expect(await invite()).toBe('Join me on far.example.test:25570!');
});

test('friends from the chat: marked on the tier list, reached by Profile and Message, offered for a gift', async ({
  startLauncher,
}) => {
  const appData = await signedIn(startLauncher);
  const { tierEntries } = services.community.stats;
  const ranked = { sword: { tier: 2, pos: 0 } };
  tierEntries.push({ name: 'SkyeRunner', uuid: '5b0c6e1f9a2d4c83b7e1d0f2a3c4b5d6', region: 'eu', rankings: ranked });
  tierEntries.push({ name: 'vexel', uuid: '1a2b3c4d5e6f40718293a4b5c6d7e8f9', region: 'na', rankings: ranked });
  const { launcher, page } = await chatPage(startLauncher, appData);
  await friendsSynced(launcher, page);

  // The social panel's Profile opens the friend's panel on the tier list.
  await page.locator('#tbFriends').click();
  const dock = page.locator('#socialDock.open');
  await dock.locator('.chat-row', { hasText: 'SkyeRunner' }).first().click();
  await dock.getByRole('button', { name: 'Profile' }).click();
  const card = page.locator('#page-pvp .tl-card');
  await expect(card).toContainText('SkyeRunner');
  await expect(card).toContainText('Online · play.quarlix.test');
  await expect(card).toContainText('Friend');
  await expect(card.getByRole('button', { name: 'Add friend' })).toHaveCount(0);

  // In the list: a dot and a mark for friends (names matched without case), YOU for the player, nothing for others.
  await page.locator('#page-pvp [data-back]').click();
  const row = (name) => page.locator('#page-pvp .tl-row', { hasText: name });
  await expect(row('SkyeRunner').locator('.presence.on')).toHaveCount(1);
  await expect(row('vexel').locator('.presence')).toHaveCount(1);
  await expect(row('vexel').locator('.presence.on')).toHaveCount(0);
  await expect(row('vexel').locator('.tl-friend')).toHaveCount(1);
  await expect(row('AdaBuilds').locator('.tl-you')).toHaveText('YOU');
  await expect(row('Vexlyn').locator('.presence, .tl-friend')).toHaveCount(0);
  await row('vexel').click();
  await expect(card).toContainText('Last seen');

  // Message shows the chat page with the conversation open.
  await page.locator('#page-pvp [data-back]').click();
  await row('SkyeRunner').click();
  await card.getByRole('button', { name: 'Message' }).click();
  await expect(page.locator('#page-chat')).toBeVisible();
  await expect(page.locator('#chatMessages')).toContainText('gg last night');

  // The shop's gift dialog offers the same friends, online ones first.
  await page.evaluate(() => window.go('shop'));
  await page.locator('[data-item="cosmetic:halo"] [data-shop-gift]').click();
  await expect(page.locator('[data-gift-pick]')).toHaveText(['Moss_Lantern', 'SkyeRunner', 'Vexel']);
});

test('the crash dialog sends the report with a note, and the settings send a bug report', async ({ startLauncher }) => {
  const appData = await signedIn(startLauncher);
  const crashes = join(appData, '.quarlix-launcher', 'logs', 'crashes');
  mkdirSync(crashes, { recursive: true });
  writeFileSync(join(crashes, 'launcher-1.txt'), 'panic: index out of range\n');
  writeFileSync(
    join(crashes, 'pending.json'),
    JSON.stringify({ kind: 'panic', summary: 'index out of range', file: join(crashes, 'launcher-1.txt'), at: 1 }),
  );
  const launcher = await startLauncher({ page: true, appData, environment: deployment() });
  const { page } = await launcher.document();
  const dialog = page.locator('.modal', { hasText: 'Mirn Client closed unexpectedly' });
  await dialog.locator('#crashNote').fill('pressed Play twice');
  await dialog.getByRole('button', { name: 'Send report' }).click();
  await expect(page.locator('body > .toast')).toContainText('Report sent - thank you');
  await expect.poll(() => services.community.chat.reports.length).toBe(1);
  expect(services.community.chat.reports[0].description).toMatch(/index out of range\npressed Play twice$/);

  await page.evaluate(() => window.go('settings'));
  await page.locator('.sx-entry', { hasText: 'Help & support' }).click();
  await page.locator('#setBug').click();
  const form = page.locator('.modal', { hasText: 'Report a problem' });
  await form.locator('#bugCategory').selectOption('Gameplay');
  await form.locator('#bugText').fill('short');
  await form.getByRole('button', { name: 'Send' }).click();
  await expect(page.locator('body > .toast')).toContainText('Please describe the problem in a few words');
  await form.locator('#bugText').fill('The hotbar flickers in the nether');
  await form.getByRole('button', { name: 'Send' }).click();
  await expect.poll(() => services.community.chat.reports.length).toBe(2);
  expect(services.community.chat.reports[1]).toMatchObject({ type: 'Gameplay' });
  expect(services.community.chat.reports[1].description).toContain('The hotbar flickers in the nether');
});

test('the login card connects with a code and the chat says so calmly without a backend', async ({ startLauncher }) => {
  const launcher = await startLauncher({ page: true, environment: deployment() });
  const page = await bootedPage(launcher);
  await page.evaluate(() => window.go('chat'));
  await expect(page.locator('.chat-login')).toContainText('Chat with your friends');
  // Connect takes no second press while the code is on its way, and a refusal keeps the code.
  const core = await standIn(page);
  await core.answer({ chatPair: 'hold' });
  await page.fill('#chatCode', '123456');
  await page.locator('#chatPair button').click();
  await expect(page.locator('#chatPair')).toHaveAttribute('aria-busy', 'true');
  await page.locator('#chatPair button').click();
  await page.press('#chatCode', 'Enter');
  expect(await core.calls('chatPair')).toEqual([['123456']]);
  await core.answer({ chatPair: undefined });
  expect(await core.release('chatPair', null, { error: 'This code is not known' })).toBe(true);
  await expect(page.locator('body > .toast')).toContainText('This code is not known');
  await expect(page.locator('#chatCode')).toHaveValue('123456');
  await page.fill('#chatCode', services.community.chat.pairingCode(ADA, 'AdaBuilds'));
  await page.locator('#chatPair button').click();
  await expect(page.locator('body > .toast')).toContainText('Connected as AdaBuilds');
  await expect(page.locator('#chatList')).toContainText('Arena squad');

  const { backendUrl, ...withoutBackend } = services.deployment;
  const quiet = await startLauncher({ page: true, environment: deployedEnvironment(services, withoutBackend) });
  const other = (await quiet.document()).page;
  await other.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
  await other.evaluate(() => window.go('chat'));
  await expect(other.locator('#page-chat')).toContainText('Chat is not available');
});

// A tiny picture for every head, so that the heads load as they would from the head service.
const HEAD = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=',
  'base64',
);

test('the heads of the list and of the open conversation stay the same pictures through a send and a sync', async ({
  startLauncher,
}) => {
  const appData = await signedIn(startLauncher);
  const { launcher, page } = await chatPage(startLauncher, appData);
  const { avatarUrl } = await launcher.call('state');
  await page.route(`${avatarUrl}/**`, (route) => route.fulfill({ contentType: 'image/png', body: HEAD }));
  await page.evaluate(() => window.go('chat'));
  await page.locator('#chatList .chat-row', { hasText: 'SkyeRunner' }).click();
  const header = page.locator('.chat-header img[data-head]');
  const row = page.locator('#chatList .chat-row', { hasText: 'SkyeRunner' }).locator('img[data-head]');
  await expect.poll(() => header.evaluate((img) => img.naturalWidth)).toBeGreaterThan(0);
  for (const head of [header, row])
    await head.evaluate((img) => {
      img.dataset.first = '1';
    });

  await page.fill('#chatInput', 'on my way');
  await page.press('#chatInput', 'Enter');
  await expect(page.locator('#chatMessages')).toContainText('on my way');
  services.community.chat.say(DIRECT, 'SkyeRunner', 'see you there');
  await page.evaluate(() => window.call('chatVisible', true));
  await expect(page.locator('#chatMessages')).toContainText('see you there');
  await expect(page.locator('#chatList')).toContainText('see you there');
  for (const head of [header, row]) {
    await expect(head).toBeVisible();
    expect(await head.evaluate((img) => [img.dataset.first, img.naturalWidth > 0])).toEqual(['1', true]);
  }
});

test('a German chat says when a friend was last seen, marks the new messages and names the items in German', async ({
  startLauncher,
}) => {
  const appData = await signedIn(startLauncher);
  services.community.chat.say(GROUP, 'Moss_Lantern', 'who is in?');
  const { page } = await chatPage(startLauncher, appData);
  await page.evaluate(() => window.I18N.set('de'));
  await page.evaluate(() => window.go('chat'));
  await expect(page.locator('#chatOnline')).toContainText('Zuletzt gesehen vor 1 Stunde');
  await page.locator('#chatList .chat-row', { hasText: 'Arena squad' }).click();
  await expect(page.locator('#chatNewLine')).toHaveText('NEU');
  await page.locator('[data-act="picker"]').click();
  await expect(page.locator('#chatPop [data-item="mace"]')).toHaveAttribute('data-tip', 'Streitkolben');
  await expect(page.locator('#chatPop [data-item="totem"]')).toHaveAttribute('data-tip', 'Totem der Unsterblichkeit');
});

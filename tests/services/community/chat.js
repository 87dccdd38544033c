import { reply } from '../kit/router.js';

// The chat of the community backend: logins from a Minecraft token or a pairing code, the sync with its rising
// message and event numbers, conversations, friends, presence and bug reports. A player who logs in for the first
// time finds two friends, a request and two conversations, so that a fresh sandbox has something to show.

const FRIENDS = [
  {
    uuid: '5b0c6e1f9a2d4c83b7e1d0f2a3c4b5d6',
    name: 'SkyeRunner',
    online: true,
    status: 'ONLINE',
    server: 'play.quarlix.test',
  },
  { uuid: '8e2f4a6c1b3d4e5f9a0b1c2d3e4f5a6b', name: 'Moss_Lantern', online: true, status: 'AFK', server: 'Menu' },
  {
    uuid: '1a2b3c4d5e6f40718293a4b5c6d7e8f9',
    name: 'Vexel',
    online: false,
    status: 'ONLINE',
    server: '',
    lastSeen: Date.now() - 3_600_000,
  },
];

export default function chat(host, state, { signedIn, strict, body, refuse, services }) {
  const chat = {
    friends: new Map(),
    incoming: new Map(),
    outgoing: new Map(),
    conversations: new Map(),
    messages: [],
    events: [],
    codes: new Map(),
    syncs: [],
    reports: [],
    /** Holds the next /sync answer until the returned function is called. */
    holdSync() {
      let release;
      chat.held = new Promise((resolve) => {
        release = resolve;
      });
      return () => {
        chat.held = null;
        release();
      };
    },
    /**
     * Holds the next /presence post, before the backend takes it, until `release` is called; `reached` once it came.
     * Every status taken is kept in `statuses`, in the order taken.
     */
    holdPresence() {
      let release;
      let arrived;
      const hold = new Promise((resolve) => {
        release = resolve;
      });
      const reached = new Promise((resolve) => {
        arrived = resolve;
      });
      chat.presenceHold = { hold, arrived };
      return { reached, release };
    },
    statuses: [],
    /** A message from `name` into the conversation `conv`, as if that player had sent it. */
    say(conv, name, text) {
      const found = chat.conversations.get(conv);
      const from = FRIENDS.find((friend) => friend.name === name) ?? { uuid: '0'.repeat(32), name };
      const message = {
        id: chat.messages.length + 1,
        conv,
        from: { uuid: from.uuid, name: from.name },
        text,
        at: Date.now(),
        reactions: {},
      };
      chat.messages.push(message);
      for (const [uuid, count] of found?.unread ?? []) if (uuid !== from.uuid) found.unread.set(uuid, count + 1);
      return message;
    },
    event(type, data, to) {
      const event = { id: chat.events.length + 1, type, data, to };
      chat.events.push(event);
      return event;
    },
    pairingCode(uuid, name) {
      const code = String(100000 + chat.codes.size * 7919);
      chat.codes.set(code, { uuid, name });
      return code;
    },
  };
  state.chat = chat;

  // A new player gets the seeded company.
  function welcome(login) {
    if (chat.friends.has(login.uuid)) return;
    chat.friends.set(
      login.uuid,
      FRIENDS.map((friend) => ({ ...friend })),
    );
    chat.incoming.set(login.uuid, [{ name: 'Kestrel' }]);
    chat.outgoing.set(login.uuid, [{ name: 'Brambleback' }]);
    const direct = `dm-${login.uuid.slice(0, 8)}`;
    chat.conversations.set(direct, {
      conv: direct,
      title: 'SkyeRunner',
      type: 'direct',
      owner: login.uuid,
      members: [login.uuid, FRIENDS[0].uuid],
      other: { uuid: FRIENDS[0].uuid, name: 'SkyeRunner' },
      unread: new Map([[login.uuid, 0]]),
    });
    const group = `group-${login.uuid.slice(0, 8)}`;
    chat.conversations.set(group, {
      conv: group,
      title: 'Arena squad',
      type: 'group',
      owner: FRIENDS[1].uuid,
      members: [login.uuid, FRIENDS[0].uuid, FRIENDS[1].uuid],
      unread: new Map([[login.uuid, 0]]),
    });
    chat.say(direct, 'SkyeRunner', 'gg last night :mace: rematch later?');
    chat.say(group, 'Moss_Lantern', 'Tournament starts at 8, bring :totem: and :gapple:');
  }

  const mine = (login) => [...chat.conversations.values()].filter((conv) => conv.members.includes(login.uuid));
  const inConv = (login, conv) => {
    const found = chat.conversations.get(conv);
    if (!found?.members.includes(login.uuid)) throw reply(404, { error: 'no such conversation' });
    return found;
  };
  const lastOf = (conv) => chat.messages.filter((message) => message.conv === conv).at(-1) ?? null;
  const view = (login, conv) => ({
    conv: conv.conv,
    title: conv.title,
    type: conv.type,
    owner: conv.owner,
    members: conv.members,
    other: conv.other,
    last: lastOf(conv.conv),
    unread: conv.unread.get(login.uuid) ?? 0,
  });
  const findMessage = (login, { conv, id }) => {
    inConv(login, conv);
    const message = chat.messages.find((item) => item.id === id && item.conv === conv);
    if (!message) throw reply(404, { error: 'no such message' });
    return message;
  };
  const nameOnly = (request) => {
    const { name } = body(request);
    if (typeof name !== 'string' || !/^\w{1,16}$/.test(name)) refuse(request, 'name is a Minecraft name');
    return name;
  };

  host
    .post(
      '/auth/launcher',
      strict((request) => {
        const { accessToken } = body(request);
        const entry = services.microsoft?.tokens.get(accessToken);
        if (entry?.kind !== 'mc' || entry.expired) throw reply(401, { error: 'the Minecraft token is not valid' });
        const { uuid, name } = entry.user;
        return { token: state.issueToken(uuid, name), uuid, name };
      }),
    )
    .post(
      '/app/pair',
      strict((request) => {
        const { code } = body(request);
        const found = chat.codes.get(code);
        if (!found) throw reply(400, { error: 'That code is not valid any more' });
        chat.codes.delete(code);
        return { token: state.issueToken(found.uuid, found.name), uuid: found.uuid, name: found.name };
      }),
    )
    .post(
      '/sync',
      signedIn(async (request, login) => {
        const asked = body(request);
        chat.syncs.push({ uuid: login.uuid, ...asked });
        if (chat.held) await chat.held;
        // The launcher and the in-game overlay send the same body.
        const keys = Object.keys(asked).join(',');
        if (keys !== 'client,booted,afterMsg,afterEvent' && keys !== 'client') refuse(request, `the body has ${keys}`);
        if (asked.client !== 'app') refuse(request, 'client is app');
        welcome(login);
        const convs = mine(login);
        const ids = new Set(convs.map((conv) => conv.conv));
        const afterMsg = Number(asked.afterMsg ?? 0);
        const afterEvent = Number(asked.afterEvent ?? 0);
        const messages = chat.messages.filter((message) => ids.has(message.conv) && message.id > afterMsg);
        const events = chat.events.filter((event) => event.id > afterEvent && (!event.to || event.to === login.uuid));
        return {
          self: { uuid: login.uuid, name: login.name },
          friends: chat.friends.get(login.uuid),
          conversations: convs.map((conv) => view(login, conv)),
          incoming: chat.incoming.get(login.uuid),
          outgoing: chat.outgoing.get(login.uuid),
          messages: asked.booted ? messages : [],
          events: events.map(({ to, ...event }) => event),
          typing: [],
          lastMsg: chat.messages.length,
          lastEvent: chat.events.length,
        };
      }),
    )
    .post(
      '/send',
      signedIn((request, login) => {
        const { text, conv, to, reply: answering } = body(request);
        if (typeof text !== 'string' || !text) refuse(request, 'text is needed');
        const target =
          conv ?? mine(login).find((item) => item.other?.name.toLowerCase() === String(to ?? '').toLowerCase())?.conv;
        const found = inConv(login, target);
        const message = {
          id: chat.messages.length + 1,
          conv: found.conv,
          from: { uuid: login.uuid, name: login.name },
          text,
          at: Date.now(),
          reactions: {},
        };
        if (answering !== undefined) {
          const quoted = chat.messages.find((item) => item.id === answering);
          if (quoted) message.reply = { id: quoted.id, name: quoted.from.name, text: quoted.text };
        }
        chat.messages.push(message);
        return { ok: true, msg: message };
      }),
    )
    .post(
      '/read',
      signedIn((request, login) => {
        inConv(login, body(request).conv).unread.set(login.uuid, 0);
        return { ok: true };
      }),
    )
    .post(
      '/unread',
      signedIn((request, login) => {
        const message = findMessage(login, body(request));
        const conv = inConv(login, message.conv);
        conv.unread.set(
          login.uuid,
          chat.messages.filter((item) => item.conv === conv.conv && item.id >= message.id).length,
        );
        return { ok: true };
      }),
    )
    .post(
      '/open',
      signedIn((request, login) => {
        const name = nameOnly(request);
        const friend = chat.friends.get(login.uuid)?.find((item) => item.name.toLowerCase() === name.toLowerCase());
        if (!friend) throw reply(404, { error: `${name} is not your friend` });
        let found = mine(login).find((conv) => conv.other?.uuid === friend.uuid);
        if (!found) {
          found = {
            conv: `dm-${login.uuid.slice(0, 8)}-${friend.uuid.slice(0, 8)}`,
            title: friend.name,
            type: 'direct',
            owner: login.uuid,
            members: [login.uuid, friend.uuid],
            other: { uuid: friend.uuid, name: friend.name },
            unread: new Map([[login.uuid, 0]]),
          };
          chat.conversations.set(found.conv, found);
        }
        return { conversation: view(login, found) };
      }),
    )
    .get(
      '/history',
      signedIn(({ query }, login) => {
        const conv = inConv(login, query.conv);
        const before = Number(query.before ?? 0);
        const limit = Number(query.limit ?? 50);
        const all = chat.messages.filter((message) => message.conv === conv.conv && (!before || message.id < before));
        return { messages: all.slice(-limit) };
      }),
    )
    .post(
      '/msg/edit',
      signedIn((request, login) => {
        const { text } = body(request);
        const message = findMessage(login, body(request));
        if (message.from.uuid !== login.uuid) throw reply(403, { error: 'You can only edit your own messages' });
        if (typeof text !== 'string' || [...text].length > 500) refuse(request, 'text of at most 500 characters');
        message.text = text;
        message.edited = Date.now();
        chat.event('msg_edit', { conv: message.conv, id: message.id, text, edited: message.edited });
        return { ok: true };
      }),
    )
    .post(
      '/msg/react',
      signedIn((request, login) => {
        const { emoji, on } = body(request);
        const message = findMessage(login, body(request));
        const who = new Set(message.reactions[emoji] ?? []);
        if (on) who.add(login.uuid);
        else who.delete(login.uuid);
        message.reactions[emoji] = [...who];
        if (!who.size) delete message.reactions[emoji];
        chat.event('msg_react', { conv: message.conv, id: message.id, reactions: message.reactions });
        return { ok: true, reactions: message.reactions };
      }),
    )
    .post(
      '/msg/delete',
      signedIn((request, login) => {
        const message = findMessage(login, body(request));
        message.text = '';
        message.deleted = true;
        message.reactions = {};
        chat.event('msg_delete', { conv: message.conv, id: message.id });
        return { ok: true };
      }),
    )
    .post(
      '/friends/add',
      signedIn((request, login) => {
        const name = nameOnly(request);
        chat.outgoing.get(login.uuid)?.push({ name });
        return { ok: true };
      }),
    )
    .post(
      '/friends/accept',
      signedIn((request, login) => {
        const name = nameOnly(request);
        const incoming = chat.incoming.get(login.uuid) ?? [];
        chat.incoming.set(
          login.uuid,
          incoming.filter((item) => item.name !== name),
        );
        chat.friends.get(login.uuid)?.push({ uuid: '9'.repeat(32), name, online: false, status: 'ONLINE', server: '' });
        return { ok: true };
      }),
    );
  for (const [path, list] of [
    ['/friends/deny', 'incoming'],
    ['/friends/cancel', 'outgoing'],
  ]) {
    host.post(
      path,
      signedIn((request, login) => {
        const name = nameOnly(request);
        chat[list].set(
          login.uuid,
          (chat[list].get(login.uuid) ?? []).filter((item) => item.name !== name),
        );
        return { ok: true };
      }),
    );
  }
  host
    .post(
      '/friends/remove',
      signedIn((request, login) => {
        const name = nameOnly(request);
        chat.friends.set(
          login.uuid,
          (chat.friends.get(login.uuid) ?? []).filter((item) => item.name !== name),
        );
        return { ok: true };
      }),
    )
    .post(
      '/presence',
      signedIn(async (request, login) => {
        const { status, server } = body(request);
        if (!['ONLINE', 'AFK', 'DO_NOT_DISTURB', 'OFFLINE'].includes(status) || server !== 'Mirn Client')
          refuse(request, 'status and server');
        const held = chat.presenceHold;
        if (held) {
          chat.presenceHold = null;
          held.arrived();
          await held.hold;
        }
        chat.statuses.push(status);
        state.presence.set(login.uuid, { status, server, at: Date.now() });
        return { ok: true };
      }),
    )
    .post(
      '/bugreport',
      signedIn((request, login) => {
        const report = body(request);
        const keys = ['type', 'connected', 'server', 'who', 'available', 'description', 'proofs', 'version', 'log'];
        if (JSON.stringify(Object.keys(report)) !== JSON.stringify(keys))
          refuse(request, `keys are ${keys.join(', ')}`);
        if (!['Other', 'Combat', 'Exploit', 'Gameplay'].includes(report.type)) refuse(request, 'a known type');
        if ([...report.description].length > 750) refuse(request, 'description of at most 750 characters');
        chat.reports.push({ uuid: login.uuid, ...report });
        return { ok: true, id: chat.reports.length };
      }),
    );
}

// What the in-game overlay reads of /sync: messages with their sender as an object, the last ids, and friends with
// their online state. It answers only while a test has switched `overlayFeed` on, and otherwise passes the request
// on to the chat's own /sync.

export default function overlay(routes, state, { signedIn, body, refuse }) {
  state.overlayFeed = false;
  /** Friends as the overlay sees them: {name, online}. */
  state.friends = [];
  /** A chat message from someone else, as the overlay's next /sync will see it. */
  state.chatAs = (name, text) => {
    const message = { id: state.messages.length + 1, conv: 'global', from: name, text, at: Date.now() };
    state.messages.push(message);
    return message;
  };
  state.overlaySyncs = [];

  routes.post(
    '/sync',
    signedIn((request, login) => {
      if (!state.overlayFeed) return undefined;
      const asked = body(request);
      const keys = Object.keys(asked).join(',');
      if (keys !== 'client,booted,afterMsg,afterEvent') refuse(request, `the overlay's body has ${keys}`);
      state.overlaySyncs.push(asked);
      const after = Number(asked.afterMsg) || 0;
      const messages = state.messages
        .filter((message) => message.id > after)
        .map(({ id, from, text }) => ({ id, from: { name: from }, text }));
      return {
        me: { uuid: login.uuid, name: login.name },
        messages,
        lastMsg: state.messages.length,
        lastEvent: 0,
        events: [],
        friends: state.friends,
        groups: [],
      };
    }),
  );
}

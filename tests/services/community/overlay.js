// The in-game overlay reads the chat's own /sync (the same body and answer as the launcher's); this adds a message
// from someone else for the player who synced last, as that player's next /sync will see it.

export default function overlay(state) {
  state.chatAs = (name, text) => {
    const { chat } = state;
    const uuid = chat.syncs.at(-1)?.uuid;
    const conv = [...chat.conversations.values()].find((item) => item.type === 'direct' && item.owner === uuid);
    if (!conv) throw new Error('nobody has synced yet');
    return chat.say(conv.conv, name, text);
  };
}

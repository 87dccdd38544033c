import { createHash } from 'node:crypto';
import { png } from './kit/content.js';
import { reply } from './kit/router.js';

// The public player lookup, the session server with its textures property and the texture host. Players are
// `addPlayer(name, { slim, cape, tall })`; their pictures are made on first request. The texture host also serves
// what microsoft.js keeps of uploaded skins.

const uuidOf = (name) => createHash('md5').update(`player:${name.toLowerCase()}`).digest('hex');

/** A skin whose parts have colours of their own, so that card art can be checked pixel by pixel. */
export function skinPicture(seed, height = 64) {
  return png(64, height, (x, y) => [(x * 4 + seed * 40) % 256, (y * 4) % 256, (seed * 97) % 256, 255]);
}

export default function skins({ host, deployment, services }) {
  deployment.mojangApiUrl = 'https://api.mojang.com';
  deployment.sessionServerUrl = 'https://sessionserver.mojang.com';
  deployment.texturesUrl = 'https://textures.minecraft.net';

  const state = {
    players: new Map(),
    /** Texture bytes by address. */
    textures: new Map(),
    addPlayer(name, { slim = false, cape = false, tall = true, seed = state.players.size + 1 } = {}) {
      const id = uuidOf(name);
      const skinUrl = `http://textures.minecraft.net/texture/skin${id}`;
      const capeUrl = cape ? `http://textures.minecraft.net/texture/cape${id}` : null;
      state.players.set(name.toLowerCase(), { name, id, slim, skinUrl, capeUrl, seed, tall });
      return { id, skinUrl: skinUrl.replace('http://', 'https://') };
    },
    /** The address of a picture that a test puts on the texture host. */
    addTexture(key, bytes) {
      const url = `https://textures.minecraft.net/texture/${key}`;
      state.textures.set(url, Buffer.from(bytes, 'base64'));
      return url;
    },
  };
  state.addPlayer('Kestrel', { slim: true, cape: true, seed: 1 });
  state.addPlayer('Brindle', { seed: 2 });
  state.addPlayer('OldTimer', { tall: false, seed: 3 });

  const byId = (id) => [...state.players.values()].find((player) => player.id === id);

  async function picture(url) {
    if (state.textures.has(url)) return state.textures.get(url);
    const uploaded = services.microsoft?.textures?.get(url);
    if (uploaded) return uploaded;
    for (const player of state.players.values()) {
      if (url === player.skinUrl.replace('http://', 'https://')) {
        state.textures.set(url, await skinPicture(player.seed, player.tall ? 64 : 32));
        return state.textures.get(url);
      }
      if (player.capeUrl && url === player.capeUrl.replace('http://', 'https://')) {
        state.textures.set(url, await png(64, 32, () => [200, 30, 30, 255]));
        return state.textures.get(url);
      }
    }
    return undefined;
  }

  host('api.mojang.com').get('/users/profiles/minecraft/:name', ({ params }) => {
    const player = state.players.get(params.name.toLowerCase());
    if (!player) return reply(404, { path: `/users/profiles/minecraft/${params.name}`, errorMessage: 'Not found' });
    return { id: player.id, name: player.name };
  });

  host('sessionserver.mojang.com').get('/session/minecraft/profile/:id', ({ params }) => {
    const player = byId(params.id);
    const user = services.microsoft?.users.find((known) => known.uuid === params.id);
    if (!player && !user) return reply(204, '');
    const textures = {};
    if (player) {
      textures.SKIN = { url: player.skinUrl, ...(player.slim ? { metadata: { model: 'slim' } } : {}) };
      if (player.capeUrl) textures.CAPE = { url: player.capeUrl };
    } else {
      const worn = (user.skins ?? []).find((skin) => skin.state === 'ACTIVE');
      if (worn) textures.SKIN = { url: worn.url };
    }
    const value = Buffer.from(JSON.stringify({ profileId: params.id, textures })).toString('base64');
    return { id: params.id, name: player?.name ?? user.name, properties: [{ name: 'textures', value }] };
  });

  host('textures.minecraft.net').get('/texture/:key', async (request) => {
    const bytes = await picture(`https://textures.minecraft.net${request.path}`);
    return bytes ?? reply(404, '');
  });

  return state;
}

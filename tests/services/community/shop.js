import { createPublicKey, randomBytes, verify } from 'node:crypto';
import { reply } from '../kit/router.js';

// The shop of the community backend: the certificate-signed login, credits, offers, collections, gifts, the daily
// reward, advancements, the wardrobe and public profiles. Each player's state is made on first use.

const DAY = 86_400_000;
const LOGIN_KEYS = ['name', 'serverId', 'uuid', 'publicKey', 'expiresAt', 'keySignature', 'signature'];
const RARITIES = ['Common', 'Uncommon', 'Rare', 'Epic', 'Legendary'];

const dashless = (uuid) => String(uuid).replaceAll('-', '').toLowerCase();
const dashed = (uuid) => uuid.replace(/^(.{8})(.{4})(.{4})(.{4})(.{12})$/, '$1-$2-$3-$4-$5');

function catalogue(now) {
  const item = (id, kind, name, rarity, price, extra = {}) => ({
    id,
    kind,
    name,
    rarity,
    price,
    basePrice: price,
    available: true,
    featured: false,
    giftable: true,
    claimUntil: now + 9 * DAY,
    releasedAt: now - 20 * DAY,
    ...extra,
  });
  const angel = [
    'seraph_wings',
    'angel_halo',
    'angel_shield',
    'angel_pet',
    'angel_back',
    'angel_gloves',
    'angel_boots',
  ];
  return [
    item('cosmetic:crown', 'cosmetic', 'Crown', 'Legendary', 1200),
    item('cosmetic:top_hat', 'cosmetic', 'Top Hat', 'Uncommon', 250, { claimUntil: now + 5 * 3600_000 }),
    item('cosmetic:halo', 'cosmetic', 'Halo', 'Rare', 400),
    item('cosmetic:sunglasses', 'cosmetic', 'Sunglasses', 'Common', 0),
    item('cosmetic:dragon_wings', 'cosmetic', 'Dragon Wings', 'Epic', 900, {
      featured: true,
      price: 630,
      basePrice: 900,
    }),
    item('cosmetic:shoulder_dragon', 'cosmetic', 'Shoulder Dragon', 'Epic', 800),
    item('cosmetic:fox_tail', 'cosmetic', 'Fox Tail', 'Uncommon', 300, { giftable: false }),
    item('cosmetic:backpack', 'cosmetic', 'Backpack', 'Common', 150, { available: false, claimUntil: now - DAY }),
    ...angel.map((id, index) =>
      item(
        `cosmetic:${id}`,
        'cosmetic',
        id.replace(/(^|_)(\w)/g, (_, gap, c) => `${gap && ' '}${c.toUpperCase()}`),
        RARITIES[2 + (index % 3)],
        200 + 50 * index,
      ),
    ),
    item('quarlix:aurora', 'cape', 'Aurora Cape', 'Rare', 500),
    item('quarlix:beta', 'cape', 'Beta Cape', 'Legendary', 1500, { giftable: false }),
    item('quarlix:seraph', 'cape', 'Seraph Cape', 'Epic', 700),
    item('emote:WAVE', 'emote', 'Wave', 'Common', 100),
    item('emote:GRIDDY', 'emote', 'Griddy', 'Epic', 600),
  ];
}

export default function shop(host, state, { strict, signedIn, refuse, body, HOST }) {
  const now = Date.now();
  const shop = {
    items: catalogue(now),
    bundles: [
      {
        id: 'bundle:angel',
        name: 'Angel',
        items: [
          'cosmetic:seraph_wings',
          'cosmetic:angel_halo',
          'cosmetic:angel_shield',
          'cosmetic:angel_pet',
          'cosmetic:angel_back',
          'cosmetic:angel_gloves',
          'cosmetic:angel_boots',
          'quarlix:seraph',
        ],
        discount: 0.25,
        available: true,
        upcoming: false,
        claimUntil: now + 6 * DAY,
      },
    ],
    players: new Map(),
    /** Open challenges by server id, each good for one login. */
    challenges: new Map(),
    /** Certificate logins that passed, as {uuid, name}. */
    certificateLogins: [],
    /** Every wardrobe the launcher saved. */
    wardrobeSaves: [],
    /** Answer every shop request with this status, as a backend that is down. */
    down: 0,
    /** The player's own state: credits, what they own, their wardrobe, streak and gifts. */
    player(uuid, name) {
      const key = dashless(uuid);
      if (!shop.players.has(key)) {
        shop.players.set(key, {
          uuid: key,
          name: name ?? key,
          coins: 1500,
          owned: new Set(['cosmetic:sunglasses']),
          wardrobe: { loadout: [], cape: '', capeColor: 0, at: 0 },
          daily: { streak: 0, lastDay: -1 },
          gifts: [],
          giftsSent: 0,
          public: false,
          hidden: false,
          playSeconds: 7260,
          partialSeconds: 330,
        });
      }
      const player = shop.players.get(key);
      if (name) player.name = name;
      return player;
    },
    byName(name) {
      return [...shop.players.values()].find((player) => player.name.toLowerCase() === String(name).toLowerCase());
    },
  };
  state.shop = shop;

  const today = () => Math.floor(Date.now() / DAY);
  const refuse403 = (error) => reply(403, { error });

  function stateOf(player) {
    const items = shop.items.map((item) => ({ ...item, owned: player.owned.has(item.id) }));
    const bundles = shop.bundles.map((bundle) => {
      const missing = bundle.items.filter((id) => !player.owned.has(id));
      const fullPrice = bundle.items.reduce(
        (sum, id) => sum + (shop.items.find((item) => item.id === id)?.price ?? 0),
        0,
      );
      const missingPrice = missing.reduce(
        (sum, id) => sum + (shop.items.find((item) => item.id === id)?.price ?? 0),
        0,
      );
      return {
        ...bundle,
        missing,
        fullPrice,
        price: Math.round(missingPrice * (1 - bundle.discount)),
        owned: missing.length === 0,
      };
    });
    const claimedToday = player.daily.lastDay === today();
    return {
      coins: player.coins,
      playSeconds: player.playSeconds,
      partialSeconds: player.partialSeconds,
      items,
      bundles,
      daily: {
        streak: player.daily.streak,
        claimedToday,
        rewards: [25, 30, 35, 40, 50, 60, 150],
        nextReward: [25, 30, 35, 40, 50, 60, 150][claimedToday ? player.daily.streak % 7 : player.daily.streak % 7],
        resetAt: (today() + 1) * DAY,
      },
      featured: { discount: 0.3, until: now + 4 * DAY },
    };
  }

  // A backend that is down answers before it looks at the login.
  const shopRoute = (handle) => {
    const inner = signedIn((request, login) => handle(request, shop.player(login.uuid, login.name)));
    return (request) => (shop.down ? reply(shop.down, '') : inner(request));
  };

  const buy = (player, id) => {
    const item = shop.items.find((candidate) => candidate.id === id);
    if (!item) throw reply(404, { error: 'No such item' });
    if (player.owned.has(id)) throw refuse403('You already own this');
    if (!item.available) throw refuse403('This offer has ended');
    if (player.coins < item.price) throw reply(402, { error: 'Not enough credits' });
    return item;
  };

  host(HOST)
    .post(
      '/auth/challenge',
      strict((request) => {
        const { name, ...rest } = body(request);
        if (typeof name !== 'string' || !name || Object.keys(rest).length)
          refuse(request, 'the challenge takes {name}');
        const serverId = randomBytes(16).toString('hex');
        shop.challenges.set(serverId, name);
        return { serverId };
      }),
    )
    .post(
      '/auth/verify-key',
      strict((request) => {
        const sent = body(request);
        if (JSON.stringify(Object.keys(sent)) !== JSON.stringify(LOGIN_KEYS)) refuse(request, 'verify-key members');
        const { name, serverId, uuid, publicKey, expiresAt, keySignature, signature } = sent;
        if (shop.challenges.get(serverId) !== name) return reply(403, { error: 'Unknown or used challenge' });
        shop.challenges.delete(serverId);
        if (!/^[0-9a-f]{32}$/.test(uuid)) refuse(request, 'uuid is 32 lower-case hex digits');
        if (!Number.isInteger(expiresAt)) refuse(request, 'expiresAt is an integer');
        const base64 = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;
        if (!base64.test(publicKey) || !base64.test(signature)) refuse(request, 'padded standard base64');

        // The player's key must be one the Minecraft services vouched for, for this player and this expiry.
        const microsoft = state.services.microsoft;
        const keyDer = Buffer.from(publicKey, 'base64');
        const vouched = verify(
          'sha256',
          microsoft.signedKeyText(uuid, expiresAt, keyDer),
          microsoft.publisherKey(),
          Buffer.from(keySignature, 'base64'),
        );
        if (!vouched) return reply(403, { error: 'Key signature invalid' });
        if (expiresAt <= Date.now()) return reply(403, { error: 'Key expired' });
        const key = createPublicKey({ key: keyDer, format: 'der', type: 'spki' });
        const text = Buffer.from(`quarlix-login\n${serverId}\n${uuid}`);
        if (!verify('sha256', text, key, Buffer.from(signature, 'base64'))) {
          return reply(403, { error: 'Signature invalid' });
        }
        shop.certificateLogins.push({ uuid, name });
        const token = state.issueToken(uuid, name);
        shop.player(uuid, name);
        // The real backend answers with dashes and in upper case at times; the launcher must accept both.
        return { token, uuid: dashed(uuid).toUpperCase(), name };
      }),
    )
    .get(
      '/shop',
      shopRoute((_request, player) => stateOf(player)),
    )
    .post(
      '/shop/claim',
      shopRoute((request, player) => {
        const { id } = body(request);
        const item = buy(player, id);
        player.coins -= item.price;
        player.owned.add(id);
        return { shop: stateOf(player), item: { name: item.name } };
      }),
    )
    .post(
      '/shop/gift',
      shopRoute((request, player) => {
        const { id, to } = body(request);
        const item = shop.items.find((candidate) => candidate.id === id);
        if (!item) return reply(404, { error: 'No such item' });
        if (!item.giftable || item.price <= 0) return refuse403('This item cannot be gifted');
        const friend = shop.byName(to);
        if (!friend) return reply(404, { error: `${to} has never played on Quarlix` });
        if (friend === player) return refuse403('You cannot gift yourself');
        if (friend.owned.has(id)) return refuse403(`${friend.name} already owns this`);
        if (player.coins < item.price) return reply(402, { error: 'Not enough credits' });
        player.coins -= item.price;
        player.giftsSent += 1;
        friend.owned.add(id);
        friend.gifts.push({ item: item.name, from: player.name, ts: Date.now() });
        return { shop: stateOf(player), item: { name: item.name }, to: friend.name };
      }),
    )
    .post(
      '/shop/bundle',
      shopRoute((request, player) => {
        const { id } = body(request);
        const bundle = stateOf(player).bundles.find((candidate) => candidate.id === id);
        if (!bundle) return reply(404, { error: 'No such collection' });
        if (bundle.owned) return { shop: stateOf(player), bundle: { name: bundle.name }, alreadyOwned: true };
        if (player.coins < bundle.price) return reply(402, { error: 'Not enough credits' });
        player.coins -= bundle.price;
        for (const itemId of bundle.missing) player.owned.add(itemId);
        return { shop: stateOf(player), bundle: { name: bundle.name }, alreadyOwned: false };
      }),
    )
    .post(
      '/shop/daily',
      shopRoute((request, player) => {
        if (request.text() !== '{}') refuse(request, 'the daily claim sends {}');
        if (player.daily.lastDay === today()) return reply(409, { error: 'Already claimed today' });
        const rewards = stateOf(player).daily.rewards;
        const reward = rewards[player.daily.streak % 7];
        const bonus = player.daily.streak % 7 === 6;
        player.daily.streak += 1;
        player.daily.lastDay = today();
        player.coins += reward;
        return { shop: stateOf(player), reward, streak: player.daily.streak, bonus };
      }),
    )
    .get(
      '/achievements',
      shopRoute((_request, player) => ({
        series: [
          {
            category: 'Shop',
            title: 'Collector',
            hidden: false,
            value: player.owned.size,
            tiers: [1, 5, 10, 25].map((target, index) => ({
              tier: index + 1,
              target,
              coins: 50 * (index + 1),
              description: `Own ${target} items`,
              unlocked: player.owned.size >= target,
              frame: '',
            })),
          },
          {
            category: 'Play',
            title: 'Regular',
            hidden: false,
            value: player.daily.streak,
            tiers: [3, 7, 30].map((target, index) => ({
              tier: index + 1,
              target,
              coins: 100 * (index + 1),
              description: `Claim the daily reward ${target} days in a row`,
              unlocked: player.daily.streak >= target,
              frame: '',
            })),
          },
          {
            category: 'Secret',
            title: 'Night owl',
            hidden: true,
            value: 0,
            tiers: [{ tier: 1, target: 1, coins: 200, description: '', unlocked: false, frame: '' }],
          },
        ],
        unlocked: [],
        unlockedCount: 1,
        totalCount: 8,
        weekly: {
          resetAt: now + 3 * DAY,
          tasks: [
            { title: 'Play 3 hours', progress: 2, target: 3, coins: 60, done: false },
            { title: 'Win 5 duels', progress: 5, target: 5, coins: 80, done: true },
            {
              title: 'Send a gift',
              progress: player.giftsSent ? 1 : 0,
              target: 1,
              coins: 40,
              done: player.giftsSent > 0,
            },
          ],
          bonus: 150,
          bonusDone: false,
        },
      })),
    )
    .get(
      '/wardrobe',
      shopRoute((_request, player) => player.wardrobe),
    )
    .put(
      '/wardrobe',
      shopRoute((request, player) => {
        if (!/^application\/json(; charset=utf-8)?$/.test(request.headers['content-type'] ?? ''))
          refuse(request, 'Content-Type is not JSON');
        const sent = body(request);
        if (JSON.stringify(Object.keys(sent)) !== '["loadout","cape"]')
          refuse(request, 'the wardrobe is {loadout, cape}');
        const { loadout, cape } = sent;
        if (!Array.isArray(loadout)) refuse(request, 'loadout is a list');
        for (const piece of loadout) {
          if (!player.owned.has(`cosmetic:${piece?.id}`)) return refuse403(`You do not own ${piece?.id}`);
        }
        if (cape !== '' && cape !== 'none' && !player.owned.has(cape)) return refuse403('You do not own this cape');
        player.wardrobe = { loadout, cape, capeColor: 0, at: Date.now() };
        shop.wardrobeSaves.push(player.wardrobe);
        return player.wardrobe;
      }),
    )
    .get(
      '/me/profile',
      shopRoute((_request, player) => profileOf(player)),
    )
    .post(
      '/me/profile',
      shopRoute((request, player) => {
        const { public: visible } = body(request);
        if (typeof visible !== 'boolean') refuse(request, 'public is a boolean');
        player.public = visible;
        return { public: visible };
      }),
    )
    .get(
      '/profile',
      shopRoute(({ query }) => {
        const found = shop.byName(query.name ?? '');
        if (!found?.public) return reply(404, { error: 'This profile is private' });
        return profileOf(found);
      }),
    );

  function profileOf(player) {
    return {
      name: player.name,
      uuid: player.uuid,
      public: player.public,
      stats: {
        playHours: Math.round(player.playSeconds / 3600),
        streak: player.daily.streak,
        bestStreak: player.daily.streak,
        coinsEarned: 2400,
        items: player.owned.size,
        giftsSent: player.giftsSent,
        friends: 3,
      },
      advancements: { unlocked: 1, total: 8 },
      owned: [...player.owned].map((id) => {
        const item = shop.items.find((candidate) => candidate.id === id);
        return { name: item?.name ?? id, rarity: item?.rarity ?? 'Common' };
      }),
      gifts: player.gifts,
    };
  }
}

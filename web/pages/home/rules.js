// The home's rules that need no page: which picture each card takes, and which version is newer.
import { agoShort, packLogo } from '#shell/util.js';
import { artOf } from '../profiles/packs.js';

export const COMMUNITY = 'Quarlix';

/** The busy key of opening a post's link, which every card of the post carries. */
export const postOpening = (post) => `news:open:${post?.url ?? ''}`;
export const PARTNER = 'Tesmoor';

/** The partner server is joined only with the partner's brand and a profile on the community's version. */
export const joinAddress = (p, state) =>
  state?.config?.brand === 'tesmoor' && p?.mcVersion === state?.mcVersion ? (state?.partnerHost ?? '') : '';

const ALTERNATIVES = [
  ['version-vanilla.jpg'],
  ['zorv-bg.jpg'],
  ['news/panorama.jpg'],
  ['pano-sky.webp'],
  ['pano-hills.webp', 'pano-sky.webp'],
  ['pano-float.webp', 'version-vanilla.jpg'],
];

/** Pictures per profile, so that no two visible cards look alike while other pictures remain. */
export function pictureSets(profiles, art = (v) => artOf(v, true)) {
  const groups = new Map();
  for (const p of profiles) {
    const picture = art(p.mcVersion);
    if (!groups.has(picture)) groups.set(picture, []);
    groups.get(picture).push(p);
  }
  const offered = ALTERNATIVES.filter(([first]) => !groups.has(first));
  const sets = new Map();
  for (const picture of [...groups.keys()].sort()) {
    const members = groups
      .get(picture)
      .sort((a, b) => !!b.vanilla - !!a.vanilla || String(a.id).localeCompare(String(b.id)));
    for (const [i, p] of members.entries()) {
      sets.set(p.id, i === 0 ? [picture, 'zorv-bg.jpg'] : (offered.shift() ?? [picture, 'zorv-bg.jpg']));
    }
  }
  return sets;
}

/** True when a is newer than b: parts split at "." and "-", each a whole number (else 0), missing parts 0. */
export function isNewer(a, b) {
  const parts = (v) =>
    String(v ?? '')
      .split(/[.-]/)
      .map((p) => (/^\d+$/.test(p) ? Number(p) : 0));
  const [x, y] = [parts(a), parts(b)];
  for (let i = 0; i < Math.max(x.length, y.length); i++) {
    if ((x[i] ?? 0) !== (y[i] ?? 0)) return (x[i] ?? 0) > (y[i] ?? 0);
  }
  return false;
}

/** A picture address that may be shown: https, or a picture shipped with the page. */
export const allowedImage = (address) =>
  typeof address === 'string' && (/^https:\/\//.test(address) || /^news\/[a-z0-9_-]+\.(jpg|png)$/.test(address));

/** The community server, the partner, then recent servers with an address, five at most, each address once. */
export function serverList(state) {
  const list = [
    { name: COMMUNITY, host: state?.host ?? '', chips: ['Lifesteal', 'Hardcore', 'FFA'], logo: packLogo(), own: true },
    { name: PARTNER, host: state?.partnerHost ?? '', chips: ['Partner'] },
  ];
  const seen = new Set(list.map((s) => s.host.toLowerCase()).filter(Boolean));
  for (const recent of state?.config?.recentServers ?? []) {
    if (list.length >= 5) break;
    const host = String(recent?.host ?? '');
    if (!host || seen.has(host.toLowerCase())) continue;
    seen.add(host.toLowerCase());
    list.push({ name: recent.name || host, host, when: agoShort(recent.lastPlayed), profile: recent.profile });
  }
  return list;
}

/** Online friends first, then by name; the home shows five. */
export const homeFriends = (friends) =>
  [...(friends ?? [])]
    .sort((a, b) => Number(!!b.online) - Number(!!a.online) || String(a.name).localeCompare(String(b.name)))
    .slice(0, 5);

/** Where a friend is, as the home's list says it: the community's or the partner's name wins over the address. */
export function friendPlace(friend) {
  if (!friend?.online) return 'Offline';
  const server = String(friend.server ?? '');
  const lower = server.toLowerCase();
  if (lower.includes(COMMUNITY.toLowerCase())) return `On ${COMMUNITY}`;
  if (lower.includes(PARTNER.toLowerCase())) return `On ${PARTNER}`;
  if (!server || server === 'Menu') return 'In the menu';
  return server;
}

// The hero player's emotes and what it may say with each.
export const HERO_EMOTES = {
  greet: ['Hey!', 'Hi!', 'Servus!'],
  cheer: ['Yeah!', "Let's go!"],
  dance: ['♪ ♫', 'Party!'],
  dab: ['*dab*'],
  flex: ['Strong!', 'GG EZ'],
  salute: ['o7'],
  yes: ['Yep!'],
  floss: ['Floss!'],
  hype: ['HYPE!'],
};

/** A random emote that is never the one before, with one of its bubble texts; `random` returns 0…1. */
export function nextEmote(previous, random = Math.random) {
  const names = Object.keys(HERO_EMOTES).filter((name) => name !== previous);
  const name = names[Math.min(names.length - 1, Math.floor(random() * names.length))];
  const texts = HERO_EMOTES[name];
  return { name, text: texts[Math.min(texts.length - 1, Math.floor(random() * texts.length))] };
}

/** The wait before the next emote of its own: 22 s and up to 16 s more. */
export const idleDelay = (random = Math.random) => 22_000 + Math.floor(random() * 16_000);

/** The greeting after the start, by the hour of the day. */
export function greeting(hour, name, german = false) {
  const who = name || (german ? 'Spieler' : 'Player');
  if (hour < 5) return german ? `Noch wach, ${who}?` : `Still up, ${who}?`;
  if (hour < 11) return german ? `Guten Morgen, ${who}!` : `Good morning, ${who}!`;
  if (hour < 18) return `Hey ${who}!`;
  if (hour < 23) return german ? `Guten Abend, ${who}!` : `Good evening, ${who}!`;
  return german ? `Späte Runde, ${who}?` : `Late session, ${who}?`;
}

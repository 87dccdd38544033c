// The partner page's rules, without the document.

/** Four bars under 60 ms, three under 120, two under 220, else one; none without a ping. */
export function pingBars(ms) {
  const ping = Number(ms) || 0;
  if (ping <= 0) return 0;
  if (ping < 60) return 4;
  if (ping < 120) return 3;
  if (ping < 220) return 2;
  return 1;
}

/** Only a PNG data address with nothing but base64 after its prefix may become a picture. */
export function safeFavicon(favicon) {
  const text = typeof favicon === 'string' ? favicon : '';
  return /^data:image\/png;base64,[A-Za-z0-9+/]+=*$/.test(text) ? text : '';
}

/** The first two letters or digits of the name, in upper case. */
export const initials = (name) =>
  String(name ?? '')
    .replace(/[^\p{L}\p{N}]/gu, '')
    .slice(0, 2)
    .toUpperCase();

/** A colour the style sheet may take: #rgb to #rrggbbaa, else the neutral one. */
export const accentColour = (accent) => (/^#[0-9a-f]{3,8}$/i.test(String(accent ?? '')) ? accent : '#3a3a3a');

/** Whether the version line says something worth showing next to the text. */
export const showsVersion = (version) => !!version && !/offline|maintenance|wartung/i.test(version);

const ping = (server) => Number(server.status?.pingMs) || 9999;

export const SORTS = {
  players: (a, b) => (Number(b.status?.players) || 0) - (Number(a.status?.players) || 0),
  ping: (a, b) => ping(a) - ping(b),
  name: (a, b) => String(a.name ?? '').localeCompare(String(b.name ?? '')),
};

/** Name or host holds the lower-case search text. */
export const matches = (server, search) =>
  !search ||
  String(server.name ?? '')
    .toLowerCase()
    .includes(search) ||
  String(server.host ?? '')
    .toLowerCase()
    .includes(search);

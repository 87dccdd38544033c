import { grain, noise, Picture, shade } from './picture.js';

const WHITE = 0xffffff;
const HEART = [' ## ## ', '#+#####', '#######', ' ##### ', '  ###  ', '   #   '];

const small = (rows, palette) => new Picture(8).stamp(0, 1, rows, palette);

function frames(name, count, draw) {
  return Object.fromEntries(Array.from({ length: count }, (_, frame) => [`${name}_${frame}`, draw(frame)]));
}

function sweep(frame) {
  return new Picture(32).fill((x, y) => {
    const inCrescent = Math.hypot(x - 16, (y - 14) * 2) < 15 && Math.hypot(x - 16, (y - 11) * 2) > 15;
    const behindEdge = 8 + frame * 5 - x;
    return inCrescent && behindEdge > 0 && behindEdge < 20 ? shade(WHITE, 1 - behindEdge / 60) : null;
  });
}

function explosion(frame) {
  return new Picture(32).fill((x, y) => {
    const distance = Math.hypot(x - 15.5, y - 15.5) + noise(x >> 2, y >> 2) * 3;
    const inRing = distance < Math.min(16, 8 + frame * 1.5) && distance > (frame - 4) * 1.3;
    return inRing ? grain(0xeeeeee, 0.08)(x, y) : null;
  });
}

export function particles() {
  return {
    ...frames('sweep', 8, sweep),
    ...frames('explosion', 16, explosion),
    ...frames('generic', 8, (frame) => new Picture(8).ball(3.5, 3.5, 0.8 + frame * 0.42, 0xf0f0f0)),
    critical_hit: small(['#  #  #', ' # # # ', '  ###  ', '#######', '  ###  ', ' # # # ', '#  #  #'], {
      '#': 0xffe9a8,
    }),
    damage: small(HEART, { '#': 0x5a1016, '+': 0x9c3038 }),
    heart: small(HEART, { '#': 0xe8262e, '+': 0xffc4c4 }),
    effect_0: small(['  ###  ', ' #   # ', ' # # # ', ' #  ## ', '  #    '], { '#': WHITE }),
    flame: small(['   #   ', '  ##   ', '  #+#  ', ' #+++# ', ' #+++# ', '  ###  '], { '#': 0xff8a1e, '+': 0xffe66b }),
    splash_0: new Picture(8).ball(3.5, 4, 1.6, 0x5c8cf0),
  };
}

/** Sky lights are added to the sky's colour, so their ground is black. */
function skyLight(core, halo) {
  return new Picture(32).fill((x, y) => {
    if (Math.max(Math.abs(x - 15.5), Math.abs(y - 15.5)) < 4) return core;
    return shade(halo, Math.max(0, 1 - Math.hypot(x - 15.5, y - 15.5) / 16) ** 2);
  });
}

function clouds() {
  const density = (x, y) =>
    noise(x >> 4, y >> 3, 1) * 0.5 + noise((x + 3) >> 3, (y + 2) >> 2, 2) * 0.35 + noise(x >> 2, y >> 2, 3) * 0.15;
  return new Picture(256).fill((x, y) => (density(x, y) > 0.62 ? WHITE : null));
}

export function environment() {
  return {
    'celestial/sun': skyLight(0xfffbe0, 0xffd977),
    'celestial/moon/full_moon': skyLight(0xdde4f5, 0x56618c),
    clouds: clouds(),
  };
}

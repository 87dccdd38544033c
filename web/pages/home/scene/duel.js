// The endless duel behind the own figure: its rules only, free of drawing, so one seed always plays one fight.
// What is seen (particles, thrown things, placed blocks) goes out through `fx`; the drawing side may ignore it.
import { seeded } from './random.js';

export const KITS = [
  { name: 'sword', armour: 'diamond', item: 'diamond_sword.png', damage: 3.4, cooldown: 0.55 },
  { name: 'axe', armour: 'diamond', item: 'item_diamond_axe.png', damage: 4.4, cooldown: 1 },
  { name: 'pot', armour: 'diamond', item: 'diamond_sword.png', damage: 3, cooldown: 0.55, potions: 3 },
  { name: 'nethpot', armour: 'netherite', item: 'netherite_sword.png', damage: 3, cooldown: 0.55, potions: 3 },
  { name: 'mace', armour: 'diamond', item: 'item_mace.png', damage: 2.6, cooldown: 0.55, wind: true },
  {
    name: 'spearmace',
    armour: 'netherite',
    item: 'item_netherite_spear.png',
    damage: 3,
    cooldown: 0.55,
    wind: true,
    lunge: true,
  },
  { name: 'crystal', armour: 'netherite', item: 'netherite_sword.png', damage: 2.4, cooldown: 0.55, crystal: true },
  { name: 'cart', armour: 'netherite', item: 'netherite_sword.png', damage: 2.4, cooldown: 0.55, cart: true },
  { name: 'uhc', armour: 'diamond', item: 'diamond_sword.png', damage: 3, cooldown: 0.55, apples: 2 },
];

const GRAVITY = 32;
const GENERIC = Array.from({ length: 8 }, (_, i) => `generic_${i}.png`);
const SMOKE = [...GENERIC].reverse();
const EXPLOSION = Array.from({ length: 16 }, (_, i) => `explosion_${i}.png`);
const SWEEP = Array.from({ length: 8 }, (_, i) => `sweep_${i}.png`);
const NONE = { spawn() {}, thrown() {}, sound() {} };

/**
 * A duel on the ground `ground(x, z)` around `arena`. `step(dt, env)` advances it; env may hold the launch sign
 * (`sign: { t, x, z }`) while it stands. `firstKit` is the first bout's kit; without it the seed draws one.
 */
export function createDuel({ arena = [0, 0], arenaR = 2.6, ground = () => 0, fx = NONE, seed = 99, firstKit } = {}) {
  const random = seeded(seed);
  const [ax, az] = arena;
  const fighters = [0, 1].map((i) => ({
    i,
    x: 0,
    y: 0,
    z: 0,
    vx: 0,
    vy: 0,
    vz: 0,
    onGround: true,
    health: 20,
    alive: true,
    visible: true,
    deathT: -1,
    busy: 0,
    seq: null,
    emote: null,
    wave: false,
    potions: 0,
    apples: 0,
    special: 0,
    hitCd: 0,
    smash: false,
    yaw: 0,
    headYaw: 0,
    headPitch: 0,
    limb: 0,
    limbAmt: 0,
    swings: 0,
    hurts: 0,
    held: i === 0 ? 'netherite_sword.png' : 'diamond_sword.png',
    armour: i === 0 ? 'netherite' : 'diamond',
  }));
  const state = {
    t: 0,
    // The page draws the first kit anew at each start; the fight itself stays the seed's.
    kit: firstKit ?? Math.floor(random() * KITS.length),
    phase: 'fight',
    phaseT: 0,
    loser: -1,
    objects: [],
    view: null,
    fighters,
  };
  let timers = [];
  let nextId = 1;
  const later = (delay, run) => timers.push({ at: state.t + delay, run });
  const kit = () => KITS[state.kit];
  const fighting = () => state.phase === 'fight';

  const place = (kind, x, y, z, extra = {}) => {
    const object = { id: nextId++, kind, x, y, z, ...extra };
    state.objects.push(object);
    return object;
  };
  const remove = (object) => {
    state.objects = state.objects.filter((o) => o !== object);
  };
  const puffs = (f, count) => {
    for (let n = 0; n < count; n++)
      fx.spawn({ frames: SMOKE, frameTime: 0.08, at: [f.x, f.y + 0.4, f.z], rise: 0.6, life: 0.6, size: 0.35 });
  };

  function startBout() {
    state.objects = [];
    timers = [];
    const k = kit();
    for (const f of fighters) {
      Object.assign(f, {
        health: 20,
        alive: true,
        visible: true,
        deathT: -1,
        busy: 0,
        seq: null,
        emote: null,
        smash: false,
        potions: k.potions ?? 0,
        apples: k.apples ?? 0,
        special: 2 + 2.5 * random() + 0.8 * f.i,
        hitCd: 0.6 + 0.4 * f.i,
        vx: 0,
        vy: 0,
        vz: 0,
        onGround: true,
        armour: k.armour,
        held: k.item,
      });
      f.x = ax + (f.i === 0 ? -1.5 : 1.5);
      f.z = az + (f.i === 0 ? -0.2 : 0.3);
      f.y = ground(f.x, f.z);
      puffs(f, 8);
    }
    state.phase = 'fight';
    state.phaseT = 0;
    state.loser = -1;
  }

  function damage(f, amount) {
    if (!fighting() || !f.alive) return;
    f.health -= amount;
    f.hurts++;
    for (let n = 0; n < 3; n++)
      fx.spawn({ texture: 'damage.png', at: [f.x, f.y + 1.3, f.z], rise: 1.2, life: 0.7, size: 0.22 });
    if (f.health <= 0) {
      f.alive = false;
      f.deathT = 0;
      f.seq = null;
      f.emote = null;
      state.phase = 'death';
      state.phaseT = 0;
      state.loser = f.i;
    }
  }

  const heal = (f, amount, hearts) => {
    f.health = Math.min(20, f.health + amount);
    for (let n = 0; n < hearts; n++)
      fx.spawn({ texture: 'heart.png', at: [f.x, f.y + 1.6, f.z], rise: 1, life: 0.8, size: 0.2 });
  };

  // Direction and distance to the opponent; at one spot the first looks along -x, the second along +x, so the
  // push apart sends the second to +x.
  function toward(f, o) {
    const dx = o.x - f.x;
    const dz = o.z - f.z;
    const D = Math.hypot(dx, dz);
    if (D > 1e-9) return { dx: dx / D, dz: dz / D, D };
    return { dx: f.i === 0 ? 1 : -1, dz: 0, D: 0 };
  }

  function hit(f, o, critical) {
    if (!fighting() || !f.alive || !o.alive) return;
    const { dx, dz } = toward(f, o);
    o.vx = 8 * dx;
    o.vz = 8 * dz;
    o.vy = 7.2;
    o.onGround = false;
    if (critical) fx.spawn({ texture: 'critical_hit.png', at: [o.x, o.y + 1.3, o.z], burst: 'critical', count: 14 });
    else
      fx.spawn({
        frames: SWEEP,
        frameTime: 0.04,
        at: [f.x + 1.1 * dx, f.y + 1.1, f.z + 1.1 * dz],
        life: 0.32,
        size: 1.4,
      });
    damage(o, kit().damage * (critical ? 1.5 : 1));
  }

  function explode(cx, cy, cz, R, attacker) {
    fx.spawn({ explosion: true, at: [cx, cy, cz], frames: EXPLOSION, smoke: SMOKE });
    for (const f of fighters) {
      if (!f.alive || !f.visible) continue;
      const ex = f.x - cx;
      const ey = f.y + 0.9 - cy;
      const ez = f.z - cz;
      const dist = Math.hypot(ex, ey, ez);
      if (dist > 1.6 * R) continue;
      let h = Math.hypot(ex, ez);
      let [hx, hz] = h > 1e-9 ? [ex / h, ez / h] : [0, 0];
      if (h <= 1e-9) {
        const a = random() * 2 * Math.PI;
        [hx, hz] = [Math.cos(a), Math.sin(a)];
        h = 1;
      }
      f.vx = 11 * hx;
      f.vz = 11 * hz;
      f.vy = 9;
      f.onGround = false;
      damage(f, (f === attacker ? 0.25 : 1) * 2.6 * R * (1 - dist / (1.7 * R)));
    }
  }

  function throwThing(texture, from, to, time, land) {
    fx.thrown({ texture, from, to, time });
    later(time, land);
  }

  function sequence(f, steps) {
    f.seq = { t: 0, steps, next: 0 };
    f.busy = steps[steps.length - 1][0] + 0.2;
  }

  const mainItem = (f) => {
    f.held = kit().item;
  };
  // Most specials open with an item in hand and a pose, and end back on the kit's item.
  const takeUp = (f, item, emote, pitch = f.headPitch) => {
    f.held = item;
    f.headPitch = pitch;
    f.emote = emote;
  };
  const putAway = (f) => {
    f.emote = null;
    mainItem(f);
  };
  const blockAt = (x, z) => [Math.floor(x) + 0.5, Math.floor(z) + 0.5];

  function trySpecial(f, o) {
    const k = kit();
    const { dx, dz, D } = toward(f, o);
    const r = random();
    if (k.potions && f.potions > 0 && f.health < 10) {
      f.potions--;
      sequence(f, [
        [0, () => takeUp(f, 'item_splash_potion.png', 'throw', 1.2)],
        [
          0.18,
          () =>
            throwThing('item_splash_potion.png', [f.x, f.y + 1.6, f.z], [f.x, f.y, f.z], 0.32, () => {
              fx.spawn({
                texture: 'effect_0.png',
                at: [f.x, f.y + 0.2, f.z],
                burst: 'splash',
                count: 22,
                color: 0xf82423,
              });
              heal(f, 8, 4);
            }),
        ],
        [0.55, () => putAway(f)],
      ]);
      return;
    }
    if (k.apples && f.apples > 0 && f.health < 11) {
      f.apples--;
      sequence(f, [
        [0, () => takeUp(f, 'item_golden_apple.png', 'eat')],
        [
          1.4,
          () => {
            heal(f, 6, 5);
            putAway(f);
          },
        ],
      ]);
      return;
    }
    if (k.wind && D < 5.5 && f.onGround && r < 0.6) {
      sequence(f, [
        [0, () => takeUp(f, 'item_wind_charge.png', 'throw', 1.3)],
        [
          0.2,
          () => {
            fx.spawn({ texture: 'generic_2.png', at: [f.x, f.y, f.z], burst: 'ring', count: 16, color: 0xdfe8ff });
            f.vy = 15.5;
            f.vx = 3 * dx;
            f.vz = 3 * dz;
            f.onGround = false;
            f.emote = null;
          },
        ],
        [
          0.35,
          () => {
            f.held = 'item_mace.png';
            f.smash = true;
          },
        ],
        [
          2.4,
          () => {
            f.smash = false;
            mainItem(f);
          },
        ],
      ]);
      return;
    }
    if (k.lunge && D > 2 && D < 5) {
      sequence(f, [
        [0, () => takeUp(f, 'item_netherite_spear.png', 'lunge')],
        [
          0.25,
          () => {
            f.vx = 14 * dx;
            f.vz = 14 * dz;
            f.vy = 3;
            f.onGround = false;
          },
        ],
        [
          0.45,
          () => {
            const now = toward(f, o);
            if (now.D < 2.4 && fighting() && o.alive) {
              o.vx = 10 * now.dx;
              o.vz = 10 * now.dz;
              o.vy = 6;
              o.onGround = false;
              damage(o, 4.5);
            }
          },
        ],
        [0.8, () => putAway(f)],
      ]);
      return;
    }
    if (k.crystal) {
      const [sx, sz] = blockAt(o.x - 1.2 * dx, o.z - 1.2 * dz);
      const sy = ground(sx, sz);
      state.view = { until: state.t + 4.2, x: sx, z: sz };
      let base = null;
      if (r < 0.5) {
        let crystal = null;
        sequence(f, [
          [0, () => (f.held = 'obsidian')],
          [
            0.25,
            () => {
              f.swings++;
              base = place('obsidian', sx, sy, sz);
            },
          ],
          [0.55, () => (f.held = 'item_end_crystal.png')],
          [
            0.75,
            () => {
              f.swings++;
              crystal = place('crystal', sx, sy + 1.1, sz);
            },
          ],
          [1.0, () => mainItem(f)],
          [
            1.15,
            () => {
              f.swings++;
              remove(crystal);
              remove(base);
              explode(sx, sy + 1.1, sz, 3, f);
            },
          ],
        ]);
      } else {
        sequence(f, [
          [0, () => (f.held = 'respawn_anchor')],
          [
            0.25,
            () => {
              f.swings++;
              base = place('anchor', sx, sy, sz, { charged: false });
            },
          ],
          [0.6, () => (f.held = 'glowstone')],
          [
            0.8,
            () => {
              f.swings++;
              if (base) base.charged = true;
              for (let n = 0; n < 8; n++)
                fx.spawn({
                  texture: 'flame.png',
                  at: [sx, sy + 1, sz],
                  rise: 1.5,
                  life: 0.6,
                  size: 0.15,
                  color: 0xff9cff,
                });
            },
          ],
          [1.1, () => mainItem(f)],
          [
            1.25,
            () => {
              f.swings++;
              remove(base);
              explode(sx, sy + 0.5, sz, 3.2, f);
            },
          ],
        ]);
      }
      return;
    }
    if (k.cart && D > 2.4) {
      const cx = o.x - 0.4 * dx;
      const cz = o.z - 0.4 * dz;
      const [sx, sz] = blockAt(cx, cz);
      const sy = ground(sx, sz);
      state.view = { until: state.t + 4.6, x: sx, z: sz };
      let rail = null;
      let cart = null;
      sequence(f, [
        [0, () => (f.held = 'item_tnt_minecart.png')],
        [
          0.25,
          () => {
            f.swings++;
            rail = place('rail', sx, sy + 0.01, sz, { yaw: Math.atan2(dx, dz) });
            cart = place('cart', sx, sy, sz, { yaw: Math.atan2(dx, dz) });
          },
        ],
        [0.5, () => takeUp(f, 'item_crossbow_arrow.png', 'aim')],
        [
          1.0,
          () => {
            f.held = 'item_crossbow_standby.png';
            throwThing('item_arrow.png', [f.x, f.y + 1.45, f.z], [sx, sy + 0.5, sz], 0.22, () => {
              remove(cart);
              remove(rail);
              explode(sx, sy + 0.5, sz, 3, f);
            });
            fx.spawn({
              texture: 'flame.png',
              trail: [
                [f.x, f.y + 1.45, f.z],
                [sx, sy + 0.5, sz],
              ],
              count: 6,
            });
          },
        ],
        [1.3, () => putAway(f)],
      ]);
    }
  }

  function rest(f, sign, dt) {
    const decay = 0.02 ** dt;
    f.vx *= decay;
    f.vz *= decay;
    f.vy -= GRAVITY * dt;
    f.x += f.vx * dt;
    f.z += f.vz * dt;
    f.y += f.vy * dt;
    const floor = ground(f.x, f.z);
    if (f.y <= floor) {
      f.y = floor;
      f.vy = 0;
      f.onGround = true;
    }
    if (f.alive) f.yaw = Math.atan2(sign.x - f.x, sign.z - f.z);
    f.headYaw = 0;
    f.headPitch = 0;
    f.limbAmt *= 0.05 ** dt;
    f.wave = f.visible && sign.t > 1.2 + 0.3 * f.i;
  }

  function fighter(f, o, dt, env) {
    if (env.sign && env.sign.t > 0.5) {
      rest(f, env.sign, dt);
      return;
    }
    f.wave = false;
    let { dx, dz, D } = toward(f, o);
    if (f.seq) {
      f.seq.t += dt;
      const { steps } = f.seq;
      while (f.seq && f.seq.next < steps.length && steps[f.seq.next][0] <= f.seq.t) steps[f.seq.next++][1]();
      if (f.seq && f.seq.next >= steps.length) f.seq = null;
    }
    f.busy = Math.max(0, f.busy - dt);
    if (f.deathT >= 0) f.deathT += dt;

    let wx = 0;
    let wz = 0;
    if (fighting() && f.busy <= 0) {
      const approach = D > 2.9 ? 1 : D < 2 ? -0.6 : 0.15 * Math.sin(1.3 * state.t + f.i);
      const side = (2.2 + 0.8 * Math.sin(0.7 * state.t + 2 * f.i)) * (f.i === 0 ? 1 : -1);
      wx = 4.2 * approach * dx - side * dz;
      wz = 4.2 * approach * dz + side * dx;
      const cx = ax - f.x;
      const cz = az - f.z;
      const fromCentre = Math.hypot(cx, cz);
      if (fromCentre > 0.72 * arenaR) {
        wx += (4 * cx) / fromCentre;
        wz += (4 * cz) / fromCentre;
      }
    }
    if (f.onGround && f.alive) {
      const k = Math.min(1, 8 * dt);
      f.vx += (wx - f.vx) * k;
      f.vz += (wz - f.vz) * k;
    } else if (!f.alive) {
      const decay = 0.05 ** dt;
      f.vx *= decay;
      f.vz *= decay;
    }
    if (fighting() && f.alive && f.onGround && f.busy <= 0 && random() < 0.9 * dt) {
      f.vy = 8.4;
      f.onGround = false;
    }
    f.vy -= GRAVITY * dt;
    f.x += f.vx * dt;
    f.y += f.vy * dt;
    f.z += f.vz * dt;

    const cx = f.x - ax;
    const cz = f.z - az;
    const fromCentre = Math.hypot(cx, cz);
    if (fromCentre > arenaR) {
      f.x = ax + (cx * arenaR) / fromCentre;
      f.z = az + (cz * arenaR) / fromCentre;
    }
    ({ dx, dz, D } = toward(f, o));
    if (o.visible && D < 1.15) {
      const push = (1.15 - D) / 2;
      f.x -= push * dx;
      f.z -= push * dz;
      ({ dx, dz, D } = toward(f, o));
    }

    const floor = ground(f.x, f.z);
    if (f.y <= floor) {
      if (f.smash && -f.vy > 9 && D < 2.2 && fighting()) {
        fx.spawn({ texture: 'generic_3.png', at: [f.x, floor, f.z], burst: 'dust', count: 26, color: 0xd8c8a8 });
        o.vx = 9 * dx;
        o.vz = 9 * dz;
        o.vy = 10;
        o.onGround = false;
        damage(o, 7.5);
        f.swings++;
        f.smash = false;
      }
      f.y = floor;
      f.vy = 0;
      f.onGround = true;
    } else {
      f.onGround = false;
    }

    const speed = Math.hypot(f.vx, f.vz);
    f.limb += speed * dt * 4.2;
    f.limbAmt += (Math.min(1, speed / 4.5) - f.limbAmt) * Math.min(1, 10 * dt);

    if (f.alive) {
      f.yaw = Math.atan2(dx, dz);
      if (!f.seq) {
        f.headYaw = 0;
        f.headPitch = 0.8 * Math.atan2(o.y - f.y, Math.max(0.5, D));
      }
    }

    if (fighting() && f.alive && f.busy <= 0 && o.alive) {
      f.special -= dt;
      if (f.special <= 0) {
        f.special = 3 + 3 * random();
        trySpecial(f, o);
      }
      f.hitCd -= dt;
      if (f.hitCd <= 0 && D < 3.3 && !f.seq) {
        f.hitCd = kit().cooldown + 0.7 * random();
        f.swings++;
        const critical = !f.onGround && f.vy < 0;
        later(0.12, () => hit(f, o, critical));
      }
    }
  }

  function step(dt, env = {}) {
    state.t += dt;
    state.phaseT += dt;
    const due = timers.filter((timer) => timer.at <= state.t);
    timers = timers.filter((timer) => timer.at > state.t);
    for (const timer of due) timer.run();
    fighter(fighters[0], fighters[1], dt, env);
    fighter(fighters[1], fighters[0], dt, env);
    if (state.phase === 'death') {
      const loser = fighters[state.loser];
      const winner = fighters[1 - state.loser];
      if (loser.visible && loser.deathT > 1) {
        loser.visible = false;
        puffs(loser, 16);
      }
      if (state.phaseT >= 0.8 && state.phaseT < 3) winner.emote = 'cheer';
      if (state.phaseT >= 3) {
        winner.emote = null;
        state.kit = (state.kit + 1) % KITS.length;
        startBout();
      }
    }
    if (state.view && state.view.until <= state.t) state.view = null;
  }

  startBout();
  return { state, step, damage, explode, hit, startBout, kit };
}

// The duel drawn: two figures following the duel's rules, its placed blocks, thrown things and particles.
import * as THREE from 'three';
import { createDuel, KITS } from './duel.js';
import { blockModel, createFigure, createParticles, glyphWidths, nameTag, shadowBlob } from './players.js';

const numbered = (stem, n) => Array.from({ length: n }, (_, i) => `${stem}_${i}.png`);
const OPTIONAL = [
  ...numbered('generic', 8),
  ...numbered('explosion', 16),
  'effect_0.png',
  'heart.png',
  'flame.png',
  'item_diamond_axe.png',
  'item_mace.png',
  'item_netherite_spear.png',
  'item_splash_potion.png',
  'item_golden_apple.png',
  'item_wind_charge.png',
  'item_end_crystal.png',
  'item_tnt_minecart.png',
  'item_crossbow_arrow.png',
  'item_crossbow_standby.png',
  'item_arrow.png',
  'obsidian.png',
  'glowstone.png',
  'respawn_anchor_side0.png',
  'respawn_anchor_top_off.png',
  'respawn_anchor_top.png',
  'respawn_anchor_bottom.png',
  'rail.png',
  'tnt_side.png',
  'tnt_top.png',
  'tnt_bottom.png',
  'netherite_legs.png',
  'diamond_legs.png',
];
const REQUIRED = [
  'critical_hit.png',
  'damage.png',
  ...numbered('sweep', 8),
  'diamond_sword.png',
  'netherite_sword.png',
];

const jitter = (r) => (Math.random() * 2 - 1) * r;

/** Builds the fighters once their textures are there; `update(dt, env)` runs the duel and its pictures. */
export async function createFight(scene, textures, o, ground, shadow) {
  const pictures = new Map();
  await Promise.all(
    [...OPTIONAL.map((n) => [n, false]), ...REQUIRED.map((n) => [n, true])].map(async ([name, required]) => {
      const texture = required ? await textures.load(name) : await textures.optional(name);
      if (texture) pictures.set(name, texture);
    }),
  );
  const armourSets = {};
  for (const name of ['netherite', 'diamond']) {
    armourSets[name] = [await textures.load(`${name}.png`, false), await textures.optional(`${name}_legs.png`, false)];
  }
  const font = await textures.load('ascii.png', false);
  const widths = glyphWidths(font.image);
  const skins = await Promise.all(o.fighters.map((name) => textures.load(name, false)));
  const picture = (name) => pictures.get(name) ?? null;

  const blocks = {
    obsidian: () => picture('obsidian.png') && blockModel(picture('obsidian.png')),
    respawn_anchor: () =>
      picture('respawn_anchor_side0.png') &&
      blockModel(
        picture('respawn_anchor_side0.png'),
        picture('respawn_anchor_top_off.png') ?? picture('respawn_anchor_side0.png'),
        picture('respawn_anchor_bottom.png') ?? picture('respawn_anchor_side0.png'),
      ),
    glowstone: () => picture('glowstone.png') && blockModel(picture('glowstone.png')),
  };
  // A held thing: an item picture, a block, or, when its picture is missing, the sword's model.
  const heldModel = (name) => {
    if (blocks[name]) {
      const block = blocks[name]();
      if (block) return block;
    }
    return picture(name) ?? picture('diamond_sword.png');
  };

  const particles = createParticles(scene, picture);
  const burst = (spec) => {
    const { at, count = 1, texture, color } = spec;
    for (let n = 0; n < count; n++) {
      if (spec.burst === 'critical') {
        particles.spawn({
          texture,
          at,
          velocity: [jitter(3), Math.random() * 4, jitter(3)],
          life: 0.5 + 0.3 * Math.random(),
          size: 0.12 + 0.06 * Math.random(),
          gravity: -4,
        });
      } else {
        const a = (n / count) * 2 * Math.PI;
        const speed = spec.burst === 'ring' ? 3.5 : 2.5;
        particles.spawn({
          texture,
          at: [at[0] + jitter(0.3), at[1] + Math.random() * 0.3, at[2] + jitter(0.3)],
          velocity: [speed * Math.cos(a) + jitter(0.6), 1 + Math.random() * 2, speed * Math.sin(a) + jitter(0.6)],
          life: 0.6 + 0.3 * Math.random(),
          size: 0.16,
          color,
        });
      }
    }
  };
  const TINTS = [0xb4b4b4, 0x9c9c9c, 0xc6c6c6];
  const fx = {
    spawn(spec) {
      if (spec.explosion) {
        for (let n = 0; n < 10; n++)
          particles.spawn({
            frames: spec.frames,
            frameTime: 0.03 + 0.02 * Math.random(),
            at: [spec.at[0] + jitter(1.1), spec.at[1] + Math.random() * 1.6, spec.at[2] + jitter(1.1)],
            life: 0.5,
            size: 1.3 + 0.9 * Math.random(),
            color: TINTS[n % 3],
            gravity: 0,
          });
        for (let n = 0; n < 14; n++)
          particles.spawn({
            frames: spec.smoke,
            frameTime: 0.12,
            at: spec.at,
            velocity: [jitter(3.5), Math.random() * 4, jitter(3.5)],
            life: 0.95,
            size: 0.3 + 0.25 * Math.random(),
            color: 0x8a8a8a,
            gravity: 0.6,
          });
      } else if (spec.trail) {
        const [[x0, y0, z0], [x1, y1, z1]] = spec.trail;
        for (let n = 0; n < spec.count; n++) {
          const f = n / (spec.count - 1);
          particles.spawn({
            texture: spec.texture,
            at: [x0 + (x1 - x0) * f, y0 + (y1 - y0) * f, z0 + (z1 - z0) * f],
            life: 0.3,
            size: 0.12,
            gravity: 0,
          });
        }
      } else if (spec.burst) {
        burst(spec);
      } else {
        particles.spawn({
          texture: spec.texture,
          frames: spec.frames,
          frameTime: spec.frameTime,
          at: [spec.at[0] + jitter(0.25), spec.at[1] + jitter(0.15), spec.at[2] + jitter(0.25)],
          velocity: [jitter(0.4), spec.rise ?? 0, jitter(0.4)],
          life: spec.life,
          size: spec.size,
          color: spec.color,
          gravity: spec.rise ? 0 : -6,
        });
      }
    },
    thrown({ texture, from, to, time }) {
      const map = picture(texture);
      if (!map) return;
      const sprite = new THREE.Sprite(new THREE.SpriteMaterial({ map, alphaTest: 0.1 }));
      sprite.scale.set(0.42, 0.42, 0.42);
      scene.add(sprite);
      flights.push({ sprite, from, to, time, age: 0 });
    },
  };
  const flights = [];

  const duel = createDuel({
    arena: o.arena,
    arenaR: o.arenaR,
    ground,
    fx,
    seed: 99,
    firstKit: Math.floor(Math.random() * KITS.length),
  });
  const figures = duel.state.fighters.map((f, i) => {
    const [armour, legs] = armourSets[f.armour];
    const figure = createFigure(skins[i], {
      armour,
      legs,
      item: heldModel(f.held),
      slim: !!o.fighterSlim?.[i],
    });
    if (o.names?.[i]) figure.root.add(nameTag(font, widths, o.names[i]));
    const blob = shadowBlob(shadow);
    scene.add(figure.root, blob.mesh);
    return { figure, blob, held: f.held, armour: f.armour, swings: f.swings, hurts: f.hurts };
  });

  // Placed objects, built when the duel places them and dropped when it removes them.
  const placed = new Map();
  const crystalParts = [];
  function build(object) {
    const group = new THREE.Group();
    if (object.kind === 'obsidian' || object.kind === 'anchor') {
      const block = blocks[object.kind === 'anchor' ? 'respawn_anchor' : 'obsidian']();
      if (block) {
        block.position.y = 0.5;
        group.add(block);
      }
    } else if (object.kind === 'rail') {
      const map = picture('rail.png');
      if (map) {
        const rail = new THREE.Mesh(
          new THREE.PlaneGeometry(1, 1),
          new THREE.MeshLambertMaterial({ map, alphaTest: 0.5, side: THREE.DoubleSide }),
        );
        rail.rotation.x = -Math.PI / 2;
        group.add(rail);
      }
    } else if (object.kind === 'cart') {
      const cart = new THREE.Mesh(
        new THREE.BoxGeometry(0.62, 0.32, 0.9),
        new THREE.MeshLambertMaterial({ color: 0x5b5b5f }),
      );
      cart.position.y = 0.16;
      group.add(cart);
      if (picture('tnt_side.png')) {
        const tnt = blockModel(picture('tnt_side.png'), picture('tnt_top.png'), picture('tnt_bottom.png'), 0.62);
        tnt.position.y = 0.32 + 0.31;
        group.add(tnt);
      }
    } else if (object.kind === 'crystal') {
      const slab = new THREE.Mesh(
        new THREE.BoxGeometry(0.9, 0.12, 0.9),
        new THREE.MeshLambertMaterial({ color: 0x3a3a3a }),
      );
      slab.position.y = -0.55;
      const inner = new THREE.Mesh(
        new THREE.BoxGeometry(0.32, 0.32, 0.32),
        new THREE.MeshBasicMaterial({ color: 0xff66e6 }),
      );
      const wire = (size) =>
        new THREE.Mesh(
          new THREE.BoxGeometry(size, size, size),
          new THREE.MeshBasicMaterial({ color: 0xffd9fb, wireframe: true, transparent: true, opacity: 0.85 }),
        );
      const [middle, outer] = [wire(0.55), wire(0.75)];
      const spin = new THREE.Group();
      spin.add(inner, middle, outer);
      group.add(slab, spin);
      crystalParts.push({ spin, inner, middle, outer, group });
    }
    group.position.set(object.x, object.y, object.z);
    group.rotation.y = object.yaw ?? 0;
    scene.add(group);
    return group;
  }
  const dropGroup = (group) => {
    group.removeFromParent();
    group.traverse((node) => {
      if (node.geometry && !node.geometry.userData.shared) node.geometry.dispose();
      for (const m of [node.material].flat()) m?.dispose();
    });
  };
  let t = 0;
  function syncObjects() {
    const ids = new Set(duel.state.objects.map((object) => object.id));
    for (const [id, entry] of placed) {
      if (ids.has(id)) continue;
      dropGroup(entry.group);
      placed.delete(id);
    }
    for (const object of duel.state.objects) {
      let entry = placed.get(object.id);
      if (!entry) {
        entry = { group: build(object), charged: false };
        placed.set(object.id, entry);
      }
      if (object.kind === 'anchor' && object.charged && !entry.charged && picture('respawn_anchor_top.png')) {
        entry.charged = true;
        const block = entry.group.children[0];
        if (block) block.material[2] = new THREE.MeshLambertMaterial({ map: picture('respawn_anchor_top.png') });
      }
    }
    for (let i = crystalParts.length - 1; i >= 0; i--) {
      const c = crystalParts[i];
      if (!c.group.parent) {
        crystalParts.splice(i, 1);
        continue;
      }
      c.inner.rotation.set(2 * t, 3 * t, 0);
      c.middle.rotation.set(0, -2 * t, 1.5 * t);
      c.outer.rotation.set(1.2 * t, 1 * t, 0);
      c.spin.position.y = 0.08 * Math.sin(3 * t);
    }
  }

  function updateFlights(dt) {
    for (let i = flights.length - 1; i >= 0; i--) {
      const f = flights[i];
      f.age += dt;
      const k = Math.min(1, f.age / f.time);
      f.sprite.position.set(
        f.from[0] + (f.to[0] - f.from[0]) * k,
        f.from[1] + (f.to[1] - f.from[1]) * k + 0.8 * Math.sin(Math.PI * k),
        f.from[2] + (f.to[2] - f.from[2]) * k,
      );
      if (k >= 1) {
        f.sprite.removeFromParent();
        f.sprite.material.dispose();
        flights.splice(i, 1);
      }
    }
  }

  function update(dt, env = {}) {
    t += dt;
    duel.step(dt, env);
    duel.state.fighters.forEach((f, i) => {
      const entry = figures[i];
      const { figure } = entry;
      if (entry.held !== f.held) {
        entry.held = f.held;
        figure.setItem(heldModel(f.held));
      }
      if (entry.armour !== f.armour) {
        entry.armour = f.armour;
        figure.setArmour(...armourSets[f.armour]);
      }
      if (entry.swings !== f.swings) figure.swing = 1;
      if (entry.hurts !== f.hurts) figure.hurt = 0.35;
      entry.swings = f.swings;
      entry.hurts = f.hurts;
      Object.assign(figure, {
        limb: f.limb,
        limbAmt: f.limbAmt,
        yaw: f.yaw,
        headYaw: f.headYaw,
        headPitch: f.headPitch,
        emote: f.emote,
        wave: f.wave,
        deathT: f.deathT,
      });
      figure.root.visible = f.visible;
      entry.blob.mesh.visible = f.visible;
    });
  }

  // Drawn after the duel: the figures, then particles, then (after the camera) the shadows.
  function animate(dt) {
    duel.state.fighters.forEach((f, i) => {
      const { figure } = figures[i];
      figure.update(dt);
      figure.root.position.set(f.x, f.y + figure.lift, f.z);
    });
    syncObjects();
    updateFlights(dt);
    particles.update(dt);
  }
  function shadows() {
    duel.state.fighters.forEach((f, i) => {
      figures[i].blob.follow(f.x, f.y, f.z, ground(f.x, f.z));
    });
  }
  return { duel, figures, particles, update, animate, shadows };
}

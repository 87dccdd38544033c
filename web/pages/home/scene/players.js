// Player figures with armour, held items and poses, and what appears around them: particles, name tags, shadows.
import * as THREE from 'three';

const PX = 1 / 16;
const HURT = new THREE.Color(1, 0.45, 0.45);
const WHITE = new THREE.Color(1, 1, 1);

/** Poses by name: target rotations of some parts for the pose time t, and a lift of the whole figure. */
export const POSES = {
  wave: (t) => {
    const s = Math.sin(5.4 * t);
    return {
      rightArm: [-0.3, 0.08, -2.45 + 0.22 * s],
      leftArm: [0.06, 0, 0.12],
      body: [0, null, 0.018 * s],
      head: [-0.06, 0, 0.08 - 0.025 * s],
    };
  },
  cheer: (t) => {
    const s = Math.sin(11 * t);
    return {
      rightArm: [-0.15, 0, -2.75 + 0.18 * s],
      leftArm: [-0.15, 0, 2.75 + 0.18 * s],
      body: [0, null, 0],
      head: [-0.32, 0, 0],
      rightLeg: [0.1 * s, null, null],
      leftLeg: [-0.1 * s, null, null],
      lift: 0.09 * Math.max(0, s),
    };
  },
  salute: (t) => {
    const e = Math.min(1, 3 * t);
    return {
      rightArm: [-2.75 * e, -0.35 * e, 0.35 * e],
      leftArm: [0.02, 0, 0.05],
      body: [0.02, null, 0],
      head: [-0.12, 0.08, 0],
    };
  },
  eat: (t) => {
    const e = 0.06 * Math.sin(22 * t);
    return { rightArm: [-1.55 + e, -0.55, 0.15], head: [0.12 + e, 0, 0] };
  },
  aim: () => ({ rightArm: [-1.5, -0.12, 0], leftArm: [-1.45, 0.5, 0] }),
  lunge: () => ({ rightArm: [-1.6, 0, 0.05], body: [0.18, null, 0] }),
  throw: (t) => ({ rightArm: [-2.6 + 2.2 * Math.min(1, 5 * t), 0, 0] }),
  held: (t) => {
    const s = Math.sin(7 * t);
    return {
      rightArm: [-0.2 + 0.15 * s, 0, -1.25 + 0.2 * s],
      leftArm: [-0.2 - 0.15 * s, 0, 1.25 - 0.2 * s],
      body: [0, null, 0.05 * s],
      head: [0.35, 0, 0],
      rightLeg: [0.45 * s, null, null],
      leftLeg: [-0.45 * s, null, null],
    };
  },
};
if (typeof window !== 'undefined') window.__mirnPoses = POSES;

// BoxGeometry's faces are +x, -x, +y, -y, +z, -z; a figure faces +z, so +x is its left side. A mirrored box
// swaps the two sides and flips every face.
function layoutBox([w, h, d], [u, v], grow, size, mirror = false) {
  const geometry = new THREE.BoxGeometry((w + 2 * grow) * PX, (h + 2 * grow) * PX, (d + 2 * grow) * PX);
  const right = [u + d + w, v + d, d, h];
  const left = [u, v + d, d, h];
  const rects = [
    mirror ? left : right,
    mirror ? right : left,
    [u + d, v, w, d],
    [u + d + w, v, w, d],
    [u + d, v + d, w, h],
    [u + 2 * d + w, v + d, w, h],
  ];
  const [tw, th] = size;
  const uv = geometry.attributes.uv;
  rects.forEach(([x, y, rw, rh], face) => {
    let [l, r] = [x / tw, (x + rw) / tw];
    if (mirror) [l, r] = [r, l];
    const [t, b] = [y / th, (y + rh) / th];
    [
      [l, t],
      [r, t],
      [l, b],
      [r, b],
    ].forEach(([cu, cv], i) => {
      uv.setXY(face * 4 + i, cu, cv);
    });
  });
  return geometry;
}

const SKIN = [64, 64];
const LAYER = [64, 32];

// Extruded item models, one per texture; each hand gets a clone that shares the geometry.
const itemModels = new WeakMap();
function itemModel(texture) {
  if (itemModels.has(texture)) return itemModels.get(texture);
  const image = texture.image;
  const n = image.width;
  const canvas = document.createElement('canvas');
  canvas.width = n;
  canvas.height = n;
  const g = canvas.getContext('2d');
  g.drawImage(image, 0, 0, n, n, 0, 0, n, n);
  const data = g.getImageData(0, 0, n, n).data;
  const solid = (x, y) => x >= 0 && y >= 0 && x < n && y < n && data[(y * n + x) * 4 + 3] > 127;
  const positions = [];
  const colors = [];
  const s = 1 / n;
  const quad = (corners, rgb, shade) => {
    const [a, b, c, d] = corners;
    for (const p of [a, b, c, a, c, d]) {
      positions.push(...p);
      colors.push(rgb[0] * shade, rgb[1] * shade, rgb[2] * shade);
    }
  };
  for (let y = 0; y < n; y++) {
    for (let x = 0; x < n; x++) {
      if (!solid(x, y)) continue;
      const i = (y * n + x) * 4;
      const rgb = [0, 1, 2].map((c) => (data[i + c] / 255) ** 2.2);
      const [x0, x1] = [x * s - 0.5, (x + 1) * s - 0.5];
      const [y0, y1] = [0.5 - (y + 1) * s, 0.5 - y * s];
      const [z0, z1] = [-s / 2, s / 2];
      quad(
        [
          [x0, y0, z1],
          [x1, y0, z1],
          [x1, y1, z1],
          [x0, y1, z1],
        ],
        rgb,
        0.6,
      );
      quad(
        [
          [x1, y0, z0],
          [x0, y0, z0],
          [x0, y1, z0],
          [x1, y1, z0],
        ],
        rgb,
        0.6,
      );
      if (!solid(x, y - 1))
        quad(
          [
            [x0, y1, z1],
            [x1, y1, z1],
            [x1, y1, z0],
            [x0, y1, z0],
          ],
          rgb,
          1,
        );
      if (!solid(x, y + 1))
        quad(
          [
            [x0, y0, z0],
            [x1, y0, z0],
            [x1, y0, z1],
            [x0, y0, z1],
          ],
          rgb,
          0.5,
        );
      if (!solid(x - 1, y))
        quad(
          [
            [x0, y0, z0],
            [x0, y0, z1],
            [x0, y1, z1],
            [x0, y1, z0],
          ],
          rgb,
          0.8,
        );
      if (!solid(x + 1, y))
        quad(
          [
            [x1, y0, z1],
            [x1, y0, z0],
            [x1, y1, z0],
            [x1, y1, z1],
          ],
          rgb,
          0.8,
        );
    }
  }
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.Float32BufferAttribute(positions, 3));
  geometry.setAttribute('color', new THREE.Float32BufferAttribute(colors, 3));
  const model = new THREE.Mesh(geometry, new THREE.MeshBasicMaterial({ vertexColors: true, side: THREE.DoubleSide }));
  itemModels.set(texture, model);
  return model;
}

/** A textured cube to hold or place: side, top and bottom textures. */
export function blockModel(side, top = side, bottom = side, size = 1) {
  const material = (map) => new THREE.MeshLambertMaterial({ map });
  const sideMaterial = material(side);
  return new THREE.Mesh(new THREE.BoxGeometry(size, size, size), [
    sideMaterial,
    sideMaterial,
    material(top),
    material(bottom),
    sideMaterial,
    sideMaterial,
  ]);
}

const deg = (v) => (v * Math.PI) / 180;
function holderMatrix(block) {
  const base = new THREE.Matrix4()
    .makeRotationX(Math.PI)
    .multiply(new THREE.Matrix4().makeRotationX(-Math.PI / 2))
    .multiply(new THREE.Matrix4().makeRotationY(Math.PI))
    .multiply(new THREE.Matrix4().makeTranslation(1 * PX, 2 * PX, -10 * PX));
  if (block) {
    return base
      .multiply(new THREE.Matrix4().makeTranslation(0, 2.5 * PX, 0))
      .multiply(new THREE.Matrix4().makeRotationFromEuler(new THREE.Euler(deg(75), deg(45), 0, 'XYZ')))
      .multiply(new THREE.Matrix4().makeScale(0.375, 0.375, 0.375));
  }
  const swap = new THREE.Matrix4().set(0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1);
  return base
    .multiply(new THREE.Matrix4().makeTranslation(0, 4 * PX, 0.5 * PX))
    .multiply(new THREE.Matrix4().makeRotationFromEuler(new THREE.Euler(0, deg(-90), deg(55), 'XYZ')))
    .multiply(new THREE.Matrix4().makeScale(0.85, 0.85, 0.85))
    .multiply(swap);
}
const ITEM_HOLD = holderMatrix(false);
const BLOCK_HOLD = holderMatrix(true);

/**
 * A player figure. `parts` are groups at their pivots; `update(dt)` animates from the public fields
 * (`swing`, `hurt`, `limb`, `limbAmt`, `yaw`, `headYaw`, `headPitch`, `yawOverride`, `wave`, `emote`, `deathT`).
 */
export function createFigure(skin, { armour = null, legs = null, item = null, slim = false } = {}) {
  const base = new THREE.MeshLambertMaterial({ map: skin, side: THREE.FrontSide });
  const overlay = new THREE.MeshLambertMaterial({ map: skin, alphaTest: 0.5, side: THREE.DoubleSide });
  // One pass for both sides: a blended double-sided material would otherwise cost every armour piece two draws.
  const armourMaterial = new THREE.MeshLambertMaterial({
    transparent: true,
    alphaTest: 0.1,
    side: THREE.DoubleSide,
    forceSinglePass: true,
  });
  const legsMaterial = armourMaterial.clone();
  const root = new THREE.Group();
  const arm = slim ? 3 : 4;
  const box = (group, size, at, grow, material, centre, layout = SKIN, mirror = false) => {
    const mesh = new THREE.Mesh(layoutBox(size, at, grow, layout, mirror), material);
    mesh.position.set(centre[0] * PX, centre[1] * PX, centre[2] * PX);
    group.add(mesh);
    return mesh;
  };
  const pivot = (x, y, z, parent = root) => {
    const group = new THREE.Group();
    group.position.set(x * PX, y * PX, z * PX);
    parent.add(group);
    return group;
  };
  const body = pivot(0, 12, 0);
  const head = pivot(0, 12, 0, body);
  const rightArm = pivot(-5, 10, 0, body);
  const leftArm = pivot(5, 10, 0, body);
  const rightLeg = pivot(-1.9, 12, 0);
  const leftLeg = pivot(1.9, 12, 0);
  const armCentreR = [slim ? -0.5 : -1, -4, 0];
  const armCentreL = [slim ? 0.5 : 1, -4, 0];
  box(body, [8, 12, 4], [16, 16], 0, base, [0, 6, 0]);
  box(body, [8, 12, 4], [16, 32], 0.25, overlay, [0, 6, 0]);
  box(head, [8, 8, 8], [0, 0], 0, base, [0, 4, 0]);
  box(head, [8, 8, 8], [32, 0], 0.5, overlay, [0, 4, 0]);
  box(rightArm, [arm, 12, 4], [40, 16], 0, base, armCentreR);
  box(rightArm, [arm, 12, 4], [40, 32], 0.25, overlay, armCentreR);
  box(leftArm, [arm, 12, 4], [32, 48], 0, base, armCentreL);
  box(leftArm, [arm, 12, 4], [48, 48], 0.25, overlay, armCentreL);
  for (const [leg, inner, outer] of [
    [rightLeg, [0, 16], [0, 32]],
    [leftLeg, [16, 48], [0, 48]],
  ]) {
    box(leg, [4, 12, 4], inner, 0, base, [0, -6, 0]);
    box(leg, [4, 12, 4], outer, 0.25, overlay, [0, -6, 0]);
  }
  const armourMeshes = [
    box(head, [8, 8, 8], [0, 0], 1, armourMaterial, [0, 4, 0], LAYER),
    box(body, [8, 12, 4], [16, 16], 1, armourMaterial, [0, 6, 0], LAYER),
    box(rightArm, [4, 12, 4], [40, 16], 1, armourMaterial, [-1, -4, 0], LAYER),
    box(leftArm, [4, 12, 4], [40, 16], 1, armourMaterial, [1, -4, 0], LAYER, true),
    box(rightLeg, [4, 12, 4], [0, 16], 1, armourMaterial, [0, -6, 0], LAYER),
    box(leftLeg, [4, 12, 4], [0, 16], 1, armourMaterial, [0, -6, 0], LAYER, true),
  ];
  const legsMeshes = [
    box(body, [8, 12, 4], [16, 16], 0.5, legsMaterial, [0, 6, 0], LAYER),
    box(rightLeg, [4, 12, 4], [0, 16], 0.5, legsMaterial, [0, -6, 0], LAYER),
    box(leftLeg, [4, 12, 4], [0, 16], 0.5, legsMaterial, [0, -6, 0], LAYER, true),
  ];
  const holder = new THREE.Group();
  holder.matrixAutoUpdate = false;
  rightArm.add(holder);

  const parts = { body, head, rightArm, leftArm, rightLeg, leftLeg };
  const figure = {
    root,
    parts,
    holder,
    hasSword: false,
    deathT: -1,
    swing: 0,
    hurt: 0,
    limb: 0,
    limbAmt: 0,
    yaw: 0,
    headYaw: 0,
    headPitch: 0,
    yawOverride: null,
    wave: false,
    emote: null,
    pose: null,
    poseT: 0,
    poseW: 0,
    lift: 0,
    clock: Math.random() * 10,
    waveHold: 0,
    setArmour(texture, leggings) {
      armourMaterial.map = texture;
      armourMaterial.needsUpdate = true;
      for (const mesh of armourMeshes) mesh.visible = !!texture;
      legsMaterial.map = leggings ?? null;
      legsMaterial.needsUpdate = true;
      for (const mesh of legsMeshes) mesh.visible = !!leggings;
    },
    /** `model` is an item texture or a block mesh; null empties the hand. */
    setItem(model) {
      holder.clear();
      figure.hasSword = !!model;
      if (!model) return;
      const block = model.isMesh;
      holder.matrix.copy(block ? BLOCK_HOLD : ITEM_HOLD);
      holder.add(block ? model : itemModel(model).clone());
    },
    update(dt) {
      update(figure, dt);
    },
    materials: [base, overlay, armourMaterial, legsMaterial],
  };
  figure.setArmour(armour, legs);
  figure.setItem(item);
  return figure;
}

function update(f, dt) {
  const { body, head, rightArm, leftArm, rightLeg, leftLeg } = f.parts;
  f.clock += dt;
  const p = f.swing > 0 ? 1 - f.swing : 0;
  f.swing = Math.max(0, f.swing - dt / 0.3);
  f.hurt = Math.max(0, f.hurt - dt);

  const L = 0.6662 * f.limb;
  const a = f.limbAmt;
  const c = f.clock;
  rightLeg.rotation.set(1.4 * a * Math.cos(L), 0, 0);
  leftLeg.rotation.set(1.4 * a * Math.cos(L + Math.PI), 0, 0);
  rightArm.rotation.set(a * Math.cos(L + Math.PI) - 0.05 * Math.sin(c), 0, -(0.05 * Math.cos(1.35 * c) + 0.05));
  leftArm.rotation.set(a * Math.cos(L) + 0.05 * Math.sin(c), 0, 0.05 * Math.cos(1.35 * c) + 0.05);
  body.rotation.set(0, 0, 0);
  head.rotation.set(0, 0, 0);
  let lift = 0;

  if (f.hasSword) rightArm.rotation.x = 0.5 * rightArm.rotation.x - Math.PI / 10;
  if (p > 0) {
    const bodyYaw = 0.2 * Math.sin(2 * Math.PI * Math.sqrt(p));
    body.rotation.y = bodyYaw;
    const q = 1 - (1 - p) ** 4;
    rightArm.rotation.x -= 1.2 * Math.sin(Math.PI * q) + 0.75 * Math.sin(Math.PI * p) * (0.7 - f.headPitch);
    rightArm.rotation.y += 2 * bodyYaw;
    rightArm.rotation.z -= 0.4 * Math.sin(Math.PI * p);
    leftArm.rotation.y += bodyYaw;
  }
  head.rotation.x = -f.headPitch;
  head.rotation.y = f.headYaw;

  // Poses blend in and out; a new one waits until the old has faded.
  if (f.wave) f.waveHold = 1.6;
  else f.waveHold = Math.max(0, f.waveHold - dt);
  const wanted = f.emote ?? (f.wave || f.waveHold > 0 ? 'wave' : null);
  if (f.pose && f.pose !== wanted && f.poseW > 0.04) {
    f.poseW += (0 - f.poseW) * Math.min(1, 9 * dt);
  } else {
    if (wanted && f.pose !== wanted) {
      f.pose = wanted;
      f.poseT = 0;
      f.poseW = 0;
    }
    if (f.pose) {
      const towards = wanted === f.pose ? 1 : 0;
      f.poseW += (towards - f.poseW) * Math.min(1, (towards ? 6 : 9) * dt);
      if (!wanted && f.poseW < 0.01) f.pose = null;
    }
  }
  if (f.pose && POSES[f.pose]) {
    f.poseT += dt;
    const w = f.poseW;
    const target = POSES[f.pose](f.poseT);
    for (const [name, rotation] of Object.entries(target)) {
      if (name === 'lift') continue;
      const part = f.parts[name];
      ['x', 'y', 'z'].forEach((axis, k) => {
        const goal = rotation[k];
        if (goal === null || goal === undefined) return;
        if (name === 'head' && axis === 'y') part.rotation.y += w * goal;
        else part.rotation[axis] += (goal - part.rotation[axis]) * w;
      });
    }
    lift = w * (target.lift ?? 0);
  }
  f.lift = lift;
  f.root.rotation.set(0, f.yawOverride ?? f.yaw, 0);
  let tinted = f.hurt > 0;
  if (f.deathT >= 0) {
    const k = Math.min(1, f.deathT / 0.55);
    f.root.rotation.z = (-k * k * Math.PI) / 2;
    tinted = true;
  }
  for (const material of f.materials) material.color.copy(tinted ? HURT : WHITE);
}

/** Sprites that fly, fall, fade and play frame lists; `spawn` takes the options of one particle. */
export function createParticles(scene, texture) {
  const live = [];
  function spawn({
    texture: name = null,
    frames = null,
    frameTime = 0.05,
    at,
    velocity = [0, 0, 0],
    life = 0.6,
    size = 0.15,
    color = 0xffffff,
    gravity = -6,
  }) {
    const list = frames ? frames.map((n) => texture(n)).filter(Boolean) : null;
    const map = list?.length ? list[0] : name ? texture(name) : null;
    if ((name || frames) && !map) return;
    const material = new THREE.SpriteMaterial({ map, color, alphaTest: 0.1, depthWrite: false, fog: false });
    const sprite = new THREE.Sprite(material);
    sprite.position.set(...at);
    sprite.scale.set(size, size, size);
    scene.add(sprite);
    live.push({ sprite, velocity: new THREE.Vector3(...velocity), age: 0, life, frames: list, frameTime, gravity });
  }
  function update(dt) {
    for (let i = live.length - 1; i >= 0; i--) {
      const p = live[i];
      p.age += dt;
      if (p.age >= p.life) {
        p.sprite.removeFromParent();
        p.sprite.material.dispose();
        live.splice(i, 1);
        continue;
      }
      // Gravity is negative downward; a positive value lifts smoke.
      p.velocity.y += p.gravity * dt;
      p.velocity.multiplyScalar(0.4 ** dt);
      p.sprite.position.addScaledVector(p.velocity, dt);
      if (p.frames?.length) {
        const frame = p.frames[Math.min(p.frames.length - 1, Math.floor(p.age / p.frameTime))];
        if (p.sprite.material.map !== frame) p.sprite.material.map = frame;
      }
    }
  }
  return { spawn, update, live };
}

/** Glyph widths of the game font in font pixels, read from the sheet's opaque columns. */
export function glyphWidths(image) {
  const cell = image.width / 16;
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const g = canvas.getContext('2d');
  g.drawImage(image, 0, 0);
  const data = g.getImageData(0, 0, image.width, image.height).data;
  const widths = new Array(256).fill(0);
  for (let code = 0; code < 256; code++) {
    const [cx, cy] = [(code % 16) * cell, Math.floor(code / 16) * cell];
    let last = -1;
    for (let x = 0; x < cell; x++)
      for (let y = 0; y < cell; y++) if (data[((cy + y) * image.width + cx + x) * 4 + 3] > 0) last = x;
    widths[code] = last < 0 ? 0 : Math.round(((last + 1) * 8) / cell);
  }
  widths[32] = 4;
  return widths;
}

/** The tag's width in font pixels: each glyph and a gap, the last gap dropped, and room for a status square. */
export function tagWidth(text, widths, status = false) {
  let width = 0;
  for (const ch of text) {
    const code = ch.codePointAt(0);
    const w = code < 256 && widths[code] ? widths[code] : 6;
    width += w + 1;
  }
  return Math.max(0, width - 1) + (status ? 9 : 0);
}

/** A name tag sprite drawn from the font sheet, to hang 2.3 units above a figure's feet. */
export function nameTag(font, widths, text, status = null) {
  const image = font.image;
  const scale = image.width / 128;
  const width = tagWidth(text, widths, !!status);
  const canvas = document.createElement('canvas');
  canvas.width = (width + 2) * scale;
  canvas.height = 10 * scale;
  const g = canvas.getContext('2d');
  g.imageSmoothingEnabled = false;
  g.fillStyle = 'rgba(0,0,0,0.25)';
  g.fillRect(0, 0, canvas.width, canvas.height);
  let x = 1;
  if (status) {
    g.fillStyle = '#000';
    g.fillRect(1 * scale, 1.5 * scale, 7 * scale, 7 * scale);
    g.fillStyle = status;
    g.fillRect(2 * scale, 2.5 * scale, 5 * scale, 5 * scale);
    x += 9;
  }
  const cell = 8 * scale;
  for (const ch of text) {
    const code = ch.codePointAt(0);
    const w = code < 256 && widths[code] ? widths[code] : 6;
    if (code < 256 && code !== 32)
      g.drawImage(image, (code % 16) * cell, Math.floor(code / 16) * cell, cell, cell, x * scale, scale, cell, cell);
    x += w + 1;
  }
  const texture = new THREE.CanvasTexture(canvas);
  texture.magFilter = THREE.NearestFilter;
  texture.minFilter = THREE.NearestFilter;
  texture.colorSpace = THREE.SRGBColorSpace;
  const sprite = new THREE.Sprite(new THREE.SpriteMaterial({ map: texture, fog: false, depthWrite: false }));
  sprite.scale.set((width + 2) * 0.025, 10 * 0.025, 1);
  sprite.position.y = 2.3;
  return sprite;
}

/** A shadow blob under a figure, shrinking and fading with the figure's height above the ground. */
export function shadowBlob(texture) {
  const mesh = new THREE.Mesh(
    new THREE.PlaneGeometry(0.9, 0.9),
    new THREE.MeshBasicMaterial({ map: texture, transparent: true, depthWrite: false }),
  );
  mesh.rotation.x = -Math.PI / 2;
  return {
    mesh,
    follow(x, y, z, floor) {
      const k = Math.max(0.35, 1 - 0.35 * Math.max(0, y - floor));
      mesh.position.set(x, floor + 0.015, z);
      mesh.scale.set(k, k, 1);
      mesh.material.opacity = k;
    },
  };
}

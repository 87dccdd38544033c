// Cosmetics on a 3D player preview: reads the zmesh files, builds each piece's part tree on the player, moves it
// with its idle animations and emits its particles. Files are fetched once per page and shared by every preview.
import { webglAllowed } from '#shell/webgl.js';
import { loadLibrary } from '../skins/skin.js';
import { loadCosmetics } from './catalogue.js';
import { animationValue, parseZmesh } from './zmesh.js';

const MAX_PARTICLES = 160;
const TICK_MS = 50;

const LOOKS = {
  end_rod: [0xfdf6e3, 30, 1],
  small_flame: [0xffa53a, 14, 1],
  soul_fire_flame: [0x5ff2ff, 14, 1],
  snowflake: [0xe9f6ff, 34, -0.3],
  portal: [0xb56cff, 26, 0],
  reverse_portal: [0xb56cff, 26, 1],
  electric_spark: [0x9ff3ff, 8, 0],
  sculk_soul: [0x3fe0d0, 30, 1],
  cherry_leaves: [0xffb7d5, 40, -0.5],
  spore_blossom: [0xd986ff, 40, -0.6],
  glow: [0x7cffc4, 26, 0.3],
  wax_on: [0xffd25a, 20, 0.4],
  ash: [0x6a6a6a, 40, -0.4],
  white_ash: [0xdedede, 40, -0.4],
  enchant: [0xc9b7ff, 28, 0.8],
};

/** Where a particle starts, in blocks from the feet: [side, up, back]. */
function place(at) {
  const r = Math.random();
  const sign = Math.random() < 0.5 ? -1 : 1;
  const angle = Math.random() * Math.PI * 2;
  switch (at) {
    case 'head_top':
      return [0, 2.05, 0];
    case 'halo':
      return [0.32 * Math.cos(angle), 2.12, 0.32 * Math.sin(angle)];
    case 'face':
      return [0, 1.6, -0.32];
    case 'back':
      return [0, 1.1, 0.36];
    case 'wing_tips':
      return [sign * (0.75 + 0.25 * r), 1.35 + 0.45 * Math.random(), 0.5];
    case 'wings':
      return [sign * (0.2 + 0.75 * r), 1.0 + 0.85 * Math.random(), 0.42];
    case 'shoulder':
      return [0.55, 1.55, 0.05];
    case 'hands':
      return [sign * 0.38, 0.72, -0.05];
    case 'feet':
      return [sign * 0.13, 0.06, 0];
    case 'aura':
      return [0.62 * Math.cos(angle), 0.15 + 1.8 * r, 0.62 * Math.sin(angle)];
    default:
      return [0, 1.0 + 0.8 * r, 0];
  }
}

let base = 'cosmetics/';
const live = new Set();
const files = new Map();

function fetchOnce(kind, name, load) {
  const key = `${kind}:${base}${name}`;
  if (!files.has(key)) files.set(key, load(`${base}${name}`));
  return files.get(key).catch(() => null);
}

const loadMesh = (name) =>
  fetchOnce('mesh', name, async (address) => {
    const response = await fetch(address);
    if (!response.ok) throw new Error(`${address}: HTTP ${response.status}`);
    return parseZmesh(await response.arrayBuffer());
  });

const loadImage = (name) =>
  fetchOnce(
    'image',
    name,
    (address) =>
      new Promise((resolve, reject) => {
        const picture = new Image();
        picture.onload = () => resolve(picture);
        picture.onerror = () => reject(new Error(`could not load ${address}`));
        picture.src = address;
      }),
  );

const byId = () => new Map((globalThis.ZORV_COSMETICS?.cosmetics ?? []).map((entry) => [entry.id, entry]));

/** Builds one cosmetic's groups; everything it allocates is listed in `owned` for freeing. */
function build(THREE, data, color, image, mesh, emissiveImage, owned) {
  const texture = (picture) => {
    const made = new THREE.Texture(picture);
    made.magFilter = THREE.NearestFilter;
    made.minFilter = THREE.NearestFilter;
    made.generateMipmaps = false;
    made.colorSpace = THREE.SRGBColorSpace;
    made.needsUpdate = true;
    owned.push(made);
    return made;
  };
  const map = texture(image);
  const glowMap = data.glow ? map : emissiveImage ? texture(emissiveImage) : null;
  const tone = new THREE.Color(color);
  const materials = new Map();
  const material = (tinted, doubleSided) => {
    const key = `${tinted}:${doubleSided}`;
    if (!materials.has(key)) {
      const made = new THREE.MeshStandardMaterial({
        map,
        transparent: true,
        alphaTest: 0.1,
        side: doubleSided ? THREE.DoubleSide : THREE.FrontSide,
        color: tinted ? tone : 0xffffff,
        roughness: 1,
        metalness: 0,
      });
      if (glowMap) {
        made.emissive = tinted ? tone.clone() : new THREE.Color(0xffffff);
        made.emissiveMap = glowMap;
        made.emissiveIntensity = 1;
      }
      materials.set(key, made);
      owned.push(made);
    }
    return materials.get(key);
  };
  const tints = new Set(data.colorable ? (data.tint ?? []) : []);
  const groups = new Map();
  const makePart = (part, parentTinted) => {
    const group = new THREE.Group();
    const [px, py, pz] = part.pivot ?? [0, 0, 0];
    const [pitch, yaw, roll] = part.rot ?? [0, 0, 0];
    group.position.set(px, -py, -pz);
    group.rotation.order = 'ZYX';
    group.rotation.set(pitch, -yaw, -roll);
    group.userData.rest = { rotation: group.rotation.clone(), y: group.position.y };
    const tinted = parentTinted || tints.has(part.name);
    group.userData.tinted = tinted;
    groups.set(part.name, group);
    const geometry = mesh?.get(part.name);
    if (geometry) {
      const shape = new THREE.BufferGeometry();
      shape.setAttribute('position', new THREE.BufferAttribute(geometry.positions, 3));
      shape.setAttribute('normal', new THREE.BufferAttribute(geometry.normals, 3));
      shape.setAttribute('uv', new THREE.BufferAttribute(geometry.uvs, 2));
      owned.push(shape);
      group.add(new THREE.Mesh(shape, material(tinted, true)));
    }
    for (const child of part.children ?? []) group.add(makePart(child, tinted));
    return group;
  };
  const roots = (data.parts ?? []).map((part) => ({ part, group: makePart(part, false) }));
  return { roots, groups, materials: [...materials.values()] };
}

function attach(viewer, items = [], options = {}) {
  const skin = viewer?.playerObject?.skin;
  if (!skin || !webglAllowed()) return null;
  const opts = { cape: false, helmet: false, paused: false, particles: true, ...options };
  const start = performance.now();
  let sequence = 0;
  let disposed = false;
  let mounted = [];
  let particles = [];
  let frame = 0;
  let last = start;
  let three = null;
  let layer = null;
  let particleGeometry = null;

  const clearParticles = () => {
    for (const particle of particles) {
      layer?.remove(particle.mesh);
      particle.mesh.material.dispose();
    }
    particles = [];
  };

  const unmount = () => {
    for (const piece of mounted) {
      for (const holder of piece.holders) holder.removeFromParent();
      for (const thing of piece.owned) thing.dispose();
    }
    mounted = [];
    clearParticles();
  };

  const alive = () =>
    mounted.some(
      (piece) =>
        piece.data.anims?.length ||
        (opts.particles && piece.data.fx?.length) ||
        piece.materials.some((m) => m.emissiveMap),
    );

  const spawn = (piece, effect) => {
    if (particles.length >= MAX_PARTICLES) return;
    const [color, life, drift] = LOOKS[effect.type] ?? [effect.color ?? 0xffffff, 22, 0.2];
    const material = new three.MeshBasicMaterial({ color, transparent: true, depthWrite: false });
    const mesh = new three.Mesh(particleGeometry, material);
    const [side, up, back] = place(effect.at);
    const spread = effect.spread ?? 0;
    const jitter = () => (Math.random() * 2 - 1) * spread;
    mesh.position.set(-16 * (side + jitter()), 16 * (up + jitter()) - 18, -16 * (back + jitter()));
    mesh.rotation.set(Math.random() * Math.PI, Math.random() * Math.PI, 0);
    const [vx, vy, vz] = effect.vel ?? [0, 0, 0];
    const scale = Math.min(2, Math.max(0.6, (effect.size ?? 0.5) * 2.2));
    layer.add(mesh);
    particles.push({
      mesh,
      velocity: [
        -vx * 16 + (Math.random() - 0.5) * 0.12,
        vy * 16 + drift * 0.08 + (Math.random() - 0.5) * 0.06,
        -vz * 16 + (Math.random() - 0.5) * 0.12,
      ],
      life: life * (0.75 + Math.random() * 0.5),
      age: 0,
      scale,
      spin: (Math.random() * 2 - 1) * 0.1,
    });
    piece.spawned = (piece.spawned ?? 0) + 1;
  };

  const step = (now) => {
    frame = 0;
    if (disposed || opts.paused) return;
    const t = (now - start) / TICK_MS;
    const dt = Math.min(4, (now - last) / TICK_MS);
    last = now;
    if (opts.particles) {
      for (const piece of mounted) {
        if (!piece.holders.every((holder) => holder.visible)) continue;
        for (const [index, effect] of (piece.data.fx ?? []).entries()) {
          piece.buckets[index] = (piece.buckets[index] ?? 0) + ((effect.rate ?? 0) / 20) * dt;
          while (piece.buckets[index] >= 1) {
            piece.buckets[index] -= 1;
            spawn(piece, effect);
          }
        }
      }
      particles = particles.filter((particle) => {
        particle.age += dt;
        if (particle.age >= particle.life) {
          layer.remove(particle.mesh);
          particle.mesh.material.dispose();
          return false;
        }
        const { mesh, velocity } = particle;
        mesh.position.x += velocity[0] * dt;
        mesh.position.y += velocity[1] * dt;
        mesh.position.z += velocity[2] * dt;
        velocity[0] *= 0.96;
        velocity[2] *= 0.96;
        mesh.rotation.y += particle.spin * dt;
        mesh.rotation.x += 0.7 * particle.spin * dt;
        const q = particle.age / particle.life;
        const fade = q < 0.15 ? q / 0.15 : 1 - (q - 0.15) / 0.85;
        mesh.material.opacity = fade;
        mesh.scale.setScalar(particle.scale * (0.6 + 0.4 * fade));
        return true;
      });
    }
    for (const piece of mounted) {
      for (const m of piece.materials) {
        if (m.emissiveMap) m.emissiveIntensity = 0.74 + 0.26 * Math.sin(0.085 * t + 1.7 * piece.data.id.length);
      }
      if (!piece.data.anims?.length) continue;
      for (const group of piece.groups.values()) {
        group.rotation.copy(group.userData.rest.rotation);
        group.position.y = group.userData.rest.y;
        group.scale.set(1, 1, 1);
      }
      for (const animation of piece.data.anims) {
        const group = piece.groups.get(animation.part);
        if (!group) continue;
        const v = animationValue(animation, t);
        if (animation.prop === 'pitch') group.rotation.x += v;
        else if (animation.prop === 'yaw') group.rotation.y -= v;
        else if (animation.prop === 'roll') group.rotation.z -= v;
        else if (animation.prop === 'y') group.position.y -= v;
        else if (animation.prop === 'sx') group.scale.x = 1 + v;
        else if (animation.prop === 'sy') group.scale.y = 1 + v;
        else if (animation.prop === 'sz') group.scale.z = 1 + v;
      }
    }
    if (particles.length || alive()) frame = requestAnimationFrame(step);
  };

  const run = () => {
    if (!frame && !disposed && !opts.paused && alive()) {
      last = performance.now();
      frame = requestAnimationFrame(step);
    }
  };

  const mount = (wanted, library) => {
    const THREE = library.three;
    three = THREE;
    if (!layer) {
      layer = new THREE.Group();
      layer.name = 'cosmetic-particles';
      skin.body.add(layer);
      particleGeometry = new THREE.BoxGeometry(1, 1, 1);
    }
    const ids = new Set(wanted.map(({ data }) => data.id));
    const backpack = ids.has('backpack');
    for (const { data, color, image, mesh, emissive } of wanted) {
      const owned = [];
      const built = build(THREE, data, color, image, mesh, emissive, owned);
      const holder = new THREE.Group();
      holder.name = `cosmetic:${data.id}`;
      const holders = [holder];
      if (data.anchor === 'head') {
        if (opts.helmet && data.slot !== 'AURA') holder.scale.setScalar(1.12);
        skin.head.add(holder);
      } else {
        holder.position.y = 6;
        const back = data.slot === 'BACK' || data.slot === 'WINGS';
        if (opts.cape && back && data.id !== 'backpack') holder.position.z -= 1;
        if (backpack && data.slot === 'WINGS') holder.position.z -= 3;
        skin.body.add(holder);
      }
      for (const { part, group } of built.roots) {
        const limb = {
          left_arm: skin.leftArm,
          right_arm: skin.rightArm,
          left_leg: skin.leftLeg,
          right_leg: skin.rightLeg,
        }[part.anchor];
        if (!limb) {
          holder.add(group);
          continue;
        }
        const own = new THREE.Group();
        own.name = `cosmetic:${data.id}:${part.anchor}`;
        own.add(group);
        limb.add(own);
        holders.push(own);
      }
      mounted.push({ data, holders, owned, groups: built.groups, materials: built.materials, buckets: [] });
    }
  };

  const set = async (list) => {
    const mine = ++sequence;
    const [library] = await Promise.all([loadLibrary(), loadCosmetics()]);
    const known = byId();
    const wanted = (Array.isArray(list) ? list : [])
      .map((item) => (typeof item === 'string' ? { id: item } : item))
      .filter((item) => item && known.has(item.id));
    for (let waited = 0; !viewer.skinTexture && waited < 15_000; waited += 100) {
      if (disposed || mine !== sequence) return;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    if (!library || !viewer.skinTexture) return;
    const loaded = await Promise.all(
      wanted.map(async (item) => {
        const data = known.get(item.id);
        const [image, mesh, emissive] = await Promise.all([
          loadImage(data.texture),
          loadMesh(data.mesh),
          data.emissive && !data.glow ? loadImage(data.emissive) : null,
        ]);
        return { data, color: item.color ?? data.color, image, mesh, emissive };
      }),
    );
    if (disposed || mine !== sequence) return;
    unmount();
    mount(
      loaded.filter((entry) => entry.image && entry.mesh),
      library,
    );
    run();
  };

  const ready = set(items);
  const renderer = {
    ready,
    set,
    setOptions(more = {}) {
      Object.assign(opts, more);
      if (more.particles === false) clearParticles();
      if (opts.paused && frame) {
        cancelAnimationFrame(frame);
        frame = 0;
      }
      run();
    },
    dispose() {
      live.delete(renderer);
      disposed = true;
      if (frame) cancelAnimationFrame(frame);
      frame = 0;
      unmount();
      particleGeometry?.dispose();
      layer?.removeFromParent();
      layer = null;
    },
    /** For tests: what is mounted and how many particles live. */
    inspect: () => ({
      mounted: mounted.map((piece) => piece.data.id),
      particles: particles.length,
      running: frame !== 0,
      pieces: Object.fromEntries(
        mounted.map((piece) => [
          piece.data.id,
          {
            on: piece.holders.map((holder) => holder.parent?.name ?? ''),
            tinted: [...piece.groups].filter(([, group]) => group.userData.tinted).map(([name]) => name),
            colours: [...new Set(piece.materials.map((m) => m.color.getHex()))].sort((a, b) => a - b),
          },
        ]),
      ),
    }),
  };
  live.add(renderer);
  return renderer;
}

globalThis.ZorvCosmetics3D = {
  setBase(path) {
    base = String(path).endsWith('/') ? String(path) : `${path}/`;
  },
  get: (id) => byId().get(id) ?? null,
  list: () => globalThis.ZORV_COSMETICS?.cosmetics ?? [],
  attach,
  /** What every live preview wears, to look into a page. */
  live: () => [...live].map((renderer) => renderer.inspect()),
};

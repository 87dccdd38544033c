// The home scene: a small world of the player's own game textures with the player standing in front of it.
import * as THREE from 'three';
import { createActors } from './actors.js';
import { createCalendar } from './advent.js';
import { createFight } from './fight.js';
import { createFigure, glyphWidths, shadowBlob } from './players.js';
import { buildSky, shadowTexture } from './sky.js';
import { textureLoader } from './textures.js';
import { createVillage } from './village.js';
import { generate } from './world.js';

const BIOME_TINT = {
  grass_block_top: 0x7fb238,
  short_grass: 0x7fb238,
  fern: 0x6f9e2f,
  dark_oak_leaves: 0x4e7a25,
  spruce_leaves: 0x619961,
};
const ALPHA = new Set(['cactus_side', 'cactus_top']);

const DEFAULTS = {
  tex: 'mc/',
  time: 'day',
  mode: 'duel',
  biome: 'desert',
  seed: 7,
  interactive: true,
  cameraOrbit: true,
  preserve: false,
  fov: 55,
  arena: [0, 0],
  arenaR: 2.6,
  heroDist: 1,
  heroLift: 0,
  camDist: 7.8,
  camY: 2.4,
  lookY: 1.1,
  fx: 2.2,
  fz: 2.6,
  manual: false,
  fighters: ['steve.png', 'alex.png'],
  waveDist: 3.2,
  waveSide: -1.55,
  waveTurn: 0.35,
  friendDist: 3.9,
  friendSide: 0.35,
  friendCamShift: 0.55,
  calAt: [-4.4, 2.8],
};

const PARTICLES = ['critical_hit.png', 'damage.png', ...Array.from({ length: 8 }, (_, i) => `sweep_${i}.png`)];

function meshOf(group, texture, tint, alpha) {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.Float32BufferAttribute(group.positions, 3));
  geometry.setAttribute('uv', new THREE.Float32BufferAttribute(group.uvs, 2));
  geometry.setAttribute('color', new THREE.Float32BufferAttribute(group.colors, 3));
  geometry.setIndex(group.indices);
  const material = new THREE.MeshBasicMaterial({
    map: texture,
    vertexColors: true,
    color: tint,
    ...(alpha ? { alphaTest: 0.5, side: THREE.DoubleSide } : {}),
  });
  return new THREE.Mesh(geometry, material);
}

/** Resolves to the scene's handle once every required texture has loaded and the world stands. */
export async function createScene(canvas, options = {}) {
  const o = { ...DEFAULTS, ...options };
  const textures = textureLoader(o.tex);
  const required = [
    'sun.png',
    'clouds.png',
    'ascii.png',
    'netherite.png',
    'diamond.png',
    'netherite_sword.png',
    'diamond_sword.png',
    ...PARTICLES,
  ].map((name) => textures.load(name));
  const skins = o.fighters.map((name) => textures.load(name, false));
  const waveSkin = o.waveSkin ? textures.load(o.waveSkin, false) : null;
  let sun;
  let clouds;
  try {
    [sun, clouds] = await Promise.all([...required, ...skins, ...(waveSkin ? [waveSkin] : [])]);
  } catch (error) {
    await textures.dispose();
    throw error;
  }

  const renderer = new THREE.WebGLRenderer({
    canvas,
    antialias: true,
    alpha: false,
    powerPreference: 'high-performance',
    preserveDrawingBuffer: !!o.preserve,
  });
  renderer.outputColorSpace = THREE.SRGBColorSpace;
  renderer.setPixelRatio(o.pixelRatio ?? Math.min(2, globalThis.devicePixelRatio || 1));
  const scene = new THREE.Scene();
  const camera = new THREE.PerspectiveCamera(o.fov, 1, 0.05, 600);
  const snow = o.event === 'advent' || o.biome === 'snowy';
  const sky = buildSky(scene, o.time, { sun, clouds }, { snow });

  const world = generate({ seed: o.seed, biome: o.biome, village: o.village, houses: o.houses });
  const groups = [
    ...world.terrain.map((g) => [g, false]),
    ...world.plants.map((g) => [g, true]),
    ...(world.leaves?.indices.length ? [[world.leaves, true]] : []),
  ];
  const meshes = await Promise.all(
    groups.map(async ([group, alpha]) => {
      const texture = await textures.optional(`${group.texture}.png`);
      if (!texture) return null;
      const tint = sky.tint.clone();
      if (BIOME_TINT[group.texture]) tint.multiply(new THREE.Color(BIOME_TINT[group.texture]));
      return meshOf(group, texture, tint, alpha || ALPHA.has(group.texture));
    }),
  );
  for (const mesh of meshes) if (mesh) scene.add(mesh);

  const shadow = shadowTexture();
  let self = null;
  if (waveSkin) {
    self = createFigure(await waveSkin, { slim: !!o.waveSlim });
    self.blob = shadowBlob(shadow);
    scene.add(self.root, self.blob.mesh);
  }

  const fight = await createFight(scene, textures, o, (x, z) => world.height(x, z) + 1, shadow);

  let mx = 0;
  let my = 0;
  let t = 0;
  const eye = new THREE.Vector3();
  const target = new THREE.Vector3();
  const ground = (x, z) => world.height(x, z) + 1;

  const actors = await createActors({
    scene,
    camera,
    textures,
    o,
    ground,
    shadow,
    fight,
    self,
    mouse: () => [mx, my],
  });
  if (o.friends) actors.handle.setFriends(o.friends);
  const font = await textures.load('ascii.png', false);
  const village = createVillage({
    scene,
    camera,
    o,
    world,
    font,
    widths: glyphWidths(font.image),
    particles: fight.particles,
  });
  const calendar = o.event === 'advent' ? createCalendar(scene, camera, o, ground) : null;
  const signUp = () => !!actors.signEnv();

  // The calendar and the village, as the page drives them.
  const eventHandle = {
    pickEvent(x, y) {
      if (!calendar || signUp()) return false;
      const ray = new THREE.Raycaster();
      ray.setFromCamera(new THREE.Vector2(x, y), camera);
      return !!ray.ray.intersectBox(calendar.hitBox, new THREE.Vector3());
    },
    hoverEvent(on) {
      calendar?.setHover(on);
    },
    openEvent() {
      if (!calendar || signUp()) return false;
      calendar.setOpen(true);
      const [vx, vz] = calendar.visitPoint();
      const c = calendar.centre();
      actors.setVisit([vx, vz], Math.atan2(c.x - vx, c.z - vz));
      return true;
    },
    closeEvent(state) {
      if (!calendar) return false;
      if (state) calendar.repaint(state);
      if (calendar.open) actors.setVisit(null);
      calendar.setOpen(false);
      return true;
    },
    eventOpen: () => !!calendar?.openDone(),
    ...village.handle,
    pickHouse: (x, y) => village.handle.pickHouse(x, y, signUp()),
    enterHouse: (i) => village.handle.enterHouse(i, signUp()),
  };

  function placeCamera() {
    const [ax, az] = o.arena;
    if (o.mode === 'hero') {
      const k = o.heroDist;
      eye.set((-6.8 + 0.35 * mx) * k, 2.1 - 0.15 * my + 0.6 * (k - 1), 6.6 * k);
      target.set(-0.6 + 0.175 * mx, 1.15 + o.heroLift, 0);
    } else if (o.mode === 'low') {
      const a = -0.55 + 0.35 * Math.sin(0.08 * t) + 0.08 * mx;
      eye.set(10.5 * Math.sin(a), 1.7 - 0.1 * my, 10.5 * Math.cos(a));
      target.set(ax, 1.55, az);
    } else if (o.mode === 'portrait') {
      const [px, pz] = [4.2, 5.2];
      const py = ground(px, pz);
      eye.set(px + 0.55 + 0.25 * mx, py + 1.5 - 0.12 * my, pz + 3.7);
      target.set(px + 0.05, py + 1.12, pz);
    } else {
      const a = o.cameraOrbit ? 0.07 * t + 0.25 * mx : 0.6;
      eye.set(o.camDist * Math.sin(a), o.camY - 0.4 * my, o.camDist * Math.cos(a));
      target.set(ax, o.lookY, az);
    }
    camera.position.copy(eye);
    camera.lookAt(target);
  }

  // The big explosions are watched from above: the camera blends from its base place toward a high point
  // looking down at the fighters, drawn a little toward the move's spot.
  let focusW = 0;
  let lastFocus = 0;
  const focusAt = new THREE.Vector3();
  let focusSet = false;
  const baseQ = new THREE.Quaternion();
  const highCam = new THREE.PerspectiveCamera();
  function birdsEye() {
    const dt = Math.min(0.1, t - lastFocus);
    lastFocus = t;
    const { view, fighters } = fight.duel.state;
    const wanted = !!view && actors.calm();
    focusW = wanted ? Math.min(1, focusW + 0.9 * dt) : Math.max(0, focusW - 0.7 * dt);
    const [a, b] = fighters;
    const mid = new THREE.Vector3((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
    if (view) mid.lerp(new THREE.Vector3(view.x, mid.y, view.z), 0.35);
    if (!focusSet) {
      focusAt.copy(mid);
      focusSet = true;
    } else focusAt.lerp(mid, Math.min(1, 1.6 * dt));
    if (focusW <= 0) return;
    const k = focusW * focusW * (3 - 2 * focusW);
    highCam.position.copy(focusAt).add(new THREE.Vector3(-4.2, 8.6, 5.4));
    highCam.lookAt(focusAt.x, focusAt.y + 0.6, focusAt.z);
    baseQ.copy(camera.quaternion);
    camera.position.lerp(highCam.position, k);
    camera.quaternion.slerpQuaternions(baseQ, highCam.quaternion, k);
  }

  function resize() {
    const box = canvas.clientWidth ? canvas : canvas.parentElement;
    const width = Math.max(1, box?.clientWidth || canvas.width);
    const height = Math.max(1, box?.clientHeight || canvas.height);
    renderer.setSize(width, height, false);
    camera.aspect = width / height;
    camera.updateProjectionMatrix();
  }
  resize();
  const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(resize) : null;
  observer?.observe(canvas.clientWidth ? canvas : (canvas.parentElement ?? canvas));

  function advance(dt) {
    t += dt;
    fight.update(dt, { sign: actors.signEnv() });
    fight.animate(dt);
    sky.update(dt, t);
    placeCamera();
    // The own figure keeps its place by the base camera, so the overhead view leaves it behind.
    actors.update(dt);
    calendar?.update(dt, t);
    village.update(dt, t);
    actors.setTagsHidden(village.hidesTags());
    if (o.mode === 'hero') birdsEye();
    actors.cameras();
    calendar?.camera();
    village.camera();
    fight.shadows();
  }
  const render = () => renderer.render(scene, camera);
  placeCamera();
  actors.update(0);

  // A paused scene asks for no frames at all, so a hidden home costs nothing; `resume` starts it again, and the
  // document showing again does so by itself.
  let frame = 0;
  let last = null;
  let running = !o.manual;
  const paused = () => document.hidden || (typeof o.isVisible === 'function' && !o.isVisible());
  function loop(now) {
    frame = 0;
    if (!running || paused()) {
      last = null;
      return;
    }
    frame = requestAnimationFrame(loop);
    const dt = last === null ? 0 : Math.min(0.05, (now - last) / 1000);
    last = now;
    advance(dt);
    render();
  }
  function resume() {
    if (!running || frame) return;
    last = null;
    frame = requestAnimationFrame(loop);
  }
  document.addEventListener('visibilitychange', resume);
  if (running) frame = requestAnimationFrame(loop);

  function stop() {
    running = false;
    cancelAnimationFrame(frame);
    frame = 0;
  }

  function snapshot(views, width = 640, height = 360) {
    const target = new THREE.WebGLRenderTarget(width, height, { samples: 4, type: THREE.HalfFloatType });
    const pixels = new Uint16Array(width * height * 4);
    const canvas2d = document.createElement('canvas');
    canvas2d.width = width;
    canvas2d.height = height;
    const g = canvas2d.getContext('2d');
    const image = g.createImageData(width, height);
    const still = new THREE.PerspectiveCamera(55, width / height, 0.05, 600);
    const encode = (v) => {
      const c = Math.min(1, Math.max(0, v));
      return 255 * (c <= 0.0031308 ? 12.92 * c : 1.055 * c ** (1 / 2.4) - 0.055);
    };
    const urls = [];
    renderer.setRenderTarget(target);
    for (const view of views) {
      still.fov = view.fov ?? 55;
      still.updateProjectionMatrix();
      still.position.set(...view.pos);
      still.lookAt(...view.look);
      renderer.render(scene, still);
      renderer.readRenderTargetPixels(target, 0, 0, width, height, pixels);
      // The target holds linear light from the bottom row up; the picture wants sRGB from the top.
      for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
          const from = ((height - 1 - y) * width + x) * 4;
          const to = (y * width + x) * 4;
          for (let c = 0; c < 3; c++) image.data[to + c] = encode(THREE.DataUtils.fromHalfFloat(pixels[from + c]));
          image.data[to + 3] = 255;
        }
      }
      g.putImageData(image, 0, 0);
      urls.push(canvas2d.toDataURL('image/jpeg', 0.86));
    }
    renderer.setRenderTarget(null);
    target.dispose();
    return urls;
  }

  function dispose() {
    stop();
    observer?.disconnect();
    document.removeEventListener('visibilitychange', resume);
    scene.traverse((node) => {
      node.geometry?.dispose();
      for (const material of [node.material].flat()) {
        if (!material) continue;
        if (material.map) material.map.dispose();
        material.dispose();
      }
    });
    shadow.dispose();
    // Textures that no material holds right now (particle frames, item pictures) are freed before the renderer
    // goes, so it still counts them off.
    return textures.dispose().then(() => {
      renderer.renderLists.dispose();
      renderer.dispose();
    });
  }

  return {
    step(n = 1, dt = 1 / 60) {
      for (let i = 0; i < n; i++) advance(dt);
      render();
    },
    setMouse(x, y) {
      if (!o.interactive) return;
      mx = x;
      my = y;
    },
    ...actors.handle,
    ...eventHandle,
    snapshot,
    dispose,
    resume,
    stop,
    debug: () => ({
      renderer,
      scene,
      camera,
      world,
      duel: fight.duel.state,
      info: renderer.info,
      ...actors.debug(),
      village: village.debug(),
    }),
  };
}

// The 3D skin stage: a player model with skin, cape, idle motion, emotes and an optional name tag. The 3D library is
// loaded only when the first stage is made, so that pages without a stage start as fast as before.
import { append, html } from '#shell/html.js';
import { icon } from '#shell/util.js';
import { webglAllowed } from '#shell/webgl.js';
import { defaultSkinRects, Motion, nametagLogo } from './rules.js';

const live = new Set();
let paused = false;
let library = null;

/** Loads the 3D library once; null when it cannot be had. */
export async function loadLibrary() {
  library ??= Promise.all([import('skinview3d'), import('three')]).then(
    ([viewer, three]) => ({ ...viewer, three }),
    () => null,
  );
  return library;
}

const image = (src) =>
  new Promise((resolve, reject) => {
    const picture = new Image();
    picture.onload = () => resolve(picture);
    picture.onerror = () => reject(new Error(`could not load ${src}`));
    picture.src = src;
  });

function defaultSkin() {
  const canvas = document.createElement('canvas');
  canvas.width = 64;
  canvas.height = 64;
  const g = canvas.getContext('2d');
  for (const [x, y, w, h, colour] of defaultSkinRects()) {
    g.fillStyle = colour;
    g.fillRect(x, y, w, h);
  }
  return canvas;
}

const playerRoute = (name, ending) => `/skin/${encodeURIComponent(name)}${ending}`;

function updateAll() {
  for (const stage of live) stage.updatePaused();
}

document.addEventListener('visibilitychange', updateAll);

/** Pixels above the name tag kept free for the hero's speech bubble, and below the feet for the hero's ticker. */
const TAG_ROOM = 40;
const FOOT_ROOM = 44;
/** Pixels between the tag and what the head wears. */
const TAG_GAP = 4;

/** The box of what is shown of a part of the player, with the head upright: hidden models (the ears) do not count. */
function restingBox(player, part, Box3) {
  const { head } = player.skin;
  const kept = [head.rotation.clone(), player.position.y];
  head.rotation.set(0, 0, 0);
  player.position.y = 0;
  // From the wrapper down, which the stage may just have moved.
  (player.parent ?? player).updateMatrixWorld(true);
  const box = new Box3();
  part.traverseVisible((node) => {
    if (node.isMesh) box.expandByObject(node);
  });
  head.rotation.copy(kept[0]);
  player.position.y = kept[1];
  player.updateMatrixWorld(true);
  return box;
}

async function paintNameTag(text, colour) {
  const S = 4;
  let logo = null;
  try {
    logo = await image(nametagLogo(colour));
  } catch {}
  try {
    await document.fonts?.load('600 11px "Noto Sans"');
  } catch {}
  const font = `600 ${11 * S}px "Noto Sans", "Segoe UI", sans-serif`;
  const probe = document.createElement('canvas').getContext('2d');
  probe.font = font;
  const margin = 8 * S;
  const logoSize = logo ? 12 * S : 0;
  const gap = logo ? 5 * S : 0;
  const height = 24 * S;
  const width = Math.ceil(margin + logoSize + gap + probe.measureText(text).width + margin);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const g = canvas.getContext('2d');
  g.beginPath();
  g.roundRect(0.375 * S, 0.375 * S, width - 0.75 * S, height - 0.75 * S, 5 * S);
  g.fillStyle = 'rgba(12,12,16,0.78)';
  g.fill();
  g.lineWidth = 0.75 * S;
  g.strokeStyle = 'rgba(255,255,255,0.14)';
  g.stroke();
  if (logo) {
    g.imageSmoothingEnabled = false;
    g.drawImage(logo, margin, (height - logoSize) / 2, logoSize, logoSize);
  }
  g.font = font;
  g.fillStyle = '#ffffff';
  g.textBaseline = 'middle';
  g.fillText(text, margin + logoSize + gap, height / 2 + 0.5 * S);
  return canvas;
}

class Stage {
  constructor(host, lib, viewer, canvas, options) {
    this.host = host;
    this.lib = lib;
    this.viewer = viewer;
    this.canvas = canvas;
    this.options = options;
    this.shown = null;
    this.loads = { player: 0, cape: 0, tag: 0 };
    this.capeTimer = null;
    this.capeShown = false;
    this.cosmetics = null;
    this.inView = true;
    this.look = { x: 0, y: 0 };
    this.motion = new Motion({ autoWave: options.autoWave });
    const stage = this;
    class Lively extends lib.PlayerAnimation {
      animate(player) {
        stage.pose(player, this.progress);
      }
    }
    viewer.animation = new Lively();
    this.resize = new ResizeObserver(() => {
      const { clientWidth: w, clientHeight: h } = host;
      if (w && h) viewer.setSize(w, h);
      this.placeTag();
    });
    this.resize.observe(host);
    this.seen = new IntersectionObserver((entries) => {
      this.inView = entries.some((entry) => entry.isIntersecting);
      this.updatePaused();
    });
    this.seen.observe(host);
    this.pointer = (event) => {
      const box = host.getBoundingClientRect();
      if (!box.width || !box.height) return;
      const clamp = (v) => Math.min(1, Math.max(-1, v));
      this.look = {
        x: clamp((event.clientX - (box.left + box.width / 2)) / (box.width / 1.5)),
        y: clamp((event.clientY - (box.top + 0.3 * box.height)) / box.height),
      };
    };
    window.addEventListener('pointermove', this.pointer);
    this.updatePaused();
  }

  get rendering() {
    return !paused && this.inView && document.visibilityState !== 'hidden';
  }

  updatePaused() {
    this.viewer.renderPaused = !this.rendering;
    if (this.viewer.animation) this.viewer.animation.paused = !this.rendering;
    this.cosmeticsRenderer?.setOptions({ cape: this.capeShown, paused: !this.rendering });
  }

  pose(player, t) {
    const o = this.motion.frame(t, this.look, this.capeShown);
    for (const part of ['head', 'body', 'leftArm', 'rightArm', 'leftLeg', 'rightLeg']) {
      player.skin[part].rotation.set(o[part].x, o[part].y, o[part].z);
    }
    player.position.y = o.y;
    if (this.capeShown) player.cape.rotation.x = o.capeX;
  }

  setPlayer(name) {
    if (!name) return this.setDefault();
    if (this.shown === name) return;
    const load = ++this.loads.player;
    const capeLoad = ++this.loads.cape;
    this.stopCape();
    this.shown = name;
    this.removeCape();
    this.host.classList.add('no-skin');
    (async () => {
      try {
        const answer = await fetch(playerRoute(name, '.json'));
        if (!answer.ok) throw new Error('no skin');
        const meta = await answer.json();
        await this.viewer.loadSkin(playerRoute(name, '.png'), { model: meta.slim ? 'slim' : 'default' });
        if (load !== this.loads.player) return;
        this.applyCosmetics();
        if (meta.hasCape) {
          const cape = await image(playerRoute(name, '.cape.png'));
          if (load === this.loads.player && capeLoad === this.loads.cape) this.showCape(cape);
        } else if (load === this.loads.player && capeLoad === this.loads.cape) {
          this.removeCape();
        }
        this.host.classList.remove('no-skin');
      } catch {
        if (load === this.loads.player) this.drawDefault();
      }
    })();
  }

  setSkinUrl(address, slim) {
    if (!address) return this.setDefault();
    const key = `url:${address}:${slim ? 1 : 0}`;
    if (this.shown === key) return;
    this.shown = key;
    const load = ++this.loads.player;
    (async () => {
      try {
        await this.viewer.loadSkin(address, { model: slim ? 'slim' : 'default' });
        if (load !== this.loads.player) return;
        this.applyCosmetics();
        this.host.classList.remove('no-skin');
      } catch {
        if (load === this.loads.player) this.drawDefault();
      }
    })();
  }

  setDefault() {
    ++this.loads.player;
    this.drawDefault();
  }

  drawDefault() {
    this.shown = null;
    this.viewer.loadSkin(defaultSkin(), { model: 'default' });
    this.applyCosmetics();
    this.host.classList.remove('no-skin');
  }

  showCape(picture) {
    this.viewer.loadCape(picture);
    if (!this.capeShown) {
      this.capeShown = true;
      this.applyCosmetics();
    }
  }

  removeCape() {
    this.viewer.resetCape();
    if (this.capeShown) {
      this.capeShown = false;
      this.applyCosmetics();
    }
  }

  stopCape() {
    clearInterval(this.capeTimer);
    this.capeTimer = null;
  }

  setCape(addresses) {
    const load = ++this.loads.cape;
    this.stopCape();
    const list = (Array.isArray(addresses) ? addresses : [addresses]).filter(Boolean);
    if (!list.length) return this.removeCape();
    Promise.all(list.map(image)).then(
      (frames) => {
        if (load !== this.loads.cape) return;
        let at = 0;
        this.showCape(frames[0]);
        if (frames.length > 1) {
          this.capeTimer = setInterval(() => {
            if (!this.rendering) return;
            at = (at + 1) % frames.length;
            this.viewer.loadCape(frames[at]);
          }, 125);
        }
      },
      () => {
        if (load === this.loads.cape) this.removeCape();
      },
    );
  }

  async setNameTag(text, colour) {
    const load = ++this.loads.tag;
    if (!this.options.nameTag) return;
    if (!text) {
      this.viewer.nameTag = null;
      return;
    }
    const canvas = await paintNameTag(String(text), colour);
    if (load !== this.loads.tag) return;
    const { CanvasTexture, LinearFilter, Sprite, SpriteMaterial } = this.lib.three;
    const texture = new CanvasTexture(canvas);
    texture.minFilter = LinearFilter;
    texture.magFilter = LinearFilter;
    texture.generateMipmaps = false;
    const tag = new Sprite(new SpriteMaterial({ map: texture, depthTest: false }));
    tag.renderOrder = 20;
    tag.scale.set((6 * canvas.width) / canvas.height, 6, 1);
    this.viewer.nameTag = tag;
    this.placeTag();
  }

  /**
   * Hangs the name tag above the head and whatever it wears, and keeps `TAG_ROOM` pixels free above the tag for a
   * speech bubble: the figure is lowered as far as the ground below allows, and drawn smaller only for the rest. The
   * host learns where the tag's top is through `--tag-top`.
   */
  placeTag() {
    const tag = this.viewer.nameTag;
    const height = this.host.clientHeight;
    // A hidden stage has no frame to fit into; it is placed again once it is shown.
    if (!tag || !height) return;
    const { Box3, Vector3 } = this.lib.three;
    const { camera, playerObject, playerWrapper } = this.viewer;
    playerWrapper.position.y = 0;
    this.viewer.zoom = this.options.zoom;
    const pixelOf = (y, x = 0, z = 0) => {
      camera.updateMatrixWorld();
      return ((1 - new Vector3(x, y, z).project(camera).y) / 2) * height;
    };
    const feet = restingBox(playerObject, playerObject.skin, Box3).min.y;
    // What the head wears is drawn nearer than the tag, so its front edge is measured as drawn, not by its height.
    const head = restingBox(playerObject, playerObject.skin.head, Box3);
    const worn = Math.min(
      ...[head.min.x, head.max.x].flatMap((x) => [head.min.z, head.max.z].map((z) => pixelOf(head.max.y, x, z))),
    );
    const half = tag.scale.y / 2;
    let tagY = Math.max(20, head.max.y + half);
    const perUnit = (pixelOf(feet) - pixelOf(tagY)) / (tagY - feet);
    tagY += Math.max(0, pixelOf(tagY - half) - (worn - TAG_GAP)) / perUnit;
    const top = tagY + half;
    const lower = Math.max(0, Math.min(TAG_ROOM - pixelOf(top), height - FOOT_ROOM - pixelOf(feet))) / perUnit;
    playerWrapper.position.y = -lower;
    const still = pixelOf(top - lower);
    if (still < TAG_ROOM && still < height / 2)
      this.viewer.zoom = (this.options.zoom * (height / 2 - TAG_ROOM)) / (height / 2 - still);
    // The viewer sets the tag's height from the head's on every frame, and the head is lowered with the figure.
    this.viewer.nameTagYOffset = tagY + lower;
    tag.position.y = tagY;
    this.host.style.setProperty('--tag-top', `${Math.round(pixelOf(top - lower))}px`);
  }

  setEmote(name) {
    this.motion.setEmote(name);
  }

  setAutoWave(on) {
    this.motion.autoWave = !!on;
  }

  wave() {
    this.motion.wave();
  }

  setCosmetic(id) {
    this.setCosmetics(id ? [id] : []);
  }

  setCosmetics(list) {
    this.cosmetics = list == null || list === '' ? null : Array.isArray(list) ? list : [list];
    this.applyCosmetics();
  }

  applyCosmetics() {
    const renderer = globalThis.ZorvCosmetics3D;
    if (!renderer) return;
    const list = this.cosmetics ?? [];
    const options = { cape: this.capeShown, paused: !this.rendering };
    let mounted;
    if (!this.cosmeticsRenderer) {
      this.cosmeticsRenderer = renderer.attach(this.viewer, list, options);
      mounted = this.cosmeticsRenderer?.ready;
    } else {
      this.cosmeticsRenderer.setOptions(options);
      mounted = this.cosmeticsRenderer.set(list);
    }
    // A hat changes the head's height, and the tag hangs above it.
    mounted?.then(() => this.placeTag());
    const back = ['BACK', 'WINGS', 'TAIL'];
    const slotOf = (item) => renderer.get?.(typeof item === 'string' ? item : item?.id)?.slot;
    const turned = list.length > 0 && list.every((item) => back.includes(slotOf(item)));
    this.viewer.playerWrapper.rotation.y = turned ? Math.PI + 0.55 : this.options.turn;
  }

  dispose() {
    live.delete(this);
    this.stopCape();
    this.resize.disconnect();
    this.seen.disconnect();
    window.removeEventListener('pointermove', this.pointer);
    this.cosmeticsRenderer?.dispose();
    this.viewer.dispose();
    // The context itself goes too; browsers keep only a few alive.
    this.viewer.renderer?.forceContextLoss?.();
    this.canvas.remove();
  }
}

export const SkinStage = {
  /** Set once the library has been looked for: the page knows then whether stages can be made. */
  supported: false,

  /** A stage in `host`, or null without WebGL or the library. Resolves once the library is loaded. */
  async create(host, options = {}) {
    const lib = webglAllowed() ? await loadLibrary() : null;
    SkinStage.supported = !!lib && webglAllowed();
    if (!SkinStage.supported) return null;
    const settings = { zoom: 0.82, rotate: true, angle: 18, turn: -0.25, autoWave: true, nameTag: false, ...options };
    const canvas = document.createElement('canvas');
    host.append(canvas);
    try {
      const viewer = new lib.SkinViewer({
        canvas,
        width: host.clientWidth || 300,
        height: host.clientHeight || 300,
        zoom: settings.zoom,
        fov: 40,
      });
      viewer.controls.enableRotate = settings.rotate;
      viewer.controls.enableZoom = false;
      viewer.controls.enablePan = false;
      viewer.camera.position.x = settings.angle;
      viewer.playerWrapper.rotation.y = settings.turn;
      const stage = new Stage(host, lib, viewer, canvas, settings);
      live.add(stage);
      return stage;
    } catch {
      canvas.remove();
      return null;
    }
  },

  setPaused(on) {
    paused = !!on;
    updateAll();
  },
};

/** Where no stage can be made, the host says so rather than stay an empty box. */
export function showNoStage(host) {
  host.classList.add('unsupported');
  // A page left empties the host, and the next visit says it again.
  if (!host.querySelector(':scope > .empty-line')) {
    append(host, html`<p class="empty-line">${icon('box')}<span>3D preview unavailable</span></p>`);
  }
}

globalThis.SkinStage = SkinStage;

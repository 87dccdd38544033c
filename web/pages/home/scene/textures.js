// Textures of the scene: from the game's own pictures handed over by the launcher, pixel-sharp, with the two
// layout repairs the figures need.
import * as THREE from 'three';

const ARMOUR = /(netherite|diamond|iron|gold|golden|chainmail|leather|copper)(_legs)?\.png$/i;

function picture(address) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(`texture ${address.startsWith('data:') ? '' : address}`.trim()));
    image.src = address;
  });
}

// An old account's 64 x 32 skin has no left arm and leg: they are the right ones mirrored.
function widenSkin(image) {
  const canvas = document.createElement('canvas');
  canvas.width = 64;
  canvas.height = 64;
  const g = canvas.getContext('2d');
  g.drawImage(image, 0, 0);
  const mirrored = (sx, sy, w, h, dx, dy) => {
    g.save();
    g.translate(dx + w, dy);
    g.scale(-1, 1);
    g.drawImage(image, sx, sy, w, h, 0, 0, w, h);
    g.restore();
  };
  for (const [from, slot] of [
    [0, 16],
    [40, 32],
  ]) {
    mirrored(from + 4, 16, 4, 4, slot + 4, 48);
    mirrored(from + 8, 16, 4, 4, slot + 8, 48);
    for (const [sx, dx] of [
      [from + 8, slot],
      [from + 4, slot + 4],
      [from, slot + 8],
      [from + 12, slot + 12],
    ])
      mirrored(sx, 20, 4, 12, dx, 52);
  }
  return canvas;
}

function topSquare(image) {
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.width;
  canvas.getContext('2d').drawImage(image, 0, 0);
  return canvas;
}

/** A loader whose promises are kept per name and flip for the scene's life; `dispose` frees every texture. */
export function textureLoader(base) {
  const kept = new Map();
  const load = (name, flip = true) => {
    const id = `${name}|${flip}`;
    if (!kept.has(id)) {
      const address = globalThis.MC_TEX?.[name] ?? `${base}${name}`;
      kept.set(
        id,
        picture(address).then((image) => {
          let source = image;
          if (image.width <= 32 && image.height > image.width && !/skin|steve|alex/i.test(name))
            source = topSquare(image);
          else if (image.width === 64 && image.height === 32 && !ARMOUR.test(name) && !/sign\.png$/i.test(name))
            source = widenSkin(image);
          const texture = new THREE.Texture(source);
          texture.magFilter = THREE.NearestFilter;
          texture.minFilter = THREE.NearestFilter;
          texture.generateMipmaps = false;
          texture.colorSpace = THREE.SRGBColorSpace;
          texture.flipY = flip;
          texture.needsUpdate = true;
          return texture;
        }),
      );
    }
    return kept.get(id);
  };
  /** Null in place of a texture that failed. */
  const optional = (name, flip) => load(name, flip).catch(() => null);
  const dispose = async () => {
    const all = await Promise.allSettled(kept.values());
    for (const result of all) if (result.status === 'fulfilled') result.value.dispose();
    kept.clear();
  };
  return { load, optional, dispose };
}

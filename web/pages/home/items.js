// Pictures of the game modes, composed from the item textures of the player's own game; without a game the line
// icons stay.
import { call } from '#shell/rpc.js';

export const MAP = {
  Mace: ['mace'],
  NethPot: ['netherite_chestplate', 'potion'],
  Sword: ['diamond_sword'],
  SpearMace: ['netherite_spear', 'mace'],
  SMP: ['netherite_pickaxe'],
  UHC: ['golden_apple'],
  Vanilla: ['end_crystal'],
  Pot: ['potion'],
  Cart: ['tnt_minecart'],
  Axe: ['diamond_axe'],
  DiamondSMP: ['diamond_chestplate'],
  DiamondCrystal: ['end_crystal', 'diamond_chestplate'],
  Overall: ['totem_of_undying'],
};

const pictures = new Map();

function image(address) {
  return new Promise((resolve) => {
    if (!address) return resolve(null);
    const picture = new Image();
    picture.onload = () => resolve(picture);
    picture.onerror = () => resolve(null);
    picture.src = address;
  });
}

function canvas(size) {
  const c = document.createElement('canvas');
  c.width = size;
  c.height = size;
  const g = c.getContext('2d');
  g.imageSmoothingEnabled = false;
  return [c, g];
}

// A splash potion of healing: the overlay tinted red inside its own shape, the bottle over it.
function potion(bottle, overlay) {
  if (!bottle) return null;
  const [c, g] = canvas(16);
  if (overlay) {
    g.drawImage(overlay, 0, 0, 16, 16);
    g.globalCompositeOperation = 'multiply';
    g.fillStyle = '#F82423';
    g.fillRect(0, 0, 16, 16);
    g.globalCompositeOperation = 'destination-in';
    g.drawImage(overlay, 0, 0, 16, 16);
    g.globalCompositeOperation = 'source-over';
  }
  g.drawImage(bottle, 0, 0, 16, 16);
  return c;
}

async function build(textures) {
  const load = (name) => image(textures[`item_${name}.png`]);
  const items = new Map();
  const names = new Set(Object.values(MAP).flat());
  for (const name of names) {
    items.set(
      name,
      name === 'potion' ? potion(await load('splash_potion'), await load('potion_overlay')) : await load(name),
    );
  }
  for (const [mode, [main, second]] of Object.entries(MAP)) {
    const first = items.get(main);
    if (!first) continue;
    const [c, g] = canvas(64);
    const small = second ? items.get(second) : null;
    if (second) {
      g.drawImage(first, 0, 0, 52, 52);
      g.fillStyle = '#000';
      g.fillRect(31, 31, 33, 33);
      if (small) g.drawImage(small, 33, 33, 30, 30);
    } else {
      g.drawImage(first, 0, 0, 64, 64);
    }
    pictures.set(mode, c.toDataURL('image/png'));
  }
}

/** Gives every element with a mode's `data-item` its picture, once. */
export function paint(root = document) {
  for (const el of root.querySelectorAll?.('[data-item]:not([data-painted])') ?? []) {
    const url = pictures.get(el.dataset.item);
    if (!url) continue;
    el.dataset.painted = '1';
    el.classList.add('dn-item');
    const img = document.createElement('img');
    img.src = url;
    img.alt = '';
    img.draggable = false;
    el.replaceChildren(img);
  }
}

const ready = (async () => {
  for (let i = 0; i < 40 && typeof window.call !== 'function'; i++) await new Promise((r) => setTimeout(r, 100));
  const textures = await call('sceneTextures').catch(() => null);
  if (!textures) return false;
  await build(textures);
  paint();
  new MutationObserver(() => paint()).observe(document.body, { childList: true, subtree: true });
  return pictures.size > 0;
})();

window.MirnItems = { ready, url: (mode) => pictures.get(mode) ?? '', paint, MAP };

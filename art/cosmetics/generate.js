// Writes the cosmetics data script that the shop and the wardrobe read: one record per cosmetic from its line in
// catalogue.js. Shapes, textures and thumbnails join these records as their models are made.
import { save } from '../kit/files.js';
import { COSMETICS } from './catalogue.js';

// Where a piece hangs on the player.
const ANCHORS = { HEAD: 'head', FACE: 'head', HANDS: 'right_arm', FEET: 'right_leg' };

export function records() {
  return COSMETICS.map(([id, slot, color, collection, name, description]) => ({
    id,
    name,
    slot,
    description,
    colorable: false,
    color,
    glow: false,
    tint: [],
    plain: [],
    anchor: ANCHORS[slot] ?? 'body',
    tw: 64,
    th: 64,
    texture: `${id}.png`,
    parts: [],
    anims: [],
    fx: [],
    mesh: `${id}.zmesh`,
    collection,
    ...(slot === 'SHIELD' ? { held: true, shield: true } : {}),
  }));
}

export default async function generate(folder) {
  const data = { version: 2, cosmetics: records() };
  await save(folder, 'cosmetics-data.js', `window.ZORV_COSMETICS = ${JSON.stringify(data)};\n`);
}

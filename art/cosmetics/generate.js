// Writes the cosmetics: from each piece's line in catalogue.js and its model in models.js, the data script that
// the shop, the wardrobe and the renderer read, and the mesh, texture, glow map and thumbnail of every model.
import { save } from '../kit/files.js';
import { COSMETICS } from './catalogue.js';
import { MODELS } from './models.js';
import { textures, thumbnail, zmesh } from './voxels.js';

// Where a piece hangs on the player.
const ANCHORS = { HEAD: 'head', FACE: 'head', HANDS: 'right_arm', FEET: 'right_leg' };

/** A part as the data gives it: its place and its children; its shape is in the mesh. */
const tree = ({ name, pivot, rot, children, anchor }) => ({
  name,
  pivot,
  rot,
  cubes: [],
  children: children.map(tree),
  ...(anchor ? { anchor } : {}),
});

const hasGlow = (model) => Object.keys(model.palette).some((name) => name.endsWith('*'));

export function records() {
  return COSMETICS.map(([id, slot, color, collection, name, description]) => {
    const model = MODELS[id];
    return {
      id,
      name,
      slot,
      description,
      colorable: Boolean(model?.tint?.length),
      color,
      glow: false,
      tint: model?.tint ?? [],
      plain: model?.plain ?? [],
      anchor: ANCHORS[slot] ?? 'body',
      tw: 64,
      th: 64,
      texture: `${id}.png`,
      ...(model && hasGlow(model) ? { emissive: `${id}_e.png` } : {}),
      parts: model ? model.parts.map(tree) : [],
      anims: model?.anims ?? [],
      fx: model?.fx ?? [],
      mesh: `${id}.zmesh`,
      collection,
      ...(slot === 'SHIELD' ? { held: true, shield: true } : {}),
    };
  });
}

export default async function generate(folder) {
  const data = { version: 2, cosmetics: records() };
  await save(folder, 'cosmetics-data.js', `window.ZORV_COSMETICS = ${JSON.stringify(data)};\n`);
  const colours = new Map(COSMETICS.map(([id, , color]) => [id, color]));
  for (const [id, description] of Object.entries(MODELS)) {
    const model = { id, color: colours.get(id), ...description };
    const { texture, glow } = textures(model);
    await save(folder, `cosmetics/${id}.zmesh`, zmesh(model));
    await save(folder, `cosmetics/${id}.png`, texture);
    if (glow) await save(folder, `cosmetics/${id}_e.png`, glow);
    await save(folder, `cosmetics/thumbs/${id}.png`, thumbnail(model));
  }
}

// The voxel modelling kit: a model is parts of boxes in model pixels (x right, y down, z back, origin at the
// neck), each box one named colour of the model's palette. From it come the mesh, the texture (one small cell per
// colour), the glow map (the cells of glowing colours) and a thumbnail.
import { encodePng } from '../kit/png.js';

const CELL = 4;
const SIZE = 64;

/** A box from its corner and size, in one colour. */
export const box = (at, size, colour) => ({ at, size, colour });

/** A part: its name, its pivot relative to the parent, its boxes, and optionally children, rotation and a limb. */
export const part = (name, pivot, boxes, extra = {}) => ({
  name,
  pivot,
  boxes,
  children: [],
  rot: [0, 0, 0],
  ...extra,
});

/**
 * A flat shape drawn as rows of characters (one per model pixel, x growing along the row, y down the rows), each
 * character a colour of `legend` and '.' empty; runs of one colour become one box of the given depth.
 */
export function drawn(rows, legend, [x0, y0, z0], depth = 0.2) {
  const boxes = [];
  rows.forEach((row, y) => {
    for (let x = 0; x < row.length; ) {
      const key = row[x];
      let end = x + 1;
      while (end < row.length && row[end] === key) end++;
      if (key !== '.') boxes.push(box([x0 + x, y0 + y, z0], [end - x, 1, depth], legend[key]));
      x = end;
    }
  });
  return boxes;
}

/** Boxes mirrored left to right, for pairs such as wings and horns. */
export const mirrored = (boxes) =>
  boxes.map(({ at, size, colour }) => box([-at[0] - size[0], at[1], at[2]], size, colour));

/** Boxes with their mirror image, the boxes first unless `mirrorFirst`. */
export const both = (boxes, { mirrorFirst = false } = {}) =>
  mirrorFirst ? [...mirrored(boxes), ...boxes] : [...boxes, ...mirrored(boxes)];

/** A face: its normal, and its corners as offsets of the box's size, from `from` along `a`, then `b`. */
function face(normal, from, a, b) {
  const add = (p, q) => p.map((v, i) => v + q[i]);
  return [normal, [from, add(from, a), add(add(from, a), b), add(from, b)]];
}
const FACES = [
  face([1, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]),
  face([-1, 0, 0], [0, 0, 1], [0, 1, 0], [0, 0, -1]),
  face([0, -1, 0], [0, 0, 0], [1, 0, 0], [0, 0, 1]),
  face([0, 1, 0], [0, 1, 1], [1, 0, 0], [0, 0, -1]),
  face([0, 0, -1], [0, 0, 0], [0, 1, 0], [1, 0, 0]),
  face([0, 0, 1], [1, 0, 1], [0, 1, 0], [-1, 0, 0]),
];

function colourIndex(palette) {
  const names = Object.keys(palette);
  if (names.length > (SIZE / CELL) ** 2) throw new Error('too many colours');
  return new Map(names.map((name, index) => [name, index]));
}

const cellUv = (index) => [((index % 16) * CELL + CELL / 2) / SIZE, (Math.floor(index / 16) * CELL + CELL / 2) / SIZE];

/** Every part of the tree with its boxes as quads in the part's own space. */
export function quadsOf(model) {
  const index = colourIndex(model.palette);
  const parts = [];
  const walk = (node) => {
    const quads = [];
    for (const { at, size, colour } of node.boxes) {
      if (!index.has(colour)) throw new Error(`${model.id}: no colour ${colour}`);
      for (const [normal, corners] of FACES) {
        // A flat box is one face: the others have no area, and its back would lie on its front.
        if (normal.some((n, axis) => n === 0 && size[axis] === 0)) continue;
        if (normal.some((n, axis) => n > 0 && size[axis] === 0)) continue;
        quads.push({
          corners: corners.map((c) => c.map((k, axis) => at[axis] + k * size[axis])),
          normal,
          colour,
          uv: cellUv(index.get(colour)),
        });
      }
    }
    parts.push({ name: node.name, quads });
    for (const child of node.children) walk(child);
  };
  for (const node of model.parts) walk(node);
  return parts;
}

/** The zmesh bytes of a model. */
export function zmesh(model) {
  const parts = quadsOf(model);
  const pieces = [Buffer.from('ZMSH'), Buffer.from([1]), Buffer.alloc(2)];
  pieces[2].writeUInt16BE(parts.length);
  for (const { name, quads } of parts) {
    const head = Buffer.alloc(1 + name.length + 4);
    head[0] = name.length;
    head.write(name, 1, 'ascii');
    head.writeUInt32BE(quads.length, 1 + name.length);
    pieces.push(head);
    for (const { corners, normal, uv } of quads) {
      const quad = Buffer.alloc(44);
      corners.forEach((corner, k) => {
        corner.forEach((value, axis) => {
          quad.writeInt16BE(Math.round(value * 64), 10 * k + 2 * axis);
        });
        quad.writeUInt16BE(Math.round(uv[0] * 65535), 10 * k + 6);
        quad.writeUInt16BE(Math.round(uv[1] * 65535), 10 * k + 8);
      });
      normal.forEach((n, axis) => {
        quad.writeInt8(n * 127, 40 + axis);
      });
      pieces.push(quad);
    }
  }
  return Buffer.concat(pieces);
}

const rgb = (value) => [(value >> 16) & 255, (value >> 8) & 255, value & 255];

/** The texture, and the glow map when any colour glows (a colour name ending in '*' glows). */
export function textures(model) {
  const picture = new Uint8Array(SIZE * SIZE * 4);
  const glow = new Uint8Array(SIZE * SIZE * 4);
  let glows = false;
  for (const [name, index] of colourIndex(model.palette)) {
    const [r, g, b] = rgb(model.palette[name]);
    const lit = name.endsWith('*');
    glows ||= lit;
    for (let y = 0; y < CELL; y++) {
      for (let x = 0; x < CELL; x++) {
        const at = ((Math.floor(index / 16) * CELL + y) * SIZE + (index % 16) * CELL + x) * 4;
        picture.set([r, g, b, 255], at);
        if (lit) glow.set([r, g, b, 255], at);
      }
    }
  }
  return { texture: encodePng(SIZE, SIZE, picture), glow: glows ? encodePng(SIZE, SIZE, glow) : null };
}

// A plain player to show a piece on: head, body, arms and legs in model pixels from the neck.
const PLAYER_PALETTE = { skin: 0xc98f6b, shirt: 0x3a7bbf, trousers: 0x2d3461, hair: 0x4a2f1a };
const PLAYER = [
  box([-4, -8, -4], [8, 8, 8], 'skin'),
  box([-4, -8, -4], [8, 2, 8], 'hair'),
  box([-4, 0, -2], [8, 12, 4], 'shirt'),
  box([4, 0, -2], [4, 12, 4], 'skin'),
  box([-8, 0, -2], [4, 12, 4], 'skin'),
  box([4, 0, -2], [4, 4, 4], 'shirt'),
  box([-8, 0, -2], [4, 4, 4], 'shirt'),
  box([0, 12, -2], [4, 12, 4], 'trousers'),
  box([-4, 12, -2], [4, 12, 4], 'trousers'),
];

/** A still picture of the model from the front left and a little above, lit from the upper left: RGBA pixels. */
export function thumbnailPixels(model, size = 128, { player = false, behind = false } = {}) {
  const yaw = ((behind ? 145 : -35) * Math.PI) / 180;
  const pitch = (-20 * Math.PI) / 180;
  // The camera, in the viewer's space (y up, front towards +z).
  const camera = ([x, y, z]) => {
    const x1 = x * Math.cos(yaw) + z * Math.sin(yaw);
    const z1 = -x * Math.sin(yaw) + z * Math.cos(yaw);
    return [x1, y * Math.cos(pitch) - z1 * Math.sin(pitch), y * Math.sin(pitch) + z1 * Math.cos(pitch)];
  };
  const toViewer = ([x, y, z]) => [x, -y, -z];
  // A part's rotation as the renderer applies it: about x, then y, then z, with yaw and roll turned round.
  const turn = ([x, y, z], [rx = 0, ry = 0, rz = 0] = []) => {
    const [a, b, c] = [rx, -ry, -rz];
    const y1 = y * Math.cos(a) - z * Math.sin(a);
    const z1 = y * Math.sin(a) + z * Math.cos(a);
    const x2 = x * Math.cos(b) + z1 * Math.sin(b);
    const z2 = -x * Math.sin(b) + z1 * Math.cos(b);
    return [x2 * Math.cos(c) - y1 * Math.sin(c), x2 * Math.sin(c) + y1 * Math.cos(c), z2];
  };
  const faces = [];
  // Pieces that hang on a limb are drawn where that limb is.
  const LIMBS = { left_arm: [5, 2, 0], right_arm: [-5, 2, 0], left_leg: [1.9, 12, 0.1], right_leg: [-1.9, 12, 0.1] };
  // Tinted parts show the piece's default colour, as the preview draws them.
  const tint = model.color === undefined ? null : rgb(model.color);
  const walk = (node, toRoot, turnToRoot, palette = model.palette, parentTinted = false) => {
    const tinted = parentTinted || (tint && palette === model.palette && (model.tint ?? []).includes(node.name));
    const limb = LIMBS[node.anchor] ?? [0, 0, 0];
    const pivot = toViewer((node.pivot ?? [0, 0, 0]).map((value, axis) => value + limb[axis]));
    const place = (v) => toRoot(turn(v, node.rot).map((value, axis) => value + pivot[axis]));
    const orient = (n) => turnToRoot(turn(n, node.rot));
    const own = quadsOf({ ...model, palette, parts: [{ ...node, children: [] }] })[0];
    for (const quad of own.quads) {
      const points = quad.corners.map((corner) => camera(place(toViewer(corner))));
      const normal = camera(orient(toViewer(quad.normal)));
      if (normal[2] <= 0) continue;
      const light = 0.55 + 0.45 * Math.max(0, normal[0] * -0.4 + normal[1] * 0.8 + normal[2] * 0.45);
      faces.push({
        points,
        depth: points.reduce((sum, p) => sum + p[2], 0) / 4,
        colour: tinted
          ? rgb(palette[quad.colour]).map((c, i) => Math.round((c * tint[i]) / 255))
          : rgb(palette[quad.colour]),
        light,
      });
    }
    for (const child of node.children) walk(child, place, orient, palette, tinted);
  };
  const same = (v) => v;
  for (const node of model.parts) walk(node, same, same);
  if (player) walk({ name: 'player', pivot: [0, 0, 0], children: [], boxes: PLAYER }, same, same, PLAYER_PALETTE);
  const all = faces.flatMap((face) => face.points);
  const [minX, maxX] = [Math.min(...all.map((p) => p[0])), Math.max(...all.map((p) => p[0]))];
  const [minY, maxY] = [Math.min(...all.map((p) => p[1])), Math.max(...all.map((p) => p[1]))];
  const scale = (size * 0.84) / Math.max(maxX - minX, maxY - minY, 1);
  const cx = (minX + maxX) / 2;
  const cy = (minY + maxY) / 2;
  const pixels = new Uint8Array(size * size * 4);
  faces.sort((a, b) => a.depth - b.depth);
  for (const face of faces) {
    const polygon = face.points.map(([x, y]) => [size / 2 + (x - cx) * scale, size / 2 - (y - cy) * scale]);
    const top = Math.max(0, Math.floor(Math.min(...polygon.map((p) => p[1]))));
    const bottom = Math.min(size - 1, Math.ceil(Math.max(...polygon.map((p) => p[1]))));
    const colour = face.colour.map((c) => Math.round(c * face.light));
    for (let y = top; y <= bottom; y++) {
      const crossings = [];
      for (let i = 0; i < polygon.length; i++) {
        const [x0, y0] = polygon[i];
        const [x1, y1] = polygon[(i + 1) % polygon.length];
        if ((y0 <= y + 0.5 && y1 > y + 0.5) || (y1 <= y + 0.5 && y0 > y + 0.5)) {
          crossings.push(x0 + ((y + 0.5 - y0) / (y1 - y0)) * (x1 - x0));
        }
      }
      crossings.sort((a, b) => a - b);
      for (let i = 0; i + 1 < crossings.length; i += 2) {
        for (let x = Math.max(0, Math.round(crossings[i])); x < Math.min(size, Math.round(crossings[i + 1])); x++) {
          pixels.set([...colour, 255], (y * size + x) * 4);
        }
      }
    }
  }
  return pixels;
}

export const thumbnail = (model, size = 128) => encodePng(size, size, thumbnailPixels(model, size));

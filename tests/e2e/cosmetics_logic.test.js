import { expect, test } from '@playwright/test';
import { records } from '../../art/cosmetics/generate.js';
import { MODELS } from '../../art/cosmetics/models.js';
import { box, part, zmesh } from '../../art/cosmetics/voxels.js';
import { animationValue, parseZmesh } from '../../web/pages/shop/zmesh.js';

// The mesh format, the modelling kit that writes it and the idle animations' curves, run in Node.

/** One part "p" with one quad written by hand: corners, texture coordinates and normal as the file stores them. */
function handMesh() {
  const bytes = Buffer.alloc(7 + 1 + 1 + 4 + 44);
  bytes.write('ZMSH', 0, 'ascii');
  bytes.writeUInt8(1, 4);
  bytes.writeUInt16BE(1, 5);
  bytes.writeUInt8(1, 7);
  bytes.write('p', 8, 'ascii');
  bytes.writeUInt32BE(1, 9);
  const corners = [
    [64, -128, 32, 0, 0],
    [128, -128, 32, 65535, 0],
    [128, 0, 32, 65535, 65535],
    [64, 0, 32, 0, 65535],
  ];
  corners.forEach(([x, y, z, u, v], k) => {
    const at = 13 + 10 * k;
    bytes.writeInt16BE(x, at);
    bytes.writeInt16BE(y, at + 2);
    bytes.writeInt16BE(z, at + 4);
    bytes.writeUInt16BE(u, at + 6);
    bytes.writeUInt16BE(v, at + 8);
  });
  bytes.writeInt8(0, 53);
  bytes.writeInt8(0, 54);
  bytes.writeInt8(-127, 55);
  return bytes;
}

test('a hand-written mesh gives its vertices in the viewer space, in two triangles', () => {
  const parts = parseZmesh(new Uint8Array(handMesh()));
  const { positions, normals, uvs } = parts.get('p');
  const vertex = (n) => [...positions.slice(n * 3, n * 3 + 3)];
  // Corners 0, 1, 2 and 0, 2, 3, with y and z turned round and v counted from the bottom.
  expect([0, 1, 2, 3, 4, 5].map(vertex)).toEqual([
    [1, 2, -0.5],
    [2, 2, -0.5],
    [2, -0, -0.5],
    [1, 2, -0.5],
    [2, -0, -0.5],
    [1, -0, -0.5],
  ]);
  expect([...uvs.slice(0, 6)]).toEqual([0, 1, 1, 1, 1, 0]);
  expect([...normals.slice(0, 3)]).toEqual([0, -0, 1]);
  expect(parts.bytes).toBe(handMesh().length);
});

test('a wrong magic or a file cut anywhere fails with a clear error', () => {
  const good = handMesh();
  const wrong = Buffer.from(good);
  wrong.write('ZMSX', 0, 'ascii');
  expect(() => parseZmesh(new Uint8Array(wrong))).toThrow('not a zmesh');
  for (const length of [0, 6, 8, 12, 13, good.length - 1])
    expect(() => parseZmesh(new Uint8Array(good.subarray(0, length))), `${length} bytes`).toThrow('truncated zmesh');
});

test('all 98 cosmetics have a model, and each mesh reads back to its size with the parts the data names', () => {
  const known = new Map(records().map((entry) => [entry.id, entry]));
  const names = (nodes) => nodes.flatMap((node) => [node.name, ...names(node.children)]);
  expect(Object.keys(MODELS).sort()).toEqual([...known.keys()].sort());
  for (const [id, model] of Object.entries(MODELS)) {
    expect(known.has(id), id).toBe(true);
    const bytes = zmesh({ id, ...model });
    const parts = parseZmesh(new Uint8Array(bytes));
    expect(parts.bytes, id).toBe(bytes.length);
    expect([...parts.keys()].sort(), id).toEqual(names(known.get(id).parts).sort());
    for (const { positions } of parts.values()) expect(positions.length, id).toBeGreaterThan(0);
  }
});

test('the slots and collections hold as many pieces as the wardrobe expects', () => {
  const count = (key) => {
    const counts = {};
    for (const entry of records()) counts[entry[key]] = (counts[entry[key]] ?? 0) + 1;
    return counts;
  };
  expect(count('slot')).toEqual({
    HEAD: 24,
    BACK: 14,
    WINGS: 12,
    SHOULDER: 10,
    SHIELD: 7,
    HANDS: 7,
    FEET: 7,
    AURA: 5,
    FACE: 5,
    BODY: 4,
    TAIL: 3,
  });
  expect(count('collection')).toEqual({ zorv: 7, angel: 7, ice: 7, devil: 7, tech: 7, warden: 7, nature: 7, null: 49 });
});

test('a box gives six faces, and a flat one only one', () => {
  const quads = (size) =>
    parseZmesh(
      new Uint8Array(zmesh({ id: 't', palette: { a: 1 }, parts: [part('p', [0, 0, 0], [box([0, 0, 0], size, 'a')])] })),
    ).get('p').positions.length / 18;
  expect(quads([1, 2, 3])).toBe(6);
  expect(quads([4, 4, 0])).toBe(1);
});

test('animation curves: sine, steady spin, eased wave and a short twitch', () => {
  expect(animationValue({ fn: 'sin', speed: 0.5, amp: 2, phase: 0 }, Math.PI)).toBeCloseTo(2);
  expect(animationValue({ fn: 'spin', speed: 0.1, amp: 9, phase: 1 }, 10)).toBeCloseTo(2);
  expect(animationValue({ fn: 'wave', speed: 1, amp: 2 }, Math.PI / 2)).toBeCloseTo(1);
  expect(animationValue({ fn: 'wave', speed: 1, amp: 2 }, 0)).toBeCloseTo(0);
  expect(animationValue({ fn: 'twitch', speed: 40, amp: 1, phase: 0 }, 5)).toBeCloseTo(0.3);
  expect(animationValue({ fn: 'twitch', speed: 40, amp: 1, phase: 0 }, 25)).toBe(0);
});

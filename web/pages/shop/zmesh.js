// The zmesh cosmetic mesh format and the idle animations' curves, apart from the renderer so that Node can read them.

/** An animation's value at tick `t`. */
export function animationValue({ fn, speed = 0, amp = 0, phase = 0 }, t) {
  if (fn === 'spin') return speed * t + phase;
  if (fn === 'wave') {
    const x = Math.min(1, Math.max(0, 0.5 + 0.5 * Math.sin(speed * t)));
    return (x * x * (3 - 2 * x) - 0.5) * amp;
  }
  if (fn === 'twitch') {
    const q = (((t + phase) % speed) + speed) % speed;
    return q < 10 ? 0.3 * amp * Math.sin((Math.PI * q) / 10) : 0;
  }
  return amp * Math.sin(speed * t + phase);
}

/**
 * A zmesh file as a map from part name to flat arrays of positions, normals and texture coordinates in the
 * viewer's space. Throws on a wrong magic or a file that ends inside a part.
 */
export function parseZmesh(buffer) {
  const bytes = new DataView(
    buffer instanceof ArrayBuffer ? buffer : buffer.buffer,
    buffer.byteOffset ?? 0,
    buffer.byteLength,
  );
  const need = (at, count) => {
    if (at + count > bytes.byteLength) throw new Error('truncated zmesh');
  };
  need(0, 7);
  const magic = String.fromCharCode(bytes.getUint8(0), bytes.getUint8(1), bytes.getUint8(2), bytes.getUint8(3));
  if (magic !== 'ZMSH') throw new Error('not a zmesh');
  const parts = new Map();
  let at = 7;
  for (let part = bytes.getUint16(5); part > 0; part--) {
    need(at, 1);
    const nameLength = bytes.getUint8(at++);
    need(at, nameLength + 4);
    let name = '';
    for (let i = 0; i < nameLength; i++) name += String.fromCharCode(bytes.getUint8(at + i));
    at += nameLength;
    const quads = bytes.getUint32(at);
    at += 4;
    need(at, quads * 44);
    const positions = new Float32Array(quads * 18);
    const normals = new Float32Array(quads * 18);
    const uvs = new Float32Array(quads * 12);
    for (let q = 0; q < quads; q++, at += 44) {
      const normal = [bytes.getInt8(at + 40) / 127, -bytes.getInt8(at + 41) / 127, -bytes.getInt8(at + 42) / 127];
      [0, 1, 2, 0, 2, 3].forEach((k, n) => {
        const v = at + 10 * k;
        const o = (q * 6 + n) * 3;
        positions[o] = bytes.getInt16(v) / 64;
        positions[o + 1] = -bytes.getInt16(v + 2) / 64;
        positions[o + 2] = -bytes.getInt16(v + 4) / 64;
        normals.set(normal, o);
        uvs[(q * 6 + n) * 2] = bytes.getUint16(v + 6) / 65535;
        uvs[(q * 6 + n) * 2 + 1] = 1 - bytes.getUint16(v + 8) / 65535;
      });
    }
    parts.set(name, { positions, normals, uvs });
  }
  parts.bytes = at;
  return parts;
}

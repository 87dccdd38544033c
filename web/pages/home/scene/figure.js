// A player figure built from a skin: boxes in skin pixels of 1/16 block, each face cut from the skin's layout.
import * as THREE from 'three';

const PX = 1 / 16;

// BoxGeometry's faces are +x, -x, +y, -y, +z, -z; a figure faces +z, so +x is its left side.
function skinBox([w, h, d], [u, v], inflate = 0) {
  const geometry = new THREE.BoxGeometry((w + inflate) * PX, (h + inflate) * PX, (d + inflate) * PX);
  const rects = [
    [u + d + w, v + d, d, h],
    [u, v + d, d, h],
    [u + d, v, w, d],
    [u + d + w, v, w, d],
    [u + d, v + d, w, h],
    [u + 2 * d + w, v + d, w, h],
  ];
  const uv = geometry.attributes.uv;
  rects.forEach(([x, y, rw, rh], face) => {
    const [l, r, t, b] = [x / 64, (x + rw) / 64, y / 64, (y + rh) / 64];
    const corners = [
      [l, t],
      [r, t],
      [l, b],
      [r, b],
    ];
    corners.forEach(([cu, cv], i) => {
      uv.setXY(face * 4 + i, cu, cv);
    });
  });
  return geometry;
}

function part(material, size, at, pivot, overlay) {
  const group = new THREE.Group();
  group.position.set(pivot[0] * PX, pivot[1] * PX, pivot[2] * PX);
  const inner = new THREE.Mesh(skinBox(size, at), material);
  inner.position.set(0, (-size[1] / 2) * PX, 0);
  group.add(inner);
  if (overlay) {
    const outer = new THREE.Mesh(skinBox(size, overlay, 1), material);
    outer.position.copy(inner.position);
    group.add(outer);
  }
  return group;
}

/** A standing figure; `head` turns, `root` stands on its feet at the origin. */
export function buildFigure(skin, slim = false) {
  const material = new THREE.MeshLambertMaterial({ map: skin, alphaTest: 0.5, side: THREE.DoubleSide });
  const root = new THREE.Group();
  const arm = slim ? 3 : 4;
  const head = new THREE.Group();
  head.position.set(0, 24 * PX, 0);
  const skull = new THREE.Mesh(skinBox([8, 8, 8], [0, 0]), material);
  skull.position.y = 4 * PX;
  const hat = new THREE.Mesh(skinBox([8, 8, 8], [32, 0], 1), material);
  hat.position.y = 4 * PX;
  head.add(skull, hat);
  const body = part(material, [8, 12, 4], [16, 16], [0, 24, 0], [16, 32]);
  const rightArm = part(material, [arm, 12, 4], [40, 16], [-(4 + arm / 2), 24, 0], [40, 32]);
  const leftArm = part(material, [arm, 12, 4], [32, 48], [4 + arm / 2, 24, 0], [48, 48]);
  const rightLeg = part(material, [4, 12, 4], [0, 16], [-2, 12, 0], [0, 32]);
  const leftLeg = part(material, [4, 12, 4], [16, 48], [2, 12, 0], [0, 48]);
  root.add(head, body, rightArm, leftArm, rightLeg, leftLeg);
  return { root, head, arms: [rightArm, leftArm], legs: [rightLeg, leftLeg], material };
}

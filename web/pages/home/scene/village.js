// The village: every house of the world furnished inside, a camera that flies over and goes in, and in the
// advent the day's gift hidden in one of the search spots.
import * as THREE from 'three';
import { giftOf, smoothstep } from './actor_rules.js';
import { nameTag } from './players.js';
import { gradientTexture } from './sky.js';

export const SPOTS = ['chest', 'barrel', 'table', 'bed'];

// Small painted pictures of our own for the furniture: a base colour with rectangles [colour, x, y, w, h] on it.
function painted({ base, rects }) {
  const canvas = document.createElement('canvas');
  canvas.width = 16;
  canvas.height = 16;
  const g = canvas.getContext('2d');
  g.fillStyle = base;
  g.fillRect(0, 0, 16, 16);
  for (const [colour, x, y, w, h] of rects) {
    g.fillStyle = colour;
    g.fillRect(x, y, w, h);
  }
  const texture = new THREE.CanvasTexture(canvas);
  texture.magFilter = THREE.NearestFilter;
  texture.minFilter = THREE.NearestFilter;
  texture.colorSpace = THREE.SRGBColorSpace;
  return texture;
}
const PICTURES = {
  planks: {
    base: '#9c7446',
    rects: [
      ...[3, 7, 11, 15].map((y) => ['#7a5632', 0, y, 16, 1]),
      ['#6b4a2a', 5, 1, 1, 1],
      ['#6b4a2a', 11, 9, 2, 1],
      ['#b58a58', 2, 5, 3, 1],
    ],
  },
  chest: {
    base: '#a8742e',
    rects: [
      ['#5e3b12', 0, 0, 16, 1],
      ['#5e3b12', 0, 6, 16, 1],
      ['#5e3b12', 0, 15, 16, 1],
      ['#d9d9d9', 7, 5, 2, 4],
      ['#2b2b2b', 7, 7, 2, 1],
    ],
  },
  barrel: {
    base: '#8a5a2b',
    rects: [...[3, 7, 11].map((x) => ['#6e4420', x, 0, 1, 16]), ['#4a4a4a', 0, 2, 16, 2], ['#4a4a4a', 0, 12, 16, 2]],
  },
  table: {
    base: '#7d5a3a',
    rects: [
      ['#5b3f26', 0, 0, 16, 3],
      ['#c9c9c9', 2, 1, 3, 1],
      ['#e04a3a', 10, 1, 2, 1],
      ['#5b3f26', 1, 3, 2, 13],
      ['#5b3f26', 13, 3, 2, 13],
    ],
  },
  bed: {
    base: '#b3312c',
    rects: [
      ['#f2f2f2', 0, 0, 16, 5],
      ['#8e2420', 0, 10, 16, 1],
      ['#7a5632', 0, 14, 16, 2],
    ],
  },
  rug: {
    base: '#2f6d8c',
    rects: [
      ['#e8c35a', 1, 1, 14, 1],
      ['#e8c35a', 1, 14, 14, 1],
      ['#e8c35a', 1, 1, 1, 14],
      ['#e8c35a', 14, 1, 1, 14],
      ['#c44d3a', 6, 6, 4, 4],
    ],
  },
  gift: {
    base: '#c8312f',
    rects: [
      ['#ffd34d', 7, 0, 2, 16],
      ['#ffd34d', 0, 7, 16, 2],
    ],
  },
};

const glowOf = (colour, scale) => {
  const sprite = new THREE.Sprite(
    new THREE.SpriteMaterial({
      map: gradientTexture([
        [0, colour],
        [1, 'rgba(0,0,0,0)'],
      ]),
      blending: THREE.AdditiveBlending,
      depthWrite: false,
      fog: false,
      transparent: true,
    }),
  );
  sprite.scale.setScalar(scale);
  return sprite;
};

const FLY = 2;
const ENTER = 2.4;

export function createVillage({ scene, camera, o, world, font, widths, particles }) {
  const houses = world.houses ?? [];
  const advent = o.event === 'advent';
  const day = o.day ?? new Date().getDate();
  const gift = advent ? giftOf(day, houses.length) : { house: -1, spot: -1 };
  const pictures = Object.fromEntries(Object.entries(PICTURES).map(([k, picture]) => [k, painted(picture)]));
  const mat = (name) => new THREE.MeshBasicMaterial({ map: pictures[name] });
  const raycaster = new THREE.Raycaster();
  const cast = (x, y) => {
    raycaster.setFromCamera(new THREE.Vector2(x, y), camera);
    return raycaster;
  };
  const root = new THREE.Group();
  scene.add(root);
  let found = false;
  let foundT = 0;
  let giftMesh = null;

  const records = houses.map((h, index) => {
    const group = new THREE.Group();
    const f = h.floor + 1;
    const box = (w, hh, d, material) => new THREE.Mesh(new THREE.BoxGeometry(w, hh, d), material);
    const place = (mesh, x, y, z) => {
      mesh.position.set(x, y, z);
      group.add(mesh);
      return mesh;
    };
    // Search spots, in order: chest, barrel, table, bed.
    const chest = new THREE.Group();
    const body = box(0.875, 0.5, 0.875, mat('chest'));
    body.position.y = 0.25;
    const lidPivot = new THREE.Group();
    lidPivot.position.set(0, 0.5, -0.4375);
    const lid = box(0.875, 0.12, 0.875, mat('chest'));
    lid.position.set(0, 0.06, 0.4375);
    lidPivot.add(lid);
    chest.add(body, lidPivot);
    const spots = [
      { kind: 'chest', mesh: chest, at: [h.x0 + 1.5, f, h.z0 + 1.5], lid: lidPivot },
      { kind: 'barrel', mesh: box(0.9, 1, 0.9, mat('barrel')), at: [h.x0 + 5.5, f, h.z0 + 1.5], lift: 0.5 },
      { kind: 'table', mesh: box(1, 1, 1, mat('table')), at: [h.x0 + 3.5, f, h.z0 + 1.5], lift: 0.5 },
      { kind: 'bed', mesh: box(1, 0.56, 2, mat('bed')), at: [h.x0 + 5.5, f, h.z0 + 3.5], lift: 0.28 },
    ].map((s) => {
      place(s.mesh, s.at[0], s.at[1] + (s.lift ?? 0), s.at[2]);
      s.base = s.mesh.position.clone();
      s.hover = 0;
      s.shake = 0;
      s.closeIn = 0;
      s.open = false;
      s.materials = [];
      s.mesh.traverse((n) => n.material && s.materials.push(n.material));
      return s;
    });
    const rug = place(box(2, 0.04, 2, mat('rug')), h.x0 + 3, f + 0.02, h.z0 + 3.5);
    rug.renderOrder = 1;
    place(box(0.3, 0.38, 0.3, new THREE.MeshBasicMaterial({ color: 0xffc66b })), h.x0 + 3.5, f + 2.55, h.z0 + 3);
    place(glowOf('rgba(255,198,107,0.8)', 3.4), h.x0 + 3.5, f + 2.55, h.z0 + 3);
    // Outside: a wreath, two lanterns, the tag and the outline.
    const [dx, dz] = h.door;
    const wreath = place(
      new THREE.Mesh(
        new THREE.RingGeometry(0.22, 0.45, 12),
        new THREE.MeshBasicMaterial({ color: 0x2f7a3a, side: THREE.DoubleSide }),
      ),
      dx,
      h.floor + 3.5,
      dz + 0.02,
    );
    wreath.add(new THREE.Mesh(new THREE.CircleGeometry(0.08, 8), new THREE.MeshBasicMaterial({ color: 0xd8322c })));
    for (const side of [-1.4, 1.4]) {
      place(
        box(0.25, 0.32, 0.25, new THREE.MeshBasicMaterial({ color: 0xffc66b })),
        dx + side,
        h.floor + 2.4,
        dz + 0.2,
      );
      place(glowOf('rgba(255,198,107,0.7)', 1.6), dx + side, h.floor + 2.4, dz + 0.3);
    }
    const tag = nameTag(font, widths, o.enterLabel ?? 'Enter house');
    tag.scale.multiplyScalar(2.4);
    tag.position.set(dx, h.floor + 4.2, dz);
    tag.visible = false;
    group.add(tag);
    const size = new THREE.Vector3(h.W + 0.4, 5.4, h.D + 0.4);
    const centre = new THREE.Vector3(h.x0 + (h.W - 1) / 2, h.floor + 2.7, h.z0 + (h.D - 1) / 2);
    const outline = new THREE.LineSegments(
      new THREE.EdgesGeometry(new THREE.BoxGeometry(size.x, size.y, size.z)),
      new THREE.LineBasicMaterial({ color: 0xffc93c, transparent: true }),
    );
    outline.position.copy(centre);
    outline.visible = false;
    group.add(outline);
    root.add(group);
    return {
      group,
      house: h,
      spots,
      hitBox: new THREE.Box3().setFromCenterAndSize(centre, size),
      tag,
      outline,
      hover: 0,
      sparkle: index === gift.house ? new THREE.Vector3(centre.x, h.floor + 6, centre.z) : null,
    };
  });
  if (gift.house >= 0) {
    const spot = records[gift.house].spots[gift.spot];
    giftMesh = new THREE.Mesh(new THREE.BoxGeometry(0.5, 0.5, 0.5), mat('gift'));
    const bow = new THREE.Mesh(
      new THREE.TorusGeometry(0.1, 0.035, 6, 12),
      new THREE.MeshBasicMaterial({ color: 0xffd34d }),
    );
    bow.position.y = 0.3;
    giftMesh.add(bow, glowOf('rgba(255,211,77,0.6)', 1.4));
    giftMesh.position.set(spot.at[0], spot.at[1] + 0.3, spot.at[2]);
    giftMesh.visible = false;
    root.add(giftMesh);
  }

  // Fly-over and entering: progress values that move toward their goal; the cameras are blended from them.
  let flyOn = false;
  let fly = 0;
  let houseAt = -1;
  let enterOn = false;
  let enter = 0;
  let hovered = -1;
  let spotHovered = -1;
  let sparkleT = 0;
  const bounds = houses.reduce(
    (b, h) => ({
      x0: Math.min(b.x0, h.x0),
      x1: Math.max(b.x1, h.x0 + h.W),
      z0: Math.min(b.z0, h.z0),
      z1: Math.max(b.z1, h.z0 + h.D),
      top: Math.max(b.top, h.floor + 1),
    }),
    { x0: Infinity, x1: -Infinity, z0: Infinity, z1: -Infinity, top: -Infinity },
  );
  const mid = new THREE.Vector3((bounds.x0 + bounds.x1) / 2, bounds.top, (bounds.z0 + bounds.z1) / 2);
  const over = new THREE.PerspectiveCamera();
  over.position.copy(mid).add(new THREE.Vector3(-5, 13, 17));
  over.lookAt(mid.x, mid.y - 1, mid.z - 1);
  const outside = new THREE.PerspectiveCamera();
  const inside = new THREE.PerspectiveCamera();
  const baseFov = camera.fov;

  const houseState = () => (houseAt < 0 ? 'outside' : enterOn ? (enter >= 1 ? 'inside' : 'entering') : 'leaving');
  const inHouse = () => houseAt >= 0 && enterOn && enter >= 1;

  function searchSpot(j) {
    if (!inHouse()) return 'empty';
    const s = records[houseAt].spots[j];
    if (!s) return 'empty';
    s.shake = 0.5;
    s.open = true;
    if (houseAt === gift.house && j === gift.spot) {
      if (found) return 'taken';
      found = true;
      foundT = 0;
      giftMesh.visible = true;
      return 'found';
    }
    s.closeIn = 1.6;
    for (let n = 0; n < 10; n++)
      particles.spawn({
        at: [s.at[0], s.at[1] + 0.8, s.at[2]],
        velocity: [(Math.random() - 0.5) * 1.5, 0.6 + Math.random(), (Math.random() - 0.5) * 1.5],
        color: 0xdddddd,
        size: 0.16,
        life: 0.9,
        gravity: 1,
      });
    return 'empty';
  }

  const ahead = new THREE.Vector3();
  let clock = [0, 0];
  function update(dt, t) {
    fly = flyOn ? Math.min(1, fly + dt / FLY) : Math.max(0, fly - dt / FLY);
    if (houseAt >= 0) {
      enter = enterOn ? Math.min(1, enter + dt / ENTER) : Math.max(0, enter - dt / ENTER);
      if (!enterOn && enter <= 0) houseAt = -1;
    }
    records.forEach((r, i) => {
      r.hover += ((i === hovered && houseAt < 0 ? 1 : 0) - r.hover) * Math.min(1, 8 * dt);
      r.outline.visible = r.hover > 0.02;
      r.outline.material.opacity = r.hover * (0.75 + 0.25 * Math.sin(6 * t));
      r.tag.visible = r.hover > 0.05;
      r.tag.material.opacity = r.hover;
      r.spots.forEach((s, j) => {
        s.hover += ((inHouse() && houseAt === i && j === spotHovered ? 1 : 0) - s.hover) * Math.min(1, 10 * dt);
        s.shake = Math.max(0, s.shake - dt);
        if (s.closeIn > 0) {
          s.closeIn -= dt;
          if (s.closeIn <= 0) s.open = false;
        }
        s.mesh.position.copy(s.base);
        s.mesh.position.y += 0.04 * s.hover;
        s.mesh.position.x += 0.04 * s.shake * Math.sin(60 * s.shake);
        for (const m of s.materials) m.color.setRGB(1 + 0.35 * s.hover, 1 + 0.3 * s.hover, 1 + 0.15 * s.hover);
        if (s.lid) s.lid.rotation.x += ((s.open ? -1.25 : 0) - s.lid.rotation.x) * Math.min(1, 10 * dt);
      });
      if (r.sparkle && !found) {
        sparkleT += dt;
        while (sparkleT > 1 / 6) {
          sparkleT -= 1 / 6;
          particles.spawn({
            at: [r.sparkle.x + (Math.random() - 0.5) * 2, r.sparkle.y, r.sparkle.z + (Math.random() - 0.5) * 2],
            velocity: [0, 1.2 + Math.random(), 0],
            color: 0xffd34d,
            size: 0.12,
            life: 1.4,
            gravity: 0.5,
          });
        }
      }
    });
    clock = [dt, t];
  }

  // The found gift comes to the camera, so it is placed once the camera has moved.
  function placeGift() {
    const [dt, t] = clock;
    if (!found || !giftMesh) return;
    foundT += dt;
    const spot = records[gift.house].spots[gift.spot];
    const rise = new THREE.Vector3(spot.at[0], spot.at[1] + 0.3 + 0.45 * smoothstep(foundT / 0.6), spot.at[2]);
    camera.getWorldDirection(ahead);
    const front = camera.position.clone().addScaledVector(ahead, 1.7);
    const k = houseAt === gift.house ? smoothstep((foundT - 0.6) / 1.1) : 0;
    giftMesh.position.copy(rise).lerp(front, k);
    giftMesh.position.y += 0.04 * Math.sin(3 * t);
    giftMesh.rotation.y += 1.6 * dt;
    if (foundT < 2.5)
      particles.spawn({
        at: [giftMesh.position.x, giftMesh.position.y + 0.2, giftMesh.position.z],
        velocity: [(Math.random() - 0.5) * 3, 1 + 2 * Math.random(), (Math.random() - 0.5) * 3],
        color: [0xffd34d, 0xffffff, 0xff5a5a][Math.floor(Math.random() * 3)],
        size: 0.06,
        life: 1,
        gravity: -6,
      });
  }

  function cameraMove() {
    if (fly > 0 && houseAt < 0) {
      const k = smoothstep(fly);
      const from = camera.position.clone();
      camera.position.lerpVectors(from, over.position, k);
      camera.position.y += 3 * Math.sin(Math.PI * k);
      camera.quaternion.slerp(over.quaternion, k);
    }
    if (houseAt >= 0) {
      const h = houses[houseAt];
      const [dx, dz] = h.door;
      outside.position.set(dx - 0.6, h.floor + 2.9, dz + 4.4);
      outside.lookAt(dx, h.floor + 1.8, dz - 1);
      inside.position.set(dx, h.floor + 3.05, h.z0 + 4.85);
      inside.lookAt(dx - 0.5, h.floor + 1.05, h.z0 + 1.9);
      if (enter < 0.55) {
        const k = smoothstep(enter / 0.55);
        camera.position.copy(over.position).lerp(outside.position, k);
        camera.position.y += 6 * Math.sin(Math.PI * k);
        camera.quaternion.copy(over.quaternion).slerp(outside.quaternion, k);
        camera.fov = baseFov;
      } else {
        const k = smoothstep((enter - 0.55) / 0.45);
        camera.position.copy(outside.position).lerp(inside.position, k);
        camera.quaternion.copy(outside.quaternion).slerp(inside.quaternion, k);
        camera.fov = baseFov + (74 - baseFov) * k;
      }
      camera.updateProjectionMatrix();
    } else if (camera.fov !== baseFov) {
      camera.fov = baseFov;
      camera.updateProjectionMatrix();
    }
    placeGift();
  }

  const screen = (v) => {
    const p = v.clone().project(camera);
    return p.z > 1 ? null : { x: (p.x + 1) / 2, y: (1 - p.y) / 2 };
  };

  return {
    update,
    camera: cameraMove,
    // Friends' tags give way once the fly-over is well under way or a house is entered.
    hidesTags: () => fly > 0.3 || houseAt >= 0,
    handle: {
      showVillage(on) {
        if (!houses.length) return false;
        flyOn = !!on;
        if (!on && houseAt >= 0) {
          houseAt = -1;
          enter = 0;
          enterOn = false;
        }
        return true;
      },
      villageState: () => (fly >= 1 ? 'open' : fly <= 0 ? 'closed' : 'moving'),
      pickHouse(x, y, blocked = false) {
        if (blocked || houseAt >= 0) return -1;
        const ray = cast(x, y).ray;
        let best = -1;
        let near = Infinity;
        const hit = new THREE.Vector3();
        records.forEach((r, i) => {
          if (ray.intersectBox(r.hitBox, hit) && hit.distanceTo(ray.origin) < near) {
            near = hit.distanceTo(ray.origin);
            best = i;
          }
        });
        return best;
      },
      hoverHouse(i) {
        hovered = i;
      },
      enterHouse(i, blocked = false) {
        if (blocked || !records[i]) return false;
        houseAt = i;
        enterOn = true;
        enter = 0;
        hovered = -1;
        return true;
      },
      exitHouse() {
        if (houseAt < 0) return false;
        enterOn = false;
        spotHovered = -1;
        return true;
      },
      houseIndex: () => houseAt,
      houseState,
      pickSpot(x, y) {
        if (!inHouse()) return -1;
        const spots = records[houseAt].spots;
        const hits = cast(x, y).intersectObjects(
          spots.map((s) => s.mesh),
          true,
        );
        if (!hits.length) return -1;
        return spots.findIndex((s) => {
          let node = hits[0].object;
          while (node && node !== s.mesh) node = node.parent;
          return !!node;
        });
      },
      hoverSpot(j) {
        spotHovered = j;
      },
      searchSpot,
      giftHouse: () => gift.house,
      giftSpot: () => gift.spot,
      houseScreen(i) {
        const h = houses[i];
        return h ? screen(new THREE.Vector3(h.door[0], h.floor + 2.4, h.door[1])) : null;
      },
      spotScreen(j) {
        const s = inHouse() ? records[houseAt].spots[j] : null;
        if (!s) return null;
        const at = screen(new THREE.Box3().setFromObject(s.mesh).getCenter(new THREE.Vector3()));
        return at && { ...at, kind: s.kind };
      },
    },
    debug: () => ({ records, gift, found }),
  };
}

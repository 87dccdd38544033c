// The advent calendar board that stands in the December world, and the camera that goes up to it.
import * as THREE from 'three';
import { smoothstep } from './actor_rules.js';
import { gradientTexture } from './sky.js';

/** Paints the board: 24 doors in 6 columns and 4 rows, opened ones with a gold square, today's in gold. */
export function paintBoard(canvas, opened, today) {
  const W = 192;
  const H = 224;
  canvas.width = W;
  canvas.height = H;
  const g = canvas.getContext('2d');
  g.fillStyle = '#7a1c1c';
  g.fillRect(0, 0, W, H);
  g.fillStyle = '#a52a2a';
  g.fillRect(6, 6, W - 12, H - 12);
  g.fillStyle = '#f3efe6';
  for (let x = 0; x < W; x += 16) {
    g.fillRect(x, 0, 8, 6);
    g.fillRect(x + 8, H - 6, 8, 6);
  }
  g.font = 'bold 22px monospace';
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.fillStyle = '#ffd36b';
  g.fillText('ADVENT', W / 2, 34);
  const [x0, x1, y0, y1] = [14, W - 14, 46, H - 12];
  const cw = (x1 - x0) / 6;
  const ch = (y1 - y0) / 4;
  g.font = 'bold 15px monospace';
  for (let n = 1; n <= 24; n++) {
    const col = (n - 1) % 6;
    const row = Math.floor((n - 1) / 6);
    const x = x0 + col * cw + 2;
    const y = y0 + row * ch + 2;
    const open = opened.includes(n);
    g.fillStyle = open ? '#2b1a0c' : n === today ? '#f6c344' : (col + row) % 2 ? '#2a6f3f' : '#1f5d34';
    g.fillRect(x, y, cw - 4, ch - 4);
    if (open) {
      g.fillStyle = '#ffd36b';
      g.fillRect(x + (cw - 4) / 2 - 5, y + (ch - 4) / 2 - 5, 10, 10);
    }
    g.fillStyle = n === today ? '#3a2400' : open ? '#a8875a' : '#e9f3e9';
    g.fillText(String(n), x + (cw - 4) / 2, y + (ch - 4) / 2 + (open ? 11 : 0));
  }
}

export function createCalendar(scene, camera, o, ground) {
  const [cx, cz] = o.calAt;
  const floor = ground(cx, cz);
  const today = o.day ?? new Date().getDate();
  const canvas = document.createElement('canvas');
  paintBoard(canvas, o.eventState?.opened ?? [], today);
  const picture = new THREE.CanvasTexture(canvas);
  picture.colorSpace = THREE.SRGBColorSpace;
  const plain = new THREE.MeshBasicMaterial({ color: 0x5a1616 });
  const face = new THREE.MeshBasicMaterial({ map: picture });
  const root = new THREE.Group();
  root.position.set(cx, floor, cz);
  const board = new THREE.Mesh(new THREE.BoxGeometry(1.15, 1.34, 0.1), [plain, plain, plain, plain, face, plain]);
  board.position.y = 1;
  const wood = new THREE.MeshBasicMaterial({ color: 0x4a3420 });
  const posts = [-0.42, 0.42].map((x) => {
    const post = new THREE.Mesh(new THREE.BoxGeometry(0.1, 0.5, 0.1), wood);
    post.position.set(x, 0.25, -0.02);
    return post;
  });
  const cap = new THREE.Mesh(new THREE.BoxGeometry(1.2, 0.08, 0.16), new THREE.MeshBasicMaterial({ color: 0xffffff }));
  cap.position.y = 1.7;
  const glow = new THREE.Sprite(
    new THREE.SpriteMaterial({
      map: gradientTexture([
        [0, 'rgba(255,200,120,0.7)'],
        [1, 'rgba(255,160,80,0)'],
      ]),
      blending: THREE.AdditiveBlending,
      depthWrite: false,
      fog: false,
      transparent: true,
    }),
  );
  glow.scale.setScalar(2.6);
  glow.position.y = 1;
  root.add(glow, board, ...posts, cap);
  scene.add(root);
  const hitBox = new THREE.Box3(
    new THREE.Vector3(cx - 0.65, floor, cz - 0.3),
    new THREE.Vector3(cx + 0.65, floor + 1.8, cz + 0.3),
  );

  let hover = false;
  let hoverW = 0;
  let open = false;
  let openW = 0;
  const view = new THREE.PerspectiveCamera();
  const toCam = new THREE.Vector3();
  const side = new THREE.Vector3();
  return {
    hitBox,
    today,
    centre: () => new THREE.Vector3(cx, floor + 1, cz),
    setHover(on) {
      hover = !!on;
    },
    setOpen(on) {
      open = !!on;
    },
    get open() {
      return open;
    },
    openDone: () => open && openW > 0.85,
    repaint(state) {
      paintBoard(canvas, state?.opened ?? [], today);
      picture.needsUpdate = true;
    },
    // Where the own figure stands while the board is open: beside it, a little behind, as seen from the camera.
    visitPoint() {
      toCam.set(camera.position.x - cx, 0, camera.position.z - cz).normalize();
      side.set(toCam.z, 0, -toCam.x);
      return [cx - 1.05 * side.x - 0.15 * toCam.x, cz - 1.05 * side.z - 0.15 * toCam.z];
    },
    update(dt, t) {
      hoverW += ((hover ? 1 : 0) - hoverW) * Math.min(1, 8 * dt);
      glow.material.opacity = Math.max(0, 0.55 + 0.2 * Math.sin(2.4 * t) + 0.4 * hoverW);
      const toward = Math.atan2(camera.position.x - cx, camera.position.z - cz);
      root.rotation.y = 0.6 * toward + 0.35;
      openW += ((open ? 1 : 0) - openW) * Math.min(1, (open ? 1.1 : 1.6) * dt);
    },
    camera() {
      const k = smoothstep(openW);
      if (k <= 0.001) return;
      const c = new THREE.Vector3(cx, floor + 1, cz);
      toCam.set(camera.position.x - cx, 0, camera.position.z - cz).normalize();
      side.set(toCam.z, 0, -toCam.x);
      const eye = c.clone().addScaledVector(toCam, 3.9).addScaledVector(side, 0.2);
      eye.y += 0.35;
      view.position.copy(eye);
      view.lookAt(c.clone().addScaledVector(side, 1.45));
      camera.position.lerp(eye, k);
      camera.quaternion.slerp(view.quaternion, k);
    },
  };
}

// The actors that answer the user: the own figure (waves, emotes, can be picked up and dropped), its launch sign,
// and the friends in the background with their game of tag.
import * as THREE from 'three';
import * as R from './actor_rules.js';
import { createFigure, glyphWidths, nameTag, shadowBlob, tagWidth } from './players.js';

const STATUS = { online: '#61BA44', ingame: '#FFC93C', away: '#8A8A8A' };
const CHASER = new THREE.Color('#FF7A7A');
const WHITE = new THREE.Color(1, 1, 1);
const WOOD = 0xa2804b;
const DEFAULT_LINES = ["You're", 'launching!', 'Have fun', ':)'];

const boxAt = (x, y, z, w, h, d) =>
  new THREE.Box3(
    new THREE.Vector3(x - w / 2, y - h / 2, z - d / 2),
    new THREE.Vector3(x + w / 2, y + h / 2, z + d / 2),
  );

function crop(image, x, y, w, h) {
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  canvas.getContext('2d').drawImage(image, x, y, w, h, 0, 0, w, h);
  const texture = new THREE.CanvasTexture(canvas);
  texture.magFilter = THREE.NearestFilter;
  texture.minFilter = THREE.NearestFilter;
  texture.colorSpace = THREE.SRGBColorSpace;
  return texture;
}

// The font sheet in black, for writing on the sign.
function blackFont(image) {
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const g = canvas.getContext('2d');
  g.drawImage(image, 0, 0);
  g.globalCompositeOperation = 'source-in';
  g.fillStyle = '#000';
  g.fillRect(0, 0, canvas.width, canvas.height);
  return canvas;
}

export async function createActors({ scene, camera, textures, o, ground, shadow, fight, self, mouse }) {
  const font = await textures.load('ascii.png', false);
  const widths = glyphWidths(font.image);
  const signTexture = await textures.optional('oak_sign.png', false);
  const particles = fight.particles;
  const raycaster = new THREE.Raycaster();
  const ray = (x, y) => {
    raycaster.setFromCamera(new THREE.Vector2(x, y), camera);
    return raycaster.ray;
  };
  const forward = new THREE.Vector3();
  const right = new THREE.Vector3();
  const portrait = o.mode === 'portrait';

  // The own figure's home point: a fixed step along the view and to the right, so it keeps its place in the
  // picture while the camera moves.
  function homePoint() {
    if (portrait) return [4.2, 5.2];
    camera.getWorldDirection(forward);
    right.crossVectors(forward, camera.up).normalize();
    const at = camera.position.clone().addScaledVector(forward, o.waveDist).addScaledVector(right, o.waveSide);
    return [at.x, at.z];
  }
  const me = self ? R.createSelf(homePoint(), ground) : null;
  let dragPlane = null;

  // The launch sign.
  let sign = null;
  const signGroup = () => {
    const group = new THREE.Group();
    const k = 2 / 3 / 16;
    const part = (w, h, d, y, texture) => {
      const material = texture
        ? new THREE.MeshBasicMaterial({ map: texture })
        : new THREE.MeshBasicMaterial({ color: WOOD });
      const mesh = new THREE.Mesh(new THREE.BoxGeometry(w * k, h * k, d * k), material);
      mesh.position.y = y * k;
      group.add(mesh);
    };
    const image = signTexture?.image;
    const wide = image && image.width >= 64;
    const board = image && (wide ? crop(image, 2, 2, 24, 12) : crop(image, 0, 0, 24, 12));
    const post = image && (wide ? crop(image, 2, 16, 2, 14) : crop(image, 28, 0, 2, 14));
    part(24, 12, 2, 20, board);
    part(2, 14, 2, 7, post);
    const canvas = document.createElement('canvas');
    canvas.width = 96 * 4;
    canvas.height = 48 * 4;
    const text = new THREE.CanvasTexture(canvas);
    text.colorSpace = THREE.SRGBColorSpace;
    text.magFilter = THREE.NearestFilter;
    const plane = new THREE.Mesh(
      new THREE.PlaneGeometry(1.5 * (2 / 3), 0.75 * (2 / 3)),
      new THREE.MeshBasicMaterial({ map: text, transparent: true, depthWrite: false }),
    );
    plane.position.set(0, 20 * k, 1.01 * k);
    group.add(plane);
    return { group, canvas, text };
  };
  const ink = blackFont(font.image);
  function writeSign(s, count) {
    const g = s.canvas.getContext('2d');
    g.clearRect(0, 0, s.canvas.width, s.canvas.height);
    g.imageSmoothingEnabled = false;
    const cell = ink.width / 16;
    let left = count;
    s.lines.forEach((line, i) => {
      let x = (96 - R.clamp(tagWidth(line, widths), 0, 96)) / 2;
      for (const ch of line) {
        if (left <= 0) return;
        left--;
        const code = ch.codePointAt(0);
        const w = code < 256 && widths[code] ? widths[code] : 6;
        if (code < 256 && code !== 32)
          g.drawImage(
            ink,
            (code % 16) * cell,
            Math.floor(code / 16) * cell,
            cell,
            cell,
            x * 4,
            (4 + 10 * i) * 4,
            32,
            32,
          );
        x += w + 1;
      }
    });
    s.text.needsUpdate = true;
  }

  function launch(lines = DEFAULT_LINES) {
    resetLaunch();
    if (!me) return false;
    const at = new THREE.Vector3(me.x, me.y, me.z);
    const toCam = new THREE.Vector3(camera.position.x - at.x, 0, camera.position.z - at.z).normalize();
    const across = new THREE.Vector3(-toCam.z, 0, toCam.x);
    const places = [1, -1].map((side) =>
      at
        .clone()
        .addScaledVector(across, 1.3 * side)
        .addScaledVector(toCam, 0.55),
    );
    const screenX = (p) => p.clone().project(camera).x;
    const place = screenX(places[0]) >= screenX(places[1]) ? places[0] : places[1];
    place.y = ground(place.x, place.z);
    const built = signGroup();
    built.group.position.copy(place);
    built.group.rotation.y = Math.atan2(camera.position.x - place.x, camera.position.z - place.z);
    built.group.scale.setScalar(0.001);
    scene.add(built.group);
    const side = at.clone().sub(place).setY(0).normalize();
    sign = {
      ...built,
      t: 0,
      lines: lines.map(String),
      total: lines.join('').length,
      shown: 0,
      place,
      toCam,
      side,
      placed: false,
      from: camera.position.clone(),
    };
    writeSign(sign, 0);
    return true;
  }
  function resetLaunch() {
    if (!sign) return;
    sign.group.removeFromParent();
    sign.group.traverse((node) => {
      node.geometry?.dispose();
      node.material?.map?.dispose();
      node.material?.dispose();
    });
    sign = null;
    if (self) self.yawOverride = null;
  }

  function stepSign(dt) {
    sign.t += dt;
    const st = sign.t;
    if (!sign.placed && st >= 0.35) {
      sign.placed = true;
      self.swing = 1;
      for (let n = 0; n < 16; n++)
        particles.spawn({
          at: [sign.place.x, sign.place.y + 0.6, sign.place.z],
          velocity: [(Math.random() - 0.5) * 3, 1 + 2 * Math.random(), (Math.random() - 0.5) * 3],
          color: WOOD,
          size: 0.08,
          life: 0.7,
          gravity: -9,
        });
    }
    if (st > 0.6 && st < 2.9 && Math.floor(st * 6) !== Math.floor((st - dt) * 6)) self.swing = 1;
    sign.group.scale.setScalar(R.signScale(st));
    const shown = R.signChars(st, sign.total);
    if (shown !== sign.shown) {
      sign.shown = shown;
      writeSign(sign, shown);
    }
  }

  // Friends.
  let friends = [];
  let friendList = [];
  let wantedList = null;
  let hovered = -1;
  let hoverLeave = 0;
  let focus = -1;
  const tag = { chaser: null, cool: 0 };
  const spotsOf = (n) => R.friendSpots(o.friendSpots ?? R.DEFAULT_SPOTS, n);

  function disposeFriend(f) {
    for (const node of [f.figure.root, f.blob.mesh, f.tag]) {
      node.removeFromParent();
      node.traverse((child) => {
        child.geometry?.dispose();
        if (child.isSprite) child.material.map?.dispose();
        child.material?.dispose?.();
      });
    }
  }

  async function setFriends(list) {
    const next = (Array.isArray(list) ? list : []).slice(0, 10).map((f) => ({
      name: String(f?.name ?? ''),
      skin: String(f?.skin ?? 'steve.png'),
      status: String(f?.status ?? 'online'),
      slim: !!f?.slim,
    }));
    if (R.sameFriends(next, wantedList ?? friendList)) return false;
    wantedList = next;
    const skins = await Promise.all(
      next.map(async (f) => (await textures.optional(f.skin, false)) ?? textures.load('steve.png', false)),
    );
    if (wantedList !== next) return false;
    for (const f of friends) disposeFriend(f);
    const spots = spotsOf(next.length);
    friends = next.map((entry, i) => {
      const [hx, hz] = spots[i % spots.length];
      const figure = createFigure(skins[i], { slim: entry.slim });
      const offline = entry.status === 'offline';
      const label = nameTag(font, widths, entry.name, offline ? null : (STATUS[entry.status] ?? STATUS.online));
      const blob = shadowBlob(shadow);
      scene.add(figure.root, blob.mesh, label);
      const f = {
        ...entry,
        i,
        figure,
        tag: label,
        blob,
        offline,
        home: [hx, hz],
        x: hx,
        z: hz,
        y: ground(hx, hz),
        vy: 0,
        state: 'idle',
        target: null,
        clock: 6 * Math.random(),
        hover: 0,
        jump: false,
        idleYaw: -0.9 + (Math.random() - 0.5) * 1.2,
        yaw: 0,
        party: false,
        camW: 0,
        hereT: 0,
        tagW: 1,
      };
      f.yaw = f.idleYaw;
      return f;
    });
    friendList = next;
    wantedList = null;
    hovered = -1;
    focus = -1;
    tag.chaser = null;
    return true;
  }

  const faceCam = (x, z) => Math.atan2(camera.position.x - x, camera.position.z - z);

  function walkFriend(f, to, speed, dt) {
    const { step, left, heading } = R.stepToward(f, to, speed, dt);
    if (heading !== null) f.yaw = R.easeAngle(f.yaw, heading, 9, dt);
    f.speed = step / Math.max(dt, 1e-6);
    return left;
  }

  function stepFriends(dt, mx, my) {
    if (hovered < 0 && hoverLeave > 0) hoverLeave -= dt;
    const hoverOf = (f) => (f.i === hovered || (f.i === f.lastHover && hoverLeave > 0) ? 1 : 0);
    // Tag: the first three online friends that are free.
    const players = friends.filter((f) => !f.offline).slice(0, 3);
    const canPlay = players.length >= 2;
    const centre = canPlay
      ? [
          players.reduce((a, f) => a + f.home[0], 0) / players.length,
          players.reduce((a, f) => a + f.home[1], 0) / players.length,
        ]
      : null;
    for (const f of friends) {
      const h = hoverOf(f);
      f.hover += ((f.state === 'idle' || f.state === 'game') && h ? 1 - f.hover : -f.hover) * Math.min(1, 8 * dt);
      f.clock += dt;
      f.speed = 0;
      const fig = f.figure;
      fig.wave = false;
      if (canPlay && players.includes(f)) {
        if (f.state === 'idle' && f.hover < 0.3 && focus < 0 && !f.party) f.state = 'game';
        else if (f.state === 'game' && (f.hover >= 0.3 || h || focus >= 0)) f.state = 'back';
      } else if (f.state === 'game') f.state = 'back';
      const ct = f.clock;
      if (f.state === 'idle') {
        const atHome = walkFriend(f, f.home, 3.4, dt);
        if (f.offline) {
          f.yaw = R.easeAngle(f.yaw, f.idleYaw, 2, dt);
          fig.headYaw = 0;
          fig.headPitch = 0.35 * (1 - f.hover);
        } else {
          const s = 0.7 * Math.sin(0.45 * ct + 2 * f.i) + 0.15 * Math.sin(1.3 * ct + f.i);
          const w = f.party ? 1 : f.hover;
          const goal = f.idleYaw + s * (1 - w) + (faceCam(f.x, f.z) - f.idleYaw) * w;
          if (atHome < 0.06) f.yaw = R.easeAngle(f.yaw, goal, 4, dt);
          fig.headYaw = 0.4 * Math.sin(0.8 * ct + f.i) * (1 - f.hover);
          fig.headPitch = -0.1 * f.hover;
          const partyWave = f.party && ct % 5 < 1.6;
          fig.wave = f.hover > 0.6 || partyWave;
          if (partyWave) fig.headYaw = -0.4 * mx;
        }
      } else if (f.state === 'go') {
        if (walkFriend(f, f.target, 5.2, dt) <= 0.06) {
          f.state = 'here';
          f.hereT = 0;
        }
      } else if (f.state === 'here') {
        f.hereT += dt;
        f.yaw = R.easeAngle(f.yaw, faceCam(f.x, f.z), 9, dt);
        fig.headYaw = -0.5 * mx;
        fig.headPitch = -0.12 - 0.25 * my;
        fig.wave = f.hereT > 0.15 && f.hereT < 2.4;
      } else if (f.state === 'back') {
        if (walkFriend(f, f.home, 3.4, dt) <= 0.06) f.state = 'idle';
      }
      if (f.state !== 'idle' && f.state !== 'here') {
        fig.headYaw = 0;
        fig.headPitch = 0;
      }
      f.camW =
        f.i === focus && (f.state === 'go' || f.state === 'here')
          ? Math.min(1, f.camW + 0.9 * dt)
          : Math.max(0, f.camW - 1.3 * dt);
      if (f.i === focus && f.state === 'idle' && f.camW <= 0) focus = -1;
    }
    if (canPlay) {
      const playing = players.filter((f) => f.state === 'game');
      if (playing.length >= 2) R.stepTag(tag, playing, centre, dt);
      else if (playing.length === 1) playing[0].state = 'back';
    }
    for (const f of friends) {
      const g = ground(f.x, f.z);
      if (f.jump && f.y <= g + 1e-3) f.vy = 7.2;
      f.jump = false;
      f.vy -= 32 * dt;
      f.y = Math.max(g, f.y + f.vy * dt);
      if (f.y <= g) f.vy = 0;
      const fig = f.figure;
      fig.limb += (f.speed ?? 0) * dt * 1.4;
      fig.limbAmt += (Math.min(1, (f.speed ?? 0) / 4) - fig.limbAmt) * Math.min(1, 10 * dt);
      fig.yaw = f.yaw;
      fig.update(dt);
      fig.root.position.set(f.x, f.y + fig.lift, f.z);
      f.blob.follow(f.x, f.y, f.z, g);
      f.tag.position.set(f.x, f.y + 2.3, f.z);
      f.tag.material.color.copy(f.state === 'game' && tag.chaser === f ? CHASER : WHITE);
    }
    layoutTags(dt);
  }

  // Tags do not cover one another: the most hovered, then the nearest, are placed first.
  let hideTags = false;
  function layoutTags(dt) {
    const visible = friends.filter((f) => f.state !== 'here');
    for (const f of friends) if (f.state === 'here') f.tagW = 0;
    const d = (f) => camera.position.distanceTo(f.tag.position);
    visible.sort((a, b) => b.hover - a.hover || d(a) - d(b));
    const placed = [];
    const size = new THREE.Vector3();
    for (const f of visible) {
      const p = f.tag.position.clone().project(camera);
      const dist = Math.max(0.1, d(f));
      const h = (2 * Math.tan(((camera.fov / 2) * Math.PI) / 180) * dist) / 2;
      size.set((f.tag.scale.x * 1.2) / h / camera.aspect, (f.tag.scale.y * 2.2) / h, 0);
      const box = [p.x - size.x / 2, p.y - size.y / 2, p.x + size.x / 2, p.y + size.y / 2];
      const overlaps = placed.some((b) => box[0] < b[2] && box[2] > b[0] && box[1] < b[3] && box[3] > b[1]);
      let goal;
      if (overlaps && f.hover < 0.5) goal = 0;
      else {
        goal = f.offline ? 0.45 + 0.55 * f.hover : 1;
        placed.push(box);
      }
      f.tagW += (goal - f.tagW) * Math.min(1, 8 * dt);
    }
    for (const f of friends) {
      f.tag.material.opacity = hideTags ? 0 : f.tagW;
      f.tag.visible = !hideTags && f.tagW > 0.01;
    }
  }

  function focusFriend(i) {
    const f = friends[i];
    if (!f) return false;
    if (focus >= 0 && focus !== i) releaseFriend();
    camera.getWorldDirection(forward);
    forward.y = 0;
    forward.normalize();
    const side = new THREE.Vector3(-forward.z, 0, forward.x);
    const at = camera.position.clone().addScaledVector(forward, o.friendDist).addScaledVector(side, o.friendSide);
    f.target = [at.x, at.z];
    f.state = 'go';
    focus = i;
    return true;
  }
  function releaseFriend() {
    const f = friends[focus];
    if (f && (f.state === 'go' || f.state === 'here')) f.state = 'back';
  }

  // The focus camera turns the scene's camera toward the friend that came up.
  const focusCam = new THREE.PerspectiveCamera();
  const baseQ = new THREE.Quaternion();
  function focusCamera() {
    const f = friends[focus];
    if (!f || f.camW <= 0) return;
    const k = R.smoothstep(f.camW);
    focusCam.position.copy(camera.position);
    focusCam.lookAt(f.x, f.y + 1.25, f.z);
    focusCam.getWorldDirection(forward);
    right.crossVectors(forward, camera.up).normalize();
    focusCam.position.addScaledVector(forward, 0.5 * k).addScaledVector(right, o.friendCamShift * k);
    baseQ.copy(camera.quaternion);
    camera.position.lerp(focusCam.position, k);
    camera.quaternion.slerpQuaternions(baseQ, focusCam.quaternion, 0.45 * k);
  }

  function signCamera() {
    const k = R.smoothstep((sign.t - 0.25) / 1.5);
    if (k <= 0) return;
    const p = sign.place;
    const eye = p.clone().addScaledVector(sign.toCam, 2.8).addScaledVector(sign.side, 0.75);
    eye.y += 1.35;
    const look = p.clone().addScaledVector(sign.side, 1);
    look.y += 0.95;
    focusCam.position.copy(eye);
    focusCam.lookAt(look);
    camera.position.lerp(eye, k);
    camera.quaternion.slerp(focusCam.quaternion, k);
  }

  // The own figure, drawn from its rules each frame.
  function stepSelfFigure(dt, mx, my) {
    const home = homePoint();
    if (!sign) R.stepSelf(me, dt, home, ground);
    const atHome = me.mode === 'home' || sign;
    const x = atHome ? home[0] : me.x;
    const z = atHome ? home[1] : me.z;
    const y = atHome ? ground(x, z) : me.y;
    if (atHome) Object.assign(me, { x, y, z });
    const face = faceCam(x, z);
    const walking = me.mode === 'return' || (me.mode === 'visit' && !me.arrived);
    self.emote = me.mode === 'drag' ? 'held' : (me.emote ?? null);
    self.wave = me.wave;
    self.limb = me.limb;
    self.limbAmt = me.limbAmt;
    if (sign) {
      const st = sign.t;
      const toSign = Math.atan2(sign.place.x - x, sign.place.z - z);
      const k = R.smoothstep(st / 0.35) * (1 - R.smoothstep((st - 3.4) / 0.4));
      self.yawOverride = R.easeAngle(face, toSign, 1, k);
      self.wave = st > 3.6;
      self.emote = null;
      self.headYaw = 0;
      self.headPitch = 0.1;
    } else if (walking) {
      self.yawOverride = me.walkYaw;
      self.headYaw = 0;
      self.headPitch = 0;
    } else if (me.mode === 'visit' && visitFace !== null) {
      self.yawOverride = visitFace;
      self.headYaw = 0;
      self.headPitch = 0;
    } else {
      self.yawOverride = face + (me.mode === 'home' ? o.waveTurn : 0);
      self.headYaw = -0.6 * mx - (me.mode === 'home' ? 0.6 * o.waveTurn : 0);
      self.headPitch = me.mode === 'drag' ? 0.3 : 0.35 * my + 0.12;
    }
    self.update(dt);
    self.root.position.set(x, y + self.lift, z);
    self.blob.follow(x, y, z, ground(x, z));
  }
  let visitFace = null;

  return {
    update(dt) {
      const [mx, my] = mouse();
      if (sign) stepSign(dt);
      if (self) stepSelfFigure(dt, mx, my);
      stepFriends(dt, mx, my);
    },
    cameras() {
      focusCamera();
      if (sign) signCamera();
    },
    signEnv: () => (sign ? { t: sign.t, x: sign.place.x, z: sign.place.z } : undefined),
    // The overhead view of the duel waits while the user is busy with the figures in front.
    calm: () => !sign && focus < 0 && (!me || me.mode === 'home'),
    setTagsHidden(on) {
      hideTags = !!on;
    },
    setVisit(target, face) {
      if (!me) return;
      visitFace = face ?? null;
      R.visit(me, target);
    },
    handle: {
      pickSelf(x, y) {
        if (!me || sign || portrait) return false;
        return !!ray(x, y).intersectBox(boxAt(me.x, me.y + 1, me.z, 0.95, 2.05, 0.95), new THREE.Vector3());
      },
      hoverSelf(on) {
        if (me) R.hoverSelf(me, on);
      },
      grabSelf(x, y) {
        if (!me || sign) return false;
        R.grab(me);
        camera.getWorldDirection(forward);
        forward.y = 0;
        forward.normalize();
        const home = homePoint();
        dragPlane = new THREE.Plane().setFromNormalAndCoplanarPoint(
          forward.clone().negate(),
          new THREE.Vector3(home[0], 0, home[1]),
        );
        this.dragSelf(x, y);
        return true;
      },
      dragSelf(x, y) {
        if (me?.mode !== 'drag' || !dragPlane) return;
        const hit = ray(x, y).intersectPlane(dragPlane, new THREE.Vector3());
        if (!hit) return;
        R.dragTo(me, R.dragTarget(homePoint(), hit, ground));
      },
      dropSelf() {
        if (me) R.drop(me);
        dragPlane = null;
      },
      selfMode: () => me?.mode ?? null,
      emote(name) {
        if (me && name) R.queueEmote(me, String(name));
      },
      launch,
      resetLaunch,
      setFriends,
      pickFriend(x, y) {
        const r = ray(x, y);
        let best = -1;
        let near = Infinity;
        const hit = new THREE.Vector3();
        for (const f of friends) {
          if (r.intersectBox(boxAt(f.x, f.y + 1, f.z, 0.8, 2.1, 0.8), hit)) {
            const d = hit.distanceTo(r.origin);
            if (d < near) {
              near = d;
              best = f.i;
            }
          }
        }
        return best;
      },
      hoverFriend(i) {
        if (i >= 0 && friends[i]) {
          hovered = i;
          for (const f of friends) f.lastHover = -1;
        } else if (hovered >= 0) {
          if (friends[hovered]) friends[hovered].lastHover = hovered;
          hovered = -1;
          hoverLeave = 0.4;
        }
      },
      focusFriend,
      releaseFriend,
      friendScreen(i, dy = 1) {
        const f = friends[i];
        if (!f) return null;
        const p = new THREE.Vector3(f.x, f.y + dy, f.z).project(camera);
        if (p.z > 1) return null;
        return { x: (p.x + 1) / 2, y: (1 - p.y) / 2, state: f.state };
      },
      friendFocus: () => focus,
      friendIndex: (name) => friends.findIndex((f) => f.name === name),
      partyFriend(i) {
        const f = friends[i];
        if (!f || !me) return false;
        camera.getWorldDirection(forward);
        right.crossVectors(forward, camera.up).normalize();
        forward.y = 0;
        forward.normalize();
        f.home = [me.x + 1.15 * right.x + 0.25 * forward.x, me.z + 1.15 * right.z + 0.25 * forward.z];
        f.party = true;
        if (f.state === 'game') f.state = 'back';
        return true;
      },
    },
    debug: () => ({ self: me, sign, friends, focus, tag }),
  };
}

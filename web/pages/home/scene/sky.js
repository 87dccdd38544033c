// Sky, light and the things that float in it, by time of day.
import * as THREE from 'three';
import { seeded } from './random.js';

export const TIMES = {
  day: {
    zenith: 0x5d8dff,
    horizon: 0xbfd6ff,
    fog: 0xcadcff,
    sun: 0xffffff,
    ambient: 0.62,
    light: 0.7,
    at: [-30, 45, -50],
    colour: 0xffffff,
    tint: 0xffffff,
    sunScale: 30,
    clouds: [0.85, 0xffffff],
  },
  dusk: {
    zenith: 0x2a2f6e,
    horizon: 0xf08a4b,
    fog: 0xe08a5c,
    sun: 0xffb070,
    ambient: 0.55,
    light: 0.75,
    at: [52, 9, -86],
    colour: 0xffd2a8,
    tint: 0xe0b49a,
    sunScale: 26,
    clouds: [0.55, 0xffc9a8],
  },
  night: {
    zenith: 0x03040c,
    horizon: 0x1b2140,
    fog: 0x161b33,
    sun: 0xdfe6ff,
    ambient: 0.42,
    light: 0.5,
    at: [-40, 60, -70],
    colour: 0xaebcff,
    tint: 0x5b6699,
    sunScale: 12,
    clouds: [0.25, 0x8090c0],
  },
};

function skyDome(look) {
  const material = new THREE.ShaderMaterial({
    uniforms: { zenith: { value: new THREE.Color(look.zenith) }, horizon: { value: new THREE.Color(look.horizon) } },
    vertexShader: `varying vec3 vDir;
      void main() {
        vDir = normalize((modelMatrix * vec4(position, 1.0)).xyz - cameraPosition);
        gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
      }`,
    fragmentShader: `uniform vec3 zenith; uniform vec3 horizon; varying vec3 vDir;
      void main() {
        float h = clamp(1.6 * normalize(vDir).y + 0.08, 0.0, 1.0);
        gl_FragColor = vec4(mix(horizon, zenith, pow(h, 0.7)), 1.0);
        #include <colorspace_fragment>
      }`,
    side: THREE.BackSide,
    depthWrite: false,
    fog: false,
  });
  const dome = new THREE.Mesh(new THREE.SphereGeometry(400, 32, 16), material);
  dome.renderOrder = -1;
  return dome;
}

function gradientTexture(stops, size = 128) {
  const canvas = document.createElement('canvas');
  canvas.width = size;
  canvas.height = size;
  const g = canvas.getContext('2d');
  const gradient = g.createRadialGradient(size / 2, size / 2, 0, size / 2, size / 2, size / 2);
  for (const [at, colour] of stops) gradient.addColorStop(at, colour);
  g.fillStyle = gradient;
  g.fillRect(0, 0, size, size);
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  return texture;
}

/** The blob under figures. */
export const shadowTexture = () =>
  gradientTexture(
    [
      [0, 'rgba(0,0,0,0.55)'],
      [0.6, 'rgba(0,0,0,0.35)'],
      [1, 'rgba(0,0,0,0)'],
    ],
    64,
  );

function points(count, size, colour, opacity, place) {
  const positions = new Float32Array(count * 3);
  for (let i = 0; i < count; i++) positions.set(place(i), i * 3);
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
  const material = new THREE.PointsMaterial({ size, color: colour, transparent: true, opacity, depthWrite: false });
  return new THREE.Points(geometry, material);
}

/** Adds sky, fog, lights, sun, clouds, stars, snow and motes to the scene; `update(dt, t)` moves what moves. */
export function buildSky(scene, time, textures, { snow }) {
  const look = TIMES[time] ?? TIMES.day;
  scene.add(skyDome(look));
  scene.fog = new THREE.Fog(look.fog, 22, 58);
  scene.add(new THREE.AmbientLight(look.colour, look.ambient));
  const main = new THREE.DirectionalLight(look.colour, look.light);
  main.position.set(0.2, 1, -0.7);
  const fill = new THREE.DirectionalLight(look.colour, look.light * 0.6);
  fill.position.set(-0.2, 1, 0.7);
  scene.add(main, fill);

  const sunAt = new THREE.Vector3(...look.at).multiplyScalar(1.8);
  const sun = new THREE.Sprite(
    new THREE.SpriteMaterial({
      map: textures.sun,
      color: look.sun,
      blending: THREE.AdditiveBlending,
      fog: false,
      depthWrite: false,
    }),
  );
  sun.position.copy(sunAt);
  sun.scale.setScalar(look.sunScale);
  scene.add(sun);
  if (time === 'dusk') {
    const glow = new THREE.Sprite(
      new THREE.SpriteMaterial({
        map: gradientTexture([
          [0, 'rgba(255,190,120,0.85)'],
          [0.25, 'rgba(255,140,80,0.35)'],
          [1, 'rgba(255,140,80,0)'],
        ]),
        blending: THREE.AdditiveBlending,
        fog: false,
        depthWrite: false,
      }),
    );
    glow.position.copy(sunAt).multiplyScalar(1.02);
    glow.scale.setScalar(150);
    scene.add(glow);
  }
  if (time === 'night') {
    const random = seeded(3);
    const stars = points(900, 1.4, 0xffffff, 0.85, () => {
      const y = 0.05 + 0.95 * Math.abs(2 * random() - 1);
      const around = 2 * Math.PI * random();
      const r = Math.sqrt(1 - y * y);
      return [380 * r * Math.cos(around), 380 * y, 380 * r * Math.sin(around)];
    });
    stars.material.sizeAttenuation = false;
    stars.material.fog = false;
    scene.add(stars);
  }

  const cloudMap = textures.clouds;
  cloudMap.wrapS = THREE.RepeatWrapping;
  cloudMap.wrapT = THREE.RepeatWrapping;
  cloudMap.repeat.set(1.2, 1.2);
  const clouds = new THREE.Mesh(
    new THREE.PlaneGeometry(260, 260),
    new THREE.MeshBasicMaterial({
      map: cloudMap,
      color: look.clouds[1],
      transparent: true,
      opacity: look.clouds[0],
      alphaTest: 0.2,
      side: THREE.DoubleSide,
      forceSinglePass: true,
      fog: false,
      depthWrite: false,
    }),
  );
  clouds.rotation.x = -Math.PI / 2;
  clouds.position.y = 26;
  scene.add(clouds);

  let flakes = null;
  if (snow) {
    const random = seeded(11);
    flakes = points(900, 0.09, 0xffffff, 0.9, () => [60 * random() - 30, 22 * random(), 60 * random() - 30]);
    scene.add(flakes);
  }
  const random = seeded(5);
  const motes = points(160, 0.06, time === 'dusk' ? 0xffd2a0 : 0xfff3d6, 0.7, () => [
    30 * random() - 15,
    5 * random(),
    30 * random() - 15,
  ]);
  scene.add(motes);

  const update = (dt, t) => {
    cloudMap.offset.x += 0.004 * dt;
    if (flakes) {
      const p = flakes.geometry.attributes.position;
      for (let i = 0; i < p.count; i++) {
        let y = p.getY(i) - (0.9 + 0.15 * (i % 5)) * dt;
        if (y < 0) y += 22;
        p.setXYZ(i, p.getX(i) + Math.sin(0.7 * t + i) * 0.15 * dt, y, p.getZ(i));
      }
      p.needsUpdate = true;
    }
    const m = motes.geometry.attributes.position;
    for (let i = 0; i < m.count; i++) {
      let x = m.getX(i) + 0.6 * dt;
      if (x > 15) x -= 30;
      m.setXYZ(i, x, m.getY(i) + Math.sin(0.7 * t + i) * 0.08 * dt, m.getZ(i));
    }
    m.needsUpdate = true;
  };
  return { tint: new THREE.Color(look.tint), update };
}

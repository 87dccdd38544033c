// The living world behind the home hero: started after the page has painted, with the player's own game textures,
// and replaced by a still picture wherever it cannot run.
import { call, on } from '#shell/rpc.js';
import { registerRenderer } from '#shell/start.js';
import { currentPage, S } from '#shell/state.js';
import { $, pick, playerName } from '#shell/util.js';
import { webglAllowed } from '#shell/webgl.js';
import { sceneBiome, sceneEvent, sceneTime } from './scene/choices.js';
import { FRIEND_SPOTS, friendList, refreshFriends } from './scene_friends.js';

const VIEWS = [
  { pos: [-7.5, 2.6, 7.5], look: [0, 1.2, 0], fov: 50 },
  { pos: [6.5, 3.2, 9], look: [-14, 4, -20], fov: 55 },
  { pos: [14, 2.4, 9], look: [8, 2, 4], fov: 55 },
  { pos: [-3, 9, 14], look: [-6, 2, -10], fov: 55 },
];
const SPLASH = { pos: [-9, 3.2, 9], look: [-2, 1.2, -2], fov: 48 };

const read = (key) => {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
};
const write = (key, value) => {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Private mode or a full store: the stills are only a convenience.
  }
};

function stored(key, fallback) {
  try {
    return JSON.parse(read(key)) ?? fallback;
  } catch {
    return fallback;
  }
}

window.SCENE_ART = (() => {
  const art = stored('mirn.art', null);
  return Array.isArray(art) && art.length ? art : [];
})();

let openGate;
window.__bootGate = new Promise((resolve) => {
  openGate = resolve;
});

let scene = null;
let sceneName = null;
let starting = false;
let staticShown = false;
let powerSaving = false;

const heroEl = () => $('#ohHero');
const onHome = () => currentPage === 'home' && !!$('#page-home.active, #page-home:not([hidden])');
const wanted = () => window.Theme?.current?.hero3d !== false && webglAllowed();

// The news column stands in the hero beside the world; the row below keeps the servers and the friends.
function newsIntoHero() {
  const hero = heroEl();
  const news = $('#page-home .oh-news');
  if (hero && news && news.parentElement !== hero) hero.append(news);
}

function showStatic() {
  newsIntoHero();
  document.body.classList.add('bdusk', 'bstatic');
  const splash = stored('mirn.splash', '');
  const hero = heroEl();
  if (hero && typeof splash === 'string' && splash.startsWith('data:image/'))
    hero.style.setProperty('--still', `url("${splash}")`);
  staticShown = true;
  openGate();
  document.dispatchEvent(new CustomEvent('homescene', { detail: { running: false } }));
}

async function takeStills(handle) {
  try {
    const art = handle.snapshot(VIEWS);
    const [splash] = handle.snapshot([SPLASH], 960, 540);
    window.SCENE_ART = art;
    write('mirn.art', JSON.stringify(art));
    write('mirn.splash', JSON.stringify(splash));
    document.dispatchEvent(new CustomEvent('sceneart'));
  } catch (error) {
    console.warn('scene art', error);
  }
}

async function skinOf(name) {
  if (!name) return { skin: 'steve.png', slim: false };
  try {
    const answer = await fetch(`/skin/${encodeURIComponent(name)}.json`);
    if (!answer.ok) throw new Error(String(answer.status));
    const info = await answer.json();
    return { skin: `skin/${encodeURIComponent(name)}.png`, slim: !!info?.slim };
  } catch {
    return { skin: 'steve.png', slim: false };
  }
}

/** Starts the scene for the current player unless one runs for them, one is starting, or none can run. */
export async function startScene() {
  // Without a snapshot the page does not know yet whether it may draw: the first one's redraw starts the scene.
  if (!S) return;
  if (!wanted()) {
    if (!staticShown) showStatic();
    return;
  }
  const name = playerName();
  if (starting || (scene && sceneName === name)) return;
  starting = true;
  let handle = null;
  try {
    const textures = await call('sceneTextures').catch(() => null);
    if (!textures?.['sand.png']) {
      showStatic();
      return;
    }
    window.MC_TEX = textures;
    if (!window.MCScene) await import('/scene.bundle.js');
    const { skin, slim } = await skinOf(name);
    scene?.dispose();
    scene = null;
    heroEl()?.querySelector('canvas.b-scene')?.remove();
    const canvas = document.createElement('canvas');
    canvas.className = 'b-scene';
    $('#heroBg')?.after(canvas);
    handle = await window.MCScene.createScene(canvas, {
      tex: '',
      mode: 'hero',
      time: sceneTime(read('mirn.sceneTime')),
      biome: sceneBiome(read('mirn.sceneBiome')),
      event: sceneEvent(),
      eventState: stored(`mirn.advent.${new Date().getFullYear()}`, { opened: [] }),
      fov: 50,
      pixelRatio: Math.min(1.5, window.devicePixelRatio || 1),
      fighters: ['steve.png', 'alex.png'],
      fighterSlim: [false, true],
      names: ['Steve', 'Alex'],
      enterLabel: pick('Enter house', 'Haus betreten'),
      waveSkin: skin,
      waveSlim: slim,
      waveDist: 5.0,
      waveSide: -0.45,
      waveTurn: 0.3,
      arena: [1.5, 0.2],
      arenaR: 2.2,
      calAt: [-2.8, 6.4],
      heroDist: 1.25,
      heroLift: 0.35,
      isVisible: () => onHome() && !powerSaving,
      interactive: true,
      friends: friendList(),
      friendSpots: FRIEND_SPOTS,
      friendDist: 5.4,
      friendSide: 1.7,
      friendCamShift: 0.3,
    });
    scene = handle;
    sceneName = name;
    window.__mirnScene = handle;
    setTimeout(refreshFriends, 0);
    staticShown = false;
    document.body.classList.remove('bstatic');
    document.body.classList.add('bdusk');
    newsIntoHero();
    document.dispatchEvent(new CustomEvent('homescene', { detail: { running: true } }));
    requestAnimationFrame(() => {
      canvas.classList.add('on');
      requestAnimationFrame(() => openGate());
    });
    setTimeout(() => scene === handle && takeStills(handle), 1500);
  } catch (error) {
    console.warn('home scene', error);
    handle?.dispose();
    heroEl()?.querySelector('canvas.b-scene')?.remove();
    showStatic();
  } finally {
    starting = false;
  }
}

window.MirnScene = {
  restart() {
    scene?.dispose();
    scene = null;
    sceneName = null;
    window.__mirnScene = null;
    heroEl()?.querySelector('canvas.b-scene')?.remove();
    staticShown = false;
    startScene();
  },
};

// A paused scene asks for no frames, so whatever ends the pause wakes it.
on('powerSave', (data) => {
  powerSaving = !!data?.saving;
  if (!powerSaving) scene?.resume();
});
document.addEventListener('pagechange', ({ detail: page }) => page === 'home' && scene?.resume());

// The pointer steers the camera and the player's gaze, over the hero only.
document.addEventListener('pointermove', (event) => {
  const hero = heroEl();
  if (!scene || !hero) return;
  const box = hero.getBoundingClientRect();
  const x = ((event.clientX - box.left) / box.width) * 2 - 1;
  const y = ((event.clientY - box.top) / box.height) * 2 - 1;
  scene.setMouse(Math.max(-1, Math.min(1, x)), Math.max(-1, Math.min(1, y)));
});

// The first start waits for the page's first paint, so the window shows without the engine; later home renders
// start a new scene only for another player. A static home stays until a restart.
let painted = false;
registerRenderer(() => {
  if (!heroEl()) return;
  // Moved before the first paint too, so that the row below does not jump once the scene is decided.
  newsIntoHero();
  if (!painted) {
    painted = true;
    requestAnimationFrame(() => setTimeout(startScene, 0));
  } else if (!staticShown && (!scene || sceneName !== playerName())) {
    startScene();
  }
});

// The player in the home hero while the live scene does not run: it waves, plays an emote on a click or now and
// then by itself, cheers on Play and greets after the start.
import { html, render } from '#shell/html.js';
import { registerRenderer } from '#shell/start.js';
import { S } from '#shell/state.js';
import { $, lang, pick, playerName } from '#shell/util.js';
import { webglAllowed } from '#shell/webgl.js';
import { Closet } from '../shop/closet.js';
import { SkinStage } from '../skins/skin.js';
import { liveCount } from './home.js';
import { greeting, idleDelay, nextEmote } from './rules.js';

let stage = null;
let making = false;
let sceneRuns = null;
let shownName = null;
let emote = 'greet';
let emoteTimer = 0;
let bubbleTimer = 0;
let waveTimer = 0;
let greeted = false;
let overHero = false;

const calm = () =>
  document.body.classList.contains('no-anim') || window.matchMedia('(prefers-reduced-motion: reduce)').matches;
const homeShown = () => !!$('#page-home.active') && document.visibilityState === 'visible';
const wanted = () => sceneRuns === false && window.Theme?.current?.hero3d !== false && webglAllowed();
const bootGone = () => !!$('#bootScreen.hidden') || !$('#bootScreen');

function say(text, time) {
  const bubble = $('#heroBubble');
  if (!bubble) return;
  clearTimeout(bubbleTimer);
  bubble.textContent = text;
  bubble.hidden = false;
  bubbleTimer = setTimeout(() => {
    bubble.hidden = true;
  }, time);
}

function play(name, text = '') {
  if (!stage) return;
  emote = name;
  clearTimeout(emoteTimer);
  clearTimeout(waveTimer);
  stage.setEmote(name);
  if (text) say(text, 2400);
  emoteTimer = setTimeout(
    () => {
      emote = 'greet';
      stage?.setEmote('greet');
    },
    name === 'greet' ? 2400 : 3200,
  );
}

function randomEmote(withText = true) {
  const next = nextEmote(emote);
  play(next.name, withText ? next.text : '');
}

function dress() {
  const name = playerName();
  if (name === shownName || !stage) return;
  shownName = name;
  if (name) stage.setPlayer(name);
  else stage.setDefault();
  stage.setNameTag(name || pick('Player', 'Spieler'));
}

async function wear(made) {
  // Only with a login: the wardrobe lives at the community backend.
  if (!S?.account && !S?.chat?.loggedIn) return;
  if (!Closet.record && !Closet.loading) await Closet.load();
  if (stage === made && Closet.record) Closet.preview(made);
}

function greet() {
  if (greeted || !stage || !bootGone()) return;
  greeted = true;
  setTimeout(
    () => {
      if (!stage) return;
      const hour = new Date().getHours();
      play('greet');
      say(greeting(hour, playerName(), lang() === 'de'), 2800);
      liveCount();
    },
    calm() ? 200 : 700,
  );
}

async function make() {
  const hero = $('#ohHero');
  if (stage || making || !hero || !wanted()) return;
  making = true;
  try {
    let host = $('#ohSkin');
    if (!host) {
      host = document.createElement('div');
      host.id = 'ohSkin';
      host.className = 'hero-player';
      render(host, html`<p class="hero-bubble" id="heroBubble" data-no-i18n hidden></p>`);
      hero.append(host);
    }
    const made = await SkinStage.create(host, { zoom: 0.7, angle: 12, turn: -0.3, rotate: false, nameTag: true });
    if (!made) return host.remove();
    if (!wanted() || !host.isConnected) return made.dispose();
    stage = made;
    shownName = null;
    dress();
    host.addEventListener('click', () => randomEmote());
    setTimeout(() => wear(made), 900);
    greet();
  } finally {
    making = false;
  }
}

function drop() {
  clearTimeout(emoteTimer);
  clearTimeout(waveTimer);
  stage?.dispose();
  stage = null;
  shownName = null;
  $('#ohSkin')?.remove();
}

function update() {
  if (!wanted()) return drop();
  if (!stage) make();
  else dress();
}

document.addEventListener('homescene', ({ detail }) => {
  sceneRuns = !!detail?.running;
  update();
});
document.addEventListener('themechange', update);
// Without an account the tag says "Player" in the page language.
document.addEventListener('langchange', () => {
  shownName = null;
  if (stage) dress();
});
document.addEventListener('pagechange', ({ detail }) => detail === 'home' && update());
document.addEventListener('launcherready', update);
document.addEventListener('bootdone', greet);
// Account changes redraw the page; the player follows the name.
registerRenderer(update);

document.addEventListener('pointerover', (event) => {
  overHero = !!$('#ohHero')?.contains(event.target);
});

document.addEventListener('click', (event) => {
  if (!stage || !event.target.closest?.('#heroActions [data-launch]')) return;
  play('cheer');
  say(pick('Have fun!', 'Viel Spaß!'), 1800);
  waveTimer = setTimeout(() => {
    clearTimeout(emoteTimer);
    emote = 'greet';
    stage?.setEmote('greet');
  }, 2400);
});

function idle() {
  setTimeout(() => {
    if (stage && homeShown() && !overHero && !calm()) randomEmote(Math.random() < 0.5);
    idle();
  }, idleDelay());
}
idle();

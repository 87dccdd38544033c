// The welcome block over the living scene: the player's name letter by letter, chips for what is going on, and a
// ticker of the news.

import { html, render } from '#shell/html.js';
import { go } from '#shell/navigation.js';
import { registerRenderer } from '#shell/start.js';
import { currentPage, S } from '#shell/state.js';
import { $, pick, playerName } from '#shell/util.js';
import { symbol } from './advent_symbols.js';
import { news } from './home.js';
import { adventOn, openVillage, todayOpened } from './scene_advent.js';

const hero = () => $('#ohHero');

function ensure() {
  const h = hero();
  if (!h) return null;
  if (!h.querySelector('.b-welcome')) {
    const welcome = document.createElement('div');
    welcome.className = 'b-welcome';
    render(
      welcome,
      html`<small class="b-kicker"></small><h2 class="b-name"></h2><div class="b-chips"></div><div class="b-stats"></div>`,
    );
    const ticker = document.createElement('div');
    ticker.className = 'b-ticker';
    ticker.hidden = true;
    welcome.querySelector('.b-chips').addEventListener('click', (event) => {
      const chip = event.target.closest('[data-chip]')?.dataset.chip;
      if (chip === 'live') go('partners');
      else if (chip === 'advent') openVillage();
      else if (chip === 'games') go('console');
    });
    ticker.addEventListener('pointerenter', () => playTicker('read'));
    ticker.addEventListener('animationend', ({ target }) => {
      const cameIn = target.classList.contains('in');
      target.classList.remove('in', 'read');
      if (cameIn) playTicker('read');
    });
    h.append(welcome, ticker);
  }
  return h;
}

// Ticker speed while a long line reads through, in pixels a second.
const READ_SPEED = 40;

const calm = () =>
  ['no-anim', 'bg-saving'].some((name) => document.body.classList.contains(name)) ||
  window.matchMedia('(prefers-reduced-motion: reduce)').matches;
const bootShown = () => !!$('#bootScreen:not(.hidden)');

/** Plays the ticker's line once: `in` glides it in to its place, `read` carries a line too long for the strip to its
 * end and back. The line rests in between, so a home that nobody touches draws nothing. */
function playTicker(motion) {
  const ticker = hero()?.querySelector('.b-ticker');
  const run = ticker?.querySelector('.b-ticker-run');
  if (!run || ticker.hidden || currentPage !== 'home' || document.hidden || bootShown() || calm()) return;
  const over = run.offsetWidth - ticker.clientWidth;
  if (motion === 'read' && (over <= 0 || run.classList.contains('in') || run.classList.contains('read'))) return;
  run.style.setProperty('--ticker-from', `${ticker.clientWidth - run.offsetLeft}px`);
  run.style.setProperty('--ticker-over', `${-over}px`);
  run.style.setProperty('--ticker-read', `${(over / READ_SPEED).toFixed(1)}s`);
  run.classList.remove('in', 'read');
  // A new class only starts the animation again after the old one has gone.
  void run.offsetWidth;
  run.classList.add(motion);
}

let shownName = null;
let chipsKey = '';
let tickerKey = '';

function liveCount() {
  const text = $('#ohLiveN')?.textContent?.trim() ?? '';
  return /^\d+$/.test(text) && !$('#ohLiveN').hidden ? text : '';
}

export function renderWelcome() {
  if (!S) return;
  const h = ensure();
  if (!h) return;
  // Rewritten only when it changes: the same text again still has the window painted anew.
  const kicker = h.querySelector('.b-kicker');
  const welcomeBack = pick('Welcome back', 'Willkommen zurück');
  if (kicker.textContent !== welcomeBack) kicker.textContent = welcomeBack;
  const name = playerName() || pick('Player', 'Spieler');
  if (name !== shownName) {
    shownName = name;
    // The delays go through the style object: the page's policy refuses style attributes in markup.
    const letters = [...name].map((ch, i) => {
      const span = document.createElement('span');
      span.textContent = ch;
      span.style.animationDelay = `${(0.15 + 0.04 * i).toFixed(2)}s`;
      return span;
    });
    h.querySelector('.b-name').replaceChildren(...letters);
  }
  const live = liveCount();
  const running = (window.gameState?.games ?? []).filter((g) => g.state !== 'idle').length;
  const chips = [
    live && ['live', `${live} ${pick('online on Quarlix', 'online auf Quarlix')}`],
    adventOn() &&
      !todayOpened() && ['advent', pick("Find today's advent gift", 'Finde das heutige Adventsgeschenk'), 'gift'],
    running && [
      'games',
      running === 1 ? pick('1 game running', '1 Spiel läuft') : `${running} ${pick('games running', 'Spiele laufen')}`,
    ],
  ].filter(Boolean);
  const key = JSON.stringify(chips);
  if (key !== chipsKey) {
    chipsKey = key;
    render(
      h.querySelector('.b-chips'),
      html`${chips.map(
        ([id, text, sign]) =>
          html`<button class="b-chip" data-chip="${id}">${sign ? symbol(sign) : ''}<span>${text}</span></button>`,
      )}`,
    );
  }
  const items = news()
    .slice(0, 5)
    .map((item) => html`<span><b>${item.tag || 'News'}</b> ${item.title ?? ''}</span>`);
  if (live)
    items.unshift(
      html`<span>${live} ${pick('players are on Quarlix right now', 'Spieler sind gerade auf Quarlix')}</span>`,
    );
  const tickerText = items.map(String).join('');
  if (tickerText !== tickerKey) {
    tickerKey = tickerText;
    const ticker = h.querySelector('.b-ticker');
    render(ticker, tickerText ? html`<div class="b-ticker-run">${items}</div>` : html``);
    ticker.hidden = !tickerText;
    playTicker('in');
  }
}

registerRenderer(() => {
  if (currentPage === 'home') renderWelcome();
});
document.addEventListener('newschange', renderWelcome);
// Its texts are chosen when drawn.
document.addEventListener('langchange', renderWelcome);
document.addEventListener('pagechange', ({ detail }) => {
  if (detail !== 'home') return;
  renderWelcome();
  playTicker('in');
});
document.addEventListener('bootdone', () => playTicker('in'));
setInterval(() => {
  if (currentPage === 'home' && document.visibilityState === 'visible') renderWelcome();
}, 5000);

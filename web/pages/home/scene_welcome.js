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
    h.append(welcome, ticker);
  }
  return h;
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
  h.querySelector('.b-kicker').textContent = pick('Welcome back', 'Willkommen zurück');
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
  }
}

registerRenderer(() => {
  if (currentPage === 'home') renderWelcome();
});
document.addEventListener('newschange', renderWelcome);
// Its texts are chosen when drawn.
document.addEventListener('langchange', renderWelcome);
document.addEventListener('pagechange', ({ detail }) => detail === 'home' && renderWelcome());
setInterval(() => {
  if (currentPage === 'home' && document.visibilityState === 'visible') renderWelcome();
}, 5000);

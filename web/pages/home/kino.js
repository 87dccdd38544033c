// The home news column folds away with one button in its header; the choice is kept.
import { pick } from '#shell/util.js';

const KEY = 'mirn.newsMin';
const folded = () => {
  try {
    return localStorage.getItem(KEY) === '1';
  } catch {
    return false;
  }
};

function paint(button) {
  const min = folded();
  button.textContent = min ? '+' : '\u2212';
  button.title = min ? pick('Show news', 'News zeigen') : pick('Hide news', 'News ausblenden');
}

function ensureButton() {
  const header = document.querySelector('#page-home .oh-news .oh-head');
  if (!header) return;
  const buttons = header.querySelectorAll('.dv-fold');
  for (const extra of [...buttons].slice(1)) extra.remove();
  if (buttons.length) return;
  const button = document.createElement('button');
  button.className = 'dv-fold';
  button.type = 'button';
  paint(button);
  button.addEventListener('click', (event) => {
    event.stopPropagation();
    event.preventDefault();
    const min = !folded();
    try {
      localStorage.setItem(KEY, min ? '1' : '0');
    } catch {
      // Without storage the fold lasts until the page reloads.
    }
    document.body.classList.toggle('dv-news-min', min);
    paint(button);
  });
  header.append(button);
}

function start() {
  document.body.classList.toggle('dv-news-min', folded());
  ensureButton();
  new MutationObserver(ensureButton).observe(document.body, { childList: true, subtree: true });
}
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
else start();

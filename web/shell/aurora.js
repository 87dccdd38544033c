// The aurora's lights glide to their next place when a page opens and then stand still, so that a page nobody
// touches draws nothing: each moving frame would redraw the blur of every glass card above them.

export const PLACES = [
  'translate3d(4%, -3%, 0) scale(1.08)',
  'translate3d(-3%, 2%, 0) scale(1.04)',
  'translate3d(2%, 4%, 0) scale(1.1)',
  'translate3d(-4%, -2%, 0) scale(1.06)',
  'none',
];

export function installAurora() {
  let place = -1;
  let shown = null;
  document.addEventListener('pagechange', ({ detail: page }) => {
    if (page === shown) return;
    shown = page;
    place = (place + 1) % PLACES.length;
    document.body.style.setProperty('--aurora-at', PLACES[place]);
  });
}

// The symbol and item picker of the composer and of "More reactions", and the menu of a message's right click.

import { append, html } from '#shell/html.js';
import { $, head, icon, pick } from '#shell/util.js';
import { cut, previewText } from './rules.js';
import { itemLabel, loadItemEmojis, mendEmojis } from './store.js';

const SYMBOLS = [
  '☺',
  '☹',
  '♥',
  '❤',
  '★',
  '☆',
  '✔',
  '✘',
  '☀',
  '☁',
  '☂',
  '☃',
  '♪',
  '♫',
  '⚡',
  '✌',
  '✿',
  '❄',
  '☠',
  '⚔',
  '☕',
  '✉',
  '⌛',
  '☯',
];

// ---- the symbol and item picker, and the message menu ----

export function closePop() {
  $('#chatPop')?.remove();
}

/** The popover by the anchor; `topOf(pop)` may place it where the anchor's rule would not. */
function openPop(anchor, markup, topOf = null) {
  closePop();
  const box = anchor.getBoundingClientRect();
  append(document.body, html`<div class="popover chat-pop" id="chatPop" role="menu">${markup}</div>`);
  const pop = $('#chatPop');
  // It stays between the title bar and the status bar: above the anchor where it fits, else on the roomier side,
  // and no taller than that side; its lists scroll. Item pictures that cannot be had turn into longer names, so the
  // place is found again when the size changes.
  const place = () => {
    const ceiling = ($('#titlebar')?.getBoundingClientRect().bottom ?? 0) + 6;
    const floor = ($('#dnStatus')?.getBoundingClientRect().top ?? window.innerHeight) - 6;
    const above = box.top - 6 - ceiling;
    const below = floor - box.bottom - 6;
    const up = pop.offsetHeight <= above || above >= below;
    pop.style.setProperty('--pop-room', `${Math.max(80, up ? above : below)}px`);
    const left = Math.max(8, Math.min(box.left, window.innerWidth - pop.offsetWidth - 8));
    const top = topOf ? topOf(pop) : up ? Math.max(ceiling, box.top - 6 - pop.offsetHeight) : box.bottom + 6;
    pop.style.setProperty('left', `${left}px`);
    pop.style.setProperty('top', `${top}px`);
  };
  place();
  new ResizeObserver(place).observe(pop);
  mendEmojis(pop);
  return pop;
}

/** Symbols, and with `withItems` the item emojis too; `onPick` gets the symbol, or ":name:" for an item. */
export async function openPicker(anchor, onPick, withItems) {
  const items = withItems ? await loadItemEmojis() : [];
  const pop = openPop(
    anchor,
    html`<div class="chat-symbols">${SYMBOLS.map((symbol) => html`<button class="msg-tool" data-symbol="${symbol}" data-no-i18n>${symbol}</button>`)}</div>
      ${
        items.length
          ? html`<h4 class="chat-pop-title">Items</h4><div class="chat-items">${items.map(
              (item) =>
                html`<button class="msg-tool" data-item="${item.name}" data-tip="${itemLabel(item.name)}" data-no-i18n><img class="msg-emoji" src="/emoji/${item.name}.png" alt="" data-emoji=":${item.name}:" /></button>`,
            )}</div>`
          : ''
      }`,
  );
  pop.addEventListener('click', (event) => {
    const button = event.target.closest('[data-symbol], [data-item]');
    if (!button) return;
    closePop();
    onPick(button.dataset.item ? `:${button.dataset.item}:` : button.dataset.symbol);
  });
}

/**
 * The menu of one message at the pointer. `onChoice` gets "copy", "reply", "edit" or "delete"; deleting asks for a
 * second click first.
 */
export function openMessageMenu(message, x, y, { canEdit, canDelete, onChoice }) {
  closePop();
  let armed = false;
  const pop = openPop(
    { getBoundingClientRect: () => ({ left: x, top: y, bottom: y }) },
    html`<div class="chat-menu-head"><img src="${head(message.from?.name, 24)}" alt="" data-head /><b data-no-i18n>${message.from?.name ?? ''}</b></div>
      <p class="muted chat-menu-text" data-no-i18n>${cut(previewText(message.text, itemLabel), 60)}</p>
      <button class="list-row" data-menu="copy">${icon('copy')}<span>${pick('Copy message', 'Nachricht kopieren')}</span></button>
      <button class="list-row" data-menu="reply">${icon('chat')}<span>${pick('Reply', 'Antworten')}</span></button>
      ${canEdit ? html`<button class="list-row" data-menu="edit">${icon('edit')}<span>${pick('Edit', 'Bearbeiten')}</span></button>` : ''}
      ${canDelete ? html`<button class="list-row danger" data-menu="delete">${icon('trash')}<span>${pick('Delete for everyone', 'Für alle löschen')}</span></button>` : ''}`,
    (shown) => Math.max(8, Math.min(y, window.innerHeight - shown.offsetHeight - 8)),
  );
  pop.addEventListener('click', (event) => {
    const button = event.target.closest('[data-menu]');
    if (!button) return;
    if (button.dataset.menu === 'delete' && !armed) {
      armed = true;
      button.querySelector('span').textContent = pick('Click again to delete', 'Nochmal klicken zum Löschen');
      return;
    }
    closePop();
    onChoice(button.dataset.menu);
  });
}

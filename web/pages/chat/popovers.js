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
  // Above the anchor where it fits, else below it, and never past the window's bottom edge. Item pictures that
  // cannot be had turn into longer names, so the place is found again when the size changes.
  const place = () => {
    const left = Math.max(8, Math.min(box.left, window.innerWidth - pop.offsetWidth - 8));
    const above = box.top - pop.offsetHeight - 6;
    const below = Math.max(8, Math.min(box.bottom + 6, window.innerHeight - pop.offsetHeight - 8));
    const top = topOf ? topOf(pop) : above > 8 ? above : below;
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

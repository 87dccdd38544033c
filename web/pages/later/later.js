// Sections whose feature is not in this version yet: each shows what it will hold, and nothing that pretends.
import { html, render } from '#shell/html.js';
import { emptyState } from '#shell/states.js';
import { icon } from '#shell/util.js';

export const LATER = {};

export const laterState = (title, name, text) =>
  emptyState({
    name,
    title,
    text,
    action: html`<p class="empty-note">${icon('clock')}<span>Coming with a later update</span></p>`,
  });

/** Fills every section that has no content of its own yet. */
export function fillLater() {
  for (const [page, [title, name, text]] of Object.entries(LATER)) {
    const body = document.querySelector(`#page-${page} > .page-body`);
    if (body && !body.childElementCount) render(body, laterState(title, name, text));
  }
}

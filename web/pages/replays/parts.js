// Pieces that the Replays page, the Frame editor and the Clips page draw alike.
import { html } from '#shell/html.js';
import { head, pick } from '#shell/util.js';
import { HIGHLIGHTS, highlightOf, playerNames } from './rules.js';

export const badge = (record) => {
  const kind = highlightOf(record);
  if (!kind) return '';
  const [en, de] = HIGHLIGHTS[kind];
  return html`<span class="rp-badge" data-kind="${kind}">${pick(en, de)}</span>`;
};

export const heads = (record, count = 4) =>
  html`<span class="rp-heads">${playerNames(record.players)
    .slice(0, count)
    .map((name) => html`<img class="rp-head" src="${head(name, 20)}" alt="" title="${name}" data-head />`)}</span>`;

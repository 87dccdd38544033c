// The three designed states of any list or page: nothing there yet, on its way, and failed.
import { niceErr } from './errors.js';
import { html } from './html.js';
import { S } from './state.js';
import { icon } from './util.js';

/** Nothing to show: an icon, a title, one line, and optionally one button (markup from `html`). */
export const emptyState = ({ name = 'info', title, text, action = '' }) =>
  html`<div class="empty-state">
    <div class="empty-art">${icon(name, 'ico-xl')}</div>
    <h2 class="empty-title">${title}</h2>
    ${text ? html`<p class="empty-text">${text}</p>` : ''} ${action}
  </div>`;

/** On its way: three pixels that take turns, and what is being loaded. */
export const loadingState = (label = 'Loading…') =>
  html`<div class="loading-state" role="status">
    <span class="pixel-dots" aria-hidden="true"><i></i><i></i><i></i></span><span>${label}</span>
  </div>`;

/** Failed: the plain reason and a button that tries again (its element gets `data-retry`). */
export const errorState = (error, retryLabel = 'Try again') =>
  html`<div class="error-state" role="alert">
    ${icon('alert')}<span class="error-text">${niceErr(error)}</span>
    <button class="btn" data-retry>${icon('refresh')}<span>${retryLabel}</span></button>
  </div>`;

/** Whether the deployment has the community's backend, which the store, the wardrobe's cosmetics and the stats use. */
export const communityServicesOn = () => S?.communityServices !== false;

/**
 * Whether a community backend answers at all: the deployment's, or an https one from the settings, as for the chat.
 * The tier list asks whichever it is.
 */
export const communityBackendOn = () => S?.backendUrl !== '';

/** What those pages show without it, in place of asking the core for anything. */
export const servicesOffState = () =>
  emptyState({ name: 'offline', title: 'Not available', text: "The community's services are off for this launcher." });

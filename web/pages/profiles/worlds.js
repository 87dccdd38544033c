// The worlds tab of a profile: its single-player worlds, newest first, each with its folder.

import { niceErr } from '#shell/errors.js';
import { toast } from '#shell/feedback.js';
import { html } from '#shell/html.js';
import { once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { emptyState, errorState, loadingState } from '#shell/states.js';
import { agoShort, icon } from '#shell/util.js';

const GB = 1073741824;
const MB = 1048576;

/** The size as the list shows it: GB with one decimal, whole MB, or whole KB and at least 1. */
export function sizeText(bytes) {
  if (bytes > GB) return `${(bytes / GB).toFixed(1)} GB`;
  if (bytes > MB) return `${Math.round(bytes / MB)} MB`;
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}

const openKey = (profileId, folder) => `worldsOpen:${profileId}:${folder}`;

const openButton = (profileId) =>
  html`<button class="btn" data-world-open="" data-busy="${openKey(profileId, '')}">${icon('folder')}<span>Open worlds folder</span></button>`;

function row(profileId, world) {
  return html`<li class="card wl-row">
    ${
      world.icon
        ? html`<img class="wl-icon" src="${world.icon}" alt="" width="48" height="48" />`
        : html`<span class="wl-icon wl-globe">${icon('globe')}</span>`
    }
    <div class="wl-text">
      <strong class="wl-name" data-no-i18n>${world.name}</strong>
      <span class="muted"><span>Played</span> <span>${agoShort(world.played)}</span> · <span data-no-i18n>${sizeText(world.bytes)}</span></span>
    </div>
    <button class="btn" data-world-open="${world.folder}" data-busy="${openKey(profileId, world.folder)}">${icon('folder')}<span>Folder</span></button>
  </li>`;
}

/** The tab's markup for what is known so far: `state` is undefined while loading, an error, or the rows. */
export function worldsMarkup(profileId, state) {
  if (state === undefined) return loadingState();
  if (state instanceof Error)
    return html`<div class="wl-failed"><p class="wl-failed-title">Could not read the worlds</p>${errorState(state)}</div>`;
  if (!state.length)
    return emptyState({
      name: 'globe',
      title: 'No worlds yet',
      text: 'Create a singleplayer world in game - it shows up here.',
      action: openButton(profileId),
    });
  return html`<div class="wl">
    <div class="wl-head"><h3 class="section-title">Worlds</h3>${openButton(profileId)}</div>
    <ul class="wl-list">${state.map((world) => row(profileId, world))}</ul>
  </div>`;
}

/** Asks for the rows; `still` tells whether the answer is still wanted. */
export async function loadWorlds(profileId, still, show) {
  let state;
  try {
    state = await call('worldsList', profileId);
  } catch (error) {
    state = error instanceof Error ? error : new Error(niceErr(error));
  }
  if (still()) show(state);
}

export function openWorld(profileId, folder) {
  once(openKey(profileId, folder), () =>
    call('worldsOpen', profileId, folder).catch((error) => toast(error.message, 'error')),
  );
}

// The content tab of a profile: its mods with their switches, a search and a filter.

import { toast } from '#shell/feedback.js';
import { html } from '#shell/html.js';
import { latest, once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { refreshState } from '#shell/start.js';
import { emptyState, loadingState } from '#shell/states.js';
import { icon, pick } from '#shell/util.js';

// The client mod shipped under the community's name before; the player knows it as the Mirn Client.
const OLD_CLIENT_NAME = /\bQuarlix[ -]?Client\b/gi;
const clientName = (text) => String(text ?? '').replace(OLD_CLIENT_NAME, 'Mirn Client');

const REMOVE_WINDOW_MS = 2500;

/** The list of one profile: `mods` is undefined while it loads. */
export const content = { profile: '', mods: undefined, query: '', filter: 'all', busy: false, armed: null };

export function resetContent(profileId) {
  Object.assign(content, { profile: profileId, mods: undefined, query: '', filter: 'all', busy: false, armed: null });
}

/** Asks for the rows; `show` runs only while the answer is still for the open profile and the newest asked. */
export async function loadMods(profileId, show) {
  const stale = latest('packMods');
  let mods = [];
  try {
    mods = (await call('packMods', profileId)) ?? [];
  } catch (error) {
    toast(error.message, 'error');
  }
  if (stale() || content.profile !== profileId) return;
  content.mods = Array.isArray(mods) ? mods : [];
  show();
}

/** "{} mods · {} on", "No mods", or nothing while the list loads. */
export function contentFact() {
  if (content.mods === undefined) return '…';
  if (!content.mods.length) return pick('No mods', 'Keine Mods');
  const on = content.mods.filter((m) => m.enabled).length;
  return pick(`${content.mods.length} mods · ${on} on`, `${content.mods.length} Mods · ${on} an`);
}

const matches = (mod, query) =>
  !query ||
  [mod.name, mod.file, mod.id].some((text) =>
    String(text ?? '')
      .toLowerCase()
      .includes(query),
  );

/** The rows the search and the filter let through. */
export function visibleMods(mods, query, filter) {
  return mods.filter((m) => matches(m, query) && (filter === 'all' || (filter === 'on' ? m.enabled : !m.enabled)));
}

const source = (mod) => (mod.managed ? 'Launcher' : mod.slug ? 'Modrinth' : 'Custom');

function modIcon(profileId, mod) {
  if (mod.icon && mod.file)
    return html`<img class="pc-icon" src="/modicon/${encodeURIComponent(profileId)}/${encodeURIComponent(mod.file)}" alt="" width="40" height="40" />`;
  return html`<span class="pc-icon pc-letters" data-no-i18n>${clientName(mod.name).slice(0, 2)}</span>`;
}

function row(profileId, mod) {
  const armed = content.armed?.file === mod.file && Date.now() - content.armed.at < REMOVE_WINDOW_MS;
  return html`<li class="card pc-row">
    ${modIcon(profileId, mod)}
    <div class="pc-text">
      <strong class="pc-name" data-no-i18n>${clientName(mod.name)}</strong>
      ${mod.locked ? html`<span class="chip small">Needed</span>` : mod.pending ? html`<span class="chip small" data-tip="Downloaded when the game starts next">Installs on next start</span>` : ''}
      <span class="muted pc-desc" data-no-i18n>${clientName(mod.description)}</span>
      <span class="muted pc-meta"><span>Mod</span> · <span>${source(mod)}</span>${mod.version ? html` · <span data-no-i18n>${mod.version}</span>` : ''}</span>
    </div>
    <input type="checkbox" class="switch" data-mod-file="${mod.file ?? ''}" data-mod-slug="${mod.slug ?? ''}"
      data-busy="${switchKey(profileId)}" aria-label="${mod.name}" ${mod.enabled ? 'checked' : ''} ${mod.locked ? 'disabled' : ''} />
    ${
      mod.file && !mod.locked
        ? html`<button class="btn icon-only ${armed ? 'armed' : ''}" data-mod-remove="${mod.file}" data-busy="${removeKey(profileId, mod.file)}" aria-label="Remove" data-tip="Remove">${icon('trash')}</button>`
        : ''
    }
  </li>`;
}

/** The tab's markup for the open profile. */
export function contentMarkup(profileId) {
  if (content.mods === undefined) return loadingState();
  const mods = content.mods;
  const on = mods.filter((m) => m.enabled).length;
  const filters = [
    ['all', 'All', mods.length],
    ['on', 'Enabled', on],
    ['off', 'Disabled', mods.length - on],
  ];
  return html`<div class="pc">
    <div class="pc-head">
      <input class="input" id="pkQuery" type="search" placeholder="Search mods" value="${content.query}" />
      <div class="segmented">${filters.map(
        ([id, label, count]) =>
          html`<button class="seg ${content.filter === id ? 'active' : ''}" data-mod-filter="${id}"><span>${label}</span> <span class="badge" data-no-i18n>${count}</span></button>`,
      )}</div>
      <details class="pc-add"><summary class="btn accent">${icon('plus')}<span>Add content</span></summary>
        <div class="popover">
          <button class="list-row" data-add="modrinth">Modrinth</button>
          <button class="list-row" data-add="folder">Mods folder</button>
        </div>
      </details>
    </div>
    <div class="pc-body">${contentList(profileId)}</div>
  </div>`;
}

/** The rows alone, redrawn while the player types so the search field keeps its focus. */
export function contentList(profileId) {
  const mods = content.mods ?? [];
  const rows = visibleMods(mods, content.query, content.filter);
  if (rows.length) return html`<ul class="pc-list">${rows.map((mod) => row(profileId, mod))}</ul>`;
  return emptyState({ name: 'package', title: mods.length ? 'No mod found' : 'No mods yet' });
}

const switchKey = (profileId) => `modSwitch:${profileId}`;

/**
 * The switch of one row: its reply replaces the list; a failure flips it back. The profile's switches are busy until
 * the reply, as each reply is the whole list.
 */
export function switchMod(profileId, input, redraw) {
  if (content.busy) {
    input.checked = !input.checked;
    return;
  }
  const { modFile, modSlug } = input.dataset;
  const on = input.checked;
  return once(switchKey(profileId), async () => {
    content.busy = true;
    try {
      const mods = await call('setModEnabled', profileId, modFile, modSlug, on);
      if (content.profile === profileId && Array.isArray(mods)) content.mods = mods;
      await refreshState();
    } catch (error) {
      input.checked = !on;
      toast(error.message, 'error');
    } finally {
      content.busy = false;
    }
    redraw();
  });
}

const removeKey = (profileId, file) => `removeMod:${profileId}:${file}`;

/** The remove button needs a second click in time; then the list is read again. */
export function removeMod(profileId, button, redraw) {
  const file = button.dataset.modRemove;
  if (content.armed?.file !== file || Date.now() - content.armed.at > REMOVE_WINDOW_MS) {
    content.armed = { file, at: Date.now() };
    button.classList.add('armed');
    return;
  }
  if (content.busy) return;
  content.armed = null;
  const name = content.mods?.find((m) => m.file === file)?.name || file;
  once(removeKey(profileId, file), async () => {
    content.busy = true;
    try {
      await call('removeMod', profileId, file);
      await refreshState();
      toast(pick(`${clientName(name)} removed`, `${clientName(name)} entfernt`), 'ok');
    } catch (error) {
      toast(error.message, 'error');
    } finally {
      content.busy = false;
    }
    loadMods(profileId, redraw);
  });
}

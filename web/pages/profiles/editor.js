// The editor of one profile: its contents, its worlds and its own settings.
import { toast } from '#shell/feedback.js';
import { sentFields } from '#shell/fields.js';
import { html, render } from '#shell/html.js';
import { go, registerLoader } from '#shell/navigation.js';
import { inTurn, latest, once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { actions, registerRenderer } from '#shell/start.js';
import { currentPage, S } from '#shell/state.js';
import { $, icon, pick, profile } from '#shell/util.js';
import { modState } from '../mods/mods.js';
import {
  content,
  contentFact,
  contentList,
  contentMarkup,
  loadMods,
  removeMod,
  resetContent,
  switchMod,
} from './content.js';
import { artOf, isClientPack, lastPlayedLabel, loaderName, profileKind } from './packs.js';
import { paintArt, takeState } from './profiles.js';
import { loadWorlds, openWorld, worldsMarkup } from './worlds.js';

let packId = '';
let packTab = 'content';
let deleteArmed = 0;
// The worlds of `worldsFor`, kept while the tab stays open; undefined while they load.
let worldsFor = '';
let worlds;

const body = () => $('#page-pack > .page-body');
const memoryText = (mb) => (mb > 0 ? `${(mb / 1024).toFixed(1)} GB` : pick('Automatic', 'Automatisch'));

const FOLDERS = [
  ['mods', 'Mods'],
  ['resourcepacks', 'Resource packs'],
  ['shaderpacks', 'Shaders'],
  ['saves', 'Worlds'],
  ['', 'Game folder'],
];

function side(p) {
  return html`<aside class="pk-side card">
    <div class="pk-art" data-art="${artOf(p.mcVersion, true)}"></div>
    <p class="pk-kind muted"><span>${profileKind(p)}</span> · ${loaderName(p.loader)} ${p.mcVersion}</p>
    <h2 class="pk-name" data-no-i18n>${p.name}</h2>
    <p class="chip small">${p.vanilla || !isClientPack(p) ? 'Without Mirn Client' : 'Mirn Client'}</p>
    <button class="btn accent big" data-launch="${p.id}">${icon('play')}<span>Play now</span></button>
    <details class="pk-folders"><summary class="btn">${icon('folder')}<span>Open folder</span></summary>
      <div class="popover">${FOLDERS.map(([sub, label]) => html`<button class="list-row" data-sub="${sub}" data-busy="openFolder:${p.id}:${sub}">${label}</button>`)}</div>
    </details>
    <button class="btn" data-export="${p.id}">${icon('download')}<span>Export profile</span></button>
    <button class="btn" data-goto="console">${icon('terminal')}<span>Game console</span></button>
    <dl class="pk-facts">
      <dt>Content</dt><dd>${contentFact()}</dd>
      <dt>Last played</dt><dd>${lastPlayedLabel(p)}</dd>
      <dt>Memory</dt><dd>${memoryText(p.memoryMb ?? 0)}</dd>
    </dl>
  </aside>`;
}

function settingsTab(p) {
  const auto = !(p.memoryMb > 0);
  const value = p.memoryMb > 0 ? p.memoryMb : 4096;
  const clientSwitch = isClientPack(p) && !p.locked;
  return html`<div class="card pk-form">
    <h3 class="section-title">Profile settings</h3>
    <label class="field-row"><span>Name</span>
      <input class="input" id="pkName" maxlength="32" value="${p.name}" data-no-i18n /></label>
    <div class="field-row"><span>Memory</span>
      <div class="pk-memory">
        <label class="switch-row"><input type="checkbox" class="switch" id="pkAuto" ${auto ? 'checked' : ''} data-until-save /><span>Automatic</span></label>
        <input type="range" id="pkMem" min="1024" max="16384" step="512" value="${value}" ${auto ? 'disabled' : ''} data-until-save />
        <output id="pkMemText" ${auto ? 'hidden' : ''}>${memoryText(auto ? 0 : value)}</output>
      </div>
    </div>
    ${
      clientSwitch
        ? html`<label class="switch-row"><span>Mirn Client</span>
            <input type="checkbox" class="switch" id="pkClient" ${p.vanilla ? '' : 'checked'} /></label>`
        : ''
    }
    <div class="field-row"><span>Version</span><span class="muted">${loaderName(p.loader)} ${p.mcVersion}${p.loaderVersion ? ` · ${p.loaderVersion}` : ''}</span></div>
    <div class="button-row">
      <button class="btn accent" id="pkSave" data-busy="saveProfile:${p.id}">${icon('check')}<span>Save</span></button>
      ${p.locked ? '' : html`<button class="btn danger" id="pkDelete" data-busy="deleteProfile:${p.id}">${icon('trash')}<span>Delete profile</span></button>`}
    </div>
  </div>`;
}

// From the fields, which a redraw may have kept as the player set them.
function showMemory() {
  const auto = $('#pkAuto');
  const text = $('#pkMemText');
  if (!auto || !text) return;
  $('#pkMem').disabled = auto.checked;
  // The switch already says "Automatic"; the size shows only once it is chosen.
  text.hidden = auto.checked;
  text.textContent = memoryText(auto.checked ? 0 : Number($('#pkMem').value));
}

function tabBody(p) {
  if (packTab === 'settings') return settingsTab(p);
  if (packTab === 'worlds') return worldsMarkup(p.id, worldsFor === p.id ? worlds : undefined);
  return contentMarkup(p.id);
}

// The list is read again each time the editor opens.
function showMods(id) {
  resetContent(id);
  loadMods(id, () => currentPage === 'pack' && packId === id && renderPack());
}

export function renderPack() {
  const root = body();
  if (!root || !S) return;
  // Opened without a choice, the editor shows the selected profile.
  if (!packId) packId = S.config?.selectedProfile ?? '';
  const p = profile(packId);
  if (!p) {
    if (currentPage === 'pack') go('profiles');
    return;
  }
  render(
    root,
    html`<div class="pk" data-edits="profile:${p.id}">
      ${side(p)}
      <div class="pk-main">
        <div class="segmented" role="tablist">
          ${[
            ['content', 'Content', 'package'],
            ['worlds', 'Worlds', 'image'],
            ['settings', 'Settings', 'gear'],
          ].map(
            ([id, label, name]) =>
              html`<button class="seg ${packTab === id ? 'active' : ''}" role="tab" aria-selected="${packTab === id ? 'true' : 'false'}" data-pktab="${id}">${icon(name)}<span>${label}</span></button>`,
          )}
        </div>
        <div class="pk-tab">${tabBody(p)}</div>
      </div>
    </div>`,
  );
  paintArt(root);
  showMemory();
  if (packTab === 'worlds' && worldsFor !== p.id) showWorlds(p.id);
}

// A reply that comes after the player left the tab or the profile, or asked again, is dropped.
function showWorlds(id) {
  worldsFor = id;
  worlds = undefined;
  const stale = latest('worldsList');
  loadWorlds(
    id,
    () => !stale() && currentPage === 'pack' && packTab === 'worlds' && packId === id && worldsFor === id,
    (state) => {
      worlds = state;
      renderPack();
    },
  );
}

export function openPack(id, tab = 'content') {
  if (!profile(id)) return go('profiles');
  packId = id;
  packTab = tab;
  worldsFor = '';
  deleteArmed = 0;
  go('pack');
}

// Everything a Save sends is for the profile whose fields were read, even when another one is open by its reply.
function save() {
  const id = packId;
  once(`saveProfile:${id}`, async () => {
    const p = profile(id);
    if (!p) return;
    const saved = sentFields(['#pkName', '#pkAuto', '#pkMem'].map((selector) => $(selector)));
    const name = $('#pkName').value.trim();
    const memory = $('#pkAuto').checked ? 0 : Number($('#pkMem').value);
    try {
      if (name !== p.name) takeState(await call('renameProfile', id, name));
      const reply = await call('setProfileMemory', id, memory);
      saved();
      takeState(reply);
      toast(pick('Saved', 'Gespeichert'), 'ok');
    } catch (error) {
      toast(error.message, 'error');
    }
  });
}

function remove(button) {
  const id = packId;
  if (Date.now() - deleteArmed > 3000) {
    deleteArmed = Date.now();
    button.classList.add('armed');
    button.querySelector('span').textContent = pick('Click again to delete', 'Zum Löschen erneut klicken');
    return;
  }
  once(`deleteProfile:${id}`, async () => {
    try {
      takeState(await call('deleteProfile', id));
      // Only the editor of the removed profile goes back to the list; another one opened meanwhile stays.
      if (currentPage === 'pack' && packId === id) go('profiles');
      toast(pick('Profile removed (its folder stays)', 'Profil entfernt (der Ordner bleibt)'), 'ok');
    } catch (error) {
      toast(error.message, 'error');
    }
  });
}

// The switch's presses go one after another; the last one stands, and a refusal shows what is stored.
function switchClient(input) {
  const id = packId;
  const withClient = input.checked;
  inTurn(`profileClient:${id}`, () => sendClient(id, withClient), { replaces: true });
}

async function sendClient(id, withClient) {
  const p = profile(id);
  if (!p) return;
  try {
    takeState(await call('setProfileVanilla', id, !withClient));
    toast(
      withClient
        ? pick(
            `${p.name} plays with the Mirn Client again (from the next start)`,
            `${p.name} spielt wieder mit dem Mirn Client (ab dem nächsten Start)`,
          )
        : pick(
            `${p.name} now plays without the Mirn Client (from the next start)`,
            `${p.name} spielt jetzt ohne den Mirn Client (ab dem nächsten Start)`,
          ),
      'ok',
    );
  } catch (error) {
    toast(error.message, 'error');
    if (currentPage === 'pack') renderPack();
  }
}

function openFolder(id, sub) {
  once(`openFolder:${id}:${sub}`, () => call('openFolder', id, sub).catch((e) => toast(e.message, 'error')));
}

function wire() {
  const root = body();
  root?.addEventListener('click', (event) => {
    const t = event.target.closest('button');
    if (!t) return;
    if (t.dataset.pktab) {
      packTab = t.dataset.pktab;
      worldsFor = '';
      renderPack();
    } else if (t.dataset.worldOpen !== undefined) {
      openWorld(packId, t.dataset.worldOpen);
    } else if (t.dataset.retry !== undefined && packTab === 'worlds') {
      showWorlds(packId);
    } else if (t.dataset.sub !== undefined) {
      t.closest('details').open = false;
      openFolder(packId, t.dataset.sub);
    } else if (t.dataset.modFilter) {
      content.filter = t.dataset.modFilter;
      renderPack();
    } else if (t.dataset.modRemove !== undefined) {
      removeMod(packId, t, renderPack);
    } else if (t.dataset.add) {
      t.closest('details').open = false;
      if (t.dataset.add === 'folder') openFolder(packId, 'mods');
      else {
        modState.profile = packId;
        go('mods');
      }
    } else if (t.id === 'pkSave') save();
    else if (t.id === 'pkDelete') remove(t);
  });
  root?.addEventListener('input', (event) => {
    if (event.target.id === 'pkMem') showMemory();
    else if (event.target.id === 'pkQuery') {
      content.query = event.target.value.trim().toLowerCase();
      render($('.pc-body', root), contentList(packId));
    }
  });
  root?.addEventListener('change', (event) => {
    if (event.target.id === 'pkAuto') showMemory();
    else if (event.target.id === 'pkClient') switchClient(event.target);
    else if (event.target.dataset.modFile !== undefined) switchMod(packId, event.target, renderPack);
  });
}

wire();
registerLoader('pack', () => {
  worldsFor = '';
  if (!packId) packId = S?.config?.selectedProfile ?? '';
  showMods(packId);
  renderPack();
});
registerRenderer(() => currentPage === 'pack' && renderPack());
// One handler serves every Edit and Profile-settings button of the page.
actions.editpack = (id) => openPack(id, 'content');
actions.psettings = (id) => openPack(id, 'settings');
Object.assign(window, { openPack, editPack: (id) => openPack(id), profileSettings: (id) => openPack(id, 'settings') });

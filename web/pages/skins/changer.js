// The skin changer: find a Java player and keep their skin for one launcher profile, applied locally on direct
// starts.

import { niceErr } from '#shell/errors.js';
import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { registerLoader } from '#shell/navigation.js';
import { latest, once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { registerRenderer } from '#shell/start.js';
import { currentPage, S } from '#shell/state.js';
import { $, icon, pick } from '#shell/util.js';
import { PLAYER_NAME } from './rules.js';
import { lookUpPlayer } from './skinlib.js';

let skinSearchName = '';
let resultText = 'Search for a player to preview their skin.';
let searching = '';

const body = () => $('#page-skinchanger > .page-body');
const profiles = () => S?.config?.profiles ?? [];
const skinRoute = (name) => `/skin/${encodeURIComponent(name)}.png`;

function frame() {
  if ($('.sc-layout', body())) return;
  render(
    body(),
    html`<div class="sc-layout">
      <section class="card sc-panel">
        <h2 class="section-title">Skin changer</h2>
        <p class="sc-lead">Find a Java player and save their current skin for a profile.</p>
        <label class="sc-label" for="skinPlayer">Search by player name</label>
        <div class="sl-tools">
          <input class="input" id="skinPlayer" maxlength="16" placeholder="Minecraft username" autocomplete="off" spellcheck="false" />
          <button class="btn accent" id="skinSearch">${icon('search')}<span>Search</span></button>
        </div>
        <p class="sc-hint">The search looks up a Java Edition username and loads the skin currently on that profile.</p>
        <div class="sc-result" id="skinResult"></div>
      </section>
      <section class="card sc-panel">
        <h2 class="section-title">Saved skin</h2>
        <label class="sc-label" for="skinProfile">Launcher profile</label>
        <select class="select" id="skinProfile"></select>
        <div class="sc-saved" id="skinSaved"></div>
        <p class="sc-hint">On direct starts, the launcher applies this skin locally to the authenticated player. Other players and your Mojang account keep their official skin.</p>
      </section>
    </div>`,
  );
}

export const skinProfileId = () => $('#skinProfile')?.value || S?.config?.selectedProfile || 'quarlix';

function fillProfiles() {
  const select = $('#skinProfile');
  const previous = select.value || S?.config?.selectedProfile || '';
  render(select, html`${profiles().map((p) => html`<option value="${p.id}">${p.name}</option>`)}`);
  if (profiles().some((p) => p.id === previous)) select.value = previous;
}

function renderResult() {
  const area = $('#skinResult');
  if (skinSearchName && !searching && !resultText) {
    render(
      area,
      html`<div class="list-row sc-row"><img src="${skinRoute(skinSearchName)}" alt="" width="64" height="64" />
        <span class="sc-who"><b data-no-i18n>${skinSearchName}</b><small>Current Java profile skin</small></span>
        <button class="btn accent" id="skinSave" data-busy="${saveKey(skinProfileId(), skinSearchName)}">Save for profile</button></div>`,
    );
  } else {
    render(
      area,
      html`<p class="sc-note" ${resultText.startsWith('Search') || resultText.startsWith('Looking') ? '' : 'data-no-i18n'}>${resultText}</p>`,
    );
  }
}

const saveKey = (profile, player) => `saveSkin:${profile}:${player}`;
const clearKey = (profile) => `clearSkin:${profile}`;

// The saved skin's row names the profile whose status it shows, and its Remove clears that one.
async function renderSaved() {
  const id = skinProfileId();
  const area = $('#skinSaved');
  const stale = latest('skinStatus');
  try {
    const status = await call('skinStatus', id);
    if (stale() || id !== skinProfileId()) return;
    if (status?.player) {
      const name = profiles().find((p) => p.id === id)?.name ?? pick('profile', 'Profil');
      render(
        area,
        html`<div class="list-row sc-row" id="skinClearRow" data-profile="${id}"><img src="${skinRoute(status.player)}" alt="" width="64" height="64" />
          <span class="sc-who"><b data-no-i18n>${status.player}</b><small data-no-i18n>${pick(`Saved for ${name}`, `Gespeichert für ${name}`)}</small></span>
          <button class="btn" id="skinClear" data-busy="${clearKey(id)}">Remove</button></div>`,
      );
    } else {
      render(area, html`<p class="sc-note">No skin saved for this profile.</p>`);
    }
  } catch (error) {
    if (!stale() && id === skinProfileId()) render(area, html`<p class="sc-note" data-no-i18n>${niceErr(error)}</p>`);
  }
}

export function renderSkinChanger() {
  if (!body()) return;
  frame();
  fillProfiles();
  renderResult();
  renderSaved();
}

/** Looks the typed player up; a newer search replaces one on its way, and the same name again is that search. */
export async function searchPlayerSkin() {
  const name = ($('#skinPlayer')?.value ?? '').trim();
  if (!PLAYER_NAME.test(name)) {
    toast(pick('Enter a valid Minecraft Java username', 'Gib einen gültigen Minecraft-Java-Namen ein'), 'error');
    return;
  }
  if (searching === name) return;
  const stale = latest('skinChangerSearch');
  const button = $('#skinSearch');
  button.disabled = true;
  searching = name;
  resultText = 'Looking up player and skin…';
  renderResult();
  try {
    await lookUpPlayer(name);
    if (stale()) return;
    skinSearchName = name;
    resultText = '';
  } catch (error) {
    if (!stale()) resultText = niceErr(error);
  } finally {
    if (!stale()) {
      searching = '';
      button.disabled = false;
      renderResult();
    }
  }
}

function saveSkin() {
  const profile = skinProfileId();
  const name = skinSearchName;
  return once(saveKey(profile, name), async () => {
    try {
      const { saved } = await call('saveSkin', profile, name);
      // An equip or a save that the player chose after this one stands, and the profile keeps that.
      if (saved) toast(pick(`Skin from ${name} saved`, `Skin von ${name} gespeichert`), 'ok');
      else {
        toast(
          pick(
            `Skin from ${name} not saved: a skin you chose later stands`,
            `Skin von ${name} nicht gespeichert: ein später gewählter Skin gilt`,
          ),
        );
      }
    } catch (error) {
      toast(error.message, 'error');
    }
    renderSkinChanger();
  });
}

function clearSaved(row) {
  const profile = row?.dataset.profile;
  if (!profile) return;
  return once(clearKey(profile), async () => {
    try {
      await call('clearSkin', profile);
    } catch (error) {
      toast(error.message, 'error');
      return;
    }
    toast(pick('Saved skin removed', 'Gespeicherter Skin entfernt'), 'ok');
    renderSkinChanger();
  });
}

document.addEventListener('click', (event) => {
  if (!event.target.closest?.('#page-skinchanger')) return;
  if (event.target.closest('#skinSearch')) return searchPlayerSkin();
  if (event.target.closest('#skinSave')) return saveSkin();
  const clear = event.target.closest('#skinClear');
  if (clear) return clearSaved(clear.closest('[data-profile]'));
});
document.addEventListener('keydown', (event) => {
  if (event.key === 'Enter' && event.target.id === 'skinPlayer') searchPlayerSkin();
});
document.addEventListener('change', (event) => {
  if (event.target.id === 'skinProfile') renderSkinChanger();
});

registerLoader('skinchanger', renderSkinChanger);
registerRenderer(() => {
  if (currentPage === 'skinchanger') renderSkinChanger();
});

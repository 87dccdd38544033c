// The skin changer: find a Java player and keep their skin for one launcher profile, applied locally on direct
// starts.

import { niceErr } from '#shell/errors.js';
import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { registerLoader } from '#shell/navigation.js';
import { call } from '#shell/rpc.js';
import { registerRenderer } from '#shell/start.js';
import { currentPage, S } from '#shell/state.js';
import { $, icon, pick } from '#shell/util.js';
import { PLAYER_NAME } from './rules.js';
import { lookUpPlayer } from './skinlib.js';

let skinSearchName = '';
let resultText = 'Search for a player to preview their skin.';
let searching = false;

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
        <button class="btn accent" id="skinSave">Save for profile</button></div>`,
    );
  } else {
    render(
      area,
      html`<p class="sc-note" ${resultText.startsWith('Search') || resultText.startsWith('Looking') ? '' : 'data-no-i18n'}>${resultText}</p>`,
    );
  }
}

async function renderSaved() {
  const id = skinProfileId();
  const area = $('#skinSaved');
  try {
    const status = await call('skinStatus', id);
    if (id !== skinProfileId()) return;
    if (status?.player) {
      const name = profiles().find((p) => p.id === id)?.name ?? pick('profile', 'Profil');
      render(
        area,
        html`<div class="list-row sc-row" id="skinClearRow"><img src="${skinRoute(status.player)}" alt="" width="64" height="64" />
          <span class="sc-who"><b data-no-i18n>${status.player}</b><small data-no-i18n>${pick(`Saved for ${name}`, `Gespeichert für ${name}`)}</small></span>
          <button class="btn" id="skinClear">Remove</button></div>`,
      );
    } else {
      render(area, html`<p class="sc-note">No skin saved for this profile.</p>`);
    }
  } catch (error) {
    render(area, html`<p class="sc-note" data-no-i18n>${niceErr(error)}</p>`);
  }
}

export function renderSkinChanger() {
  if (!body()) return;
  frame();
  fillProfiles();
  renderResult();
  renderSaved();
}

export async function searchPlayerSkin() {
  const name = ($('#skinPlayer')?.value ?? '').trim();
  if (!PLAYER_NAME.test(name)) {
    toast(pick('Enter a valid Minecraft Java username', 'Gib einen gültigen Minecraft-Java-Namen ein'), 'error');
    return;
  }
  const button = $('#skinSearch');
  button.disabled = true;
  searching = true;
  resultText = 'Looking up player and skin…';
  renderResult();
  try {
    await lookUpPlayer(name);
    skinSearchName = name;
    resultText = '';
  } catch (error) {
    resultText = niceErr(error);
  } finally {
    searching = false;
    button.disabled = false;
    renderResult();
  }
}

document.addEventListener('click', async (event) => {
  if (!event.target.closest?.('#page-skinchanger')) return;
  if (event.target.closest('#skinSearch')) return searchPlayerSkin();
  if (event.target.closest('#skinSave')) {
    const name = skinSearchName;
    try {
      const { saved } = await call('saveSkin', skinProfileId(), name);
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
    return renderSkinChanger();
  }
  if (event.target.closest('#skinClear')) {
    await call('clearSkin', skinProfileId()).catch(() => {});
    renderSkinChanger();
    toast(pick('Saved skin removed', 'Gespeicherter Skin entfernt'), 'ok');
  }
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

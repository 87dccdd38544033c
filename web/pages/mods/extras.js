// The crash report dialog, the version history in the settings and the home scene picker.
import { modal, toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { go } from '#shell/navigation.js';
import { once } from '#shell/requests.js';
import { call, on } from '#shell/rpc.js';
import { actions, appliedFix, applyFix, refreshState } from '#shell/start.js';
import { S } from '#shell/state.js';
import { $, icon, pick, profile } from '#shell/util.js';
import { loaderName } from '../profiles/packs.js';
import { detailLines, sceneChoice } from './rules.js';

const TIMES = [
  ['auto', 'Follow my clock'],
  ['dusk', 'Dusk'],
  ['day', 'Day'],
  ['night', 'Night'],
  ['random', 'Surprise me'],
];
const WORLDS = [
  ['auto', 'Changing'],
  ['desert', 'Desert'],
  ['forest', 'Dark forest'],
  ['snowy', 'Snowy'],
  ['badlands', 'Badlands'],
  ['cherry', 'Cherry grove'],
];

// The core gives its reason in English; the one it knows is worded for the page's language too.
const reasonText = (reason) =>
  reason === 'Named in the Fabric error' ? pick(reason, 'In der Fabric-Fehlermeldung genannt') : (reason ?? '');

function suggestionRow(mod) {
  return html`<li class="list-row cr-mod" data-file="${mod.file}">
    <span><strong data-no-i18n>${mod.name ?? mod.file}</strong> <span class="muted" data-no-i18n>${reasonText(mod.reason)}</span></span>
    <span class="md-row-actions">
      <button class="btn" data-turnoff="${mod.file}">Turn off</button>
      <button class="btn" data-drop="${mod.file}">Remove</button>
    </span></li>`;
}

/** The dialog after a game ended badly: the cause, the suspected mods, and one main way back into the game. */
function crashReport(diagnostic, profileId) {
  if (!diagnostic) return;
  // A failure that a new sign-in mends goes straight to the sign-in.
  if (diagnostic.fix === 'login' && actions.signIn) return actions.signIn(null, pick(diagnostic.en, diagnostic.de));
  const id = profileId || S?.config?.selectedProfile || '';
  const p = profile(id);
  const mods = Array.isArray(diagnostic?.modSuggestions) ? diagnostic.modSuggestions : [];
  const lines = detailLines(diagnostic?.details);
  const memory = p?.memoryMb || S?.config?.memoryMb || 0;
  const fix = appliedFix(diagnostic);
  const main =
    diagnostic?.fix === 'login'
      ? html`<button class="btn accent" id="crMain" data-busy="crash:main" data-main="login">Fix now</button>`
      : fix
        ? html`<button class="btn accent" id="crMain" data-busy="crash:main" data-main="fix">Fix now</button>`
        : mods.length
          ? html`<button class="btn accent" id="crMain" data-busy="crash:main" data-main="mod" data-no-i18n>${pick(`Turn off ${mods[0].name ?? mods[0].file} & play`, `${mods[0].name ?? mods[0].file} ausschalten & spielen`)}</button>`
          : html`<button class="btn accent" id="crMain" data-busy="crash:main" data-main="play">Play again</button>`;
  modal(
    html`<h2 class="modal-title">Minecraft closed unexpectedly</h2>
      <p class="cr-profile"><strong data-no-i18n>${p?.name ?? id}</strong> - your worlds are safe.</p>
      <p class="modal-text">${pick(diagnostic?.en ?? '', diagnostic?.de || diagnostic?.en || '')}</p>
      ${mods.length ? html`<ul class="md-installed">${mods.map(suggestionRow)}</ul>` : ''}
      <p class="muted" data-no-i18n>Minecraft ${p?.mcVersion ?? ''} · ${p ? loaderName(p.loader) : ''} · ${(memory / 1024).toFixed(1)} GB</p>
      <pre class="code-box cr-details">${lines.map(
        ([kind, text]) => html`<span class="${kind}">${text}</span>\n`,
      )}</pre>
      <div class="modal-actions">
        <button class="btn" id="crCopy">${icon('list')}<span>Copy report</span></button>
        <button class="btn" id="crConsole">${icon('terminal')}<span>Open console</span></button>
        <button class="btn" data-close>Close</button>
        ${main}
      </div>`,
    (box, close) => {
      const turnOff = (file) => call('setModEnabled', id, file, '', false);
      box.addEventListener('click', async (event) => {
        const button = event.target.closest('[data-turnoff], [data-drop]');
        if (!button) return;
        button.disabled = true;
        try {
          if (button.dataset.turnoff) {
            await turnOff(button.dataset.turnoff);
            toast(pick('Mod turned off', 'Mod ausgeschaltet'), 'ok');
          } else {
            await call('removeMod', id, button.dataset.drop);
            toast(pick('Mod removed', 'Mod entfernt'), 'ok');
          }
          button.closest('.cr-mod')?.classList.add('done');
          await refreshState();
        } catch (error) {
          button.disabled = false;
          toast(error.message, 'error');
        }
      });
      box.querySelector('#crCopy').addEventListener('click', () =>
        navigator.clipboard
          .writeText(JSON.stringify(diagnostic, null, 2))
          .then(() => toast(pick('Report copied', 'Bericht kopiert'), 'ok'))
          .catch(() => toast(pick('Could not copy report', 'Bericht konnte nicht kopiert werden'), 'error')),
      );
      box.querySelector('#crConsole').addEventListener('click', () => {
        close();
        window.consoleProfile = id;
        go('console');
      });
      // Turning the mod off and starting again happen once per press.
      box.querySelector('#crMain').addEventListener('click', (event) => {
        const kind = event.currentTarget.dataset.main;
        once('crash:main', () => mainAction(kind));
      });
      const mainAction = async (kind) => {
        if (kind === 'login') {
          close();
          return actions.signIn?.();
        }
        // The fix changes what the next start does; the player starts it once they have read the outcome.
        if (kind === 'fix') {
          close();
          return applyFix(fix, id);
        }
        if (kind === 'mod') {
          try {
            await turnOff(mods[0].file);
            await refreshState();
          } catch (error) {
            return toast(error.message, 'error');
          }
        }
        close();
        actions.launch?.(id);
      };
    },
  );
}

let history = [];

async function loadHistory() {
  try {
    const answer = await fetch('whatsnew.json', { cache: 'no-store' });
    history = answer.ok ? await answer.json() : [];
  } catch {
    history = [];
  }
  versionHistory();
}

function versionHistory(update = S?.update) {
  const card = $('[data-card="Updates"] > .sx-body');
  if (!card) return;
  let box = card.querySelector('.vh-box');
  if (!box) {
    box = document.createElement('div');
    box.className = 'vh-box';
    card.append(box);
  }
  const entries = history;
  const ready = update?.state === 'ready';
  render(
    box,
    html`<h3 class="sx-sub">Version history</h3><ul class="vh-list">
      ${
        ready
          ? html`<li class="list-row"><strong data-no-i18n>${update.version ?? ''}</strong><span class="chip small">New</span>
          <span class="muted">${pick('ready', 'bereit')}</span><span>Downloaded - installs on the next start</span></li>`
          : ''
      }
      ${(Array.isArray(entries) ? entries : []).slice(0, 6).map((entry) => {
        const text = String(entry?.items?.[0]?.text || entry?.title || '').slice(0, 110);
        return html`<li class="list-row"><strong data-no-i18n>${entry?.version ?? ''}</strong>
          ${entry?.version === S?.version ? html`<span class="chip small">Current</span>` : ''}
          <span class="muted">${entry?.date ?? ''}</span><span data-no-i18n>${text}</span></li>`;
      })}</ul>`,
  );
}

function sceneCard() {
  const card = $('[data-card="Appearance"] > .sx-body');
  if (!card || card.querySelector('.sc-box')) return;
  const box = document.createElement('div');
  box.className = 'sc-box';
  card.append(box);
  const draw = () => {
    const time = sceneChoice(localStorage.getItem('mirn.sceneTime'), TIMES);
    const world = sceneChoice(localStorage.getItem('mirn.sceneBiome'), WORLDS);
    const choices = (key, list, chosen) =>
      html`<div class="segmented">${list.map(
        ([value, label]) =>
          html`<button class="seg ${value === chosen ? 'active' : ''}" data-scene="${key}" data-value="${value}">${label}</button>`,
      )}</div>`;
    render(
      box,
      html`<div class="field-row"><span>Home scene: time of day</span>${choices('mirn.sceneTime', TIMES, time)}</div>
        <div class="field-row"><span>Home scene: world</span>${choices('mirn.sceneBiome', WORLDS, world)}</div>`,
    );
  };
  box.addEventListener('click', (event) => {
    const button = event.target.closest('[data-scene]');
    if (!button) return;
    localStorage.setItem(button.dataset.scene, button.dataset.value);
    draw();
    window.MirnScene?.restart?.();
    if (button.dataset.scene === 'mirn.sceneTime') toast(pick('Home scene changed', 'Startszene geändert'), 'ok');
  });
  draw();
}

actions.diagnostic = crashReport;

// The settings page draws itself anew on every snapshot, so the two boxes come back after each of its drawings.
const settingsBody = $('#page-settings > .page-body');
if (settingsBody) {
  new MutationObserver(() => {
    if (!settingsBody.querySelector('.vh-box')) versionHistory();
    if (!settingsBody.querySelector('.sc-box')) sceneCard();
  }).observe(settingsBody, { childList: true, subtree: true });
}
document.addEventListener('pagechange', (event) => {
  if (event.detail === 'settings') loadHistory();
});
// Heard before the shell merges the event into the state, so the two are merged here as well.
on('update', (data) => {
  if ($('#page-settings.active')) versionHistory({ ...(S?.update ?? {}), ...(data ?? {}) });
});

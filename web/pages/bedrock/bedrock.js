// The Bedrock page: the two Store editions, their play buttons, and the published versions as information.

import { niceErr } from '#shell/errors.js';
import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { registerLoader } from '#shell/navigation.js';
import { latest, once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { emptyState, loadingState } from '#shell/states.js';
import { $, icon } from '#shell/util.js';
import { overlayCard, renderOverlay, wireOverlay } from './overlay.js';

const STORE = 'https://apps.microsoft.com/detail/';
const EDITIONS = [
  {
    key: 'release',
    title: 'Minecraft Bedrock',
    tag: 'Bedrock',
    status: 'bedrockVersion',
    play: 'bedrockPlay',
    product: '9nblggh2jhxj',
  },
  {
    key: 'preview',
    title: 'Bedrock Preview',
    tag: 'Preview',
    status: 'bedrockPreviewVersion',
    play: 'bedrockPreviewPlay',
    product: '9p5x4qvlc2xr',
  },
];
const KINDS = [
  ['release', 'Releases', 'Release'],
  ['beta', 'Beta', 'Beta'],
  ['preview', 'Preview', 'Preview'],
];
const SHOWN = 120;

let versions;
let bedrockFilter = 'release';
let listError = null;

const body = () => $('#page-bedrock > .page-body');

function editionCard(edition) {
  return html`<article class="card br-edition" data-edition="${edition.key}">
    <div class="br-banner" data-banner="${edition.key}" aria-hidden="true"><span class="br-tag">${edition.tag}</span></div>
    <div class="br-edition-body">
      <h2 class="section-title">${edition.title}</h2>
      <p class="br-status muted" id="${edition.status}">Checking…</p>
      <button class="btn" id="${edition.play}" data-busy="bedrock:${edition.key}" disabled>${icon('play')}<span>Play now</span></button>
    </div>
  </article>`;
}

function listMarkup() {
  if (listError) return emptyState({ name: 'alert', title: niceErr(listError), text: '' });
  if (versions === undefined) return loadingState();
  const label = Object.fromEntries(KINDS.map(([type, , one]) => [type, one]));
  const shown = (versions ?? []).filter((entry) => entry.type === bedrockFilter).slice(0, SHOWN);
  if (!shown.length) return emptyState({ name: 'layers', title: 'No versions', text: '' });
  return html`<ul class="br-versions">
    ${shown.map(
      (entry) =>
        html`<li class="card br-version"><strong data-no-i18n>${entry.version}</strong><span class="chip small" data-kind="${entry.type}">${label[entry.type]}</span></li>`,
    )}
  </ul>`;
}

function renderBedrockList() {
  const list = $('#bedrockList');
  if (!list) return;
  for (const button of document.querySelectorAll('[data-bedrock-filter]')) {
    const active = button.dataset.bedrockFilter === bedrockFilter;
    button.classList.toggle('active', active);
    button.setAttribute('aria-selected', active ? 'true' : 'false');
  }
  render(list, listMarkup());
}

function renderPage() {
  const root = body();
  if (!root || root.querySelector('.br')) return;
  render(
    root,
    html`<div class="br">
      <div class="br-editions">${EDITIONS.map(editionCard)}</div>
      ${overlayCard()}
      <section class="br-all">
        <h3 class="section-title">All versions</h3>
        <div class="segmented" role="tablist">
          ${KINDS.map(
            ([type, title]) => html`<button class="seg" role="tab" data-bedrock-filter="${type}">${title}</button>`,
          )}
        </div>
        <p class="br-note muted">${icon('info')}<span>Installing other Bedrock versions side by side comes in a later launcher update - right now the installed version starts.</span></p>
        <div id="bedrockList"></div>
      </section>
    </div>`,
  );
}

function showEdition(edition, version) {
  const status = $(`#${edition.status}`);
  const button = $(`#${edition.play}`);
  render(
    status,
    version ? html`<span>Installed:</span> <span data-no-i18n>${version}</span>` : html`<span>Not installed</span>`,
  );
  button.disabled = false;
  button.classList.toggle('play', Boolean(version));
  button.classList.toggle('accent', Boolean(version));
  button.dataset.fetch = version ? '' : 'true';
  render(button, version ? html`${icon('play')}<span>Play now</span>` : html`${icon('download')}<span>Get it</span>`);
}

async function loadEditions() {
  const stale = latest('bedrockInfo');
  try {
    const info = await call('bedrockInfo');
    if (stale()) return;
    showEdition(EDITIONS[0], info.installed ? info.version : '');
    showEdition(EDITIONS[1], info.previewInstalled ? info.previewVersion : '');
  } catch (error) {
    if (stale()) return;
    render($('#bedrockVersion'), html`<span class="br-error">${niceErr(error)}</span>`);
  }
}

async function loadVersions() {
  if (Array.isArray(versions)) return renderBedrockList();
  const stale = latest('bedrockVersions');
  listError = null;
  versions = undefined;
  renderBedrockList();
  try {
    const reply = await call('bedrockVersions');
    if (stale()) return;
    // Null is no list worth keeping: the next visit asks again.
    versions = reply ?? null;
  } catch (error) {
    if (stale()) return;
    listError = error;
    versions = null;
  }
  renderBedrockList();
  if (!Array.isArray(versions)) versions = undefined;
}

export function loadBedrock() {
  renderPage();
  renderOverlay();
  loadEditions();
  return loadVersions();
}

function play(button) {
  const edition = EDITIONS.find((e) => e.play === button.id);
  const fetch = button.dataset.fetch === 'true';
  once(`bedrock:${edition.key}`, () =>
    fetch
      ? call('openUrl', STORE + edition.product).catch(() => {})
      : call('launchBedrock', edition.key === 'preview').catch((error) => toast(error.message, 'error')),
  );
}

function wire() {
  const page = $('#page-bedrock');
  if (page) wireOverlay(page);
  page?.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    if (button.dataset.bedrockFilter) {
      bedrockFilter = button.dataset.bedrockFilter;
      renderBedrockList();
    } else if (button.id === 'bedrockPlay' || button.id === 'bedrockPreviewPlay') play(button);
    else if (button.id === 'bedrockRefresh') {
      versions = undefined;
      loadBedrock();
    }
  });
}

wire();
registerLoader('bedrock', loadBedrock);

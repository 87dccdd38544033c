// The profile list and the new-pack wizard.
import { modal, toast } from '#shell/feedback.js';
import { cssUrl, html, render } from '#shell/html.js';
import { registerLoader } from '#shell/navigation.js';
import { once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { actions, registerRenderer, renderAll } from '#shell/start.js';
import { currentPage, S, setSnapshot } from '#shell/state.js';
import { emptyState } from '#shell/states.js';
import { $, icon, pick } from '#shell/util.js';
import {
  artOf,
  clientVersions,
  isClientPack,
  LOADER_NAMES,
  lastPlayedLabel,
  loaderName,
  loadVersionArt,
  versionArtLoaded,
} from './packs.js';

let profileTab = 'java';
let profileSearch = '';

const body = () => $('#page-profiles > .page-body');

/** Stores a reply that is the snapshot, then redraws every page from it. */
export function takeState(reply) {
  if (reply && typeof reply === 'object' && reply.config) {
    setSnapshot(reply);
    renderAll();
  }
  return reply;
}

function card(p) {
  const kind = p.locked ? ' · Mirn' : p.imported ? ' · Modpack' : '';
  const tag = isClientPack(p) ? (p.vanilla ? 'Vanilla' : p.locked ? '' : 'Mirn') : '';
  return html`<article class="pf-card" data-id="${p.id}">
    <div class="pf-art" data-art="${artOf(p.mcVersion, true)}"></div>
    <button class="pf-pin ${p.pinned ? 'on' : ''}" data-pin="${p.id}" data-busy="pin:${p.id}" aria-pressed="${p.pinned ? 'true' : 'false'}"
      aria-label="${p.pinned ? 'Unpin' : 'Pin'}" data-tip="${p.pinned ? 'Unpin' : 'Pin'}">${icon('star')}</button>
    <div class="pf-info">
      <h3 class="pf-name" data-no-i18n>${p.name}</h3>
      <p class="pf-meta">${loaderName(p.loader)} ${p.mcVersion}${kind}${tag ? html` <span class="chip small">${tag}</span>` : ''}</p>
      <p class="pf-played muted">${lastPlayedLabel(p)}</p>
    </div>
    <div class="pf-actions">
      <button class="btn accent play" data-launch="${p.id}">${icon('play')}<span>Play now</span></button>
      <button class="btn" data-editpack="${p.id}">${icon('box')}<span>Edit pack</span></button>
      <button class="btn icon-only" data-export="${p.id}" aria-label="Export" data-tip="Export">${icon('download')}</button>
      <button class="btn icon-only" data-psettings="${p.id}" aria-label="Profile settings" data-tip="Profile settings">${icon('gear')}</button>
    </div>
  </article>`;
}

/**
 * Paints the pictures through a custom property: markup may not carry styles. A remote picture gets one of ours
 * beneath it, which shows while it loads and when it cannot load (offline, a refused certificate).
 */
export function paintArt(root) {
  for (const el of root?.querySelectorAll('[data-art]') ?? []) {
    const art = el.dataset.art;
    el.style.setProperty('--art', /^https:/.test(art) ? `${cssUrl(art)}, url("version-vanilla.jpg")` : cssUrl(art));
  }
}

// This handler outlives every draw, so the pin is read from what is stored at the press, not from the first draw.
function togglePin(id) {
  once(`pin:${id}`, async () => {
    const p = S?.config?.profiles?.find((x) => x.id === id);
    if (!p) return;
    try {
      takeState(await call('pinProfile', id, !p.pinned));
    } catch (error) {
      toast(error.message, 'error');
    }
  });
}

export function renderProfiles() {
  const root = body();
  if (!root || !S) return;
  const profiles = S.config?.profiles ?? [];
  const pinned = profiles.filter((p) => p.pinned);
  if (!root.querySelector('.pf-head')) {
    render(
      root,
      html`<div class="pf-head">
          <div class="segmented" role="tablist">
            <button class="seg" role="tab" data-ptab="java">${icon('grid')}<span>Java</span><span class="count" id="pfCount"></span></button>
            <button class="seg" role="tab" data-ptab="pinned">${icon('star')}<span>Pinned</span><span class="count" id="pfPinned"></span></button>
            <button class="seg" role="tab" data-ptab="bedrock">${icon('layers')}<span>Bedrock</span></button>
          </div>
          <label class="pf-search">${icon('search')}<input id="profileSearch" class="input" type="search" placeholder="Search profiles" /></label>
          <button class="btn" id="pfImport" data-pack-import="">${icon('folder')}<span>Import a pack</span></button>
          <button class="btn accent" id="newProfile">${icon('plus')}<span>New profile</span></button>
        </div>
        <div class="pf-grid" id="pfGrid"></div>`,
    );
    root.querySelector('#profileSearch').addEventListener('input', (event) => {
      profileSearch = event.target.value;
      renderProfiles();
    });
    root.querySelector('#newProfile').addEventListener('click', () => newProfile());
    root.addEventListener('click', (event) => {
      const tab = event.target.closest('[data-ptab]');
      if (tab) {
        profileTab = tab.dataset.ptab;
        renderProfiles();
      }
      const pin = event.target.closest('[data-pin]');
      if (pin) togglePin(pin.dataset.pin);
    });
  }
  root.querySelector('#pfCount').textContent = String(profiles.length);
  root.querySelector('#pfPinned').textContent = String(pinned.length);
  for (const tab of root.querySelectorAll('[data-ptab]')) {
    tab.classList.toggle('active', tab.dataset.ptab === profileTab);
    tab.setAttribute('aria-selected', String(tab.dataset.ptab === profileTab));
  }
  const grid = root.querySelector('#pfGrid');
  if (profileTab === 'bedrock') {
    render(
      grid,
      emptyState({
        name: 'layers',
        title: 'Minecraft Bedrock',
        text: pick('The Bedrock edition has its own versions.', 'Die Bedrock Edition hat eigene Versionen.'),
        action: html`<button class="btn" data-goto="bedrock">${icon('arrow')}<span>Open Bedrock</span></button>`,
      }),
    );
    return;
  }
  const needle = profileSearch.trim().toLowerCase();
  const shown = (profileTab === 'pinned' ? pinned : profiles).filter((p) =>
    String(p.name).toLowerCase().includes(needle),
  );
  const focused = document.activeElement?.closest?.('[data-id]')?.dataset.id;
  render(
    grid,
    shown.length
      ? html`${shown.map(card)}`
      : emptyState({
          name: profileTab === 'pinned' ? 'star' : 'search',
          title: profileTab === 'pinned' ? 'Pin a profile with the star' : 'No profile found',
        }),
  );
  paintArt(grid);
  if (focused) grid.querySelector(`[data-id="${CSS.escape(focused)}"] [data-pin]`)?.focus();
  if (!versionArtLoaded()) loadVersionArt().then(() => currentPage === 'profiles' && renderProfiles());
}

// The wizard: with or without the client, then the version, then the loader and the name.

let versionList = null;

function loadVersions() {
  versionList ??= call('mcVersions').then(
    (reply) => (Array.isArray(reply) ? reply : []),
    (error) => {
      versionList = null;
      throw error;
    },
  );
  return versionList;
}

const versionId = (v) => (typeof v === 'string' ? v : v?.id);
const versionKind = (v) =>
  ({ release: 'Release', snapshot: 'Snapshot', old_beta: 'Beta', old_alpha: 'Alpha' })[v?.type] ?? 'Release';

let wizards = 0;

export function newProfile() {
  const w = {
    step: 1,
    client: true,
    version: clientVersions()[0] ?? '',
    loader: 'fabric',
    name: '',
    typed: false,
    filters: { release: true, snapshot: false, old: false },
    search: '',
    limit: 24,
    versions: null,
    loaders: null,
    loaderAsk: 0,
  };
  const defaultName = () =>
    w.client ? `Mirn ${w.version}` : w.loader === 'vanilla' ? w.version : `${loaderName(w.loader)} ${w.version}`;

  const usable = (row) => row.available && (!w.client || row.id === 'fabric');
  const loaderRows = () => {
    const rows =
      w.loaders ??
      Object.entries(LOADER_NAMES).map(([id, name]) => ({ id, name, available: id === 'vanilla' || id === 'fabric' }));
    return w.client ? rows.filter((r) => r.id !== 'vanilla') : rows;
  };

  function askLoaders() {
    const ask = ++w.loaderAsk;
    w.loaders = 'checking';
    call('packLoaders', w.version)
      .then((reply) => (Array.isArray(reply) ? reply : null))
      .catch(() => null)
      .then((rows) => {
        if (ask !== w.loaderAsk) return;
        w.loaders = rows;
        const choice = loaderRows().find((r) => r.id === w.loader && usable(r));
        if (!choice)
          w.loader =
            loaderRows().find((r) => r.id === 'fabric' && usable(r))?.id ?? loaderRows().find(usable)?.id ?? 'fabric';
        draw();
      });
  }

  function shownVersions() {
    if (w.client) {
      const order = (w.versions ?? []).map(versionId);
      const pos = (v) => (order.includes(v) ? order.indexOf(v) : Number.MAX_SAFE_INTEGER);
      return clientVersions()
        .slice()
        .sort((a, b) => pos(a) - pos(b))
        .map((id) => ({ id, type: 'release' }));
    }
    const f = w.filters;
    const needle = w.search.trim().toLowerCase();
    return (w.versions ?? []).filter((v) => {
      const type = v?.type ?? 'release';
      const on = type === 'release' ? f.release : type === 'snapshot' ? f.snapshot : f.old;
      return on && String(versionId(v)).toLowerCase().includes(needle);
    });
  }

  let box = null;
  const creating = `createPack:${++wizards}`;
  const stepDots = () =>
    html`<ol class="wz-steps">${[1, 2, 3].map((n) => html`<li class="${n === w.step ? 'on' : n < w.step ? 'done' : ''}">${n}</li>`)}</ol>`;

  function stepOne() {
    return html`<h2 class="modal-title">Add the Mirn Client?</h2>
      <div class="wz-tiles">
        <button class="wz-tile ${w.client ? 'active' : ''}" data-client="1">${icon('star')}<b>With the Mirn Client</b>
          <span class="muted">Recommended</span></button>
        <button class="wz-tile ${w.client ? '' : 'active'}" data-client="0">${icon('box')}<b>Without</b>
          <span class="muted">Any version and loader</span></button>
      </div>
      <div class="modal-actions"><button class="btn" data-close>Cancel</button>
        <button class="btn accent" data-next>${icon('arrow')}<span>Next</span></button></div>`;
  }

  function stepTwo() {
    const all = shownVersions();
    const chosen = all.find((v) => versionId(v) === w.version) ?? { id: w.version };
    return html`<h2 class="modal-title">Version</h2>
      <div class="wz-version" data-art="${artOf(w.version)}"><b data-no-i18n>${w.version || '–'}</b>
        <span>${chosen.title ?? versionKind(chosen)}${chosen.releaseTime ? ` · ${String(chosen.releaseTime).slice(0, 10)}` : ''}</span></div>
      ${
        w.client
          ? html`<p class="muted wz-note">Only Minecraft versions supported by the Mirn Client are shown.</p>`
          : html`<div class="wz-filters">
              <label class="chip"><input type="checkbox" data-filter="release" ${w.filters.release ? 'checked' : ''} />Releases</label>
              <label class="chip"><input type="checkbox" data-filter="snapshot" ${w.filters.snapshot ? 'checked' : ''} />Snapshots</label>
              <label class="chip"><input type="checkbox" data-filter="old" ${w.filters.old ? 'checked' : ''} />Beta &amp; Alpha</label>
              <input class="input" id="wzSearch" type="search" placeholder="Search versions" value="${w.search}" />
            </div>`
      }
      <div class="wz-list" role="listbox">
        ${
          w.versions === null && !w.client
            ? html`<p class="muted">Loading…</p>`
            : all.length
              ? all.slice(0, w.limit).map(
                  (v) => html`<button class="list-row ${versionId(v) === w.version ? 'active' : ''}" role="option"
                  aria-selected="${versionId(v) === w.version ? 'true' : 'false'}" data-version="${versionId(v)}"><span data-no-i18n>${versionId(v)}</span><span class="muted">${versionKind(v)}</span></button>`,
                )
              : html`<p class="muted">No versions</p>`
        }
      </div>
      ${all.length > w.limit ? html`<button class="btn" data-more>Show more (${all.length - w.limit})</button>` : ''}
      <div class="modal-actions"><button class="btn" data-back>Back</button>
        <button class="btn accent" data-next ${w.version ? '' : 'disabled'}>${icon('arrow')}<span>Next</span></button></div>`;
  }

  function stepThree() {
    const rows = loaderRows();
    const checking = w.loaders === 'checking';
    return html`<h2 class="modal-title">Loader and name</h2>
      <div class="wz-loaders" data-busy="${creating}">
        ${rows.map((r) => {
          const ok = !checking && usable(r);
          const reason = checking
            ? pick('Checking…', 'Wird geprüft…')
            : ok
              ? (r.version ?? '')
              : w.client && r.id !== 'fabric'
                ? pick(
                    `The Mirn Client is not yet available for ${r.name} on ${w.version}`,
                    `Der Mirn Client ist für ${r.name} auf ${w.version} noch nicht verfügbar`,
                  )
                : pick(
                    `${r.name} is not available for Minecraft ${w.version}`,
                    `${r.name} ist für Minecraft ${w.version} nicht verfügbar`,
                  );
          return html`<button class="list-row ${w.loader === r.id ? 'active' : ''}" data-loader="${r.id}" ${ok ? '' : 'disabled'}>
            <b>${loaderName(r.id)}</b><span class="muted" data-no-i18n>${reason}</span></button>`;
        })}
      </div>
      <label class="field-row"><span>Name</span>
        <input class="input" id="wzName" maxlength="32" value="${w.typed ? w.name : defaultName()}" data-busy="${creating}" data-no-i18n /></label>
      <p class="wz-error error-text" id="wzError" role="alert"></p>
      <div class="modal-actions"><button class="btn" data-back data-busy="${creating}">Back</button>
        <button class="btn accent" data-create data-busy="${creating}" ${checking ? 'disabled' : ''}>${icon('plus')}<span>Create</span></button></div>`;
  }

  function draw() {
    if (!box?.isConnected) return;
    const markup = w.step === 1 ? stepOne() : w.step === 2 ? stepTwo() : stepThree();
    render(box.querySelector('.wz'), html`${stepDots()}${markup}`);
    paintArt(box);
    const focus = box.querySelector('#wzName') ?? box.querySelector('.list-row.active, .wz-tile.active');
    focus?.focus();
  }

  // One pack per press: the button, the name's Enter and the loader choices are busy until the reply.
  function create() {
    return once(creating, async () => {
      const name = (box.querySelector('#wzName').value.trim() || defaultName()).slice(0, 32);
      const { version, loader } = w;
      const plain = !(w.client && loader === 'fabric' && clientVersions().includes(version));
      box.querySelector('#wzError').textContent = '';
      try {
        takeState(await call('createPack', name, version, loader, plain));
        close();
        toast(pick('Pack created', 'Pack erstellt'), 'ok');
      } catch (error) {
        box.querySelector('#wzError').textContent = error.message;
      }
    });
  }

  function enterStep(step) {
    w.step = step;
    if (step === 2 && w.versions === null) {
      loadVersions().then(
        (list) => {
          w.versions = list;
          draw();
        },
        (error) => {
          w.versions = [];
          if (!w.client) toast(pick(`Version list: ${error.message}`, `Versionsliste: ${error.message}`), 'error');
          draw();
        },
      );
    }
    if (step === 3) askLoaders();
    draw();
  }

  const close = modal(html`<div class="wz"></div>`, (element) => {
    box = element;
    box.classList.add('wizard');
    box.addEventListener('click', (event) => {
      const t = event.target.closest('button');
      if (!t || t.disabled) return;
      if (t.dataset.client !== undefined) {
        w.client = t.dataset.client === '1';
        if (w.client) {
          w.loader = 'fabric';
          w.version = clientVersions()[0] ?? '';
        }
        draw();
      } else if (t.dataset.version) {
        w.version = t.dataset.version;
        draw();
      } else if (t.dataset.loader) {
        w.loader = t.dataset.loader;
        draw();
      } else if (t.hasAttribute('data-more')) {
        w.limit += 48;
        draw();
      } else if (t.hasAttribute('data-next')) enterStep(w.step + 1);
      else if (t.hasAttribute('data-back')) enterStep(w.step - 1);
      else if (t.hasAttribute('data-create')) create();
    });
    box.addEventListener('change', (event) => {
      const key = event.target.dataset?.filter;
      if (!key) return;
      w.filters[key] = event.target.checked;
      if (!w.filters.release && !w.filters.snapshot && !w.filters.old) w.filters.release = true;
      draw();
    });
    box.addEventListener('input', (event) => {
      if (event.target.id === 'wzSearch') {
        w.search = event.target.value;
        const at = event.target.selectionStart;
        draw();
        const field = box.querySelector('#wzSearch');
        field.focus();
        field.setSelectionRange(at, at);
      } else if (event.target.id === 'wzName') {
        w.typed = true;
        w.name = event.target.value;
      }
    });
    box.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' && event.target.id === 'wzName') create();
    });
  });
  draw();
}

// The final look keys on `bnew`; every page but the home fades in when shown.
document.body.classList.add('bnew');
document.addEventListener('pagechange', ({ detail }) => {
  const section = document.getElementById(`page-${detail}`);
  for (const el of document.querySelectorAll('main#main > .page.bp-in')) el.classList.remove('bp-in');
  if (section && detail !== 'home') section.classList.add('bp-in');
});

registerLoader('profiles', renderProfiles);
registerRenderer(() => currentPage === 'profiles' && renderProfiles());
document.addEventListener('gamechange', () => currentPage === 'profiles' && renderProfiles());
actions.newProfile = newProfile;

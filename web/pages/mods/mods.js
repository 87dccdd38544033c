// The Mods page: Modrinth search with filters, installs into a chosen profile, its jars and its performance mods.
import { modal, toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { registerLoader } from '#shell/navigation.js';
import { inTurn, isBusy, latest, once } from '#shell/requests.js';
import { call, quietly } from '#shell/rpc.js';
import { refreshState, registerRenderer, renderAll } from '#shell/start.js';
import { currentPage, S, setSnapshot } from '#shell/state.js';
import { emptyState, errorState, loadingState } from '#shell/states.js';
import { $, fmtNum, icon, packLogo, pick, profile } from '#shell/util.js';
import {
  CATEGORIES,
  categoryLabel,
  GAME_VERSIONS,
  isInstalled,
  LOADERS,
  lastPage,
  loadersFor,
  PAGE_SIZES,
  SEARCH_HINTS,
  SORTS,
} from './rules.js';

export const modState = {
  kind: 'mod',
  query: '',
  sort: 'relevance',
  offset: 0,
  limit: 20,
  total: 0,
  profile: '',
  versions: ['1.21.11'],
  loaders: [],
  categories: [],
  autoFor: '',
  started: false,
};
let modHave = { profile: '', stale: true, mod: new Set(), resourcepack: new Set(), shader: new Set() };
let requestCounter = 0;
let typing = 0;
let armed = null;
let installed = [];
// The profile whose jars `installed` lists; another profile's list is not drawn under the chosen one.
let installedFor = '';
let hits = [];
// The performance mods switched and not yet answered, by profile and mod: a redraw meanwhile shows the switch as set.
const switching = new Map();

const body = () => $('#page-mods > .page-body');
const chosen = () => profile(modState.profile) ?? profile(S?.config?.selectedProfile);
const isVanilla = (p) =>
  String(p?.loader ?? '')
    .trim()
    .toLowerCase() === 'vanilla';
/** Whether the profile's game is starting or running, from the last game state the page heard of. */
const gameRuns = (id) => {
  const games = (window.gameState ?? S?.game)?.games ?? [];
  return games.some((game) => game.profile === id && game.state && game.state !== 'idle');
};

/** Fits the filters to the profile's game version and loader. */
function fitFilters(p, force = false) {
  if (!p || (!force && modState.autoFor === p.id)) return;
  modState.autoFor = p.id;
  if (p.mcVersion) modState.versions = [p.mcVersion];
  modState.loaders = loadersFor(p.loader);
  modState.offset = 0;
  modHave.stale = true;
}

function layout() {
  render(
    body(),
    html`<div class="md-layout">
      <aside class="md-filters card" id="mdFilters"></aside>
      <div class="md-main">
        <div class="md-tabs segmented" role="tablist">
          ${['mod', 'modpack', 'resourcepack', 'shader'].map(
            (kind) =>
              html`<button class="seg" role="tab" data-kind="${kind}">${
                { mod: 'Mods', modpack: 'Modpacks', resourcepack: 'Resource packs', shader: 'Shaders' }[kind]
              }</button>`,
          )}
        </div>
        <div class="md-bar">
          <label class="md-search">${icon('search')}<input class="input" id="mdQuery" type="search" /></label>
          <select class="select" id="mdSort" aria-label="Sort">
            ${SORTS.map(([value, label]) => html`<option value="${value}">${label}</option>`)}
          </select>
          <select class="select" id="mdLimit" aria-label="Results per page">
            ${PAGE_SIZES.map((size) => html`<option value="${size}">${size}</option>`)}
          </select>
        </div>
        <p class="md-total muted" id="mdTotal"></p>
        <div class="md-results" id="mdResults"></div>
        <div class="md-pager" id="mdPager">
          <button class="btn icon-only" data-page="first" aria-label="First page">«</button>
          <button class="btn icon-only" data-page="prev" aria-label="Previous page">‹</button>
          <span id="mdPageInfo" class="muted"></span>
          <button class="btn icon-only" data-page="next" aria-label="Next page">›</button>
          <button class="btn icon-only" data-page="last" aria-label="Last page">»</button>
        </div>
      </div>
      <aside class="md-side">
        <section class="card">
          <h2 class="section-title">${icon('rocket')}<span>Performance mods</span></h2>
          <div id="mdOptional"></div>
        </section>
        <section class="card">
          <h2 class="section-title">${icon('package')}<span>Installed</span><span class="count" id="mdInstalledCount"></span>
            <button class="btn icon-only md-folder" id="mdFolder" aria-label="Open the mods folder" data-tip="Open the mods folder">${icon('folder')}</button>
          </h2>
          <div id="mdInstalled"></div>
        </section>
      </aside>
    </div>`,
  );
  const root = body();
  root.querySelector('#mdQuery').addEventListener('input', (event) => {
    modState.query = event.target.value;
    clearTimeout(typing);
    typing = setTimeout(() => {
      modState.offset = 0;
      search();
    }, 300);
  });
  root.querySelector('#mdSort').addEventListener('change', (event) => {
    modState.sort = event.target.value;
    modState.offset = 0;
    search();
  });
  root.querySelector('#mdLimit').addEventListener('change', (event) => {
    modState.limit = Number(event.target.value);
    modState.offset = 0;
    search();
  });
  root.querySelector('#mdFolder').addEventListener('click', () => quietly('openFolder', chosen()?.id ?? '', 'mods'));
  root.addEventListener('click', onClick);
  root.addEventListener('change', onChange);
}

function drawTabs() {
  const root = body();
  for (const tab of root.querySelectorAll('[data-kind]')) {
    tab.classList.toggle('active', tab.dataset.kind === modState.kind);
    tab.setAttribute('aria-selected', String(tab.dataset.kind === modState.kind));
  }
  const field = root.querySelector('#mdQuery');
  field.placeholder = SEARCH_HINTS[modState.kind];
  if (field.value !== modState.query) field.value = modState.query;
  root.querySelector('#mdSort').value = modState.sort;
  root.querySelector('#mdLimit').value = String(modState.limit);
}

function checks(group, values, chosenValues, label = (value) => value) {
  return values.map(
    (value) => html`<label class="md-check"><input type="checkbox" data-filter="${group}" value="${value}"
      ${chosenValues.includes(value) ? 'checked' : ''} /><span>${label(value)}</span></label>`,
  );
}

const defaultVersion = () => chosen()?.mcVersion || S?.mcVersion || '1.21.11';
const sameList = (a, b) => a.length === b.length && a.every((value) => b.includes(value));
const resetButton = (group) => html`<button class="btn md-reset" data-reset="${group}">Reset</button>`;

// Only a group that differs from where Reset would take it offers Reset.
function syncResets() {
  for (const button of body().querySelectorAll('[data-reset]')) {
    const group = button.dataset.reset;
    button.hidden = group === 'versions' ? sameList(modState.versions, [defaultVersion()]) : !modState[group].length;
  }
}

function drawFilters() {
  const p = chosen();
  const profiles = S?.config?.profiles ?? [];
  const versions = [...new Set([...modState.versions, ...GAME_VERSIONS])];
  const showLoaders = modState.kind === 'mod' || modState.kind === 'modpack';
  render(
    body().querySelector('#mdFilters'),
    html`<label class="md-field"><span class="muted">Install into</span>
        <select class="select" id="mdProfile">${profiles.map(
          (item) => html`<option value="${item.id}" ${item.id === p?.id ? 'selected' : ''}>${item.name}</option>`,
        )}</select></label>
      <div class="md-group"><h3><span>Game version</span>${resetButton('versions')}</h3>
        ${checks('versions', versions, modState.versions)}</div>
      ${
        showLoaders
          ? html`<div class="md-group"><h3><span>Loader</span>${resetButton('loaders')}</h3>
            ${checks('loaders', Object.keys(LOADERS), modState.loaders, (value) => LOADERS[value])}</div>`
          : ''
      }
      <div class="md-group"><h3><span>Categories</span>${resetButton('categories')}</h3>
        ${checks('categories', CATEGORIES[modState.kind], modState.categories, categoryLabel)}</div>`,
  );
  syncResets();
}

function drawOptional() {
  const p = chosen();
  const box = body().querySelector('#mdOptional');
  if (!p) return render(box, emptyState({ name: 'user', title: 'No profile' }));
  const optional = new Set(p.optional ?? []);
  const on = (slug) => switching.get(`${p.id}:${slug}`) ?? optional.has(slug);
  render(
    box,
    html`${(S.optionalMods ?? []).map(
      (mod) => html`<label class="switch-row" data-tip="${mod.description}"><span>${mod.name}</span>
        <input type="checkbox" class="switch" data-optional="${mod.slug}" ${on(mod.slug) ? 'checked' : ''}
          ${isVanilla(p) ? 'disabled' : ''} /></label>`,
    )}`,
  );
}

/** The jars of the chosen profile; a reply for a profile chosen before, or for an older request, is dropped. */
async function loadInstalled() {
  const p = chosen();
  if (!p) return;
  const stale = latest('installedMods');
  let list;
  try {
    list = (await call('installedMods', p.id)) ?? [];
  } catch {
    list = [];
  }
  if (stale() || chosen()?.id !== p.id) return;
  installed = list;
  installedFor = p.id;
  drawInstalled();
}

function drawInstalled() {
  const box = body()?.querySelector('#mdInstalled');
  if (!box) return;
  const id = chosen()?.id ?? '';
  if (installedFor !== id) {
    body().querySelector('#mdInstalledCount').textContent = '';
    return render(box, loadingState());
  }
  body().querySelector('#mdInstalledCount').textContent = `(${installed.length})`;
  const required = new Set(S?.requiredMods ?? []);
  render(
    box,
    installed.length
      ? html`<ul class="md-installed">${installed.map((row) => {
          const needed = row.slug === 'quarlix-client' || required.has(row.slug);
          const actions = needed
            ? html`<span class="chip small" data-tip="${
                row.slug === 'quarlix-client' ? 'The Mirn Client itself' : 'The Mirn Client needs this mod'
              }">needed</span>`
            : html`${
                row.managed && row.slug
                  ? html`<button class="btn icon-only" data-update="${row.slug}" data-busy="${updateKey(id, row.slug)}" aria-label="Update" data-tip="Update to the newest compatible version">${icon('refresh')}</button>`
                  : ''
              }<button class="btn icon-only md-remove" data-remove="${row.file}" data-busy="${removeKey(id, row.file)}" aria-label="Remove this mod" data-tip="Remove this mod">${icon('trash')}</button>`;
          return html`<li class="list-row"><span class="md-file" data-no-i18n data-tip="${row.file}">${row.file}</span><span class="md-row-actions">${actions}</span></li>`;
        })}</ul>`
      : html`<p class="empty-line">${icon('package')}<span>Nothing yet - mods are installed on the first start.</span></p>`,
  );
}

const installKey = (id, kind, slug) => `mods:install:${id}:${kind}:${slug}`;
const updateKey = (id, slug) => `mods:update:${id}:${slug}`;
const removeKey = (id, file) => `mods:remove:${id}:${file}`;

function hitRow(hit) {
  const p = chosen();
  const have = isInstalled(modHave, modState.kind, hit.slug);
  let action;
  if (modState.kind === 'modpack') {
    action = html`<button class="btn" data-view="${hit.slug}">${icon('external')}<span>View</span></button>`;
  } else if (modState.kind === 'mod' && isVanilla(p)) {
    action = html`<button class="btn" disabled data-tip="This profile has no mod loader">No mod loader</button>`;
  } else if (have) {
    action = html`<button class="btn" disabled>${icon('check')}<span>Installed</span></button>`;
  } else if (p && isBusy(installKey(p.id, modState.kind, hit.slug))) {
    action = html`<button class="btn accent" data-install="${hit.slug}" data-busy="${installKey(p.id, modState.kind, hit.slug)}"><span>Installing…</span></button>`;
  } else {
    action = html`<button class="btn accent" data-install="${hit.slug}" ${p ? html`data-busy="${installKey(p.id, modState.kind, hit.slug)}"` : ''}>${icon('download')}<span>Install</span></button>`;
  }
  return html`<article class="md-hit" data-slug="${hit.slug}">
    <img class="md-icon" alt="" src="${hit.icon_url || packLogo()}" data-fallback="${packLogo()}" />
    <div class="md-hit-text">
      <h3 data-no-i18n>${hit.title}</h3>
      <p class="muted" data-no-i18n>${pick(`by ${hit.author}`, `von ${hit.author}`)}</p>
      <p class="md-desc" data-no-i18n>${hit.description}</p>
      <p class="md-tags">${(hit.categories ?? []).slice(0, 4).map((tag) => html`<span class="chip small">${categoryLabel(tag)}</span>`)}</p>
    </div>
    <div class="md-hit-side">
      <span class="muted">${icon('download')} ${fmtNum(hit.downloads ?? 0)}</span>
      <span class="muted">${icon('heart')} ${fmtNum(hit.follows ?? 0)} likes</span>
      <span class="muted">${String(hit.date_modified ?? '').slice(0, 10)}</span>
      ${action}
    </div>
  </article>`;
}

function drawResults() {
  const root = body();
  const list = root.querySelector('#mdResults');
  render(
    list,
    hits.length
      ? html`${hits.map(hitRow)}`
      : emptyState({ name: 'search', title: pick('Nothing found', 'Nichts gefunden') }),
  );
  for (const image of list.querySelectorAll('img[data-fallback]')) {
    image.addEventListener('error', () => {
      if (image.getAttribute('src') !== image.dataset.fallback) image.src = image.dataset.fallback;
    });
  }
  const total = new Intl.NumberFormat('de-CH').format(modState.total);
  const one = modState.total === 1;
  root.querySelector('#mdTotal').textContent = pick(
    `${total} ${one ? 'result' : 'results'}`,
    `${total} ${one ? 'Ergebnis' : 'Ergebnisse'}`,
  );
  const pages = lastPage(modState.total, modState.limit) + 1;
  root.querySelector('#mdPageInfo').textContent = `${Math.floor(modState.offset / modState.limit) + 1} / ${pages}`;
}

/** One search; a reply older than the newest request is dropped. */
export async function search() {
  const root = body();
  if (!root?.querySelector('#mdResults')) return;
  modState.started = true;
  const mine = ++requestCounter;
  const p = chosen();
  const filter = {
    query: modState.query,
    kind: modState.kind,
    sort: modState.sort,
    offset: modState.offset,
    limit: modState.limit,
    versions: modState.versions,
    // The loader filter is offered for mods and modpacks only; shader packs name their own loaders (Iris, OptiFine).
    loaders: modState.kind === 'mod' || modState.kind === 'modpack' ? modState.loaders : [],
    categories: modState.categories,
  };
  if (!hits.length) render(root.querySelector('#mdResults'), loadingState());
  const wanted = [call('searchMods', filter)];
  if (p && (modHave.stale || modHave.profile !== p.id)) wanted.push(call('installedProjects', p.id));
  try {
    const [answer, have] = await Promise.all(wanted);
    if (mine !== requestCounter) return;
    if (have) {
      modHave = {
        profile: p.id,
        stale: false,
        mod: new Set(have.mod ?? []),
        resourcepack: new Set(have.resourcepack ?? []),
        shader: new Set(have.shader ?? []),
      };
    }
    hits = answer?.hits ?? [];
    modState.total = Number(answer?.total_hits ?? 0);
    drawResults();
  } catch (error) {
    if (mine !== requestCounter) return;
    hits = [];
    render(root.querySelector('#mdResults'), errorState(error.message));
  }
}

function move(where) {
  const last = lastPage(modState.total, modState.limit) * modState.limit;
  const next = {
    first: 0,
    prev: Math.max(0, modState.offset - modState.limit),
    next: modState.offset + modState.limit < modState.total ? modState.offset + modState.limit : modState.offset,
    last,
  }[where];
  if (next === modState.offset) return;
  modState.offset = next;
  search();
}

function arm(button) {
  if (armed && armed !== button) disarm();
  armed = button;
  button.classList.add('armed');
  button.dataset.armedText = button.textContent;
  render(button, html`<span>Remove?</span>`);
  button.armTimer = setTimeout(disarm, 3000);
}

function disarm() {
  if (!armed) return;
  clearTimeout(armed.armTimer);
  armed.classList.remove('armed');
  render(armed, icon('trash'));
  armed = null;
}

async function onClick(event) {
  const target = event.target;
  const tab = target.closest('[data-kind]');
  if (tab) {
    modState.kind = tab.dataset.kind;
    modState.categories = [];
    modState.offset = 0;
    hits = [];
    drawTabs();
    drawFilters();
    return search();
  }
  const reset = target.closest('[data-reset]');
  if (reset) {
    const group = reset.dataset.reset;
    modState[group] = group === 'versions' ? [defaultVersion()] : [];
    modState.offset = 0;
    drawFilters();
    return search();
  }
  const page = target.closest('[data-page]');
  if (page) return move(page.dataset.page);
  const update = target.closest('[data-update]');
  if (update) {
    const id = chosen()?.id ?? '';
    const slug = update.dataset.update;
    return once(updateKey(id, slug), async () => {
      try {
        await call('updateMod', id, slug);
        await loadInstalled();
        toast(
          pick(
            `Updated in ${profileName(id)} to the newest compatible version`,
            `In ${profileName(id)} auf die neueste passende Version aktualisiert`,
          ),
          'ok',
        );
      } catch (error) {
        toast(error.message, 'error');
      }
    });
  }
  const remove = target.closest('[data-remove]');
  if (remove) {
    if (armed !== remove) return arm(remove);
    disarm();
    const id = chosen()?.id ?? '';
    const file = remove.dataset.remove;
    return once(removeKey(id, file), async () => {
      try {
        await call('removeMod', id, file);
        await refreshState();
        if (modHave.profile === id) modHave.stale = true;
        await loadInstalled();
        drawFilters();
        search();
        toast(pick(`Mod removed from ${profileName(id)}`, `Mod aus ${profileName(id)} entfernt`), 'ok');
      } catch (error) {
        toast(error.message, 'error');
      }
    });
  }
  const view = target.closest('[data-view]');
  if (view) return quietly('openUrl', `https://modrinth.com/modpack/${encodeURIComponent(view.dataset.view)}`);
  const install = target.closest('[data-install]');
  if (install) return installHit(install, install.dataset.install);
}

function onChange(event) {
  const target = event.target;
  if (target.id === 'mdProfile') {
    modState.profile = target.value;
    fitFilters(chosen(), true);
    drawAll();
    loadInstalled();
    return search();
  }
  if (target.dataset.filter) {
    const group = target.dataset.filter;
    const values = new Set(modState[group]);
    if (target.checked) values.add(target.value);
    else values.delete(target.value);
    modState[group] = [...values];
    modState.offset = 0;
    syncResets();
    return search();
  }
  if (target.dataset.optional) return switchOptional(chosen()?.id ?? '', target.dataset.optional, target.checked);
}

/** Switches of one performance mod go one after another, and the last one stands; a refusal shows what is set. */
function switchOptional(id, slug, on) {
  const key = `${id}:${slug}`;
  switching.set(key, on);
  return inTurn(
    `mods:optional:${key}`,
    async (replaced) => {
      try {
        const state = await call('setOptionalMod', id, slug, on);
        if (!replaced()) switching.delete(key);
        if (state?.config) {
          setSnapshot(state);
          renderAll();
        }
        if (!replaced())
          toast(
            on
              ? pick('Installed on the next start', 'Wird beim nächsten Start installiert')
              : pick('Removed on the next start', 'Wird beim nächsten Start entfernt'),
            'ok',
          );
      } catch (error) {
        toast(error.message, 'error');
        if (replaced()) return;
        switching.delete(key);
        if (body()?.querySelector('#mdOptional')) drawOptional();
      }
    },
    { replaces: true },
  );
}

/** Marks a project installed in the list of the profile it went into, when that list is the one shown. */
function markInstalled(id, kind, slug) {
  if (modHave.profile !== id) return;
  modHave[kind]?.add(String(slug).toLowerCase());
  if (kind === modState.kind && body()?.querySelector('#mdResults')) drawResults();
}

const profileName = (id) => profile(id)?.name ?? pick('the profile', 'das Profil');

async function installHit(button, slug) {
  const p = chosen();
  if (!p) return;
  if (gameRuns(p.id)) {
    return toast(
      pick(
        'Close Minecraft first - Windows locks the files while the game runs',
        'Schliesse zuerst Minecraft - Windows sperrt die Dateien, solange das Spiel läuft',
      ),
      'error',
    );
  }
  const kind = modState.kind;
  if (kind !== 'mod') {
    const done = () => body()?.querySelector('#mdResults') && drawResults();
    // The button shows Install again, or Installed, once the press has ended.
    return once(installKey(p.id, kind, slug), async () => {
      render(button, html`<span>Installing…</span>`);
      try {
        const state = await call('installProject', p.id, slug, kind);
        if (state?.config) {
          setSnapshot(state);
          renderAll();
        }
        markInstalled(p.id, kind, slug);
        toast(pick(`Installed into ${profileName(p.id)}`, `Installiert in ${profileName(p.id)}`), 'ok');
      } catch (error) {
        toast(error.message, 'error');
      }
    }).then(done);
  }
  chooseVersion(p, hits.find((hit) => hit.slug === slug) ?? { slug, title: slug });
}

/** The version dialog of a mod: the first fitting version is preselected. */
function chooseVersion(p, hit) {
  modal(
    html`<h2 class="modal-title" data-no-i18n>${hit.title}</h2>
      <p class="md-tags">${(hit.categories ?? []).slice(0, 4).map((tag) => html`<span class="chip small">${categoryLabel(tag)}</span>`)}</p>
      <div class="md-versions" id="mdVersions">${loadingState()}</div>
      <div class="modal-actions">
        <button class="btn" data-close>Cancel</button>
        <button class="btn accent" id="mdDownload" data-busy="${installKey(p.id, 'mod', hit.slug)}" disabled>${icon('download')}<span>Download selected version</span></button>
      </div>`,
    async (box, close) => {
      const list = box.querySelector('#mdVersions');
      const go = box.querySelector('#mdDownload');
      let rows;
      try {
        rows = await call('projectVersions', p.id, hit.slug);
      } catch (error) {
        return render(list, errorState(error.message));
      }
      if (!rows?.length) {
        return render(
          list,
          emptyState({ name: 'info', title: 'No compatible version is available for this Minecraft profile.' }),
        );
      }
      render(
        list,
        html`${rows.map(
          (
            row,
            index,
          ) => html`<label class="md-version list-row"><input type="radio" name="mdVersion" value="${row.id}" ${index === 0 ? 'checked' : ''} />
            <span data-no-i18n>${row.name}</span><span class="chip small">${row.type}</span>
            <span class="chip small md-safety ${row.safety}">${row.safety}</span>
            <span class="muted">${String(row.published ?? '').slice(0, 10)}</span></label>`,
        )}`,
      );
      go.disabled = false;
      go.addEventListener('click', () => {
        const version = box.querySelector('input[name="mdVersion"]:checked')?.value;
        if (!version) return;
        return once(installKey(p.id, 'mod', hit.slug), async () => {
          render(go, html`<span>Downloading…</span>`);
          try {
            await call('installProjectVersion', p.id, hit.slug, version);
            await refreshState();
            markInstalled(p.id, 'mod', hit.slug);
            await loadInstalled();
            close();
            toast(pick(`Installed into ${profileName(p.id)}`, `Installiert in ${profileName(p.id)}`), 'ok');
          } catch (error) {
            render(go, html`${icon('download')}<span>Download selected version</span>`);
            toast(error.message, 'error');
          }
        });
      });
    },
  );
}

function drawAll() {
  if (!body()?.querySelector('.md-layout')) layout();
  drawTabs();
  drawFilters();
  drawOptional();
  drawInstalled();
}

registerLoader('mods', () => {
  const p = chosen();
  if (p) modState.profile = p.id;
  fitFilters(p);
  drawAll();
  loadInstalled();
  search();
});

registerRenderer(() => {
  if (currentPage !== 'mods' || !body()?.querySelector('.md-layout')) return;
  drawFilters();
  drawOptional();
});

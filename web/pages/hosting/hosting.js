// The servers page: local servers with their consoles, the create dialog, and the outside hosting service.

import { G, playOrLogin } from '#pages/play/play.js';
import { gameOf } from '#pages/play/rules.js';
import { modal, notify, toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { go, registerLoader } from '#shell/navigation.js';
import { latest, once } from '#shell/requests.js';
import { call, on } from '#shell/rpc.js';
import { currentPage, S } from '#shell/state.js';
import { $, $$, icon, pick, profile } from '#shell/util.js';
import { appendConsole, detailsLine, gigabytes, joinProfile, serversOf, shownServers, stateLabel } from './rules.js';

const EULA = 'https://aka.ms/MinecraftEULA';
const ATERNOS = 'https://aternos.org';
const TYPES = [
  ['paper', 'Paper (plugins)'],
  ['fabric', 'Fabric (mods)'],
  ['vanilla', 'Vanilla'],
];

let hostData = { servers: [], lan: '' };
let hostFilter = 'all';
let hostKind = 'local';
let search = '';
const openConsoles = new Set();
// The page's own copy of each console, so that the last words of a server that ended stay readable.
const consoles = new Map();

const body = () => $('#page-hosting > .page-body');
const serverById = (id) => serversOf(hostData).find((server) => server.id === id);

function kindTabs() {
  const tab = (kind, title, text) =>
    html`<button class="card hs-kind ${hostKind === kind ? 'active' : ''}" data-kind="${kind}" aria-pressed="${hostKind === kind ? 'true' : 'false'}">
      <strong>${title}</strong><span class="muted">${text}</span>
    </button>`;
  return html`<div class="hs-kinds">
    ${tab('local', 'Local hosting', 'Servers that run on this PC - for you and your friends')}
    ${tab('aternos', 'Aternos (website)', 'Free servers on aternos.org - opens in your browser')}
  </div>`;
}

function aternosPanel() {
  return html`<section class="card hs-aternos">
    <p>Aternos hosts Minecraft servers for free, and they keep running while your PC is off. The launcher does not control them: you create and manage them on the Aternos website and join them like any other server.</p>
    <div class="button-row">
      <button class="btn accent" data-url="${ATERNOS}/go/">${icon('external')}<span>Create an account</span></button>
      <button class="btn" data-url="${ATERNOS}/servers/">${icon('external')}<span>Manage servers</span></button>
    </div>
  </section>`;
}

function toolbar() {
  const all = serversOf(hostData).length;
  const pinned = serversOf(hostData).filter((server) => server.pinned === true).length;
  const filterTab = (key, title, count) =>
    html`<button class="seg ${hostFilter === key ? 'active' : ''}" data-filter="${key}" role="tab" aria-selected="${hostFilter === key ? 'true' : 'false'}"><span>${title}</span><span class="hs-count" data-no-i18n>${count}</span></button>`;
  return html`<div class="hs-toolbar">
    <div class="segmented" role="tablist">${filterTab('all', 'All', all)}${filterTab('pinned', 'Pinned', pinned)}</div>
    <input class="input hs-search" id="hostSearch" type="search" placeholder="Search servers" aria-label="Search servers" value="${search}" />
  </div>`;
}

function emptyCard() {
  return html`<div class="card hs-empty">
    <span class="hs-empty-art">${icon('server')}</span>
    <h2 class="section-title">No hosted servers yet</h2>
    <p class="muted">Create a server to keep its files in the launcher and play on it with your friends (LAN or port forwarding).</p>
    <button class="btn accent" data-create>${icon('plus')}<span>Create server</span></button>
  </div>`;
}

function serverCard(server) {
  const state = server.state || '';
  const open = openConsoles.has(server.id);
  return html`<article class="card hs-card" data-server="${server.id}" data-edits="server:${server.id}" data-state="${state || 'offline'}">
    <div class="hs-head">
      <button class="hs-star ${server.pinned ? 'on' : ''}" data-pin data-busy="pinServer:${server.id}" aria-pressed="${server.pinned ? 'true' : 'false'}" title="Pinned" aria-label="Pinned">${icon('star')}</button>
      <div class="hs-main">
        <div class="hs-title"><strong data-no-i18n>${server.name}</strong><span class="hs-badge">${stateLabel(state)}</span></div>
        <div class="hs-details muted" data-no-i18n>${detailsLine(server, hostData.lan)}</div>
      </div>
      <div class="hs-actions">
        ${
          state
            ? html`<button class="btn" data-stop data-busy="stopServer:${server.id}" ${state === 'stopping' ? 'disabled' : ''}>${icon('stop')}<span>Stop</span></button>`
            : html`<button class="btn accent" data-start data-busy="startServer:${server.id}">${icon('play')}<span>Start</span></button>`
        }
        <button class="btn ${open ? 'active' : ''}" data-console aria-expanded="${open ? 'true' : 'false'}">${icon('terminal')}<span>Console</span></button>
        <button class="btn" data-join ${state === 'running' ? '' : 'disabled'}>${icon('arrow')}<span>Join</span></button>
        <button class="btn" data-folder-of data-busy="openServerFolder:${server.id}" title="Folder" aria-label="Folder">${icon('folder')}</button>
        <button class="btn" data-remove data-busy="deleteServer:${server.id}" title="Remove from list" aria-label="Remove from list">${icon('trash')}</button>
      </div>
    </div>
    <div class="hs-console" ${open ? '' : 'hidden'}>
      <textarea class="code-box hs-log" readonly spellcheck="false" aria-label="Console" data-log="${server.id}">${consoles.get(server.id) ?? ''}</textarea>
      <form class="hs-command" data-command>
        <input class="input" name="command" placeholder="Command (without /)" aria-label="Command (without /)" autocomplete="off" />
        <button class="btn" type="submit">${icon('arrow')}<span>Send</span></button>
      </form>
    </div>
  </article>`;
}

function listMarkup() {
  const shown = shownServers(hostData, hostFilter, search);
  if (!shown.length) return emptyCard();
  return html`<div class="hs-list">${shown.map(serverCard)}</div>`;
}

const consoleArea = (id) => $(`#page-hosting textarea[data-log="${CSS.escape(id)}"]`);

// A flood of lines is drawn once a frame.
const dirty = new Set();
function paintConsoles() {
  for (const id of dirty) {
    const area = consoleArea(id);
    if (!area) continue;
    area.value = consoles.get(id) ?? '';
    area.scrollTop = area.scrollHeight;
  }
  dirty.clear();
}

function showConsole(id, text) {
  consoles.set(id, text);
  if (!dirty.size) requestAnimationFrame(paintConsoles);
  dirty.add(id);
}

async function fillConsole(id) {
  const stale = latest(`serverConsole:${id}`);
  try {
    const lines = await call('serverConsole', id);
    if (stale()) return;
    // A server that has ended keeps what the page last showed of it.
    if (Array.isArray(lines)) showConsole(id, lines.join('\n'));
    else showConsole(id, consoles.get(id) ?? '');
  } catch {}
}

export function renderHosting() {
  const root = body();
  if (!root) return;
  const focused = document.activeElement?.id === 'hostSearch';
  render(
    root,
    html`<div class="hs">
      ${kindTabs()}
      ${hostKind === 'aternos' ? aternosPanel() : html`${toolbar()}<div id="hostList">${listMarkup()}</div>`}
    </div>`,
  );
  if (focused) {
    const field = $('#hostSearch');
    field?.focus();
    field?.setSelectionRange(field.value.length, field.value.length);
  }
  for (const id of openConsoles) if (consoleArea(id)) fillConsole(id);
}

// Every reply that carries the list replaces it, unless a request sent later will bring a newer one.
async function list(method, ...args) {
  const stale = latest('serverList');
  const reply = await request(method, ...args);
  if (!stale()) take(reply);
}

function take(reply) {
  hostData = reply && typeof reply === 'object' ? reply : { servers: [], lan: '' };
  renderHosting();
}

export async function loadHosting() {
  const stale = latest('serverList');
  try {
    const reply = await call('servers');
    if (!stale()) hostData = reply ?? { servers: [], lan: '' };
  } catch (error) {
    toast(error.message, 'error');
  }
  if (!stale()) renderHosting();
}

async function request(method, ...args) {
  try {
    return await call(method, ...args);
  } catch (error) {
    toast(error.message, 'error');
    throw error;
  }
}

function join(server) {
  const pid = joinProfile(server, S);
  if (!pid) {
    toast(`No profile for Minecraft ${server.mcVersion} - create or import one first`, 'error');
    return;
  }
  // Joining never ends a game: the player stops it first.
  if (gameOf(G, pid)) {
    toast(`${profile(pid)?.name || 'This profile'} is already running - stop it first to join another server`);
    return;
  }
  playOrLogin(pid, '', `localhost:${server.port}`);
}

let dialogs = 0;

function createDialog() {
  const version = S?.mcVersion ?? '';
  // One server per press: the form takes no click, submit or Enter until the reply.
  const creating = `createServer:${++dialogs}`;
  modal(
    html`<h2 class="modal-title">Create server</h2>
      <form class="hs-create" novalidate data-busy="${creating}">
        <label class="hs-field"><span>Name</span><input class="input" name="name" maxlength="32" placeholder="My server" autocomplete="off" /></label>
        <div class="hs-field"><span>Type</span>
          <div class="segmented" role="radiogroup">
            ${TYPES.map(
              ([key, title], index) =>
                html`<button type="button" class="seg ${index === 0 ? 'active' : ''}" role="radio" aria-checked="${index === 0 ? 'true' : 'false'}" data-type="${key}">${title}</button>`,
            )}
          </div>
        </div>
        <label class="hs-field"><span>Port</span><input class="input" name="port" type="number" min="1024" max="65535" placeholder="automatic" /></label>
        <label class="hs-field"><span class="hs-ram"><span>RAM:</span> <span data-no-i18n data-ram>${gigabytes(2048)}</span></span>
          <input type="range" name="memory" min="1024" max="12288" step="512" value="2048" /></label>
        <label class="hs-eula"><input type="checkbox" name="eula" /> <span>I accept the</span> <a href="#" data-url="${EULA}">Minecraft EULA</a></label>
        <p class="muted hs-note" data-no-i18n>Minecraft ${version}. ${pick('The server files are downloaded on the first start.', 'Die Serverdateien werden beim ersten Start geladen.')}</p>
        <div class="modal-actions"><button type="button" class="btn" data-close>Cancel</button><button type="submit" class="btn accent">Create</button></div>
      </form>`,
    (box, close) => {
      const form = box.querySelector('form');
      let type = 'paper';
      form.addEventListener('click', (event) => {
        const choice = event.target.closest('[data-type]');
        if (!choice) return;
        type = choice.dataset.type;
        for (const button of $$('[data-type]', form)) {
          button.classList.toggle('active', button === choice);
          button.setAttribute('aria-checked', button === choice ? 'true' : 'false');
        }
      });
      form.memory.addEventListener('input', () => {
        form.querySelector('[data-ram]').textContent = gigabytes(form.memory.value);
      });
      form.addEventListener('submit', (event) => {
        event.preventDefault();
        once(creating, async () => {
          const port = Number.parseInt(form.port.value, 10);
          const stale = latest('serverList');
          try {
            const reply = await request(
              'createServer',
              form.name.value,
              type,
              Number.isFinite(port) ? port : 0,
              Number(form.memory.value),
              form.eula.checked,
            );
            close();
            if (!stale()) take(reply);
            toast('Server created - press Start', 'ok');
          } catch {}
        });
      });
    },
  );
}

// What a card's button sends, by the attribute that marks it: each runs once per press, for the card's server.
const CARD_REQUESTS = {
  'data-start': [
    'startServer',
    async (id) => {
      openConsoles.add(id);
      consoles.set(id, '');
      renderHosting();
      await request('startServer', id);
      await list('servers');
    },
  ],
  'data-stop': ['stopServer', (id) => request('stopServer', id)],
  'data-folder-of': ['openServerFolder', (id) => request('openServerFolder', id)],
  // The pin turns the other way from what the list shows when the press is taken.
  'data-pin': ['pinServer', (id) => list('pinServer', id, serverById(id)?.pinned !== true)],
  'data-remove': ['deleteServer', (id) => list('deleteServer', id)],
};

function onCardClick(card, button) {
  const id = card.dataset.server;
  const server = serverById(id);
  if (!server) return;
  if (button.hasAttribute('data-console')) {
    if (openConsoles.has(id)) openConsoles.delete(id);
    else openConsoles.add(id);
    renderHosting();
    return;
  }
  if (button.hasAttribute('data-join')) return join(server);
  for (const [mark, [method, task]] of Object.entries(CARD_REQUESTS))
    if (button.hasAttribute(mark)) once(`${method}:${id}`, () => task(id).catch(() => {}));
}

// The field empties as the command goes, so that a redraw before the reply cannot send it again; a refused command
// comes back into its server's field, unless something new was typed there meanwhile.
async function sendCommand(card, form) {
  const id = card.dataset.server;
  const field = form.querySelector('input');
  const command = field.value;
  if (!command.trim()) return;
  field.value = '';
  try {
    await request('serverCommand', id, command);
  } catch {
    const again = $$('#page-hosting [data-server]')
      .find((box) => box.dataset.server === id)
      ?.querySelector('[data-command] input');
    if (again && !again.value) {
      again.value = command;
      again.dispatchEvent(new Event('input', { bubbles: true }));
    }
  }
}

function wire() {
  const page = $('#page-hosting');
  if (!page) return;
  page.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button || button.disabled || button.form) return;
    if (button.id === 'hostCreate' || button.hasAttribute('data-create')) return createDialog();
    if (button.dataset.kind) {
      hostKind = button.dataset.kind;
      return renderHosting();
    }
    if (button.dataset.filter) {
      hostFilter = button.dataset.filter;
      return renderHosting();
    }
    const card = button.closest('[data-server]');
    if (card) onCardClick(card, button);
  });
  page.addEventListener('submit', (event) => {
    const form = event.target.closest('[data-command]');
    if (!form) return;
    event.preventDefault();
    sendCommand(form.closest('[data-server]'), form);
  });
  page.addEventListener('input', (event) => {
    if (event.target.id !== 'hostSearch') return;
    search = event.target.value;
    render($('#hostList'), listMarkup());
    for (const id of openConsoles) if (consoleArea(id)) fillConsole(id);
  });
}

on('serverLog', (data) => {
  const id = data?.id;
  if (!consoleArea(id) && !openConsoles.has(id)) return;
  showConsole(id, appendConsole(consoles.get(id) ?? '', data.line ?? ''));
});

on('serverState', (data) => {
  const server = serverById(data?.id);
  if (server) {
    server.state = data.state ?? '';
    if (currentPage === 'hosting') renderHosting();
  }
  if (data?.state === 'running')
    notify(
      'server',
      {
        en: `Your server "${server?.name ?? data.id}" is online`,
        de: `Dein Server „${server?.name ?? data.id}“ ist online`,
      },
      () => go('hosting'),
    );
});

wire();
registerLoader('hosting', loadHosting);

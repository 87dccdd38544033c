// Pack export (any element with `data-export`) and import (the import button or files dropped on the window).
import { modal, toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { go } from '#shell/navigation.js';
import { call, quietly } from '#shell/rpc.js';
import { renderAll } from '#shell/start.js';
import { currentPage, setSnapshot } from '#shell/state.js';
import { $, icon, pick, profile } from '#shell/util.js';
import { ACCEPTED, MB, megabytes, sizeText, slices } from './rules.js';

let exporting = false;
let importing = false;

/** A small panel of its own: an upload of a big pack takes a while and must show that it moves. */
function progress(stage, done = 0, total = 0, label = '') {
  let box = $('#packProgress');
  if (!box) {
    box = document.createElement('div');
    box.id = 'packProgress';
    box.className = 'pack-progress card';
    box.setAttribute('role', 'status');
    document.body.append(box);
  }
  render(
    box,
    html`<p>${stage}</p>${total ? html`<div class="bar"><i></i></div><p class="muted">${label}</p>` : html`<div class="bar busy"><i></i></div>`}`,
  );
  box.querySelector('.bar > i')?.style.setProperty('--done', total ? String(Math.min(1, done / total)) : '1');
}
const hideProgress = () => $('#packProgress')?.remove();
const appendLog = (text) => (window.appendLog ? window.appendLog(text) : console.warn(text));

async function exportPack(id) {
  if (exporting) return toast(pick('An export is already running', 'Ein Export läuft schon'), 'error');
  exporting = true;
  const name = profile(id)?.name ?? id;
  progress(pick(`Exporting ${name}`, `${name} wird exportiert`));
  try {
    const result = await call('exportProfile', id);
    hideProgress();
    showExported(result);
  } catch (error) {
    hideProgress();
    toast(error.message, 'error');
    appendLog(`Export ${name}: ${error.message}`);
  } finally {
    exporting = false;
  }
}

function showExported(result) {
  const size = Number(result?.size ?? 0);
  modal(
    html`<h2 class="modal-title">Pack exported</h2>
      <p class="modal-text"><strong data-no-i18n>${result?.name ?? ''}</strong> <span data-no-i18n>· ${pick(`${result?.files ?? 0} files`, `${result?.files ?? 0} Dateien`)} · ${sizeText(size)}</span></p>
      <p class="modal-text">The file is in your Downloads folder. Send it to your friends in any chat; they drop it on their launcher.</p>
      ${size > 25 * MB ? html`<p class="modal-text warn">${icon('alert')}<span>This pack is larger than 25 MB - some chats refuse files this big.</span></p>` : ''}
      <p class="modal-text muted">Not included: worlds, the Mirn Client (every launcher updates its own) and the Mirn Client settings / login.</p>
      <div class="modal-actions">
        <button class="btn" data-close>Close</button>
        <button class="btn" id="exReveal">${icon('folder')}<span>Show in folder</span></button>
        <button class="btn accent" id="exCopy">${icon('list')}<span>Copy file</span></button>
      </div>`,
    (box) => {
      box.classList.add('ex-modal');
      box.querySelector('#exReveal').addEventListener('click', () => quietly('exportReveal'));
      box.querySelector('#exCopy').addEventListener('click', () =>
        call('exportCopy')
          .then(() =>
            toast(
              pick(
                'File copied - paste it into your chat with Ctrl+V',
                'Datei kopiert - füge sie mit Strg+V in deinen Chat ein',
              ),
              'ok',
            ),
          )
          .catch((error) => toast(error.message, 'error')),
      );
    },
  );
}

const base64Of = (blob) =>
  new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result).slice(String(reader.result).indexOf(',') + 1));
    reader.onerror = () => reject(reader.error ?? new Error('the file could not be read'));
    reader.readAsDataURL(blob);
  });

async function importOne(file, target) {
  let token = '';
  try {
    token = await call('importBegin', file.name, file.size);
    let read = 0;
    const totalMb = Math.max(1, Math.ceil(file.size / MB));
    const pieces = slices(file.size);
    // The next piece is read while the launcher writes the last one; a failed call leaves it unread, not unhandled.
    const readPiece = (index) => {
      const [offset, length] = pieces[index] ?? [0, 0];
      const reading = index < pieces.length ? base64Of(file.slice(offset, offset + length)) : null;
      reading?.catch(() => {});
      return reading;
    };
    let next = readPiece(0);
    for (const [index, [, length]] of pieces.entries()) {
      progress(
        pick(`Reading ${file.name}`, `${file.name} wird gelesen`),
        Math.floor(read / MB),
        totalMb,
        `${megabytes(read)} / ${megabytes(file.size)} MB`,
      );
      const data = await next;
      next = readPiece(index + 1);
      await call('importChunk', token, data);
      read += length;
    }
    progress(pick(`Importing ${file.name}`, `${file.name} wird importiert`));
    const reply = await call('importFinish', token, target ?? '');
    token = '';
    if (reply?.state?.config) setSnapshot(reply.state);
    const made = profile(reply?.id);
    if (/\.jar$/i.test(file.name)) {
      toast(
        pick(`Mod added to ${made?.name ?? 'the profile'}`, `Mod hinzugefügt zu ${made?.name ?? 'dem Profil'}`),
        'ok',
      );
    } else if (made && !made.imported) {
      toast(pick(`Added to ${made.name}`, `Hinzugefügt zu ${made.name}`), 'ok');
    } else {
      toast(pick(`Imported "${made?.name ?? file.name}"`, `Importiert: „${made?.name ?? file.name}“`), 'ok');
    }
    return reply?.id ?? '';
  } catch (error) {
    if (token) quietly('importAbort', token);
    toast(`${file.name}: ${error.message}`, 'error');
    appendLog(`Import ${file.name}: ${error.message}`);
    return '';
  }
}

/** Imports the files one after the other; a failed file does not stop the next. */
export async function importFiles(list, target) {
  const files = [...list].filter((file) => ACCEPTED.test(file.name));
  if (!files.length)
    return toast(
      pick(
        'Drop a .zpack, .mrpack, .lcpack, .zip or .jar file',
        'Zieh eine .zpack-, .mrpack-, .lcpack-, .zip- oder .jar-Datei hierher',
      ),
      'error',
    );
  if (importing) return toast(pick('An import is already running', 'Ein Import läuft schon'), 'error');
  importing = true;
  let last = '';
  try {
    for (const file of files) last = (await importOne(file, target)) || last;
  } finally {
    importing = false;
    hideProgress();
    renderAll();
  }
  if (last) {
    go('profiles');
    const card = document.querySelector(`.pf-card[data-id="${CSS.escape(last)}"]`);
    card?.scrollIntoView({ block: 'center' });
    card?.classList.add('flash');
    setTimeout(() => card?.classList.remove('flash'), 1700);
  }
}

function pickFiles(target) {
  const input = document.createElement('input');
  input.type = 'file';
  input.multiple = true;
  input.accept = '.zpack,.mrpack,.lcpack,.zip,.jar';
  input.addEventListener('change', () => importFiles(input.files, target));
  input.click();
}

document.addEventListener('click', (event) => {
  const exporter = event.target.closest?.('[data-export]');
  if (exporter) return exportPack(exporter.dataset.export);
  const importer = event.target.closest?.('[data-pack-import]');
  if (importer) pickFiles(importer.dataset.packImport);
});

// Every file drag is caught, so that the webview never opens a dropped file itself.
const carriesFiles = (event) => [...(event.dataTransfer?.types ?? [])].includes('Files');
const markCard = (card) => {
  for (const item of document.querySelectorAll('.pf-card.drop-target'))
    item.classList.toggle('drop-target', item === card);
  card?.classList.add('drop-target');
};
document.addEventListener('dragover', (event) => {
  if (!carriesFiles(event)) return;
  event.preventDefault();
  const allowed = currentPage === 'profiles';
  event.dataTransfer.dropEffect = allowed ? 'copy' : 'none';
  document.body.classList.toggle('dropping', allowed);
  markCard(allowed ? event.target.closest?.('.pf-card') : null);
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget) return;
  document.body.classList.remove('dropping');
  markCard(null);
});
document.addEventListener('drop', (event) => {
  if (!carriesFiles(event)) return;
  event.preventDefault();
  document.body.classList.remove('dropping');
  const card = event.target.closest?.('.pf-card');
  markCard(null);
  if (currentPage !== 'profiles') return;
  importFiles(event.dataTransfer.files, card?.dataset.id ?? '');
});

export const importButton = () => $('#pfImport');

// A settings file that could not be read leaves the launcher on its defaults, so every profile seems gone: the first
// page of such a start says so, and where the old file is kept. The bell keeps it should another dialog take over.
import { modal, notify, toast } from '#shell/feedback.js';
import { html } from '#shell/html.js';
import { call } from '#shell/rpc.js';
import { pick } from '#shell/util.js';

const openFolder = () => call('openFolder', 'data').catch((error) => toast(error.message, 'error'));

function tell(copy) {
  const text = pick(
    `The launcher started with its default settings, so your profiles are not shown. The old file is kept as ${copy.name}, in this folder:`,
    `Der Launcher ist mit den Standardwerten gestartet, deshalb fehlen deine Profile. Die alte Datei liegt als ${copy.name} in diesem Ordner:`,
  );
  notify(
    'info',
    pick(
      `Settings could not be read - the old file is kept as ${copy.name}`,
      `Einstellungen konnten nicht gelesen werden - die alte Datei liegt als ${copy.name} bereit`,
    ),
    openFolder,
  );
  modal(
    html`<h2 class="modal-title">Settings could not be read</h2>
      <p class="modal-text">${text}</p>
      <p class="modal-text muted" data-no-i18n>${copy.folder}</p>
      <div class="modal-actions">
        <button class="btn" data-close>Close</button>
        <button class="btn accent" data-open-copy>Open folder</button>
      </div>`,
    (box, close) =>
      box.querySelector('[data-open-copy]').addEventListener('click', () => {
        close();
        openFolder();
      }),
  );
}

document.addEventListener('launcherready', () => {
  call('unreadableSettings')
    .then((copy) => copy && tell(copy))
    .catch(() => {});
});

// Reports the player sends to the community: the crash report of the last run with a note, and a bug report with
// a category. The program removes tokens, addresses and paths from the logs before anything leaves the computer.

import { modal, toast } from './feedback.js';
import { html } from './html.js';
import { call } from './rpc.js';
import { S } from './state.js';
import { pick } from './util.js';

const CATEGORIES = [
  ['Other', 'The launcher', 'Der Launcher'],
  ['Gameplay', 'The game or the Mirn Client mod', 'Das Spiel oder die Mirn-Client-Mod'],
  ['Combat', 'A fight between players', 'Ein Kampf zwischen Spielern'],
  ['Exploit', 'An exploit', 'Ein Exploit'],
];

const connected = () => !!S?.chat?.loggedIn;

const notConnected = () =>
  html`<p class="modal-text muted">${pick('Connect the chat to send reports.', 'Verbinde den Chat, um Berichte zu senden.')}</p>`;

async function sending(button, send, done) {
  button.disabled = true;
  try {
    await send();
    toast(pick('Report sent - thank you', 'Bericht gesendet - danke'), 'ok');
    done();
  } catch (error) {
    toast(error.message, 'error');
    button.disabled = false;
  }
}

/** The crash dialog's part for sending: a note and the button, or why it cannot be sent. */
export const crashSendMarkup = () =>
  connected()
    ? html`<textarea class="input report-note" id="crashNote" rows="2" maxlength="600" placeholder="${pick('What were you doing? (optional)', 'Was hast du gerade gemacht? (optional)')}"></textarea>`
    : notConnected();

export function wireCrashSend(box, close) {
  const button = box.querySelector('[data-send]');
  if (!button) return;
  button.hidden = !connected();
  button.addEventListener('click', () =>
    sending(button, () => call('crashSend', box.querySelector('#crashNote')?.value ?? ''), close),
  );
}

export function showBugReport() {
  modal(
    html`<h2 class="modal-title">${pick('Report a problem', 'Problem melden')}</h2>
      <label class="field-row report-row"><span>${pick('About', 'Worum geht es')}</span>
        <select class="select" id="bugCategory">${CATEGORIES.map(([value, en, de]) => html`<option value="${value}">${pick(en, de)}</option>`)}</select></label>
      <textarea class="input report-text" id="bugText" rows="5" maxlength="700" placeholder="${pick('What happened, and what did you expect?', 'Was ist passiert, und was hast du erwartet?')}"></textarea>
      <p class="modal-text muted small">${pick('The end of the launcher log goes with it; tokens, addresses and paths are removed first.', 'Das Ende des Launcher-Logs geht mit; Tokens, Adressen und Pfade werden vorher entfernt.')}</p>
      ${connected() ? '' : notConnected()}
      <div class="modal-actions">
        <button class="btn" data-copy>${pick('Copy diagnostics', 'Diagnose kopieren')}</button>
        <button class="btn" data-close>${pick('Cancel', 'Abbrechen')}</button>
        <button class="btn accent" data-send ${connected() ? '' : 'disabled'}>${pick('Send', 'Senden')}</button>
      </div>`,
    (box, close) => {
      box.querySelector('[data-copy]').addEventListener('click', async () => {
        try {
          await navigator.clipboard.writeText(await call('diagnosticsText'));
          toast(pick('Copied', 'Kopiert'), 'ok');
        } catch {
          toast(pick('Could not copy', 'Kopieren ging nicht'), 'error');
        }
      });
      const send = box.querySelector('[data-send]');
      send.addEventListener('click', () => {
        const text = box.querySelector('#bugText').value.trim();
        if ([...text].length < 8)
          return toast(
            pick('Please describe the problem in a few words', 'Beschreib das Problem bitte in ein paar Worten'),
            'error',
          );
        sending(send, () => call('bugSend', box.querySelector('#bugCategory').value, text), close);
      });
    },
  );
}

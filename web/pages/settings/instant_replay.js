// The instant-replay card of the settings page: the switch, the length and rate, and what the recorder does now.
import { toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { inTurn, latest, once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { $, $$, pick } from '#shell/util.js';

/**
 * What a change on its way sets, by its setting: a redraw meanwhile shows it rather than the state before it. The
 * settings page's own changes note theirs here too.
 */
export const sending = new Map();

const LENGTHS = [15, 30, 60];
const RATES = [30, 60];

const choices = (name, values, unit, chosen) =>
  html`<div class="segmented" role="radiogroup" data-choice="${name}">${values.map(
    (v) =>
      html`<button type="button" class="seg ${v === chosen ? 'active' : ''}" role="radio" aria-checked="${v === chosen ? 'true' : 'false'}" data-value="${v}" data-no-i18n>${v} ${unit}</button>`,
  )}</div>`;

export function replayCard() {
  return html`<p class="sx-line">Records the game in the background. Press <b data-no-i18n>F7</b> in game and the last seconds are saved as a Frame (video) - see Replays &gt; Frames.</p>
    <label class="switch-row"><span>Record in the background while playing</span>
      <input type="checkbox" class="switch" id="setReplay" /></label>
    <div class="field-row"><span>Length</span>${choices('irSeconds', LENGTHS, 's', 30)}</div>
    <div class="field-row"><span>Frame rate</span>${choices('irFps', RATES, 'fps', 60)}</div>
    <p class="sx-line ir-info" id="irInfo"></p>
    <p class="muted sx-note">Uses the graphics card's video encoder when there is one, so it costs only a few FPS. No sound yet. Changes apply at the next game start.</p>`;
}

/** The line under the choices: what is missing, or the encoder and what the recorder does. */
export function replayInfo(status, label) {
  if (status && status.ffmpeg === false)
    return html`<span>${pick('ffmpeg is needed for recording.', 'Für die Aufnahme wird ffmpeg gebraucht.')}</span>
      <button class="btn" id="irInstall" data-busy="ir:install">${pick('Install ffmpeg', 'ffmpeg installieren')}</button>`;
  const state = status?.recording?.length
    ? pick('recording', 'nimmt auf')
    : status?.enabled
      ? pick('ready - starts with the game', 'bereit - startet mit dem Spiel')
      : pick('off', 'aus');
  return html`<span>${pick('Encoder', 'Encoder')} <b data-no-i18n>${label || '–'}</b></span>
    <span>${pick('Status', 'Status')} <b data-no-i18n>${state}</b></span>
    ${status?.error && status.enabled ? html`<small class="muted" data-no-i18n>${status.error}</small>` : ''}`;
}

function mark(name, value) {
  for (const button of $$(`[data-choice="${name}"] .seg`)) {
    const on = Number(button.dataset.value) === value;
    button.classList.toggle('active', on);
    button.setAttribute('aria-checked', String(on));
  }
}

function install() {
  return once('ir:install', async () => {
    try {
      await call('installFfmpeg');
      toast(
        pick('Installing - restart the launcher when it is done', 'Wird installiert - danach den Launcher neu starten'),
        'ok',
      );
    } catch (error) {
      toast(error.message, 'error');
    }
  });
}

export async function refreshReplayCard() {
  const stale = latest('irStatus');
  const status = await call('irStatus').catch(() => null);
  const label = await call('irEncoder').catch(() => null);
  if (stale()) return;
  const box = $('#setReplay');
  if (!box) return;
  box.checked = sending.get('instantReplay') ?? !!status?.enabled;
  mark('irSeconds', sending.get('irSeconds') ?? status?.seconds ?? 30);
  mark('irFps', sending.get('irFps') ?? status?.fps ?? 60);
  const info = $('#irInfo');
  render(info, replayInfo(status, label));
  $('#irInstall', info)?.addEventListener('click', install);
}

/** Switches the recorder; switches go one after another, and the last one stands. */
export function switchReplay(box) {
  const on = box.checked;
  sending.set('instantReplay', on);
  return inTurn(
    'irEnable',
    async (replaced) => {
      try {
        await call('irEnable', on);
        if (!replaced())
          toast(
            on
              ? pick('Instant replay on - press F7 in game', 'Instant-Replay an - im Spiel F7 drücken')
              : pick('Instant replay off', 'Instant-Replay aus'),
            'ok',
          );
      } catch (error) {
        toast(
          error.message.includes('FFMPEG_MISSING')
            ? pick('Install ffmpeg first (button below)', 'Installier zuerst ffmpeg (Knopf unten)')
            : error.message,
          'error',
        );
      }
      if (replaced()) return;
      // The recorder's state tells what stands, a refused switch included.
      sending.delete('instantReplay');
      refreshReplayCard();
    },
    { replaces: true },
  );
}

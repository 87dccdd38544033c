// The overlay card of the Bedrock page: the in-game overlay's switches, crosshair and size, edit mode and reset.
// Changes are merged into the last snapshot's settings and saved as a whole, 300 ms after the last one.

import { toast } from '#shell/feedback.js';
import { html } from '#shell/html.js';
import { inTurn, latest, once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { S } from '#shell/state.js';
import { $ } from '#shell/util.js';

const SWITCHES = [
  ['cps', 'Mouse buttons + clicks per second'],
  ['clock', 'Clock'],
  ['session', 'Session time'],
  ['serverStatus', 'Server status'],
  ['notifications', 'Messages and friends'],
  ['crosshair', 'Own crosshair'],
];
const STYLES = [
  ['cross', 'Cross'],
  ['plusdot', 'Cross + dot'],
  ['dot', 'Dot'],
  ['circle', 'Circle'],
];
const SAVE_DELAY = 300;

let pending = null;
// The changes not sent yet, held apart from the snapshot, which a reply or a game's end replaces meanwhile.
let unsent = {};

const overlay = () => ({ ...(S?.config?.overlay ?? {}), ...unsent });

export function overlayCard() {
  return html`<section class="card ov-card" id="ovCard">
    <div class="ov-head">
      <div>
        <h2 class="section-title">In-game overlay</h2>
        <p class="muted">Your own HUD over Bedrock - an extra see-through window like the Discord overlay. Bedrock itself is not changed and nothing is read from it, so servers can't see it.</p>
      </div>
      <label class="ov-main"><span>Overlay on</span><input type="checkbox" class="switch" id="ovEnabled" /></label>
    </div>
    <div id="ovBody" class="ov-body">
      <div class="ov-switches">
        ${SWITCHES.map(
          ([field, label]) =>
            html`<label class="switch-row"><span>${label}</span><input type="checkbox" class="switch" data-ov="${field}" /></label>`,
        )}
      </div>
      <div class="ov-look">
        <div class="field-row ov-style"><span>Crosshair style</span>
          <div class="segmented" id="ovCross" role="radiogroup">
            ${STYLES.map(([style, label]) => html`<button type="button" class="seg" role="radio" data-cs="${style}">${label}</button>`)}
          </div>
        </div>
        <label class="field-row"><span>Crosshair color</span><input type="color" id="ovCrossColor" /></label>
        <label class="field-row"><span>Button color</span><input type="color" id="ovAccent" /></label>
        <label class="field-row ov-range"><span class="ov-value"><span>Crosshair size:</span> <output id="ovCrossSizeL" data-no-i18n></output></span>
          <input type="range" id="ovCrossSize" min="4" max="40" step="1" /></label>
        <label class="field-row ov-range"><span class="ov-value"><span>Overlay size:</span> <output id="ovScaleL" data-no-i18n></output></span>
          <input type="range" id="ovScale" min="0.6" max="2" step="0.05" /></label>
      </div>
      <div class="ov-actions">
        <button type="button" class="btn accent" id="ovEdit" data-busy="overlayEdit">Move elements</button>
        <button type="button" class="btn" id="ovReset" data-busy="resetOverlayLayout">Reset positions</button>
      </div>
    </div>
    <p class="ov-foot muted"><b>Move the elements:</b> start Bedrock, click <b>Move elements</b>, drag them on the overlay and click <b>Done</b> there. The overlay never reads your keyboard. Works in windowed and borderless fullscreen.</p>
  </section>`;
}

export function renderOverlay() {
  const card = $('#ovCard');
  if (!card) return;
  const o = overlay();
  $('#ovEnabled').checked = Boolean(o.enabled);
  $('#ovBody').classList.toggle('off', !o.enabled);
  for (const box of card.querySelectorAll('[data-ov]')) box.checked = Boolean(o[box.dataset.ov]);
  for (const button of card.querySelectorAll('[data-cs]')) {
    const active = button.dataset.cs === o.crossStyle;
    button.classList.toggle('active', active);
    button.setAttribute('aria-checked', active ? 'true' : 'false');
  }
  $('#ovCrossColor').value = o.crossColor ?? '#ffffff';
  $('#ovAccent').value = o.accent ?? '#ffc93c';
  const size = o.crossSize ?? 12;
  const scale = o.scale ?? 1;
  $('#ovCrossSize').value = String(size);
  $('#ovCrossSizeL').textContent = `${size} px`;
  $('#ovScale').value = String(scale);
  $('#ovScaleL').textContent = `${Math.round(scale * 100)}%`;
}

// What the core holds, to show again when a save is refused: the last save it took, or the snapshot's when a new
// snapshot came since the last save was sent.
let stored = {};
let lastSent = null;

/**
 * Merges `change` into what is to be saved and sends the whole, at once or once changes settle. Saves go one after
 * another, the last standing; the promise says whether the save that carries this change was taken.
 */
export function saveOverlay(change, now = false) {
  unsent = { ...unsent, ...change };
  renderOverlay();
  clearTimeout(pending);
  return new Promise((taken) => {
    const send = () => {
      pending = null;
      const current = S?.config?.overlay ?? {};
      if (current !== lastSent) stored = current;
      const whole = overlay();
      unsent = {};
      lastSent = whole;
      if (S?.config) S.config.overlay = whole;
      const stale = latest('saveOverlay');
      inTurn(
        'saveOverlay',
        async () => {
          try {
            await call('saveOverlay', whole);
            stored = whole;
            taken(true);
          } catch (error) {
            taken(false);
            toast(error, 'error');
            // A refused save claims nothing: unless a newer one is on its way, the card shows what is stored.
            if (!stale() && S?.config?.overlay === whole) {
              S.config.overlay = stored;
              renderOverlay();
            }
          }
          return true;
        },
        { replaces: true },
      ).then((ran) => ran === undefined && taken(false));
    };
    if (now) send();
    else pending = setTimeout(send, SAVE_DELAY);
  });
}

function request(method, done) {
  return once(method, async () => {
    try {
      await call(method);
      toast(done, 'ok');
    } catch (error) {
      toast(error, 'error');
    }
  });
}

export function wireOverlay(page) {
  page.addEventListener('change', (event) => {
    const t = event.target;
    if (t.id === 'ovEnabled') {
      const on = t.checked;
      saveOverlay({ enabled: on }, true).then(
        (taken) => taken && toast(on ? 'Overlay on - it shows up as soon as Bedrock runs' : 'Overlay off', 'ok'),
      );
    } else if (t.dataset?.ov) saveOverlay({ [t.dataset.ov]: t.checked });
    else if (t.id === 'ovCrossColor') saveOverlay({ crossColor: t.value });
    else if (t.id === 'ovAccent') saveOverlay({ accent: t.value });
  });
  page.addEventListener('input', (event) => {
    const t = event.target;
    if (t.id === 'ovCrossSize') saveOverlay({ crossSize: Number(t.value) });
    else if (t.id === 'ovScale') saveOverlay({ scale: Number(t.value) });
  });
  page.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button?.closest('#ovCard')) return;
    if (button.dataset.cs) saveOverlay({ crossStyle: button.dataset.cs, crosshair: true });
    else if (button.id === 'ovEdit')
      request('overlayEdit', 'Edit mode on - drag the elements on the overlay, then click Done there');
    else if (button.id === 'ovReset') request('resetOverlayLayout', 'Positions reset');
  });
}

// The settings page's language choice and the licences of the open-source parts.
import { html, render } from '#shell/html.js';
import { I18N } from '#shell/i18n.js';
import { registerLoader } from '#shell/navigation.js';
import { $, icon } from '#shell/util.js';

export const LICENSES = [
  ['three.js', 'licenses/three.txt'],
  ['skinview3d', 'licenses/skinview3d.txt'],
  ['Lucide icons', 'licenses/lucide.txt'],
  ['Silkscreen font', 'licenses/silkscreen.txt'],
  ['Noto Sans font', 'licenses/noto-sans.txt'],
];

function draw() {
  const body = $('#page-settings > .page-body');
  if (!body || $('#setLang')) return;
  render(
    body,
    html`<section class="card">
        <h2 class="section-title">Language</h2>
        <label class="field-row"><span>Launcher language</span>
          <select id="setLang" class="select">
            <option value="en">English</option>
            <option value="de">Deutsch</option>
          </select>
        </label>
      </section>
      <details class="card sx-lic">
        <summary class="section-title">Licenses &amp; credits</summary>
        <p class="muted">Open-source parts and their licenses</p>
        <ul class="license-list">
          ${LICENSES.map(
            ([name, file]) => html`<li><details class="license" data-file="${file}">
              <summary>${icon('info')}<span>${name}</span></summary><pre class="license-text" data-no-i18n></pre>
            </details></li>`,
          )}
        </ul>
      </details>`,
  );
  const select = $('#setLang');
  select.value = I18N.setting;
  select.addEventListener('change', () => I18N.set(select.value));
  document.addEventListener('langchange', ({ detail }) => {
    select.value = detail;
  });
  body.addEventListener(
    'toggle',
    async (event) => {
      const item = event.target;
      if (!item.matches?.('.license') || !item.open) return;
      const text = item.querySelector('.license-text');
      if (text.textContent) return;
      try {
        const answer = await fetch(item.dataset.file);
        text.textContent = answer.ok ? await answer.text() : '';
      } catch {}
    },
    true,
  );
}

draw();
registerLoader('settings', draw);

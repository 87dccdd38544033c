// Setups: ready-made packs tuned to the player's PC, each becoming a new profile; on the very first start the same
// dialog runs as a welcome that also asks for the player's preferences.
import { modal, toast } from '#shell/feedback.js';
import { html, render } from '#shell/html.js';
import { I18N, tr } from '#shell/i18n.js';
import { latest, once } from '#shell/requests.js';
import { call } from '#shell/rpc.js';
import { registerRenderer } from '#shell/start.js';
import { currentPage, S } from '#shell/state.js';
import { $, icon, pick } from '#shell/util.js';
import { webglPermitted } from '#shell/webgl.js';
import { openLogin } from '../accounts/accounts.js';
import { games, playOrLogin } from '../play/play.js';
import { openPack } from './editor.js';
import { takeState } from './profiles.js';
import {
  adapterName,
  guessTier,
  pcFigures,
  recommend,
  SETUP_LOADER,
  SETUP_VERSION,
  SETUPS,
  setupMods,
  setupOptions,
  setupShader,
  TIERS,
  tierOf,
  uniqueName,
} from './setup_rules.js';

const INTERESTS = [
  ['pvp', 'PvP & Crystal'],
  ['smp', 'SMP & Lifesteal'],
  ['build', 'Building'],
  ['video', 'Videos & Shaders'],
  ['chill', 'Just playing'],
];
const PLACES = [
  ['quarlix', 'Partner servers'],
  ['other', 'Other servers'],
  ['single', 'Singleplayer'],
];
const BIOMES = [
  ['auto', 'Changing'],
  ['desert', 'Desert'],
  ['forest', 'Dark forest'],
  ['snowy', 'Snow'],
  ['badlands', 'Badlands'],
  ['cherry', 'Cherry grove'],
];
const TIMES = [
  ['auto', 'Follows your clock'],
  ['day', 'Day'],
  ['dusk', 'Dusk'],
  ['night', 'Night'],
];
const WELCOME = ['welcome', 'you', 'look', 'launcher', 'tier', 'pick', 'review', 'install'];
const SETUPS_FLOW = ['tier', 'pick', 'review', 'install'];

const read = (key) => {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
};
const write = (key, value) => {
  try {
    localStorage.setItem(key, value);
  } catch {}
};

/** The adapter as the page sees it, with the threads and memory of `sysInfo` (the page's own where that failed). */
export function detect(info) {
  let adapter = '';
  let gl = null;
  try {
    // WebGL 1, which names the adapter also where WebGL 2 is missing.
    gl = webglPermitted() ? document.createElement('canvas').getContext('webgl') : null;
    const debug = gl?.getExtension('WEBGL_debug_renderer_info');
    adapter = adapterName(gl?.getParameter(debug ? debug.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  } catch {}
  gl?.getExtension('WEBGL_lose_context')?.loseContext();
  const figures = pcFigures(info, { threads: navigator.hardwareConcurrency, memoryGb: navigator.deviceMemory });
  return { adapter, ...figures, tier: guessTier(adapter, figures.threads) };
}

const gb = (mb) => `${(mb / 1024).toFixed(1)} GB`;
const modCount = (count) => pick(`${count} mods`, `${count} Mods`);

// The review's settings line is one text of values, so its words are looked up one by one.
function particlesLabel(level) {
  return tr(['All', 'Decreased', 'Minimal'][level] ?? 'All');
}

let dialogs = 0;

/** Opens the dialog at "welcome" (the first start) or "tier"; with a setup id the review follows the tier. */
async function open(view = 'tier', setupId = '') {
  const hardware = detect(await call('sysInfo').catch(() => null));
  const storedTier = read('mirn.tier');
  const w = {
    flow: view === 'welcome' ? WELCOME : SETUPS_FLOW,
    view,
    direct: setupId,
    tier: TIERS.some((t) => t.id === storedTier) ? storedTier : hardware.tier,
    setup: setupId,
    interests: (() => {
      try {
        const list = JSON.parse(read('mirn.interests'));
        return Array.isArray(list) ? list : [];
      } catch {
        return [];
      }
    })(),
    place: read('mirn.playWhere') || 'quarlix',
    biome: read('mirn.sceneBiome') || 'auto',
    time: read('mirn.sceneTime') || 'auto',
    switches: {
      minimizePlay: !S?.config?.noMinimizePlay,
      closeOnLaunch: !!S?.config?.closeOnLaunch,
      consoleWindow: !S?.config?.noConsoleWindow,
      discord: !S?.config?.noDiscord,
    },
    off: new Set(),
    tasks: [],
    installing: false,
    done: null,
  };
  const welcome = view === 'welcome';
  // One profile per press of Install, until its install has ended.
  const installing = `setupInstall:${++dialogs}`;
  let box;
  let poll = 0;
  const close = modal(html`<div class="wz su"></div>`, (element) => {
    box = element.querySelector('.su');
  });
  const finish = () => {
    clearInterval(poll);
    if (welcome) write('mirn.onboarded', '1');
    write('mirn.setupsSeen', '1');
  };
  // Closing while installing only hides the dialog; the install goes on.
  new MutationObserver((_, observer) => {
    if (!box.isConnected) {
      observer.disconnect();
      finish();
    }
  }).observe(document.querySelector('#modalRoot'), { childList: true });

  const setup = () => SETUPS.find((s) => s.id === w.setup) ?? SETUPS[0];
  const go = (view) => {
    w.view = view;
    draw();
  };
  const next = () => {
    if (w.view === 'launcher') savePreferences();
    if (w.view === 'tier') {
      write('mirn.tier', w.tier);
      if (w.direct) return go('review');
      if (!w.setup) w.setup = recommend(w.interests, w.tier);
    }
    go(w.flow[w.flow.indexOf(w.view) + 1]);
  };
  const back = () => {
    if (w.view === 'review' && w.direct) return go('tier');
    go(w.flow[Math.max(0, w.flow.indexOf(w.view) - 1)]);
  };

  async function savePreferences() {
    write('mirn.interests', JSON.stringify(w.interests));
    write('mirn.playWhere', w.place);
    const changed = read('mirn.sceneBiome') !== w.biome || read('mirn.sceneTime') !== w.time;
    write('mirn.sceneBiome', w.biome);
    write('mirn.sceneTime', w.time);
    if (changed) window.MirnScene?.restart?.();
    try {
      takeState(await call('saveSettings', { ...w.switches }));
    } catch (error) {
      toast(error.message, 'error');
    }
  }

  const chips = (list, chosen, attr) =>
    html`<div class="su-chips">${list.map(
      ([id, label]) =>
        html`<button class="chip ${chosen(id) ? 'active' : ''}" data-${attr}="${id}" aria-pressed="${chosen(id) ? 'true' : 'false'}">${label}</button>`,
    )}</div>`;
  const nav = (label = 'Next') =>
    html`<div class="wz-foot">${w.flow.indexOf(w.view) > 0 ? html`<button class="btn" data-back>Back</button>` : ''}
      <button class="btn accent" data-next data-busy="${installing}">${label}</button></div>`;

  function viewMarkup() {
    const s = setup();
    switch (w.view) {
      case 'welcome':
        return html`<h2>Welcome to Mirn Client</h2><p class="muted">A few questions, and your first profile is ready to play.</p>
          ${S?.account ? html`<p>${icon('user')} <b data-no-i18n>${S.account.name}</b></p>` : html`<button class="btn" data-login>${icon('user')}<span>Sign in with Microsoft</span></button>`}
          <div class="field-row"><span>Language</span>${chips(
            [
              ['auto', 'Automatic'],
              ['en', 'English'],
              ['de', 'Deutsch'],
            ],
            (id) => (read('quarlix.lang') || 'auto') === id,
            'lang',
          )}</div>${nav("Let's go")}`;
      case 'you':
        return html`<h2>What do you play?</h2>${chips(INTERESTS, (id) => w.interests.includes(id), 'interest')}
          <h3>Where do you play most?</h3>${chips(PLACES, (id) => w.place === id, 'place')}${nav()}`;
      case 'look':
        return html`<h2>Your home screen</h2><h3>World</h3>${chips(BIOMES, (id) => w.biome === id, 'biome')}
          <h3>Time of day</h3>${chips(TIMES, (id) => w.time === id, 'time')}${nav()}`;
      case 'launcher':
        return html`<h2>While you play</h2>${[
          ['minimizePlay', 'Minimise the launcher'],
          ['closeOnLaunch', 'Close the launcher'],
          ['consoleWindow', 'Game console window'],
          ['discord', 'Discord status'],
        ].map(
          ([key, label]) =>
            html`<label class="switch-row"><span>${label}</span><input type="checkbox" class="switch" data-switch="${key}" ${w.switches[key] ? 'checked' : ''} /></label>`,
        )}${nav()}`;
      case 'tier':
        return html`<h2>Your PC</h2><p class="muted" data-no-i18n>${hardware.adapter || pick('Graphics unknown', 'Grafik unbekannt')} · ${hardware.threads} ${pick('threads', 'Threads')} · ${gb(hardware.memoryMb)}</p>
          <div class="wz-tiles">${TIERS.map(
            (t) => html`<button class="wz-tile ${w.tier === t.id ? 'active' : ''}" data-tier="${t.id}">
              <b>${t.name}</b>${t.id === hardware.tier ? html`<i class="chip small">Recommended</i>` : ''}
              <span class="su-bars">${'▮'.repeat(t.bars)}${'▯'.repeat(4 - t.bars)}</span>
              <span class="muted">${pick(...t.text)}</span><span class="muted" data-no-i18n>${t.example}</span></button>`,
          )}</div>${nav()}`;
      case 'pick':
        return html`<h2>Choose a setup</h2><div class="wz-tiles">${SETUPS.map(
          (
            x,
          ) => html`<button class="wz-tile ${w.setup === x.id ? 'active' : ''}" data-setup="${x.id}"><b>${x.name}</b>${x.tag ? html`<i class="chip small">${x.tag}</i>` : ''}
            <span class="muted">${modCount(setupMods(x, w.tier).length)}</span></button>`,
        )}</div>${welcome ? html`<button class="link" data-nosetup>No setup, thanks</button>` : ''}${nav()}`;
      case 'review': {
        const o = setupOptions(s, w.tier);
        const shader = setupShader(s, w.tier);
        return html`<h2>${s.name}</h2><div class="su-mods">${setupMods(s, w.tier).map(
          (
            m,
          ) => html`<label class="field-row"><span><b data-no-i18n>${m.name}</b> <span class="muted">${m.text}</span></span>
            <input type="checkbox" class="switch" data-mod="${m.slug}" ${w.off.has(m.slug) ? '' : 'checked'} ${m.core ? 'disabled' : ''} /></label>`,
        )}</div>
          <p class="muted">${pick('Render distance', 'Sichtweite')} ${o.renderDistance} · ${tr(o.graphicsMode ? 'Fancy' : 'Fast')} · ${pick('Particles', 'Partikel')} ${particlesLabel(o.particles)} · ${o.maxFps >= 260 ? pick('Unlimited', 'Unbegrenzt') : `${o.maxFps} FPS`}</p>
          <p><b data-no-i18n>${uniqueName(
            s.name,
            (S?.config?.profiles ?? []).map((p) => p.name),
          )}</b> · Fabric ${SETUP_VERSION} · ${tierOf(w.tier).memory} MB${shader ? html` · <span data-no-i18n>${shader.name}</span>` : ''}</p>
          ${nav('Install')}`;
      }
      case 'install':
        return html`<h2>${w.done ? pick('Ready', 'Fertig') : pick('Installing…', 'Wird installiert…')}</h2>
          <progress max="100" value="${w.tasks.length ? Math.round((100 * w.tasks.filter((k) => k.state !== 'wait').length) / w.tasks.length) : 0}"></progress>
          <ul class="su-tasks">${w.tasks.map((k) => html`<li class="${k.state}"><span data-no-i18n>${k.name}</span> <span class="muted">${k.state === 'fail' ? 'Not available' : k.state === 'ok' ? '✓' : ''}</span></li>`)}</ul>
          ${w.done ? html`<p>Profile created. Skipped mods can be added later in the profile.</p><div class="wz-foot"><button class="btn" data-openpack>Open profile</button><button class="btn accent" data-play>${icon('play')}<span>Play</span></button></div>` : ''}`;
      default:
        return '';
    }
  }

  function draw() {
    if (!box?.isConnected) return;
    render(box, viewMarkup());
    clearInterval(poll);
    if (w.view === 'welcome' && !S?.account)
      poll = setInterval(async () => {
        // A slow answer that a later one overtook would put an older snapshot back.
        const stale = latest('welcomeState');
        try {
          const state = await call('state');
          if (!stale()) takeState(state);
        } catch {}
        if (S?.account) draw();
      }, 1000);
  }

  async function install() {
    const s = setup();
    const mods = setupMods(s, w.tier);
    const shader = setupShader(s, w.tier);
    const name = uniqueName(
      s.name,
      (S?.config?.profiles ?? []).map((p) => p.name),
    );
    const before = new Set((S?.config?.profiles ?? []).map((p) => p.id));
    const chosen = mods.filter((m) => m.core || !w.off.has(m.slug));
    w.tasks = [
      { name: pick('Profile', 'Profil'), state: 'wait' },
      ...chosen.map((m) => ({ name: m.name, state: 'wait' })),
      ...(shader ? [{ name: shader.name, state: 'wait' }] : []),
      { name: pick('Game settings', 'Spieleinstellungen'), state: 'wait' },
    ];
    w.installing = true;
    go('install');
    let id;
    try {
      const state = takeState(await call('createPack', name, SETUP_VERSION, SETUP_LOADER, false));
      const profiles = state?.config?.profiles ?? S?.config?.profiles ?? [];
      id = (profiles.find((p) => !before.has(p.id)) ?? profiles.find((p) => p.name === name))?.id;
      if (!id) throw new Error('profile not created');
      takeState(await call('setProfileMemory', id, tierOf(w.tier).memory));
      // A new pack already carries the recommended optional mods; the ones switched off here leave it again.
      for (const m of mods)
        if (!m.core && w.off.has(m.slug)) takeState(await call('setOptionalMod', id, m.slug, false));
    } catch (error) {
      toast(error.message, 'error');
      w.installing = false;
      return go('review');
    }
    w.tasks[0].state = 'ok';
    draw();
    let at = 1;
    const step = async (work) => {
      try {
        await work();
        w.tasks[at].state = 'ok';
      } catch {
        w.tasks[at].state = 'fail';
      }
      at++;
      draw();
    };
    for (const m of chosen) await step(() => call('installProject', id, m.slug, 'mod'));
    if (shader) await step(() => call('installProject', id, shader.slug, 'shader'));
    await step(() => call('applyOptions', id, setupOptions(s, w.tier)));
    try {
      takeState(await call('state'));
    } catch {}
    w.done = id;
    w.installing = false;
    finish();
    toast(pick(`${name} is ready`, `${name} ist bereit`), 'ok');
    draw();
  }

  box.addEventListener('click', (event) => {
    const t = event.target.closest('button, input');
    if (!t) return;
    const d = t.dataset;
    if ('next' in d) return w.view === 'review' ? once(installing, install) : next();
    if ('back' in d) return back();
    if ('login' in d) return openLogin();
    if (d.lang) {
      if (d.lang === 'auto') {
        try {
          localStorage.removeItem('quarlix.lang');
        } catch {}
        I18N.apply();
      } else I18N.set(d.lang);
      return draw();
    }
    if (d.interest) {
      w.interests = w.interests.includes(d.interest)
        ? w.interests.filter((i) => i !== d.interest)
        : [...w.interests, d.interest];
      return draw();
    }
    for (const choice of ['place', 'biome', 'time', 'tier', 'setup']) {
      if (d[choice]) {
        w[choice] = d[choice];
        return draw();
      }
    }
    if (d.switch) {
      w.switches[d.switch] = t.checked;
      // Closing and minimising the launcher exclude each other.
      if (t.checked && d.switch === 'closeOnLaunch') w.switches.minimizePlay = false;
      if (t.checked && d.switch === 'minimizePlay') w.switches.closeOnLaunch = false;
      return draw();
    }
    if (d.mod) {
      if (t.checked) w.off.delete(d.mod);
      else w.off.add(d.mod);
      return;
    }
    if ('nosetup' in d) {
      close();
      return toast(pick('All set - have fun!', 'Alles bereit - viel Spaß!'), 'ok');
    }
    if ('openpack' in d) {
      close();
      return openPack(w.done);
    }
    if ('play' in d) {
      close();
      return playOrLogin(w.done);
    }
  });
  draw();
  return close;
}

export const Setups = { open, tiers: TIERS, setups: SETUPS };
window.Setups = Setups;

// The welcome of a first start, once the boot screen has gone and nothing is being played.
document.addEventListener('bootdone', () => {
  if (read('mirn.onboarded')) return;
  setTimeout(() => {
    const busy = games().some((g) => g.state === 'running' || g.state === 'starting');
    if (S && !busy && !read('mirn.onboarded')) open('welcome');
  }, 1200);
});

// A row of setup cards above the profile list; each opens the tier choice with its setup.
function setupRow() {
  const head = $('#page-profiles .pf-head');
  if (!head || head.parentElement.querySelector('.su-row')) return;
  const row = document.createElement('div');
  row.className = 'su-row';
  const art = window.SCENE_ART ?? [];
  render(
    row,
    html`${SETUPS.map(
      (
        x,
        i,
      ) => html`<button class="su-card tilt" data-open-setup="${x.id}" data-busy="openSetup" data-art="${art.length ? art[i % art.length] : ''}">
        <b>${x.name}</b>${x.tag ? html`<i class="chip small">${x.tag}</i>` : ''}<span class="muted">Setup</span></button>`,
    )}<button class="link" data-open-setup="" data-busy="openSetup">Change PC tier</button>`,
  );
  for (const card of row.querySelectorAll('[data-art]'))
    if (card.dataset.art) card.style.setProperty('--art', `url("${card.dataset.art}")`);
  row.addEventListener('click', (event) => {
    const button = event.target.closest('[data-open-setup]');
    // The dialog opens once the computer's figures are in; a second press meanwhile would open it again.
    if (button) once('openSetup', () => open('tier', button.dataset.openSetup));
  });
  head.after(row);
}
registerRenderer(() => currentPage === 'profiles' && setupRow());
document.addEventListener('pagechange', ({ detail }) => detail === 'profiles' && setupRow());
// New scene art redraws the row with it.
document.addEventListener('sceneart', () => {
  $('#page-profiles .su-row')?.remove();
  if (currentPage === 'profiles') setupRow();
});

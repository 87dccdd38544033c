// Pages that share one entry of the main navigation get a tab bar at their top.
import { html, render } from './html.js';
import { go, markEntry } from './navigation.js';
import { currentPage } from './state.js';
import { $, $$, icon } from './util.js';

export const GROUPS = {
  profiles: [
    ['profiles', 'Profiles', 'grid'],
    ['client', 'Modules', 'sliders'],
    ['bedrock', 'Bedrock', 'layers'],
  ],
  wardrobe: [
    ['wardrobe', 'Cosmetics', 'shirt'],
    ['wardrobe#skins', 'Skins', 'user'],
    ['wardrobe#capes', 'Capes', 'flag'],
    ['wardrobe#emotes', 'Emotes', 'smile'],
    ['shop', 'Store', 'bag'],
  ],
  partners: [
    ['partners', 'Partnered servers', 'star'],
    ['pvp', 'Quarlix', 'trophy'],
    ['hosting', 'My servers', 'server'],
  ],
  community: [
    ['community', 'News', 'list'],
    ['chat', 'Chat', 'chat'],
  ],
  settings: [
    ['settings', 'Settings', 'gear'],
    ['design', 'Design', 'palette'],
  ],
};

const hasSection = (page) => !!document.getElementById(`page-${page.split('#')[0]}`);
const wardrobeView = () => document.getElementById('page-wardrobe')?.dataset.view || 'wardrobe';

function sync() {
  for (const tab of $$('.group-tabs [data-tab]')) {
    const [page, view] = tab.dataset.tab.split('#');
    const on = page === currentPage && (page !== 'wardrobe' || (view ?? 'wardrobe') === wardrobeView());
    tab.classList.toggle('active', on);
    tab.setAttribute('aria-selected', String(on));
  }
}

export function installTabs() {
  for (const [entry, tabs] of Object.entries(GROUPS)) {
    const present = tabs.filter(([page]) => hasSection(page));
    for (const [page] of present) {
      if (page.includes('#')) continue;
      const section = document.getElementById(`page-${page}`);
      const bar = document.createElement('div');
      bar.className = 'group-tabs';
      bar.setAttribute('role', 'tablist');
      bar.dataset.group = entry;
      render(
        bar,
        html`${present.map(
          ([target, label, name]) =>
            html`<button class="tab ${target === page ? 'active' : ''}" role="tab" data-tab="${target}">
              ${icon(name)}<span>${label}</span>
            </button>`,
        )}`,
      );
      section.prepend(bar);
    }
  }
  document.addEventListener('click', (event) => {
    const tab = event.target.closest?.('.group-tabs [data-tab]');
    if (tab) {
      const [page, view] = tab.dataset.tab.split('#');
      if (page !== currentPage) go(page);
      if (page === 'wardrobe') $(`#page-wardrobe [data-view="${view ?? 'wardrobe'}"]`)?.click();
      sync();
    } else if (event.target.closest?.('#page-wardrobe [data-view]')) setTimeout(sync);
  });
  document.addEventListener('pagechange', ({ detail: page }) => {
    setTimeout(sync);
    const group = Object.entries(GROUPS).find(([, tabs]) => tabs.some(([p]) => p.split('#')[0] === page));
    if (group) markEntry(group[0]);
  });
}

// Navigation between the page sections. Features register a loader for their page and listen to `pagechange`.
import { forgetEdits } from './fields.js';
import { quietly } from './rpc.js';
import { setCurrentPage } from './state.js';
import { $, $$ } from './util.js';

const loaders = new Map();
const beforeShow = new Map();

/** The loader runs every time its page is shown, before `pagechange`. */
export function registerLoader(page, loader) {
  loaders.set(page, loader);
}

/** Runs before the page is marked, e.g. the wardrobe leaving its shop view. */
export function registerBeforeShow(page, step) {
  beforeShow.set(page, step);
}

// Pages without an entry of their own light up the entry they belong to.
export const PARENT_ENTRY = {
  community: 'home',
  news: 'home',
  article: 'home',
  stats: 'home',
  shop: 'wardrobe',
  skinchanger: 'wardrobe',
  pvp: 'partners',
  chat: 'partners',
  hosting: 'partners',
  bedrock: 'profiles',
  client: 'profiles',
  pack: 'profiles',
  design: 'settings',
};

// Pages that show what only the running page holds: the profile being edited, the open post, the profile chosen for a
// skin. A new page would fill them with another one, so it opens the page they are reached from.
const OPENED_ANEW_AS = {
  pack: 'profiles',
  article: 'community',
  skinchanger: 'wardrobe',
};

export const isPage = (page) => !!document.getElementById(`page-${page}`)?.classList.contains('page');

/** The page to open for a stored one at the page's start: Home for a name that is no page. */
export function pageOpenedAnew(stored) {
  const page = OPENED_ANEW_AS[stored] ?? stored;
  return typeof page === 'string' && isPage(page) ? page : 'home';
}

export function markEntry(page) {
  const entry = PARENT_ENTRY[page] ?? page;
  for (const el of $$('[data-page], #titlebar .tb-icon[data-goto]')) {
    el.classList.toggle('active', (el.dataset.page ?? el.dataset.goto) === entry);
  }
  for (const el of $$('nav.side [data-page]')) {
    if (el.dataset.page === entry) el.setAttribute('aria-current', 'page');
    else el.removeAttribute('aria-current');
  }
}

export function go(page) {
  if (!isPage(page)) return;
  const section = document.getElementById(`page-${page}`);
  beforeShow.get(page)?.();
  // A page that is shown, or shown again, starts from the state: what was typed and left unsaved is not kept for it.
  for (const el of $$('main#main > .page')) forgetEdits(el);
  setCurrentPage(page);
  markEntry(page);
  for (const el of $$('main#main > .page')) el.classList.toggle('active', el === section);
  const main = $('#main');
  if (main) main.scrollTop = 0;
  try {
    loaders.get(page)?.();
  } catch (error) {
    console.error(`loader of ${page} failed`, error);
  }
  quietly('chatVisible', page === 'chat');
  quietly('presence', page);
  try {
    // Where the player is, for a page that has to be loaded again; the start page leaves the settings out.
    localStorage.setItem('mirn.page', page);
    if (page !== 'settings') localStorage.setItem('mirn.lastPage', page);
  } catch {}
  document.dispatchEvent(new CustomEvent('pagechange', { detail: page }));
}

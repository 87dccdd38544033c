// The Modules page's pure rules, apart from the page so that they can be tested in Node.
import { ZORV_MODULES } from './modules-data.js';

/** The page's state from a reply: a module that the reply does not name keeps its default. */
export function moduleState(reply, modules = ZORV_MODULES) {
  const given = reply?.enabled && typeof reply.enabled === 'object' ? reply.enabled : {};
  const enabled = {};
  for (const module of modules) enabled[module.id] = module.id in given ? Boolean(given[module.id]) : module.def;
  return {
    modules,
    enabled,
    favorites: Array.isArray(reply?.favorites) ? reply.favorites.filter((id) => typeof id === 'string') : [],
    running: Boolean(reply?.running),
    packs: Number(reply?.packs ?? 0),
  };
}

/** The modules a category shows, filtered by the search words; `describe` gives what a module is searched by. */
export function shownModules(state, category, query, describe = (module) => `${module.name} ${module.desc}`) {
  return state.modules.filter((module) => {
    if (category === 'fav' && !state.favorites.includes(module.id)) return false;
    if (category === 'on' && !state.enabled[module.id]) return false;
    if (!['all', 'fav', 'on'].includes(category) && module.cat !== category) return false;
    return describe(module).toLowerCase().includes(query);
  });
}

/** The error, the missing profile, or the running game, in this order. */
export function noteOf(state) {
  if (state.error) return state.error;
  if (!state.packs) return 'You have no Mirn profile yet - create one under Profiles to use these modules.';
  if (state.running) return 'A Mirn game is running - it gets your changes at its next start.';
  return '';
}

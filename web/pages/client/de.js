// German texts of the Modules page; the modules' own names stay as the client mod shows them.

import { ZORV_MODULES } from './modules-data.js';
import { MODULE_TEXTS_DE } from './modules-de.js';

export default {
  ...Object.fromEntries(ZORV_MODULES.map((module) => [module.desc, MODULE_TEXTS_DE[module.id]])),
  Modules: 'Module',
  All: 'Alle',
  Favorites: 'Favoriten',
  'Turned on': 'Eingeschaltet',
  Optimizer: 'Optimierung',
  Cosmetics: 'Kosmetik',
  Client: 'Client',
  'Search modules': 'Module suchen',
  'Add to favorites': 'Zu den Favoriten',
  'Remove from favorites': 'Aus den Favoriten entfernen',
  'Star a module to add it to your favorites.': 'Markiere ein Modul mit dem Stern, um es zu den Favoriten zu legen.',
  'No module matches the search.': 'Kein Modul passt zur Suche.',
  'You have no Mirn profile yet - create one under Profiles to use these modules.':
    'Du hast noch kein Mirn-Profil - erstelle eins unter Profile, um diese Module zu nutzen.',
  'A Mirn game is running - it gets your changes at its next start.':
    'Ein Mirn-Spiel läuft - es bekommt deine Änderungen beim nächsten Start.',
};

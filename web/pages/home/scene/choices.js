// What the home scene shows: the stored choices, the clock, the calendar and the friends.
import { panelFriends, panelWhere } from '../../chat/rules.js';

const TIMES = ['day', 'dusk', 'night'];
// The desert stands twice, so it comes up twice as often.
const WORLDS = ['desert', 'forest', 'badlands', 'cherry', 'snowy', 'desert'];

/** The time of day for a stored choice, the clock and a random source. */
export function sceneTime(stored, now = new Date(), random = Math.random) {
  if (TIMES.includes(stored)) return stored;
  if (stored === 'random') return TIMES[Math.floor(random() * 3)];
  const hour = now.getHours();
  return hour >= 7 && hour < 17 ? 'day' : hour >= 17 && hour < 21 ? 'dusk' : 'night';
}

/** The world for a stored choice: snow is likelier around the new year and blossom in spring. */
export function sceneBiome(stored, now = new Date(), random = Math.random) {
  if (stored && stored !== 'auto' && WORLDS.includes(stored)) return stored;
  const month = now.getMonth();
  if ((month === 11 || month === 0) && random() < 0.6) return 'snowy';
  if ((month === 3 || month === 4) && random() < 0.5) return 'cherry';
  return WORLDS[Math.floor(random() * WORLDS.length)];
}

/** "advent" from the first to the 24th of December. */
export const sceneEvent = (now = new Date()) => (now.getMonth() === 11 && now.getDate() <= 24 ? 'advent' : undefined);

/** The friends that stand in the scene: online first, then those on a server, then by name; ten at most. */
export function sceneFriends(friends) {
  return panelFriends((Array.isArray(friends) ? friends : []).filter((f) => f?.name))
    .slice(0, 10)
    .map((f) => ({
      name: f.name,
      skin: `skin/${encodeURIComponent(f.name)}.png`,
      status: !f.online ? 'offline' : f.status === 'AFK' ? 'away' : panelWhere(f).dot === 'game' ? 'ingame' : 'online',
    }));
}

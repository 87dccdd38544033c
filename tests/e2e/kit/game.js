import { randomBytes } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { gameTextures } from '../../services/game-textures/index.js';
import { jar } from '../../services/kit/content.js';
import { freshFolder } from './launcher.js';

/**
 * Puts a whole-looking client jar (over 5 MiB) with the stand-in textures into the versions of a data folder, as a
 * player who has played has one; gives the data folder (a fresh one unless given).
 */
export async function withGame(appData = join(freshFolder(), 'App Daten')) {
  const folder = join(appData, '.quarlix-launcher', 'versions', '1.21.11');
  mkdirSync(folder, { recursive: true });
  const pictures = Object.fromEntries(await gameTextures());
  writeFileSync(join(folder, '1.21.11.jar'), await jar({ ...pictures, 'padding.bin': randomBytes(5_400_000) }));
  return appData;
}

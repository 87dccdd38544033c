// Pixel art of our own for the stand-in game jar, at the paths where the real jar keeps its pictures.
import { blocks } from './blocks.js';
import { environment, particles } from './effects.js';
import { entities } from './entities.js';
import { asciiSheet } from './font.js';
import { items } from './items.js';

/** Resolves to a Map of jar path to PNG Buffer; the same bytes on every call. */
export async function gameTextures() {
  const folders = {
    block: blocks(),
    item: items(),
    entity: entities(),
    particle: particles(),
    environment: environment(),
    font: { ascii: asciiSheet() },
  };
  const entries = Object.entries(folders).flatMap(([folder, pictures]) =>
    Object.entries(pictures).map(async ([name, picture]) => [
      `assets/minecraft/textures/${folder}/${name}.png`,
      await picture.png(),
    ]),
  );
  return new Map(await Promise.all(entries));
}

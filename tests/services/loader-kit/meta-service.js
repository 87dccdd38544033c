import { jar } from '../kit/content.js';
import { Repository } from '../kit/repository.js';
import { reply } from '../kit/router.js';
import { RELEASES } from '../mojang/releases.js';
import { loaderJar } from './entry-class.js';

/** The meta service and maven of Fabric or Quilt. Gives their state, `{ games, loaders, maven }`. */
export function metaService(host, { name, meta, api, mavenBase, group, mainClass, loaders }) {
  const maven = new Repository(mavenBase);
  const games = RELEASES.filter(({ old }) => !old).map(({ id, type }) => ({ version: id, stable: type === 'release' }));
  const state = { games, loaders, maven };
  const loadersFor = (game) => (state.games.some(({ version }) => version === game) ? state.loaders : []);

  async function profile({ params: { game, loader } }) {
    if (!loadersFor(game).some(({ version }) => version === loader)) return reply(400, 'no such loader');
    const library = (coordinate, content, withDigest) => {
      const { sha1, size } = maven.addLibrary(coordinate, content);
      return { name: coordinate, url: mavenBase, ...(withDigest && { sha1, size }) };
    };
    return {
      id: `${name}-loader-${loader}-${game}`,
      inheritsFrom: game,
      type: 'release',
      mainClass,
      arguments: { game: [], jvm: [`-D${name}.side=client`] },
      libraries: [
        library('org.ow2.asm:asm:9.8', jar({ 'about.txt': 'asm 9.8' }), true),
        // As in the real profiles, these two come without a digest.
        library(`${group}:intermediary:${game}`, jar({ 'mappings/mappings.tiny': game })),
        library(`${group}:${name}-loader:${loader}`, await loaderJar(mainClass)),
      ],
    };
  }

  maven.serve(host);
  host(meta)
    .get(`${api}/versions/game`, () => state.games)
    .get(`${api}/versions/loader/:game`, ({ params }) => loadersFor(params.game).map((loader) => ({ loader })))
    .get(`${api}/versions/loader/:game/:loader/profile/json`, profile);
  return state;
}

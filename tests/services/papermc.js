import { sha256 } from './kit/content.js';
import { reply } from './kit/router.js';
import { serverJarOf } from './mojang/programs.js';
import { RELEASES } from './mojang/releases.js';

/**
 * The Paper download service: its current interface on fill.papermc.io with files on fill-data.papermc.io, and the
 * older one on api.papermc.io, which answers 410 as it has since it was shut down unless `older` is true. Builds
 * exist for the releases that `versions` names; `build` numbers them.
 */
export default function papermc({ host }) {
  const state = {
    versions: RELEASES.filter(({ type }) => type === 'release').map(({ id }) => id),
    build: 60,
    older: false,
  };
  const jars = new Map();
  const jarOf = async (version) => {
    if (!jars.has(version)) jars.set(version, await serverJarOf('paper', version));
    return jars.get(version);
  };
  const known = (version) => state.versions.includes(version);
  const fileName = (version) => `paper-${version}-${state.build}.jar`;

  host('fill.papermc.io').get('/v3/projects/paper/versions/:version/builds/latest', async ({ params }) => {
    if (!known(params.version)) return reply(404, { ok: false, message: 'Version not found.' });
    const bytes = await jarOf(params.version);
    const digest = sha256(bytes);
    return {
      id: state.build,
      time: '2025-09-06T21:50:11.982Z',
      channel: 'STABLE',
      commits: [],
      downloads: {
        'server:default': {
          name: fileName(params.version),
          checksums: { sha256: digest },
          size: bytes.length,
          url: `https://fill-data.papermc.io/v1/objects/${digest}/${fileName(params.version)}`,
        },
      },
    };
  });
  host('fill-data.papermc.io').get('/v1/objects/:digest/:name', async ({ params }) => {
    for (const version of state.versions) {
      const bytes = await jarOf(version);
      if (sha256(bytes) === params.digest && params.name === fileName(version)) return bytes;
    }
  });

  const older = '/v2/projects/paper/versions/:version/builds';
  host('api.papermc.io')
    .get(older, async ({ params }) => {
      if (!state.older) return reply(410, { error: 'This API has been shut down.' });
      if (!known(params.version)) return reply(404, { error: 'Version not found.' });
      const bytes = await jarOf(params.version);
      const build = (number) => ({
        build: number,
        time: '2025-09-06T21:50:11.982Z',
        channel: 'default',
        promoted: false,
        changes: [],
        downloads: { application: { name: `paper-${params.version}-${number}.jar`, sha256: sha256(bytes) } },
      });
      return { project_id: 'paper', version: params.version, builds: [build(state.build - 1), build(state.build)] };
    })
    .get(`${older}/:build/downloads/:name`, async ({ params }) => {
      if (!state.older) return reply(410, { error: 'This API has been shut down.' });
      if (known(params.version) && params.name === `paper-${params.version}-${params.build}.jar`)
        return jarOf(params.version);
    });
  return state;
}

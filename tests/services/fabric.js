import { reply } from './kit/router.js';
import { metaService } from './loader-kit/meta-service.js';
import { serverJarOf } from './mojang/programs.js';

export default function fabric({ host }) {
  const state = metaService(host, {
    name: 'fabric',
    meta: 'meta.fabricmc.net',
    api: '/v2',
    mavenBase: 'https://maven.fabricmc.net/',
    group: 'net.fabricmc',
    mainClass: 'net.fabricmc.loader.impl.launch.knot.KnotClient',
    loaders: [
      { version: '0.19.4', stable: false },
      { version: '0.19.3', stable: true },
      { version: '0.16.10', stable: false },
    ],
  });
  // As in the real list, a newer installer may come before the stable one.
  state.installers = [
    { version: '1.1.1', stable: false },
    { version: '1.1.0', stable: true },
    { version: '1.0.3', stable: true },
  ];
  const installerEntry = ({ version, stable }) => ({
    url: `https://maven.fabricmc.net/net/fabricmc/fabric-installer/${version}/fabric-installer-${version}.jar`,
    maven: `net.fabricmc:fabric-installer:${version}`,
    version,
    stable,
  });
  host('meta.fabricmc.net')
    .get('/v2/versions/installer', () => state.installers.map(installerEntry))
    .get('/v2/versions/loader/:game/:loader/:installer/server/jar', ({ params }) => {
      const known =
        state.games.some(({ version }) => version === params.game) &&
        state.loaders.some(({ version }) => version === params.loader) &&
        state.installers.some(({ version }) => version === params.installer);
      if (!known) return reply(400, 'no such server launcher');
      return serverJarOf('fabric', params.game);
    });
  return state;
}

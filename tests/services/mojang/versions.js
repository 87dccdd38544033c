import { sha1 } from '../kit/content.js';
import { libraryList, onlyOn } from './libraries.js';
import { clientJar, MAIN_CLASS, serverJar } from './programs.js';
import { JAVA_COMPONENTS } from './releases.js';

const placeholder = (name) => `\${${name}}`;
const options = (names) => Object.entries(names).flatMap(([option, name]) => [`--${option}`, placeholder(name)]);

const GAME_OPTIONS = {
  username: 'auth_player_name',
  version: 'version_name',
  gameDir: 'game_directory',
  assetsDir: 'assets_root',
  assetIndex: 'assets_index_name',
  uuid: 'auth_uuid',
  accessToken: 'auth_access_token',
};

const withFeature = (feature, value) => ({ rules: [{ action: 'allow', features: { [feature]: true } }], value });

const MODERN_ARGUMENTS = {
  game: [
    ...options({ ...GAME_OPTIONS, clientId: 'clientid', xuid: 'auth_xuid', versionType: 'version_type' }),
    withFeature('is_demo_user', '--demo'),
    withFeature('has_custom_resolution', options({ width: 'resolution_width', height: 'resolution_height' })),
    withFeature('is_quick_play_multiplayer', options({ quickPlayMultiplayer: 'quickPlayMultiplayer' })),
  ],
  jvm: [
    { rules: onlyOn('osx'), value: ['-XstartOnFirstThread'] },
    { rules: onlyOn('windows'), value: '-XX:HeapDumpPath=minecraft.heapdump' },
    { rules: [{ action: 'allow', os: { arch: 'x86' } }], value: '-Xss1M' },
    `-Djava.library.path=${placeholder('natives_directory')}`,
    `-Dminecraft.launcher.brand=${placeholder('launcher_name')}`,
    `-Dminecraft.launcher.version=${placeholder('launcher_version')}`,
    '-cp',
    placeholder('classpath'),
  ],
};

const LAYOUT_FLAGS = { legacy: { virtual: true }, 'pre-1.6': { map_to_resources: true } };

/** Two names share an object, as they do in the real indexes. */
const ASSETS = {
  'icons/icon_16x16.png': 'small icon',
  'minecraft/icons/icon_16x16.png': 'small icon',
  'minecraft/lang/de_de.json': '{"menu.quit":"Beenden"}',
  'minecraft/sounds.json': '{}',
  'minecraft/sounds/random/click.ogg': 'click '.repeat(500),
  'minecraft/sounds/music/menu.ogg': 'music '.repeat(50000),
};

function assetIndex(id, { packages, assets }) {
  const objects = {};
  for (const [name, content] of Object.entries(ASSETS)) {
    const hash = sha1(content);
    objects[name] = { hash, size: assets.add(`${hash.slice(0, 2)}/${hash}`, content).size };
  }
  return { id, ...packages.addObject(`${id}.json`, { ...LAYOUT_FLAGS[id], objects }) };
}

function argumentsOf(release) {
  if (!release.old) return { arguments: MODERN_ARGUMENTS };
  const assetsDir = LAYOUT_FLAGS[release.assets] ? 'game_assets' : 'assets_root';
  const names = { ...GAME_OPTIONS, assetsDir, userProperties: 'user_properties', userType: 'user_type' };
  return { minecraftArguments: options(names).join(' ') };
}

export async function versionFile(release, stores) {
  const { id, type, javaMajor } = release;
  const downloads = { client: stores.objects.addObject('client.jar', await clientJar(id)) };
  if (!release.noServer) downloads.server = stores.objects.addObject('server.jar', await serverJar(id));
  return {
    id,
    type,
    releaseTime: `${release.date}T12:00:00+00:00`,
    mainClass: MAIN_CLASS,
    ...argumentsOf(release),
    assets: release.assets,
    assetIndex: assetIndex(release.assets, stores),
    downloads,
    ...(javaMajor && { javaVersion: { component: JAVA_COMPONENTS[javaMajor], majorVersion: javaMajor } }),
    libraries: libraryList(release, stores.libraries),
  };
}

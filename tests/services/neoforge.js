import { Repository } from './kit/repository.js';
import { installerScript, publishInstaller } from './loader-kit/installer.js';

export default function neoforge({ host }) {
  const maven = new Repository('https://maven.neoforged.net/releases/');
  const state = {
    /** The game version of each build, oldest first. */
    builds: {
      '21.1.9': '1.21.1',
      '21.1.248': '1.21.1',
      '21.11.42': '1.21.11',
      '21.11.43-beta': '1.21.11',
      '26.1.0.19-beta': '26.1',
      '26.1.2.75': '26.1.2',
    },
    installer: installerScript('--install-client'),
    maven,
  };

  async function publishInstallers() {
    for (const [build, game] of Object.entries(state.builds)) {
      const coordinate = `net.neoforged:neoforge:${build}`;
      await publishInstaller(maven, { id: `neoforge-${build}`, game, coordinate, script: state.installer });
    }
  }

  maven.serve(host, publishInstallers);
  host('maven.neoforged.net').get('/api/maven/versions/releases/net/neoforged/neoforge', () => ({
    isSnapshot: false,
    versions: Object.keys(state.builds),
  }));
  return state;
}

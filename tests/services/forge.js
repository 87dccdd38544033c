import { Repository } from './kit/repository.js';
import { installerScript, publishInstaller } from './loader-kit/installer.js';

export default function forge({ host }) {
  const maven = new Repository('https://maven.minecraftforge.net/');
  const state = {
    promos: {
      '1.12.2-recommended': '14.23.5.2860',
      '1.20.1-latest': '47.4.12',
      '1.20.1-recommended': '47.4.10',
      '1.21.1-recommended': '52.1.0',
      '1.21.11-latest': '61.0.8',
    },
    installer: installerScript('--installClient'),
    maven,
  };

  async function publishInstallers() {
    for (const [promotion, build] of Object.entries(state.promos)) {
      const [game] = promotion.split('-');
      const coordinate = `net.minecraftforge:forge:${game}-${build}`;
      await publishInstaller(maven, { id: `${game}-forge-${build}`, game, coordinate, script: state.installer });
    }
  }

  maven.serve(host, publishInstallers);
  host('files.minecraftforge.net').get('/net/minecraftforge/forge/promotions_slim.json', () => ({
    promos: state.promos,
  }));
  return state;
}

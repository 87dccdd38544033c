import { Repository } from './kit/repository.js';
import { installerScript, publishInstaller } from './loader-kit/installer.js';
import { oldInstaller } from './loader-kit/old-installer.js';

export default function forge({ host, services }) {
  const maven = new Repository('https://maven.minecraftforge.net/');
  const state = {
    promos: {
      '1.12.2-recommended': '14.23.5.2860',
      '1.20.1-latest': '47.4.12',
      '1.20.1-recommended': '47.4.10',
      '1.21.1-recommended': '52.1.0',
      '1.21.11-latest': '61.0.8',
    },
    /** The repository's list of builds by game version; for a game that it lacks, the promoted builds as they are. */
    builds: {},
    installer: installerScript('--installClient'),
    maven,
    /**
     * Promotes the build of a real older installer's `install_profile.json`, named as the repository names it
     * ("1.8.9-11.15.1.2318-1.8.9"), and publishes it with the libraries it names. Gives the profile as served.
     */
    async addOldInstaller(build, profile) {
      const game = profile.install.minecraft;
      state.promos[`${game}-recommended`] = build.slice(game.length + 1).split('-')[0];
      state.builds[game] = [...(state.builds[game] ?? []), build];
      const { bytes, served } = await oldInstaller(profile, { maven, mojang: services.mojang.libraries });
      maven.addLibrary(`net.minecraftforge:forge:${build}:installer`, bytes);
      return served;
    },
  };

  function metadata() {
    const listed = structuredClone(state.builds);
    for (const [promotion, version] of Object.entries(state.promos)) {
      const [game] = promotion.split('-');
      if (!state.builds[game]) listed[game] = [...(listed[game] ?? []), `${game}-${version}`];
    }
    return listed;
  }

  async function publishInstallers() {
    for (const [promotion, build] of Object.entries(state.promos)) {
      const [game] = promotion.split('-');
      if (state.builds[game]) continue;
      const coordinate = `net.minecraftforge:forge:${game}-${build}`;
      await publishInstaller(maven, { id: `${game}-forge-${build}`, game, coordinate, script: state.installer });
    }
  }

  maven.serve(host, publishInstallers);
  host('files.minecraftforge.net')
    .get('/net/minecraftforge/forge/promotions_slim.json', () => ({ promos: state.promos }))
    .get('/net/minecraftforge/forge/maven-metadata.json', metadata);
  return state;
}

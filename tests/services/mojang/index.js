import { once } from '../kit/cache.js';
import { Repository } from '../kit/repository.js';
import { landscape, patchNotes } from './art.js';
import { RELEASES } from './releases.js';
import { runtimeList } from './runtimes.js';
import { versionFile } from './versions.js';

const RUNTIME_LIST = '/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json';

/** The game's catalogue: versions, libraries, assets, Java runtimes and version art. */
export default function mojang({ host }) {
  const stores = {
    packages: new Repository('https://piston-meta.mojang.com/v1/packages/'),
    objects: new Repository('https://piston-data.mojang.com/v1/objects/'),
    libraries: new Repository('https://libraries.minecraft.net/'),
    assets: new Repository('https://resources.download.minecraft.net/'),
  };
  const versions = once(() => Promise.all(RELEASES.map((release) => versionFile(release, stores))));
  const runtimes = once(() => runtimeList(stores));

  async function manifest() {
    const entries = (await versions()).map((file) => {
      const { url, sha1 } = stores.packages.addObject(`${file.id}.json`, file);
      return { id: file.id, type: file.type, url, sha1, releaseTime: file.releaseTime };
    });
    const newest = (kind) => entries.find(({ type }) => type === kind).id;
    return { latest: { release: newest('release'), snapshot: newest('snapshot') }, versions: entries };
  }

  for (const store of Object.values(stores)) store.serve(host);
  host('piston-meta.mojang.com', 'launchermeta.mojang.com')
    .get('/mc/game/version_manifest_v2.json', manifest)
    .get(RUNTIME_LIST, () => runtimes());
  host('launchercontent.mojang.com')
    .get('/v2/javaPatchNotes.json', patchNotes)
    .get('/v2/images/:name.png', ({ params }) => landscape(params.name));

  return {
    ...stores,
    /** All version files, newest first. Change or add one and the manifest follows. */
    versions: () => versions(),
    version: async (id) => (await versions()).find((file) => file.id === id),
    /** The runtime list, likewise open to change. */
    runtimes: () => runtimes(),
  };
}

import { readFileSync } from 'node:fs';
import { once } from '../kit/cache.js';
import { jar, sha1 } from '../kit/content.js';
import { compileJava } from '../kit/java.js';
import { mavenPath } from '../kit/repository.js';
import { loaderJar } from './entry-class.js';

const MAIN_CLASS = 'cpw.mods.bootstraplauncher.BootstrapLauncher';

const installerClasses = once(() =>
  compileJava({ 'Installer.java': readFileSync(new URL('Installer.java', import.meta.url)) }),
);

/** How an installer behaves; tests change the fields before it is downloaded. */
export const installerScript = (option) => ({ option, writesVersion: true, hangs: false, exitCode: 0, output: '' });

/** Publishes the installer of the loader `coordinate` in `maven`, with the library that its version file names. */
export async function publishInstaller(maven, { id, game, coordinate, script }) {
  const bootstrap = 'cpw.mods:bootstraplauncher:2.0.2';
  // The installer makes this library itself, so the version file gives it no address.
  const patched = jar({ 'about.txt': id });
  const patchedName = `${coordinate}:client`;
  const patchedPath = mavenPath(patchedName);
  const version = {
    id,
    inheritsFrom: game,
    type: 'release',
    mainClass: MAIN_CLASS,
    arguments: { game: ['--launchTarget', 'forgeclient'], jvm: [`-DlibraryDirectory=\${library_directory}`] },
    libraries: [
      { name: bootstrap, downloads: { artifact: maven.addLibrary(bootstrap, await loaderJar(MAIN_CLASS)) } },
      {
        name: patchedName,
        downloads: { artifact: { path: patchedPath, url: '', sha1: sha1(patched), size: patched.length } },
      },
    ],
  };
  const { output, ...behaviour } = script;
  const properties = Object.entries({ id, patchedPath, ...behaviour }).map(([key, value]) => `${key}=${value}\n`);
  const entries = {
    ...(await installerClasses()),
    'install.properties': properties.join(''),
    'output.txt': output,
    'version.json': version,
    'patched.jar': patched,
  };
  maven.addLibrary(`${coordinate}:installer`, jar(entries, { mainClass: 'Installer' }));
}

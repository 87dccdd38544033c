import { readFileSync } from 'node:fs';
import { once } from '../kit/cache.js';
import { jar, sha1 } from '../kit/content.js';
import { compileJava } from '../kit/java.js';

const launchClasses = once(() =>
  compileJava({ 'net/minecraft/launchwrapper/Launch.java': readFileSync(new URL('Launch.java', import.meta.url)) }),
);

/** A class that does nothing, so that loading it shows which jar is on the class path. */
const emptyClass = once(async (name) => {
  const parts = name.split('.');
  return compileJava({
    [`${parts.join('/')}.java`]: `package ${parts.slice(0, -1).join('.')}; public class ${parts.at(-1)} {}`,
  });
});

const SYSTEMS = ['windows', 'linux', 'osx'];

/**
 * An installer of the older kind from a real `install_profile.json`: the jar carries the profile and its own library
 * with the tweaker class, and every library that the game needs is published with digests of the generated files.
 * Libraries that the game does not need are not published at all. Gives the installer's bytes and the profile in it.
 */
export async function oldInstaller(profile, { maven, mojang }) {
  const { install, versionInfo } = structuredClone(profile);
  const tweaker = /--tweakClass (\S+)/.exec(versionInfo.minecraftArguments)[1];
  const universal = jar(await emptyClass(tweaker));
  for (const library of versionInfo.libraries) {
    if (library.name === install.path || library.clientreq === false) continue;
    const repository = library.url ? maven : mojang;
    if (library.natives) {
      for (const system of SYSTEMS) {
        const classifier = library.natives[system];
        if (classifier) repository.addLibrary(`${library.name}:${classifier}`, jar({ [`${system}.dll`]: system }));
      }
      continue;
    }
    const content = library.name.startsWith('net.minecraft:launchwrapper:')
      ? jar(await launchClasses())
      : jar({ 'about.txt': library.name });
    repository.addLibrary(library.name, content);
    // The real digests belong to the real files; one of the list must match, so the first stays as it is.
    if (library.checksums) library.checksums = [library.checksums[0], sha1(content)];
  }
  const served = { install, versionInfo };
  return { bytes: jar({ 'install_profile.json': served, [install.filePath]: universal, 'big_logo.png': '' }), served };
}

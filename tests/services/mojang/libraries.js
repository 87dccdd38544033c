import { jar } from '../kit/content.js';

const NATIVE_FILES = { windows: 'lwjgl.dll', linux: 'liblwjgl.so', osx: 'liblwjgl.dylib' };

export const onlyOn = (name) => [{ action: 'allow', os: { name } }];

const nativeJar = (system, folder = '') => jar({ [folder + NATIVE_FILES[system]]: `native code for ${system}` });

export function libraryList(release, repository) {
  const library = (name, rules, content = jar({ 'about.txt': name })) => ({
    name,
    downloads: { artifact: repository.addLibrary(name, content) },
    rules,
  });
  const common = [
    library('com.google.code.gson:gson:2.11.0'),
    library('org.ow2.asm:asm:9.6'),
    library('ca.weblite:java-objc-bridge:1.1', onlyOn('osx')),
  ];
  if (release.old) return [...common, library('org.lwjgl.lwjgl:lwjgl:2.9.4'), oldNatives(repository)];

  const natives = (classifier, system) =>
    library(`org.lwjgl:lwjgl:3.3.3:${classifier}`, onlyOn(system), nativeJar(system, `${classifier}/org/lwjgl/`));
  return [
    ...common,
    library('org.lwjgl:lwjgl:3.3.3'),
    natives('natives-linux', 'linux'),
    natives('natives-macos', 'osx'),
    natives('natives-windows', 'windows'),
    natives('natives-windows-arm64', 'windows'),
  ];
}

function oldNatives(repository) {
  const name = 'org.lwjgl.lwjgl:lwjgl-platform:2.9.4';
  const classifiers = {};
  const natives = {};
  for (const system of Object.keys(NATIVE_FILES)) {
    natives[system] = `natives-${system}`;
    classifiers[natives[system]] = repository.addLibrary(`${name}:${natives[system]}`, nativeJar(system));
  }
  return { name, downloads: { classifiers }, natives, extract: { exclude: ['META-INF/'] } };
}

import { RUNTIME_PROGRAMS } from './programs.js';
import { JAVA_COMPONENTS } from './releases.js';

function runtimeManifest(programs, major, objects) {
  const file = (path, content, executable) => [
    path,
    { type: 'file', executable, downloads: { raw: objects.addObject(path.split('/').pop(), content) } },
  ];
  return {
    files: Object.fromEntries([
      ...['bin', 'conf', 'legal'].map((path) => [path, { type: 'directory' }]),
      ...Object.entries(programs).map(([path, content]) => file(path, content, true)),
      file('release', `JAVA_VERSION="${major}"\n`, false),
      file('lib/modules', `modules of Java ${major}\n`.repeat(2000), false),
      ['legal/release', { type: 'link', target: '../release' }],
    ]),
  };
}

/** The runtime list: for each platform and component, one build. */
export async function runtimeList({ packages, objects }) {
  const list = {};
  for (const [platform, makePrograms] of Object.entries(RUNTIME_PROGRAMS)) {
    list[platform] = {};
    for (const [major, component] of Object.entries(JAVA_COMPONENTS)) {
      const programs = await makePrograms(Number(major));
      const manifest = packages.addObject('manifest.json', runtimeManifest(programs, major, objects));
      list[platform][component] = [{ manifest, version: { name: major } }];
    }
  }
  return list;
}

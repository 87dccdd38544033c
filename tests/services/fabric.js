import { metaService } from './loader-kit/meta-service.js';

export default function fabric({ host }) {
  return metaService(host, {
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
}

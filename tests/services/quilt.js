import { metaService } from './loader-kit/meta-service.js';

export default function quilt({ host }) {
  return metaService(host, {
    name: 'quilt',
    meta: 'meta.quiltmc.org',
    api: '/v3',
    mavenBase: 'https://maven.quiltmc.org/repository/release/',
    group: 'org.quiltmc',
    mainClass: 'org.quiltmc.loader.impl.launch.knot.KnotClient',
    loaders: [{ version: '0.30.1-beta.2' }, { version: '0.30.0' }, { version: '0.29.2' }],
  });
}

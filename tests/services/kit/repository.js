import { sha1, toBytes } from './content.js';

export function mavenPath(coordinate) {
  const [group, artifact, version, classifier] = coordinate.split(':');
  const file = [artifact, version, classifier].filter(Boolean).join('-');
  return `${group.replaceAll('.', '/')}/${artifact}/${version}/${file}.jar`;
}

/** A host of static files. As in a maven repository, each file has a `.sha1` beside it. */
export class Repository {
  #files = new Map();

  /** `base` is an address that ends in a slash. */
  constructor(base) {
    this.base = base;
  }

  /** Gives the `{ url, sha1, size }` by which documents refer to the file. */
  add(path, content) {
    const bytes = toBytes(content);
    const digest = sha1(bytes);
    this.#files.set(path, bytes).set(`${path}.sha1`, digest);
    return { url: new URL(path, this.base).href, sha1: digest, size: bytes.length };
  }

  /** Stores a file under its own digest. */
  addObject(name, content) {
    return this.add(`${sha1(toBytes(content))}/${name}`, content);
  }

  addLibrary(coordinate, content) {
    const path = mavenPath(coordinate);
    return { path, ...this.add(path, content) };
  }

  /** `fill` is awaited before each look-up, so that content can be made when it is first asked for. */
  serve(host, fill) {
    const { hostname, pathname } = new URL(this.base);
    host(hostname).get(`${pathname}*`, async ({ params }) => {
      await fill?.();
      return this.#files.get(params.rest);
    });
  }
}

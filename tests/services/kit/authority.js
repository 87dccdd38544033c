import { execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { isIP } from 'node:net';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { cachedFolder, once } from './cache.js';

// RSA, not ECDSA: an ECDSA signature's length varies with its numbers, and Schannel under Wine refuses those whose
// `s` is one byte short, so about one new machine in five failed every sign-in. An RSA signature has one length.
// The recipe is part of every cache key, so folders made another way are never used again.
const NEW_CERTIFICATE = 'req -x509 -newkey rsa:2048 -sha256 -nodes -days 3650'.split(' ');
const RECIPE = NEW_CERTIFICATE.join(' ');

function createCertificate(folder, name, options) {
  const serial = `0x1${randomBytes(8).toString('hex')}`;
  const identity = ['-subj', `/CN=${name}`, '-set_serial', serial, '-keyout', 'key.pem', '-out', 'cert.pem'];
  return promisify(execFile)('openssl', [...NEW_CERTIFICATE, ...identity, ...options], { cwd: folder });
}

/** A throw-away authority: `{ caFile, issue(host) }`. `issue` promises `{ key, cert }` for that one host. */
export const authority = once(async (name) => {
  const home = await cachedFolder('authority', [RECIPE, name], (folder) => createCertificate(folder, name, []));
  const caFile = join(home, 'cert.pem');

  const issue = once(async (host) => {
    const signer = ['-CA', caFile, '-CAkey', join(home, 'key.pem')];
    // An address also as a name: Schannel, checking against a CA file of its own, matches names only.
    const extensions = [
      `subjectAltName=${isIP(host) ? `IP:${host},DNS:${host}` : `DNS:${host}`}`,
      'basicConstraints=CA:FALSE',
      'extendedKeyUsage=serverAuth',
    ].flatMap((extension) => ['-addext', extension]);
    const folder = await cachedFolder('certificate', [RECIPE, host, readFileSync(caFile), ...extensions], (draft) =>
      createCertificate(draft, host, [...signer, ...extensions]),
    );
    return { key: readFileSync(join(folder, 'key.pem')), cert: readFileSync(join(folder, 'cert.pem')) };
  });

  return { caFile, issue };
});

export const trustedAuthority = () => authority('Stand-in authority');

import { randomBytes } from 'node:crypto';
import chat from './community/chat.js';
import overlay from './community/overlay.js';
import shop from './community/shop.js';
import stats from './community/stats.js';
import { jar, sha256 } from './kit/content.js';
import { reply } from './kit/router.js';

// The community backend: logins with bearer tokens, the remote configuration, client releases, chat and presence.
// Later features add their routes to the same state.

const HOST = 'backend.quarlix.test';

export function clientJar(version, id = 'quarlixclient') {
  return jar({ 'fabric.mod.json': { schemaVersion: 1, id, version, name: 'Mirn Client', environment: 'client' } });
}

function release(version, notes) {
  const bytes = clientJar(version);
  return { version, notes, bytes, sha256: sha256(bytes), file: `quarlix-client-${version}.jar` };
}

export default function community({ host, deployment, services }) {
  deployment.backendUrl = `https://${HOST}`;
  const state = {
    notice: 'Season 4 starts on Friday - see you on the server!',
    news: [
      {
        tag: 'Server',
        title: 'Season 4',
        text: 'New map, new kits and a reset tier list.',
        date: '2026-12-20',
        url: '',
      },
      {
        tag: 'Event',
        title: 'Build contest',
        text: 'Theme: winter harbour. Entries close on Sunday.',
        date: '2026-12-18',
        url: '',
      },
    ],
    partners: [
      {
        id: 'tesmoor',
        name: 'Tesmoor',
        host: 'play.tesmoor.test',
        text: 'Survival with friends',
        accent: '#3aa0ff',
        backend: 'tesmoor',
      },
    ],
    /** By game version. `url` may be a path on the backend or a whole address. */
    releases: { '1.21.11': release('1.4.2', 'Sword blocking, a quicker menu.') },
    logins: new Map(),
    presence: new Map(),
    /** What /status reports of the community's servers, by the backend's name for them. */
    servers: {
      quarlix: { online: true, players: 87, max: 500, version: '1.21.11', motd: 'Season 4 is live', latency: 18 },
    },
    violations: [],
    /** The other stand-ins, for routes that check what those handed out. */
    services,

    /** A token for a player, as a sign-in would give. */
    issueToken(uuid, name) {
      const token = randomBytes(24).toString('hex');
      state.logins.set(token, { uuid, name });
      return token;
    },
    revoke(token) {
      state.logins.delete(token);
    },
    setRelease(mcVersion, version, notes = '') {
      state.releases[mcVersion] = release(version, notes);
    },
    /** The launcher's own releases by channel: {version, bytes, notes}, and what the service says of them. */
    launcher: {},
    setLauncherRelease(channel, { version, bytes, notes = '', ...rest }) {
      const file = `mirn-client-${version}.exe`;
      state.launcher[channel] = {
        record: {
          version,
          channel,
          url: `https://${HOST}/launcher/files/${file}`,
          sha256: sha256(bytes),
          size: bytes.length,
          notes,
          ...rest,
        },
        file,
        bytes,
      };
    },
  };

  const refuse = (request, why) => {
    state.violations.push(`${request.method} ${request.path}: ${why}`);
    throw reply(400, { error: `bad request: ${why}` });
  };

  const strict = (handle) => (request) => {
    if (request.headers.accept !== 'application/json') refuse(request, 'Accept is not application/json');
    const type = request.headers['content-type'] ?? '';
    if (request.method !== 'GET' && request.body.length && !/^application\/json(; charset=utf-8)?$/.test(type))
      refuse(request, 'Content-Type is not application/json');
    return handle(request);
  };

  const signedIn = (handle) =>
    strict((request) => {
      const match = /^Bearer ([0-9a-f]+)$/.exec(request.headers.authorization ?? '');
      const login = match && state.logins.get(match[1]);
      if (!login) throw reply(401, { error: 'not logged in' });
      return handle(request, login);
    });

  const body = (request) => (request.body.length ? request.json() : {});

  const site = host(HOST);
  site
    // Fetched like any document, without the API headers.
    .get('/launcher/config', () => ({ news: state.news, notice: state.notice, partners: state.partners }))
    .get(
      '/client/latest',
      strict(({ query }) => {
        const found = state.releases[query.mc ?? ''];
        if (!found) throw reply(404, { error: 'no release for this version' });
        return {
          version: found.version,
          sha256: found.sha256,
          url: found.url ?? `/files/${found.file}`,
          notes: found.notes,
        };
      }),
    )
    // The update check is a plain GET with no headers of its own.
    .get('/launcher/latest', (request) => {
      const { channel } = request.query;
      if (channel !== 'release' && channel !== 'beta') refuse(request, 'channel is release or beta');
      const found = state.launcher[channel];
      if (!found) return { version: '' };
      return found.record;
    })
    .get('/launcher/files/:name', ({ params }) => {
      const found = Object.values(state.launcher).find((item) => item.file === params.name);
      if (!found) throw reply(404, { error: 'no such file' });
      if (found.status) throw reply(found.status, { error: 'the update service failed' });
      return found.bytes;
    })
    .get('/files/:name', ({ params }) => {
      const found = Object.values(state.releases).find((item) => item.file === params.name);
      return found?.bytes;
    })
    .get(
      '/status',
      strict(({ query }) => {
        const found = state.servers[query.server ?? ''];
        if (!found) throw reply(404, { error: 'unknown server' });
        return found;
      }),
    );
  shop(host, state, { strict, signedIn, refuse, body, HOST });
  chat(site, state, { strict, signedIn, body, refuse, services });
  overlay(state);
  stats(host, state, { strict, signedIn, refuse, body, HOST });
  return state;
}

import { createHash, generateKeyPairSync, randomBytes, sign } from 'node:crypto';
import { reply } from './kit/router.js';

// The Microsoft account, Xbox Live, XSTS and Minecraft services behind a sign-in. Strict: a request that is not
// exactly what the real services expect (headers, body, key order, a token that this chain did not hand out) is
// answered 400 and noted in `violations`. `refuse(kind)` makes one step refuse as the real one does.

const ACCOUNT_HOST = 'login.live.com';
const REDIRECT = `https://${ACCOUNT_HOST}/oauth20_desktop.srf`;
const SCOPE = 'XboxLive.signin offline_access';
const AUTHORIZE_KEYS = ['client_id', 'response_type', 'redirect_uri', 'scope', 'cobrandid', 'prompt', 'state'];

/**
 * Refusals, by the step that refuses: "user-declines" (authorize page), "code-refused" and "expired-refresh" (token
 * endpoint), the keys of XERR and "no-claims" (XSTS), "minecraft-refuses" and "busy" (Minecraft login), "no-licence"
 * (profile).
 */
const XERR = { 'no-xbox': 2148916233, child: 2148916238, banned: 2148916227, 'xsts-other': 2148916230 };

const token = (kind) => `${kind}-${randomBytes(12).toString('hex')}`;

/** A form body as the launcher must write it: only these bytes stand bare. */
function parseForm(text) {
  if (!/^[A-Za-z0-9!()*\-._~+%=&]*$/.test(text)) throw new Error(`badly escaped form: ${text}`);
  return text.split('&').map((piece) => {
    const [key, value = ''] = piece.split('=');
    const decode = (part) => decodeURIComponent(part.replaceAll('+', ' '));
    return [decode(key), decode(value)];
  });
}

export default function microsoft({ host, deployment }) {
  deployment.signInClientId = '5b0d7c1e9a2f4e31';
  deployment.signInCobrandId = '8e3f1c2a-4b5d-4e6f-9a7b-1c2d3e4f5a6b';

  const state = {
    users: [
      {
        email: 'ada@example.test',
        name: 'AdaBuilds',
        uuid: '2f9c7a41b3e04d0f8a66c1d25e7b9f03',
        xuid: '2535400000000001',
      },
      { email: 'bo@example.test', name: 'BoMines', uuid: '7d1e0b95c4a84f6e9b23d8a0f1c5e742', xuid: '2535400000000002' },
    ],
    /** Seconds of life of each Minecraft token. */
    expiresIn: 86400,
    refusal: null,
    violations: [],
    /** Every skin upload as {uuid, variant, image}. */
    uploads: [],
    /** {status, body} that the skin upload answers instead of taking the skin. */
    skinRefusal: null,
    /** Texture bytes by address, which skins.js serves. */
    textures: new Map(),
    /** Every token handed out, by value, with its user and kind. */
    tokens: new Map(),
    /** Gives the user of `email` these skins and capes, as the profile lists them. */
    dress(email, { skins = [], capes = [] }) {
      Object.assign(state.user(email), { skins, capes });
    },
    refuse(kind) {
      state.refusal = kind;
    },
    user(email) {
      return state.users.find((user) => user.email === email) ?? state.users[0];
    },
    /** Plays the user at the authorize page: checks the address and gives the redirect the browser would follow. */
    authorize(address, email) {
      const url = new URL(address);
      check(`${url.origin}${url.pathname}` === `https://${ACCOUNT_HOST}/oauth20_authorize.srf`, 'authorize address');
      checkAuthorizeQuery(url);
      const back = new URL(REDIRECT);
      if (state.refusal === 'user-declines') {
        back.search = 'error=access_denied&error_description=The+user+has+denied+access+to+the+scope+requested.';
      } else {
        back.searchParams.set('code', issue('code', state.user(email)));
      }
      back.searchParams.set('state', url.searchParams.get('state'));
      return back.href;
    },
    /** Makes every Minecraft token handed out so far be refused by the profile endpoint. */
    expireMinecraftTokens() {
      for (const entry of state.tokens.values()) if (entry.kind === 'mc') entry.expired = true;
    },
    /** All token values handed out, to look for in files. */
    secrets: () => [...state.tokens.keys()],
    /** A Minecraft token for the user of `email`, as a finished sign-in leaves it. */
    minecraftToken(email) {
      const user = state.user(email);
      return { uuid: user.uuid, name: user.name, token: minecraftTokens(user).access_token };
    },
    /** 'pkcs8' (as the service gives it) or 'pkcs1': how the player's private key is written. */
    privateKeyForm: 'pkcs8',
    /** {status, body} that the certificate endpoint answers instead. */
    certificateRefusal: null,
    /** Certificate requests answered, by uuid. */
    certificateCount: new Map(),
    /** The player's signing key, made on first use and kept, as the service keeps it for a while. */
    playerKey(uuid) {
      if (!keys.has(uuid)) {
        const pair = generateKeyPairSync('rsa', { modulusLength: 2048 });
        keys.set(uuid, { ...pair, expiresAt: new Date(Date.now() + 48 * 3600_000) });
      }
      return keys.get(uuid);
    },
    /** The publisher's key that signs each player key. */
    publisherKey() {
      publisher ??= generateKeyPairSync('rsa', { modulusLength: 2048 });
      return publisher.publicKey;
    },
    /** What the publisher signs: the player, the key's expiry in milliseconds and the key's DER bytes. */
    signedKeyText: (uuid, expiresAt, publicKeyDer) =>
      Buffer.concat([Buffer.from(`${uuid}\n${expiresAt}\n`), publicKeyDer]),
  };
  const keys = new Map();
  let publisher;

  function profileOf(user) {
    return { id: user.uuid, name: user.name, skins: user.skins ?? [], capes: user.capes ?? [] };
  }

  function bearerUser(request) {
    const bearer = /^Bearer (.+)$/.exec(request.headers.authorization ?? '');
    check(bearer, 'bearer token');
    const entry = state.tokens.get(bearer[1]);
    if (entry?.kind !== 'mc' || entry.expired) throw reply(401, { path: request.path });
    return entry;
  }

  /** The skin upload's form exactly as the real endpoint takes it: the variant, then the file. */
  function readSkinUpload(request) {
    const boundary = /^multipart\/form-data; boundary=(----QuarlixSkin\d{13})$/.exec(
      request.headers['content-type'] ?? '',
    );
    check(boundary, 'multipart content type');
    const body = Buffer.from(request.body);
    const head = Buffer.from(`--${boundary[1]}\r\nContent-Disposition: form-data; name="variant"\r\n\r\n`);
    check(body.subarray(0, head.length).equals(head), 'variant part');
    const rest = body.subarray(head.length);
    const variantEnd = rest.indexOf('\r\n');
    const variant = rest.subarray(0, variantEnd).toString();
    check(variant === 'classic' || variant === 'slim', 'variant value');
    const fileHead = Buffer.from(
      `\r\n--${boundary[1]}\r\nContent-Disposition: form-data; name="file"; filename="skin.png"\r\n` +
        'Content-Type: image/png\r\n\r\n',
    );
    const afterVariant = rest.subarray(variantEnd);
    check(afterVariant.subarray(0, fileHead.length).equals(fileHead), 'file part');
    const tail = Buffer.from(`\r\n--${boundary[1]}--\r\n`);
    check(afterVariant.subarray(afterVariant.length - tail.length).equals(tail), 'closing boundary');
    return { variant, image: afterVariant.subarray(fileHead.length, afterVariant.length - tail.length) };
  }

  function check(condition, what) {
    if (!condition) {
      state.violations.push(what);
      throw reply(400, { error: 'invalid_request', error_description: `stand-in refused: ${what}` });
    }
  }

  function issue(kind, user) {
    const value = token(kind);
    state.tokens.set(value, { kind, user });
    return value;
  }

  /** The user behind a token of this kind. A spent one (a code, a used refresh token) stays known but is refused. */
  function redeem(value, kind, { spend = false } = {}) {
    const entry = state.tokens.get(value);
    check(entry?.kind === kind && !entry.spent, `unknown or spent ${kind} token`);
    if (spend) entry.spent = true;
    return entry;
  }

  function checkAuthorizeQuery(url) {
    check(JSON.stringify([...url.searchParams.keys()]) === JSON.stringify(AUTHORIZE_KEYS), 'authorize keys');
    const query = url.searchParams;
    check(query.get('client_id') === deployment.signInClientId, 'client id');
    check(query.get('response_type') === 'code', 'response type');
    check(query.get('redirect_uri') === REDIRECT, 'redirect address');
    check(url.search.includes('scope=XboxLive.signin+offline_access'), 'scope escaping');
    check(query.get('scope') === SCOPE, 'scope');
    check(query.get('cobrandid') === deployment.signInCobrandId, 'cobrand id');
    check(query.get('prompt') === 'select_account', 'prompt');
    check(/^[A-Za-z0-9_-]{32}$/.test(query.get('state')), 'state value');
  }

  function checkJson(request, expected) {
    check(request.headers['content-type'] === 'application/json', 'JSON content type');
    check(request.headers.accept === 'application/json', 'JSON accept');
    check(request.text() === JSON.stringify(expected), `body ${request.text()}`);
  }

  function minecraftTokens(user) {
    const value = issue('mc', user);
    return { username: user.uuid, roles: [], access_token: value, token_type: 'Bearer', expires_in: state.expiresIn };
  }

  function microsoftTokens(user) {
    return {
      token_type: 'bearer',
      expires_in: 3600,
      scope: SCOPE,
      access_token: issue('ms', user),
      refresh_token: issue('refresh', user),
    };
  }

  host(ACCOUNT_HOST)
    .get('/oauth20_authorize.srf', (request) => {
      checkAuthorizeQuery(new URL(request.url));
      const links = state.users
        .map((user) => `<p><a href="${state.authorize(request.url, user.email)}">Sign in as ${user.email}</a></p>`)
        .join('');
      return reply(200, `<!doctype html><title>Sign in</title>${links}`, { 'content-type': 'text/html' });
    })
    .get('/oauth20_desktop.srf', () =>
      reply(200, '<!doctype html><title>Done</title>', { 'content-type': 'text/html' }),
    )
    .post('/oauth20_token.srf', (request) => {
      check(request.headers['content-type'] === 'application/x-www-form-urlencoded', 'form content type');
      const pairs = parseForm(request.text());
      const keys = pairs.map(([key]) => key).join(',');
      const form = Object.fromEntries(pairs);
      check(form.client_id === deployment.signInClientId, 'client id');
      if (form.grant_type === 'refresh_token') {
        check(keys === 'grant_type,client_id,refresh_token', `refresh keys ${keys}`);
        if (state.refusal === 'expired-refresh') {
          return reply(400, { error: 'invalid_grant', error_description: 'The refresh token has expired.' });
        }
        const { user } = redeem(form.refresh_token, 'refresh', { spend: true });
        return microsoftTokens(user);
      }
      check(keys === 'client_id,code,grant_type,redirect_uri', `code keys ${keys}`);
      check(form.grant_type === 'authorization_code' && form.redirect_uri === REDIRECT, 'code grant');
      if (state.refusal === 'code-refused') {
        return reply(400, { error: 'invalid_grant', error_description: 'The code has expired.' });
      }
      const { user } = redeem(form.code, 'code', { spend: true });
      return microsoftTokens(user);
    });

  host('user.auth.xboxlive.com').post('/user/authenticate', (request) => {
    const ticket = request.json()?.Properties?.RpsTicket ?? '';
    checkJson(request, {
      Properties: { AuthMethod: 'RPS', SiteName: 'user.auth.xboxlive.com', RpsTicket: ticket },
      RelyingParty: 'http://auth.xboxlive.com',
      TokenType: 'JWT',
    });
    check(ticket.startsWith('d='), 'ticket form');
    const { user } = redeem(ticket.slice(2), 'ms');
    return { Token: issue('xbl', user), DisplayClaims: { xui: [{ uhs: `uhs${user.xuid}` }] } };
  });

  host('xsts.auth.xboxlive.com').post('/xsts/authorize', (request) => {
    const [userToken = ''] = request.json()?.Properties?.UserTokens ?? [];
    checkJson(request, {
      Properties: { SandboxId: 'RETAIL', UserTokens: [userToken] },
      RelyingParty: 'rp://api.minecraftservices.com/',
      TokenType: 'JWT',
    });
    const { user } = redeem(userToken, 'xbl');
    if (state.refusal in XERR) {
      return reply(401, {
        Identity: '0',
        XErr: XERR[state.refusal],
        Message: '',
        Redirect: 'https://start.ui.xboxlive.com/',
      });
    }
    if (state.refusal === 'no-claims') return { Token: issue('xsts', user) };
    return { Token: issue('xsts', user), DisplayClaims: { xui: [{ uhs: `uhs${user.xuid}`, xid: user.xuid }] } };
  });

  host('api.minecraftservices.com')
    .post('/authentication/login_with_xbox', (request) => {
      const identity = request.json()?.identityToken ?? '';
      checkJson(request, { identityToken: identity });
      const match = /^XBL3\.0 x=([^;]*);(.*)$/.exec(identity);
      check(match, 'identity token form');
      const { user } = redeem(match[2], 'xsts');
      check(match[1] === `uhs${user.xuid}`, 'user hash');
      if (state.refusal === 'minecraft-refuses') return reply(403, { path: '/authentication/login_with_xbox' });
      if (state.refusal === 'busy') return reply(429, { path: '/authentication/login_with_xbox' });
      return minecraftTokens(user);
    })
    .get('/minecraft/profile', (request) => {
      const bearer = /^Bearer (.+)$/.exec(request.headers.authorization ?? '');
      check(bearer, 'bearer token');
      const entry = state.tokens.get(bearer[1]);
      if (entry?.kind !== 'mc' || entry.expired) return reply(401, { path: '/minecraft/profile' });
      if (state.refusal === 'no-licence') {
        return reply(404, { path: '/minecraft/profile', errorType: 'NOT_FOUND', error: 'NOT_FOUND' });
      }
      return profileOf(entry.user);
    })
    .post('/minecraft/profile/skins', (request) => {
      const { user } = bearerUser(request);
      const upload = readSkinUpload(request);
      state.uploads.push({ uuid: user.uuid, ...upload });
      if (state.skinRefusal) return reply(state.skinRefusal.status, state.skinRefusal.body ?? '');
      const url = `http://textures.minecraft.net/texture/${createHash('sha1').update(upload.image).digest('hex')}`;
      state.textures.set(url.replace('http://', 'https://'), upload.image);
      for (const skin of user.skins ?? []) skin.state = 'INACTIVE';
      user.skins = [
        ...(user.skins ?? []),
        { id: `skin-${user.skins?.length ?? 0}`, state: 'ACTIVE', url, variant: upload.variant.toUpperCase() },
      ];
      return profileOf(user);
    })
    .put('/minecraft/profile/capes/active', (request) => {
      const { user } = bearerUser(request);
      check(request.headers.accept === 'application/json', 'accept header');
      const { capeId } = request.json() ?? {};
      checkJson(request, { capeId });
      const capes = user.capes ?? [];
      if (!capes.some((cape) => cape.id === capeId)) return reply(400, { errorMessage: 'not owned' });
      for (const cape of capes) cape.state = cape.id === capeId ? 'ACTIVE' : 'INACTIVE';
      return profileOf(user);
    })
    .delete('/minecraft/profile/capes/active', (request) => {
      const { user } = bearerUser(request);
      check(request.body.length === 0, 'no body');
      for (const cape of user.capes ?? []) cape.state = 'INACTIVE';
      return profileOf(user);
    })
    .post('/player/certificates', (request) => {
      const { user } = bearerUser(request);
      check(request.headers.accept === 'application/json', 'JSON accept');
      check(request.body.length === 0, 'no body');
      state.certificateCount.set(user.uuid, (state.certificateCount.get(user.uuid) ?? 0) + 1);
      if (state.certificateRefusal) return reply(state.certificateRefusal.status, state.certificateRefusal.body ?? '');
      const key = state.playerKey(user.uuid);
      state.publisherKey();
      const publicDer = key.publicKey.export({ type: 'spki', format: 'der' });
      const signed = state.signedKeyText(user.uuid, key.expiresAt.getTime(), publicDer);
      return {
        keyPair: {
          privateKey: key.privateKey.export({ type: state.privateKeyForm, format: 'pem' }).replaceAll('\n', '\r\n'),
          publicKey: key.publicKey.export({ type: 'spki', format: 'pem' }),
        },
        publicKeySignatureV2: sign('sha256', signed, publisher.privateKey).toString('base64'),
        expiresAt: key.expiresAt.toISOString().replace('Z', '+00:00'),
        refreshedAfter: new Date(key.expiresAt.getTime() - 8 * 3600_000).toISOString(),
      };
    })
    .get('/entitlements/mcstore', (request) => {
      const bearer = /^Bearer (.+)$/.exec(request.headers.authorization ?? '');
      check(bearer && state.tokens.get(bearer[1])?.kind === 'mc', 'bearer token');
      const owns = state.refusal !== 'no-licence';
      return {
        items: owns ? [{ name: 'product_minecraft' }, { name: 'game_minecraft' }] : [],
        signature: '',
        keyId: '1',
      };
    });

  return state;
}

import { reply } from './kit/router.js';

// The community-kept database of Bedrock versions: one compact JSON array of [name, id, kind] on a raw-file host.
// A test replaces `document` (any text) or sets `status`.

export default function bedrock({ host, deployment }) {
  deployment.bedrockVersionsUrl = 'https://raw.bedrock-versions.test/db/versions.json.min';
  const state = {
    document: JSON.stringify([
      ['1.20.81.1', 'a0', 0],
      ['1.21.0.20', 'b1', 1],
      ['1.21.2.2', 'c2', 0],
      ['1.21.10.21', 'd3', 2],
    ]),
    status: 200,
  };
  host('raw.bedrock-versions.test').get('/db/versions.json.min', ({ headers }) => {
    if (headers['content-type']) throw reply(400, 'a GET has no body');
    if (state.status !== 200) throw reply(state.status, 'unavailable');
    return reply(200, state.document, { 'content-type': 'text/plain; charset=utf-8' });
  });
  return state;
}

import { reply } from './kit/router.js';

/** The two public DNS-over-HTTPS resolvers, reached by address. `answers[resolver][name]` is `{ status, body }`. */
export default function doh({ host }) {
  const state = { answers: { '1.1.1.1': {}, '8.8.8.8': {} } };
  const resolve = (resolver) => (request) => {
    if (request.headers.accept !== 'application/dns-json') return reply(400, 'wrong accept header');
    if (request.query.type !== 'A') return reply(400, 'only A records');
    const found = state.answers[resolver][request.query.name];
    if (!found) return { Status: 3, Question: [{ name: request.query.name, type: 1 }] };
    return reply(found.status ?? 200, found.body);
  };
  host('1.1.1.1').get('/dns-query', resolve('1.1.1.1'));
  host('8.8.8.8').get('/resolve', resolve('8.8.8.8'));
  return state;
}

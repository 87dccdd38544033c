import { buffer } from 'node:stream/consumers';

/** One request of the launcher, as handlers and the log see it. */
export class ServiceRequest {
  static async read(incoming) {
    return new ServiceRequest(incoming, await buffer(incoming));
  }

  constructor(incoming, body) {
    const address = new URL(incoming.url, `https://${incoming.headers.host}`);
    this.method = incoming.method;
    this.url = address.href;
    this.host = address.hostname;
    this.path = address.pathname;
    this.query = Object.fromEntries(address.searchParams);
    this.params = {};
    this.headers = incoming.headers;
    this.body = body;
  }

  /** `pattern` is a part of the address or a regular expression. */
  matches(pattern) {
    return typeof pattern === 'string' ? this.url.includes(pattern) : pattern.test(this.url);
  }

  text() {
    return this.body.toString();
  }

  json() {
    return JSON.parse(this.text());
  }

  form() {
    return Object.fromEntries(new URLSearchParams(this.text()));
  }
}

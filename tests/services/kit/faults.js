function signal() {
  let fire;
  const fired = new Promise((resolve) => {
    fire = resolve;
  });
  return { fire, fired };
}

export class Faults {
  #active = new Set();

  add(pattern, { times = Number.POSITIVE_INFINITY, ...effect }) {
    const fault = { pattern, times, ...effect, hit: signal(), end: signal() };
    this.#active.add(fault);
    return { reached: fault.hit.fired, release: () => this.#release(fault) };
  }

  /** The fault that strikes this request, if any; it counts as one of its `times`. */
  take(request) {
    const fault = [...this.#active].find(({ pattern, times }) => times > 0 && request.matches(pattern));
    if (fault) fault.times--;
    return fault;
  }

  clear() {
    for (const fault of this.#active) this.#release(fault);
  }

  #release(fault) {
    this.#active.delete(fault);
    fault.end.fire();
  }
}

/** Sends an answer, damaged as the fault says. */
export async function send(response, { status, headers, body }, fault) {
  fault?.hit.fire();
  if (fault?.drop) return response.destroy();
  response.writeHead(status, { 'content-length': body.length, ...headers });
  if (fault?.corrupt) return response.end(body.map((byte) => byte ^ 0x55));
  if (!fault?.stall && !fault?.truncate) return response.end(body);

  const half = body.length >> 1;
  if (fault.truncate) return response.write(body.subarray(0, half), () => response.socket?.end());
  if (body.length > 0) response.write(body.subarray(0, half));
  await fault.end.fired;
  response.end(body.subarray(half));
}

// The pure rules of the servers page, so that they can be tried without a page.

export const CONSOLE_LIMIT = 120000;
export const CONSOLE_KEEP = 100000;

/** The list of the reply, or none when it has no list. */
export const serversOf = (data) => (Array.isArray(data?.servers) ? data.servers : []);

/** What the list shows under a filter ("all" or "pinned") and a search text. */
export function shownServers(data, filter, search) {
  const needle = String(search ?? '')
    .trim()
    .toLowerCase();
  return serversOf(data).filter(
    (server) =>
      (filter !== 'pinned' || server.pinned === true) &&
      String(server.name ?? '')
        .toLowerCase()
        .includes(needle),
  );
}

/** "Offline" for no state, else the state with a capital first letter. */
export const stateLabel = (state) => (state ? state[0].toUpperCase() + state.slice(1) : 'Offline');

const nice = (text) => {
  const spaced = String(text ?? '').replaceAll('-', ' ');
  return spaced ? spaced[0].toUpperCase() + spaced.slice(1) : '';
};

export const gigabytes = (mb) => `${(Number(mb) / 1024).toFixed(1)} GB`;

/** The details line of a server card. */
export function detailsLine(server, lan) {
  const parts = [`${nice(server.type)} ${server.mcVersion ?? ''} · localhost:${server.port}`];
  if (lan) parts.push(`LAN ${lan}:${server.port}`);
  parts.push(gigabytes(server.memoryMb));
  return parts.join(' · ');
}

/** A console's text after one more line: joined by line feeds, cut to its newest part once it grows too long. */
export function appendConsole(text, line) {
  const joined = text ? `${text}\n${line}` : String(line);
  return joined.length > CONSOLE_LIMIT ? joined.slice(-CONSOLE_KEEP) : joined;
}

/**
 * The profile that joins a server: the built-in one when the server runs the launcher's own version, else the first
 * profile of that version. Nothing when none fits.
 */
export function joinProfile(server, snapshot) {
  if (server.mcVersion === snapshot?.mcVersion) return 'quarlix';
  return (snapshot?.config?.profiles ?? []).find((p) => p.mcVersion === server.mcVersion)?.id;
}

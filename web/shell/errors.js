// Plain words for technical failures. Words are matched outside file names only, and 5xx only as a status, so that
// "the port must be between 1024 and 65535" or "null.json is missing" keep their own text.

export const NO_CONNECTION = {
  en: 'No connection right now - try again in a moment.',
  de: 'Gerade keine Verbindung - versuch es gleich nochmal.',
};

const WORDS = [
  /cannot read/,
  /\bundefined\b/,
  /\bnull\b/,
  /is not a function/,
  /is not defined/,
  /failed to fetch/,
  /networkerror/,
  /load failed/,
  /\btimed? ?out\b/,
  /\beconn/,
  // The core's own words when the network is down.
  /\bconnection failed\b/,
  /\bhost not found\b/,
  /\bnot reachable\b/,
  /\benotfound\b/,
  /\bsocket\b/,
  /status 0\b/,
  /unexpected token/,
  /\bjson\b/,
];

// HTTP 503, status 502, "500 Internal Server Error", "server error 504".
const SERVER_STATUS = /\b(?:http|status|code|error)[ :]*5\d\d\b|\b5\d\d (?:internal|bad gateway|service|gateway)/;

// A file name or path: anything with a dot-extension or a separator, in whole.
const FILE_NAMES = /(?:[\w.-]*[/\\])+[\w.-]*|[\w-]+(?:\.[\w-]+)+/g;

function messageOf(error) {
  if (error === null || error === undefined) return '';
  if (typeof error === 'string') return error;
  return String(error.message ?? error);
}

export function isTechnical(text) {
  const lower = text.toLowerCase();
  if (SERVER_STATUS.test(lower)) return true;
  const words = lower.replace(FILE_NAMES, ' ');
  return WORDS.some((pattern) => pattern.test(words));
}

/** The error's own text, or the plain "no connection" text in the page's language for technical ones. */
export function niceErr(error, lang = document.documentElement.lang) {
  const text = messageOf(error).trim();
  if (!text || isTechnical(text)) return lang === 'de' ? NO_CONNECTION.de : NO_CONNECTION.en;
  return text;
}

// German for the English page: visible texts and four attributes are swapped in place, keeping the English source,
// and content drawn later is swapped at the next frame. Each feature brings its own table of texts.

const table = new Map();

/** Adds a feature's exact texts (English to German). */
export function addTexts(texts) {
  for (const [en, de] of Object.entries(texts)) table.set(en, de);
}

const SLOTS = {
  Hats: 'Hüte',
  Face: 'Gesicht',
  Body: 'Körper',
  Back: 'Rücken',
  Wings: 'Flügel',
  Tails: 'Schwänze',
  Pets: 'Haustiere',
  Auras: 'Auren',
};

// Texts built from numbers and names; the exact table wins over these.
export const PATTERNS = [
  [/^1 result$/, '1 Ergebnis'],
  [/^([\d',.]+) results?$/, '$1 Ergebnisse'],
  [/^by (.+)$/, 'von $1'],
  [/^([\d.,]+[KMB]?) downloads$/, '$1 Downloads'],
  [/^([\d.,]+[KMB]?) likes$/, '$1 Likes'],
  [/^(\d+) installed$/, '$1 installiert'],
  [/^(\d+) posts?$/, '$1 Beiträge'],
  [/^(\d+) friends? online$/, '$1 Freunde online'],
  [/^Last seen (.+)$/, (_, when) => `Zuletzt gesehen ${tr(when)}`],
  [/^Playing on (.+)$/, 'Spielt auf $1'],
  [/^Logged in as (.+)$/, 'Angemeldet als $1'],
  [/^(.+)'s tiers$/, 'Tiers von $1'],
  [
    /^(Hats|Face|Body|Back|Wings|Tails|Pets|Auras) · Quarlix (cosmetic|Client)$/,
    (_, slot, kind) => `${SLOTS[slot]} · Quarlix ${kind === 'cosmetic' ? 'Cosmetic' : 'Client'}`,
  ],
  [
    /^(.+) · (\w+) slot\. Preview it on the player model, then stop the preview whenever you like\.$/,
    '$1 · Slot $2. Sieh es dir am Spielermodell an und beende die Vorschau, wann du willst.',
  ],
  [/^(\d[\d,.]*) min played · (\d+)\/10 min to the next 100$/, '$1 Min. gespielt · $2/10 Min. bis zu den nächsten 100'],
  [
    /^(\d+) items? shown · (\d+) offers? open(?: · next one ends in (.+))?$/,
    (_, a, b, c) => `${a} Items angezeigt · ${b} Angebote offen${c ? ` · das nächste endet in ${c}` : ''}`,
  ],
  [/^(\d+)d (\d+)h left$/, '$1 T. $2 Std. übrig'],
  [/^(\d+)h (\d+)m left$/, '$1 Std. $2 Min. übrig'],
  [/^(\d+)m left$/, '$1 Min. übrig'],
  [/^(\d+)d (\d+)h$/, '$1 T. $2 Std.'],
  [/^(\d+)h (\d+)m$/, '$1 Std. $2 Min.'],
  [/^(\d+)m$/, '$1 Min.'],
  [/^New ones in (.+)$/, 'Neue gibt es in $1'],
  [/^Next reward in (.+)$/, 'Nächste Belohnung in $1'],
  [/^([\d,.]+) \/ ([\d,.]+) unlocked$/, '$1 / $2 freigeschaltet'],
  [/^([\d,.]+) \/ ([\d,.]+) advancements$/, '$1 / $2 Advancements'],
  [/^Claim ([\d,.]+) credits$/, '$1 Credits holen'],
  [/^Daily reward · (\d+) day streak$/, 'Tägliche Belohnung · $1 Tage Serie'],
  [/^Buy · ([\d,.]+) credits$/, 'Kaufen · $1 Credits'],
  [/^Claim · ([\d,.]+) credits$/, 'Holen · $1 Credits'],
  [/^Confirm · (.+)$/, 'Bestätigen · $1'],
  [/^([\d,.]+) more credits needed$/, 'Noch $1 Credits nötig'],
  [/^Send gift · ([\d,.]+) credits$/, 'Geschenk senden · $1 Credits'],
  [/^Gift (.+)$/, '$1 verschenken'],
  [/^([\d,.]+) h$/, '$1 Std.'],
  [/^(\d+) h (\d+) min$/, '$1 Std. $2 Min.'],
  [/^(\d+) min$/, '$1 Min.'],
  [/^Stats of (.+)$/, 'Stats von $1'],
  [/^Exporting (.+)$/, 'Exportiere $1'],
  [/^Loading Minecraft (.+)$/, 'Lade Minecraft $1'],
  [/^Downloading Minecraft (.+)$/, 'Lade Minecraft $1 herunter'],
  [/^Released (.+)$/, 'Veröffentlicht $1'],
  [/^until (.+)$/, 'bis $1'],
  [/^(.+) is yours$/, '$1 gehört dir'],
  [/^(.+) sent to (.+)$/, '$1 an $2 gesendet'],
  [/^Day (\d+)$/, 'Tag $1'],
  [/^(\d+) days? ago$/, 'vor $1 Tagen'],
  [/^(\d+) hours? ago$/, 'vor $1 Stunden'],
  [/^(\d+) minutes? ago$/, 'vor $1 Minuten'],
];

let lang = 'en';

function german(key) {
  if (table.has(key)) return table.get(key);
  for (const [pattern, replacement] of PATTERNS) {
    if (pattern.test(key)) return key.replace(pattern, replacement);
  }
  return null;
}

/** The German text while the page is German, else the text unchanged; surrounding blanks stay. */
export function tr(text) {
  if (lang !== 'de' || !text) return text;
  const key = text.trim();
  if (!key) return text;
  const found = german(key);
  if (found === null) return text;
  const start = text.indexOf(key);
  return text.slice(0, start) + found + text.slice(start + key.length);
}

export const ATTRIBUTES = ['placeholder', 'title', 'data-tip', 'aria-label'];
export const SKIPPED = 'script, style, code, textarea, .msg .text, [data-no-i18n]';

const nodes = new WeakMap();
const attrs = new WeakMap();
// Every swapped node and element, so switching back to English needs no search of the document.
const swapped = new Set();

const skipped = (el) => !!el?.closest(SKIPPED);

function textNode(node) {
  if (skipped(node.parentElement)) return;
  let memo = nodes.get(node);
  if (memo && lang === 'en') {
    if (node.nodeValue === memo.de) node.nodeValue = memo.en;
    nodes.delete(node);
    swapped.delete(node);
    return;
  }
  if (memo && node.nodeValue !== memo.de) {
    nodes.delete(node);
    memo = null;
  }
  if (memo || lang !== 'de') return;
  const value = node.nodeValue;
  const result = tr(value);
  if (result !== value) {
    nodes.set(node, { en: value, de: result });
    swapped.add(node);
    node.nodeValue = result;
  }
}

function elementAttributes(el) {
  let memo = attrs.get(el);
  for (const name of ATTRIBUTES) {
    if (!el.hasAttribute(name)) continue;
    const value = el.getAttribute(name);
    const last = memo?.[name];
    const source = last && value === last.shown ? last.en : value;
    const shown = lang === 'de' ? tr(source) : source;
    if (shown !== value) el.setAttribute(name, shown);
    if (!memo) {
      memo = {};
      attrs.set(el, memo);
    }
    memo[name] = { en: source, shown };
    swapped.add(el);
  }
}

export function walk(root) {
  if (root.nodeType === Node.TEXT_NODE) return textNode(root);
  if (root.nodeType !== Node.ELEMENT_NODE || skipped(root)) return;
  elementAttributes(root);
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
    acceptNode: (n) =>
      n.nodeType === Node.ELEMENT_NODE && n.matches(SKIPPED) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT,
  });
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    if (n.nodeType === Node.TEXT_NODE) textNode(n);
    else elementAttributes(n);
  }
}

function readSetting() {
  try {
    return localStorage.getItem('quarlix.lang') === 'de' ? 'de' : 'en';
  } catch {
    return 'en';
  }
}

function apply() {
  lang = readSetting();
  document.documentElement.lang = lang;
  if (lang === 'en') {
    for (const n of [...swapped]) (n.nodeType === Node.TEXT_NODE ? textNode : elementAttributes)(n);
  }
  walk(document.body);
  document.dispatchEvent(new CustomEvent('langchange', { detail: lang }));
}

let queue = new Set();
let frame = 0;

function observe() {
  new MutationObserver((records) => {
    if (lang !== 'de') return;
    for (const r of records) {
      if (r.type === 'childList') for (const n of r.addedNodes) queue.add(n);
      else queue.add(r.target);
    }
    if (!frame) {
      frame = requestAnimationFrame(() => {
        frame = 0;
        const batch = queue;
        queue = new Set();
        for (const n of batch) if (n.isConnected) walk(n);
      });
    }
  }).observe(document.body, {
    subtree: true,
    childList: true,
    characterData: true,
    attributes: true,
    attributeFilter: ATTRIBUTES,
  });
}

export const I18N = {
  tr,
  apply,
  get lang() {
    return lang;
  },
  get setting() {
    return readSetting();
  },
  set(value) {
    try {
      localStorage.setItem('quarlix.lang', value);
    } catch {}
    apply();
  },
};

export function startLanguages() {
  const begin = () => {
    apply();
    observe();
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', begin, { once: true });
  else begin();
}

// The console window's rules that need no page: what a log line is, and how its numbers read.
import { clock, lineLevel } from '../play/rules.js';

export const MAX_LINES = 6000;
const HOST_PREFIX = '[Launcher]';

/** A raw log line as the console shows it: {text, source "proc" or "host", level "", "warn" or "error"}. */
export function classify(raw) {
  let text = String(raw);
  let source = 'proc';
  if (text.startsWith(HOST_PREFIX)) {
    source = 'host';
    text = text.slice(HOST_PREFIX.length);
    if (text.startsWith(' ')) text = text.slice(1);
  }
  const level = lineLevel(text);
  return { text, source, level: level === 'own' ? '' : level };
}

/** Whether the source tab ("all", "process", "launcher") and the lower-case search keep a line. */
export function visible(line, filter, search) {
  if (filter === 'process' && line.source !== 'proc') return false;
  if (filter === 'launcher' && line.source !== 'host') return false;
  return !search || line.text.toLowerCase().includes(search);
}

/** Appends and drops the oldest beyond the cap, in place. */
export function keep(lines, added) {
  lines.push(...added);
  if (lines.length > MAX_LINES) lines.splice(0, lines.length - MAX_LINES);
  return lines;
}

export const tag = (line) => (line.source === 'host' ? 'HOST' : 'PROC');

/** What Copy and Export give: every visible line as its tag, two spaces and its text. */
export const exportText = (lines) => lines.map((l) => `${tag(l)}  ${l.text}`).join('\n');

export function exportName(date = new Date()) {
  const two = (n) => String(n).padStart(2, '0');
  const parts = [
    date.getUTCFullYear(),
    two(date.getUTCMonth() + 1),
    two(date.getUTCDate()),
    two(date.getUTCHours()),
    two(date.getUTCMinutes()),
    two(date.getUTCSeconds()),
  ];
  return `console-${parts.join('-')}.txt`;
}

const GIB = 1073741824;
const MIB = 1048576;

export function memoryText(bytes) {
  const b = Number(bytes) || 0;
  if (b >= GIB) return `${(b / GIB).toFixed(1)} GB`;
  if (b > 0) return `${Math.round(b / MIB)} MB`;
  return '--';
}

/** A whole percent, or null for "--": the first sample has no rate yet. */
export const cpuPercent = (cpu) => (typeof cpu === 'number' && cpu >= 0 ? Math.round(cpu) : null);

/** The play time from `start` to `end`, both in ms; hours may run past two digits. */
export const playTime = (start, end) => clock(end - start);

/** The rail's settings from `ads.json`, or null when it is unusable. */
export function railOf(ads) {
  if (!ads || typeof ads !== 'object' || !Array.isArray(ads.slots)) return null;
  const period = Number(ads.rotateSeconds) >= 10 ? Number(ads.rotateSeconds) : 45;
  const slots = ads.slots.filter((s) => s && typeof s.image === 'string' && s.image);
  return { heading: typeof ads.heading === 'string' ? ads.heading : 'Featured', period, slots };
}

/** The banners shown in the rail's slots for a rotation step. */
export function railSlots(slots, rotation) {
  const count = Math.min(3, slots.length);
  return Array.from({ length: count }, (_, i) => slots[(i + rotation) % slots.length]);
}

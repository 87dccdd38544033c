// The stats page's rules, without the document.

export const BOARDS = [
  ['playtime', 'Playtime'],
  ['advancements', 'Advancements'],
  ['streak', 'Login streak'],
  ['coins', 'Credits earned'],
  ['ffa_kills', 'FFA kills'],
];

export const TABS = [
  ['playtime', 'Playtime'],
  ['pvp', 'PvP'],
  ['client', 'Client'],
  ['leaderboards', 'Leaderboards'],
];

/** Empty (the signed-in player) or a Minecraft name. */
export const validName = (name) => name === '' || /^[A-Za-z0-9_]{1,16}$/.test(name);

/** "{} h {} min" from an hour up, else "{} min". */
export function minutesText(minutes) {
  const total = Math.max(0, Math.round(Number(minutes) || 0));
  return total >= 60 ? `${Math.floor(total / 60)} h ${total % 60} min` : `${total} min`;
}

/** A scale step: whole hours as "2 h", else minutes. */
const stepText = (minutes) => (minutes >= 60 && minutes % 60 === 0 ? `${minutes / 60} h` : `${minutes} min`);

export const CHART = { width: 720, height: 160, gap: 4, top: 24 };

/**
 * Lines of the chart's scale: round steps of minutes (5 min up to 4 h) so that two to four fit under the tallest
 * day, each with its height in the drawing as in `chartBars`.
 */
export function chartScale(daily) {
  const days = Array.isArray(daily) ? daily : [];
  const most = Math.max(3, ...days.map((day) => Number(day?.minutes) || 0));
  const step = [5, 10, 15, 30, 60, 120, 180, 240, 360, 480].find((s) => most / s <= 4) ?? 60 * Math.ceil(most / 240);
  const lines = [];
  for (let minutes = step; minutes <= most; minutes += step) {
    lines.push({ minutes, y: CHART.height - ((CHART.height - CHART.top) * minutes) / most, label: stepText(minutes) });
  }
  return lines;
}

/** Bars of the daily chart: x, width and height in the 720 x 160 drawing, and whether the day gets a label. */
export function chartBars(daily) {
  const days = Array.isArray(daily) ? daily : [];
  const most = Math.max(3, ...days.map((day) => Number(day?.minutes) || 0));
  const width = days.length ? (CHART.width - CHART.gap * (days.length - 1)) / days.length : 0;
  return days.map((day, index) => {
    const minutes = Number(day?.minutes) || 0;
    const height = minutes > 0 ? ((CHART.height - CHART.top) * minutes) / most : 2;
    return {
      x: index * (width + CHART.gap),
      width,
      height,
      minutes,
      day: String(day?.day ?? ''),
      labelled: (index + 1) % 5 === 0 || index === days.length - 1,
    };
  });
}

/** "29.12." from "2026-12-29". */
export function dayLabel(date) {
  const found = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(date));
  return found ? `${Number(found[3])}.${Number(found[2])}.` : '';
}

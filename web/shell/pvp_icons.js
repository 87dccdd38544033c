// Our own icons for the tier list's modes. They sit beside the line icons, so they share their 24-unit box and
// 2-unit strokes; a small fill marks what must read as solid (netherite, diamonds, the crystal's core).

// A cut diamond whose table starts at (x, y), s units wide.
const gem = (x, y, s) =>
  `<path d="M${x + s / 4} ${y}h${s / 2}l${s / 4} ${s / 4}-${s / 2} ${(s * 3) / 4}-${s / 2}-${(s * 3) / 4}z" fill="currentColor"/>`;

export const PVP = {
  'pvp-mace':
    '<path d="M15 3.5 16.2 6l2.7-.9-.9 2.7L20.5 9 18 10.2l.9 2.7-2.7-.9-1.2 2.5-1.2-2.5-2.7.9.9-2.7L9.5 9 12 7.8l-.9-2.7 2.7.9z" fill="currentColor"/><path d="M11.5 12.5 5 19"/><circle cx="4" cy="20" r="1.5" fill="currentColor"/>',
  'pvp-nethpot':
    '<path d="M9 2.5h6M10 3v4.6a7.3 7.3 0 1 0 4 0V3"/><path d="M5 12.5h14a7.3 7.3 0 0 1 0 4H5a7.3 7.3 0 0 1 0-4z" fill="currentColor"/>',
  'pvp-sword': '<path d="M21 3v3L10.5 16.5l-3-3L18 3zM5 12l7 7M7.5 16.5 4 20"/>',
  'pvp-spear-mace':
    '<path d="m17 3 1.2 1.9 2.3.1-1.1 2 1.1 2-2.3.1L17 11l-1.2-1.9-2.3-.1 1.1-2-1.1-2 2.3-.1z" fill="currentColor"/><path d="M14.5 9.5 4 20M19.5 19.5 9 9M3 3l7 2-5 5z"/>',
  'pvp-pickaxe': '<path d="M6 3.5Q19.5 4.5 20.5 18Q16 9.5 6 3.5zM13.5 10.5l-10 10"/>',
  'pvp-crystal': '<path d="M12 2.5 21.5 12 12 21.5 2.5 12z"/><path d="M9 9h6v6H9z" fill="currentColor"/>',
  'pvp-diapot': `<path d="M9 2.5h6M10.5 3v4L6 12v7.5c0 .8.7 1.5 1.5 1.5h9c.8 0 1.5-.7 1.5-1.5V12l-4.5-5V3"/>${gem(8.5, 12, 7)}`,
  'pvp-cart': '<path d="M2 7h20M4 7l1.5 9h13L20 7"/><circle cx="8" cy="19" r="2"/><circle cx="16" cy="19" r="2"/>',
  'pvp-axe':
    '<path d="M19.5 4.5 4 20"/><path d="M16.8 9.7 15.6 8.4h-.7q-2.7-2.6-2.5-6.7-4.8 1.6-6 6 4.4-.5 7 2.2v.7l1.3 1.2z" fill="currentColor"/>',
  'pvp-diamond-smp': `<path d="M12 22s8-3.5 8-10V5l-8-3-8 3v7c0 6.5 8 10 8 10z"/>${gem(8, 7.5, 8)}`,
  'pvp-diamond-crystal': `${gem(1, 12, 10)}<path d="m17 3 5 5-5 5-5-5z"/><path d="M15.5 6.5h3v3h-3z" fill="currentColor"/>`,
};

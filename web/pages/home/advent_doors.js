// What waits behind each door of the advent calendar: a symbol (drawn by advent_symbols.js), and a title and text in
// English and German.
export const DOORS = [
  {
    symbol: 'tree',
    title: ['Welcome to December', 'Willkommen im Dezember'],
    text: ['Every day a new door - come back tomorrow.', 'Jeden Tag ein neues Türchen - komm morgen wieder.'],
  },
  {
    symbol: 'film',
    title: ['Replays', 'Replays'],
    text: [
      'Press F7 in game to keep the last 30 seconds. They show up under Replays.',
      'Drück im Spiel F7, um die letzten 30 Sekunden zu behalten. Sie erscheinen unter Replays.',
    ],
  },
  {
    symbol: 'compass',
    title: ['Setups', 'Setups'],
    text: [
      'Profiles → Setups builds a PvP, Builder or Cinematic pack for your PC in one go.',
      'Profile → Setups baut dir ein PvP-, Builder- oder Cinematic-Pack für deinen PC.',
    ],
  },
  {
    symbol: 'friends',
    title: ['Friends', 'Freunde'],
    text: [
      'Click a friend in the background - they run up and you can join, invite or duel.',
      'Klick einen Freund im Hintergrund an - er läuft nach vorn und du kannst beitreten, einladen oder duellieren.',
    ],
  },
  {
    symbol: 'sword',
    title: ['Tier list', 'Tierlist'],
    text: [
      'Servers → Stelmor shows every mode with real tiers. Where do you stand?',
      'Server → Stelmor zeigt jeden Modus mit echten Tiers. Wo stehst du?',
    ],
  },
  {
    symbol: 'hat',
    title: ['Nikolaus', 'Nikolaus'],
    text: ['Happy St. Nicholas Day from the Mirn team!', 'Schönen Nikolaus vom Mirn-Team!'],
  },
  {
    symbol: 'hand',
    title: ['Pick yourself up', 'Heb dich hoch'],
    text: [
      'Drag your own skin on the home screen - it walks back after a few seconds.',
      'Zieh deinen eigenen Skin auf dem Startbildschirm - er läuft nach ein paar Sekunden zurück.',
    ],
  },
  {
    symbol: 'pine',
    title: ['Other worlds', 'Andere Welten'],
    text: [
      'Settings → Appearance: desert, dark forest, snow, badlands or cherry grove.',
      'Einstellungen → Darstellung: Wüste, dunkler Wald, Schnee, Tafelberge oder Kirschhain.',
    ],
  },
  {
    symbol: 'scissors',
    title: ['Frames', 'Frames'],
    text: [
      'Cut your replays into short videos with a cover - right in the launcher.',
      'Schneide deine Replays zu kurzen Videos mit Cover - direkt im Launcher.',
    ],
  },
  {
    symbol: 'chat',
    title: ['Chat everywhere', 'Chat überall'],
    text: [
      'The chat in the launcher is the same as in game - open it with the friends button.',
      'Der Chat im Launcher ist derselbe wie im Spiel - öffne ihn mit dem Freunde-Button.',
    ],
  },
  {
    symbol: 'console',
    title: ['Console', 'Konsole'],
    text: [
      'The game console has its own window now - drag it wherever you like.',
      'Die Spielkonsole hat ein eigenes Fenster - zieh es, wohin du willst.',
    ],
  },
  {
    symbol: 'swords',
    title: ['Kits', 'Kits'],
    text: [
      'Watch the fight behind you: it goes through every mode, crystals and carts included.',
      'Schau dem Kampf hinter dir zu: er geht durch jeden Modus, Crystals und Carts inklusive.',
    ],
  },
  {
    symbol: 'moon',
    title: ['Night mode', 'Nachtmodus'],
    text: [
      'The home scene follows your clock - stars come out in the evening.',
      'Die Start-Szene folgt deiner Uhr - abends kommen die Sterne raus.',
    ],
  },
  {
    symbol: 'trophy',
    title: ['Halfway', 'Halbzeit'],
    text: ['Halfway to Christmas. Keep going!', 'Halbzeit bis Weihnachten. Weiter so!'],
  },
  {
    symbol: 'map',
    title: ['Worlds', 'Welten'],
    text: [
      'Profiles → Worlds lists your singleplayer worlds with their picture.',
      'Profile → Welten zeigt deine Einzelspieler-Welten mit Bild.',
    ],
  },
  {
    symbol: 'palette',
    title: ['Wardrobe', 'Garderobe'],
    text: ['Try cosmetics on your skin before you get them.', 'Probier Cosmetics an deinem Skin, bevor du sie holst.'],
  },
  {
    symbol: 'rocket',
    title: ['Faster starts', 'Schneller starten'],
    text: [
      'The Performance setup only adds optimisation mods - great for older PCs.',
      'Das Performance-Setup bringt nur Optimierungs-Mods - super für ältere PCs.',
    ],
  },
  {
    symbol: 'gift',
    title: ['Invite', 'Einladen'],
    text: [
      'Invite a friend to your game with one click in the chat.',
      'Lade einen Freund mit einem Klick im Chat in dein Spiel ein.',
    ],
  },
  {
    symbol: 'flame',
    title: ['Crystal PvP', 'Crystal PvP'],
    text: [
      "Watch the bird's-eye view when an anchor goes off behind you.",
      'Achte auf die Vogelperspektive, wenn hinter dir ein Anker hochgeht.',
    ],
  },
  {
    symbol: 'snowflake',
    title: ['Snow', 'Schnee'],
    text: ['It snows in every world until the end of December.', 'Bis Ende Dezember schneit es in jeder Welt.'],
  },
  {
    symbol: 'star',
    title: ['Partner servers', 'Partner-Server'],
    text: [
      'Servers shows our partners with live pings - one click to join.',
      'Unter Server findest du unsere Partner mit Live-Ping - ein Klick zum Beitreten.',
    ],
  },
  { symbol: 'candle', title: ['Almost there', 'Fast geschafft'], text: ['Three more doors.', 'Noch drei Türchen.'] },
  {
    symbol: 'music',
    title: ['Thank you', 'Danke'],
    text: ['Thanks for playing with Mirn this year.', 'Danke, dass du dieses Jahr mit Mirn spielst.'],
  },
  {
    symbol: 'tree',
    title: ['Merry Christmas', 'Frohe Weihnachten'],
    text: ['Merry Christmas from the whole Mirn team!', 'Frohe Weihnachten vom ganzen Mirn-Team!'],
  },
];

/** The storage key of a year's opened doors. */
export const adventKey = (now = new Date()) => `mirn.advent.${String(now.getFullYear()).padStart(4, '0')}`;

/** A year's state with door n opened, once; the doors stay in the order they were opened. */
export function withDoor(state, n) {
  const opened = Array.isArray(state?.opened) ? state.opened.filter((d) => Number.isInteger(d)) : [];
  return { opened: opened.includes(n) ? opened : [...opened, n] };
}

/** The classes of door n on day `today`: opened, today's, locked (after today) and selected. */
export function doorClasses(n, today, opened, selected) {
  return [opened.includes(n) && 'open', n === today && 'today', n > today && 'lock', n === selected && 'sel']
    .filter(Boolean)
    .join(' ');
}

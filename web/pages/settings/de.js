export default {
  Language: 'Sprache',
  'Launcher language': 'Launcher-Sprache',
  English: 'English',
  Deutsch: 'Deutsch',
  'Licenses & credits': 'Lizenzen & Credits',
  'Open-source parts and their licenses': 'Open-Source-Teile und ihre Lizenzen',
  Settings: 'Einstellungen',
};

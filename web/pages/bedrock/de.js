export default {
  'Minecraft Bedrock': 'Minecraft Bedrock',
  'Bedrock Preview': 'Bedrock Preview',
  'Checking…': 'Wird geprüft…',
  'Installed:': 'Installiert:',
  'Not installed': 'Nicht installiert',
  'Get it': 'Holen',
  'All versions': 'Alle Versionen',
  Releases: 'Releases',
  Release: 'Release',
  Beta: 'Beta',
  Preview: 'Preview',
  Refresh: 'Aktualisieren',
  'No versions': 'Keine Versionen',
  'Installing other Bedrock versions side by side comes in a later launcher update - right now the installed version starts.':
    'Andere Bedrock-Versionen nebeneinander zu installieren kommt mit einem späteren Launcher-Update - jetzt startet die installierte Version.',
};

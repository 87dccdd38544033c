// German texts of the account pieces that the page walk swaps; the rest choose their language when drawn.
export default {
  'Log in with Microsoft': 'Mit Microsoft anmelden',
  'Log out': 'Abmelden',
  'Logged out': 'Abgemeldet',
  'Not logged in. Sign in with Microsoft to start directly.':
    'Nicht angemeldet. Melde dich mit Microsoft an, um direkt zu starten.',
  // The core's refusal of a cancel that came after the account was stored.
  'too late to cancel: the Microsoft account was already added':
    'Zu spät zum Abbrechen: Das Microsoft-Konto wurde schon hinzugefügt',
  'The Microsoft sign-in window opens directly from this launcher. Your account token is encrypted with Windows.':
    'Das Microsoft-Anmeldefenster öffnet sich direkt aus diesem Launcher. Dein Konto-Token wird mit Windows verschlüsselt.',
};

// The main window's page: the shell, then every feature, then the start.
import designTexts from '#pages/design/de.js';
import '#pages/design/design.js';
import laterTexts from '#pages/later/de.js';
import { fillLater } from '#pages/later/later.js';
import settingsTexts from '#pages/settings/de.js';
import '#pages/settings/settings.js';
import shellTexts from '#shell/de.js';
import { addTexts } from '#shell/i18n.js';
import { startShell } from '#shell/start.js';

for (const texts of [shellTexts, laterTexts, settingsTexts, designTexts]) addTexts(texts);
fillLater();
startShell();

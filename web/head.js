// Runs in the document head, before the body is parsed: mirroring of local storage, the page-wide conventions, the
// first paint of the theme and the still behind the boot screen.
import { cssUrl } from '#shell/html.js';
import { installConventions, installMirroring } from '#shell/persist.js';
import '#shell/theme.js';

installMirroring();
installConventions();

// The last home-scene still, painted behind the screens before the first frame; a broken value is ignored.
try {
  const still = window.localStorage.getItem('mirn.splash');
  const address = still && (JSON.parse(still)?.url ?? JSON.parse(still));
  if (typeof address === 'string' && /^(data:image\/|brand\/|art\/)/.test(address)) {
    document.documentElement.style.setProperty('--splash', cssUrl(address));
    document.addEventListener(
      'DOMContentLoaded',
      () => {
        for (const el of document.querySelectorAll('.scr-bg')) el.classList.add('still');
      },
      { once: true },
    );
  }
} catch {}

// The browser mode's own ways out: there the page runs in a browser on a
// machine that may have no desktop, so the program cannot hand a web address
// or a file to one. The page then opens web addresses itself, in a new tab,
// and offers the case's files for download from the bridge. In the program
// window both go to the desktop as before.
import { brueckenToken, rufe } from './api.js';
import { ohneDateidialoge } from './dateidialoge.js';

/** True where the page must open addresses and files itself. */
export function imBrowser() {
  return ohneDateidialoge();
}

/** Opens one of the program's web pages ("impressum", "produkt", …). */
export async function seiteOeffnen(schluessel) {
  if (!imBrowser()) return rufe('SeiteOeffnen', schluessel);
  // The tab is opened at once, inside the click, so that no pop-up blocker
  // stops it; the address follows.
  const tab = globalThis.open('about:blank', '_blank');
  try {
    const adresse = await rufe('SeiteOeffnen', schluessel, true);
    if (tab) {
      tab.opener = null;
      tab.location.href = adresse;
    } else {
      globalThis.open(adresse, '_blank', 'noopener');
    }
  } catch (e) {
    tab?.close();
    throw e;
  }
  return null;
}

/** Offers a file of the bridge ("/original/…", "/ausgabe/…") for download. */
export function herunterladen(adresse, name = '') {
  const a = document.createElement('a');
  a.href = `${adresse}?token=${encodeURIComponent(brueckenToken() ?? '')}`;
  a.download = name;
  a.rel = 'noopener';
  a.hidden = true;
  document.body.append(a);
  a.click();
  a.remove();
}

/** The archived original of a case: to the desktop, or as a download. */
export function originalOeffnen(vorgangId, name = '') {
  if (!imBrowser()) return rufe('OriginalOeffnen', vorgangId);
  herunterladen(`/original/${encodeURIComponent(vorgangId)}`, name);
  return Promise.resolve(null);
}

/** A generated file of a case: to the desktop, or as a download. */
export function ausgabeOeffnen(vorgangId, ausgabeId, name = '') {
  if (!imBrowser()) return rufe('AusgabeOeffnen', vorgangId, ausgabeId);
  herunterladen(`/ausgabe/${encodeURIComponent(vorgangId)}/${encodeURIComponent(ausgabeId)}`, name);
  return Promise.resolve(null);
}

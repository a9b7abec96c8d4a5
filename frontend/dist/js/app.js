// The frame of the page: routes of the nine areas, keyboard, the drop
// overlay, the import event and the start sequence.
import { NUR_IM_FENSTER, api, brueckenToken, ereignis, tokenImAdressfragment, transportArt } from './api.js';
import { OHNE_DIALOG_IMPORT, dateidialogeSetzen, ohneDateidialoge } from './dateidialoge.js';
import { banner, datenbankBanner, dialogOffen, el, ersetzen, mitDetails, schreibfehlerBanner, symbol } from './dom.js';
import { fokusWaechter } from './fokus.js';
import { rendererVorbereiten } from './lesen.js';
import { mandantenwahlZeigen } from './mandant.js';
import { meldung } from './meldung.js';
import { neuigkeitenBeimStart } from './neuigkeiten.js';
import { ersterStart, updateBeimStart } from './online.js';
import { pruefungVerlassen } from './pruefansicht.js';
import { titelSetzen } from './rahmen.js';
import { adresseLesen, hilfeAdresse, hilfeZurueck } from './routen.js';
import { archivVerlassen, zeigeArchiv } from './seite-archiv.js';
import { zeigeEinstellungen } from './seite-einstellungen.js';
import { zeigeHilfe } from './seite-hilfe.js';
import { importErgebnis, uebersichtGezeigt, zeigeNeu } from './seite-neu.js';
import { zeigePartner } from './seite-partner.js';
import { zeigePruefen } from './seite-pruefen.js';
import { zeigeProtokoll } from './seite-protokoll.js';
import { uebungBeenden, zeigeUeben } from './seite-ueben.js';
import { zeigeRechtliches } from './seiten-weitere.js';
import { sicherungErstellen } from './sicherung.js';
import { videoLaeuft, videosStarten } from './video.js';

const SEITEN = {
  neu: zeigeNeu,
  archiv: zeigeArchiv,
  pruefen: zeigePruefen,
  partner: zeigePartner,
  protokoll: zeigeProtokoll,
  ueben: zeigeUeben,
  einstellungen: zeigeEinstellungen,
  hilfe: zeigeHilfe,
  rechtliches: zeigeRechtliches,
};

let aktuell = adresseLesen('');
let erstesMal = true;
let durchgang = 0;

function inhalt() {
  return document.getElementById('inhalt');
}

function navMarkieren(schluessel) {
  for (const a of document.querySelectorAll('[data-bereich]')) {
    if (a.dataset.bereich === schluessel) a.setAttribute('aria-current', 'page');
    else a.removeAttribute('aria-current');
  }
  // "Hilfe" opens the topic of where the user is.
  const hilfe = document.querySelector('.hauptnav [data-bereich="hilfe"]');
  if (hilfe && schluessel !== 'hilfe') hilfe.setAttribute('href', hilfeAdresse('', location.hash || '#/neu'));
}

const ABLAGE_TEXTE = {
  import: ['PDF-Rechnungen hier ablegen', 'Die Originale werden unverändert archiviert.'],
  pruefen: ['E-Rechnung hier ablegen', 'Sie wird nur geprüft – nichts wird gespeichert.'],
};

function ablageTexteSetzen(pruefen) {
  const [titel, text] = ABLAGE_TEXTE[pruefen ? 'pruefen' : 'import'];
  const overlay = document.getElementById('ablage');
  if (!overlay) return;
  overlay.querySelector('.ablage-titel').textContent = titel;
  overlay.querySelector('.ablage-text').textContent = text;
}

// A failed write of the database stays in view under the header until the
// status reports a later write stored, damage the check of the whole
// database found as long as that database is open; asked again at every
// change of page and when the check has ended.
export function statusbandZeigen(stand) {
  const band = document.getElementById('statusband');
  if (!band || !stand) return;
  const hinweis = schreibfehlerBanner(stand.schreibfehler) ?? datenbankBanner(stand.datenbankFehler);
  band.className = hinweis ? 'statusband' : '';
  ersetzen(band, hinweis);
}

function statusbandAuffrischen() {
  api.status().then(statusbandZeigen, () => {});
}

/** Shows the area of the current address. */
export async function anzeigen() {
  durchgang += 1;
  const meiner = durchgang;
  const ziel = adresseLesen(location.hash);
  try {
    await pruefungVerlassen();
  } catch {
    // The case page reports its own failures.
  }
  if (meiner !== durchgang) return;
  aktuell = ziel;
  const schluessel = ziel.bereich.schluessel;
  api.ablageZielSetzen(schluessel === 'pruefen' ? 'pruefen' : '').catch(() => {});
  ablageTexteSetzen(schluessel === 'pruefen');
  if (schluessel !== 'archiv') archivVerlassen();
  const bereich = inhalt();
  try {
    const r = SEITEN[schluessel](bereich, ziel.parameter);
    if (r && typeof r.catch === 'function') r.catch((e) => ersetzen(bereich, banner('fehler', mitDetails(e?.message ?? String(e)))));
  } catch (e) {
    ersetzen(bereich, banner('fehler', mitDetails(e?.message ?? String(e))));
  }
  titelSetzen(ziel.bereich.titel);
  navMarkieren(schluessel);
  if (!erstesMal) statusbandAuffrischen();
  if (!erstesMal) {
    bereich.scrollTop = 0;
    globalThis.scrollTo?.(0, 0);
    bereich.focus({ preventScroll: true });
  }
  erstesMal = false;
}

// ------------------------------------------------------------ keyboard

function tastatur(e) {
  if (e.key === 'F1') {
    e.preventDefault();
    if (videoLaeuft() || aktuell.bereich.schluessel === 'hilfe') return;
    location.hash = hilfeAdresse('', location.hash || '#/neu');
  } else if (e.key === 'Escape' && aktuell.bereich.schluessel === 'hilfe' && !dialogOffen() && !videoLaeuft()) {
    if (e.defaultPrevented) return;
    location.hash = hilfeZurueck(aktuell.parameter);
  }
}

// ------------------------------------------------------------ drop overlay

let ziehen = 0;

function mitDateien(e) {
  return [...(e.dataTransfer?.types ?? [])].includes('Files');
}

function ablageZeigen(sichtbar) {
  const overlay = document.getElementById('ablage');
  if (overlay) overlay.hidden = !sichtbar;
}

function ablageEinrichten() {
  // The whole window takes the drop; the window hands the paths to the
  // program, the page only shows where to drop and keeps the browser from
  // opening the file.
  // Without file dialogs (the browser mode) nothing can take a drop: no
  // overlay promises it, the drop only says where files come in.
  globalThis.addEventListener('dragenter', (e) => {
    if (!mitDateien(e)) return;
    e.preventDefault();
    if (ohneDateidialoge()) return;
    ziehen += 1;
    ablageZeigen(true);
  });
  globalThis.addEventListener('dragover', (e) => {
    if (!mitDateien(e)) return;
    e.preventDefault();
    if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
  });
  globalThis.addEventListener('dragleave', (e) => {
    if (!mitDateien(e)) return;
    ziehen = Math.max(0, ziehen - 1);
    if (ziehen === 0) ablageZeigen(false);
  });
  const ende = () => {
    ziehen = 0;
    ablageZeigen(false);
  };
  globalThis.addEventListener('dragend', ende);
  globalThis.addEventListener('drop', (e) => {
    const dateien = mitDateien(e);
    e.preventDefault();
    ende();
    if (dateien && ohneDateidialoge()) meldung(`${OHNE_DIALOG_IMPORT}.`, 'warn');
    else if (dateien && transportArt() !== 'fenster') meldung(NUR_IM_FENSTER, 'warn');
  });
}

// ------------------------------------------------------------ import event

function uebersichtOffen() {
  return aktuell.bereich.schluessel === 'neu' && uebersichtGezeigt(aktuell.parameter);
}

/** The event "zelto:importiert" (drop or watched folder). */
export function importiert(daten) {
  const meldungen = Array.isArray(daten?.meldungen) ? daten.meldungen : [];
  if (!meldungen.length) return;
  if (daten.weg === 'ordner') {
    // The count is of PDFs handled; other files, and PDFs still waiting, are
    // only announced, by name and reason.
    const genommen = meldungen.filter((m) => m.ok).length;
    const pdf = meldungen.filter((m) => m.ok || (!m.wartet && /\.pdf$/i.test(String(m.datei ?? '')))).length;
    if (pdf) meldung(`Überwachter Ordner: ${genommen} von ${pdf} PDF übernommen.`, genommen === pdf ? 'ok' : 'warn');
    for (const m of meldungen) if (!m.ok) meldung(`Überwachter Ordner – ${m.datei}: ${m.text}`, 'warn');
    if (uebersichtOffen()) anzeigen();
    return;
  }
  for (const m of meldungen) if (!m.ok) meldung(`${m.datei}: ${m.text}`, 'warn');
  if (importErgebnis(meldungen.filter((m) => m.ok))) return;
  if (uebersichtOffen()) anzeigen();
  else location.hash = '#/neu';
}

// ------------------------------------------------------------ start

function wennKeinVideo(abstandMs, aufgabe, ersteVerzoegerung = 0) {
  const pruefen = () => {
    if (videoLaeuft() || (aufgabe.ohneDialog && dialogOffen())) setTimeout(pruefen, abstandMs);
    else aufgabe.tun();
  };
  setTimeout(pruefen, ersteVerzoegerung);
}

/** The notes about an interrupted last run. */
export function wiederaufnahmeTexte(w) {
  const texte = [];
  if (w?.wiederherstellung) texte.push(String(w.wiederherstellung));
  if (w?.zuruecksetzen) texte.push(String(w.zuruecksetzen));
  const versand = Number(w?.versandUnklar ?? 0);
  if (versand > 0) {
    texte.push(
      `Zelto wurde während ${versand === 1 ? 'eines E-Mail-Versands' : `${versand} E-Mail-Versände`} beendet. ` +
        'Bitte den Versand im Vorgang klären – es wird nicht automatisch erneut gesendet.',
    );
  }
  const verwaist = Number(w?.archivVerwaist ?? 0);
  if (verwaist > 0) {
    texte.push(
      `Hinweis: ${verwaist} Archivdatei${verwaist > 1 ? 'en' : ''} ohne Eintrag (Abbruch beim Aufnehmen) ` +
        `${verwaist > 1 ? 'wurden' : 'wurde'} aus dem Archiv in den Ordner „archiv-beiseite“ im Datenordner gelegt. ` +
        'Wird genau dieser Inhalt später noch einmal aufgenommen, wird die Datei von dort übernommen; ' +
        'das Protokoll nennt jede Datei.',
    );
  }
  const nachgeholt = Number(w?.ausgabeNachgeholt ?? 0);
  if (nachgeholt > 0) {
    texte.push(
      `Zelto wurde während einer Ausgabe beendet: ${nachgeholt === 1 ? 'eine Datei wurde' : `${nachgeholt} Dateien wurden`} ` +
        'jetzt aus dem Archiv in den Ausgabeordner kopiert.',
    );
  }
  const offen = Number(w?.ausgabeOffen ?? 0);
  if (offen > 0) {
    texte.push(
      `Zelto wurde während ${offen === 1 ? 'einer Ausgabe' : `${offen} Ausgaben`} beendet; der Ausgabeordner ist ` +
        'nicht erreichbar. Bitte im Vorgang erneut „Ausgeben“ wählen, dann werden die Dateien kopiert.',
    );
  }
  return texte;
}

function uebungsbandZeigen() {
  const band = document.getElementById('uebungsband');
  if (!band) return;
  ersetzen(
    band,
    el(
      'div',
      { class: 'uebungsband' },
      banner(
        'warn',
        el('strong', {}, 'Übungsumgebung. '),
        'Fiktive Übungsfirma – Versand und Prüfung werden nur simuliert. Ihre Geschäftsdaten sind nicht geöffnet.',
      ),
      el('a', { class: 'knopf', href: '#/ueben' }, 'Zu den Übungen'),
      el('button', { type: 'button', class: 'knopf knopf--primaer', onclick: () => uebungBeenden() }, 'Übung beenden'),
    ),
  );
  document.body.classList.add('im-uebungsmodus');
}

function symboleEinsetzen() {
  for (const platz of document.querySelectorAll('[data-symbol]')) platz.replaceWith(symbol(platz.dataset.symbol));
}

async function starten() {
  // The bridge's token moves from the fragment into the per-window storage;
  // from here on the fragment holds the route.
  if (tokenImAdressfragment()) {
    brueckenToken();
    history.replaceState(null, '', '#/neu');
  }
  symboleEinsetzen();
  fokusWaechter({ inhalt });
  document.querySelector('.sprunglink')?.addEventListener('click', (e) => {
    e.preventDefault();
    inhalt().focus();
  });
  document.addEventListener('keydown', tastatur);
  ablageEinrichten();
  globalThis.addEventListener('hashchange', () => anzeigen());
  ereignis('zelto:importiert', importiert);
  ereignis('zelto:datenbank-geprueft', statusbandAuffrischen);

  // The status is asked for at once; in a local browser the first page needs
  // it to know whether there are file dialogs.
  const standAbfrage = api.status().then(
    (s) => s,
    () => null,
  );
  if (transportArt() === 'bruecke') dateidialogeSetzen((await standAbfrage)?.dateidialoge);

  await anzeigen();
  videosStarten();
  // The PDF renderer and its worker start once the first page is shown, so
  // that the first case opened does not wait for them.
  setTimeout(rendererVorbereiten, 0);

  const stand = await standAbfrage;
  if (!stand) return;
  statusbandZeigen(stand);
  if (stand.sicherungErforderlich) {
    wennKeinVideo(500, {
      tun: async () => {
        const r = await sicherungErstellen({ pflicht: true });
        if (r?.aktualisiert) {
          meldung('Daten gesichert und umgestellt.', 'ok');
          setTimeout(() => location.reload(), 1200);
        } else {
          meldung('Ohne Sicherung kann Zelto die Datenbank nicht umstellen. Bitte erneut starten.', 'warn');
        }
      },
    });
  }
  const hinweise = wiederaufnahmeTexte(stand.wiederaufnahme);
  if (hinweise.length) wennKeinVideo(500, { tun: () => hinweise.forEach((t) => meldung(t, 'warn')) });
  mandantenwahlZeigen(stand);
  if (!stand.uebung && (stand.hinweisOffen || stand.einwilligung === 'offen')) {
    // Exactly the parts still open: the notice and/or the consent question.
    wennKeinVideo(700, { ohneDialog: true, tun: () => ersterStart(stand.hinweisOffen === true, stand.einwilligung === 'offen') }, 900);
  }
  updateBeimStart();
  neuigkeitenBeimStart(stand);
  if (stand.uebung) uebungsbandZeigen();
}

if (globalThis.document) {
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', starten, { once: true });
  else starten();
}

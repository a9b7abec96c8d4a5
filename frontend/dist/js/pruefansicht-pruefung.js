// The case page's checks: the guided check of the open points, the findings,
// the background check of the generated files and the files offered for a
// check with its report.
import { rufe } from './api.js';
import { el, status } from './dom.js';
import { berichtDialog, pruefChip, pruefDialog } from './validierung.js';
import {
  QUELLEN,
  RECHNUNGSFELDER,
  anzahl,
  gueteAnzeige,
  wertLesen,
} from './logik.js';
import { meldung } from './meldung.js';
import {
  gilt,
  warnen,
  knopf,
  sofortSpeichern,
  zeichnen,
} from './pruefansicht.js';
import {
  titelVon,
  feldId,
  eingabeGeaendert,
  zielVon,
  feld,
} from './pruefansicht-felder.js';
import { zuweisen } from './pruefansicht-dokument.js';

// ------------------------------------------------------------ guided check

/**
 * The items of the guided check and the one shown: the item the user picked,
 * else the one shown so far, else the first. The item shown stays until the
 * user moves on ("Bestätigen und weiter", Enter, "Später", another item):
 * a save that settles it meanwhile never takes it away while the user types.
 */
export function gefuehrtePunkte(z) {
  const offen = z.offen;
  let k = [z.auswahl, z.gefuehrt].find((x) => x && offen.some((p) => p.schluessel === x));
  if (!k && z.gefuehrt) {
    const st = z.felder[z.gefuehrt];
    return { liste: [{ schluessel: z.gefuehrt, grund: 'erledigt', hinweis: st?.hinweis ?? '' }, ...offen], i: 0 };
  }
  k ??= offen[0]?.schluessel;
  return { liste: offen, i: Math.max(0, offen.findIndex((p) => p.schluessel === k)) };
}

export function pruefKarte(z) {
  const offen = gefuehrtePunkte(z).liste;
  if (!offen.length) {
    z.gefuehrt = null;
    return el('section', { class: 'karte', id: 'pruef-check' }, el('h2', {}, 'Alle Angaben geprüft'), el('p', {}, 'Keine offenen oder unsicheren Angaben mehr. Weiter mit „Freigabe und Ausgabe“.'));
  }
  const { liste, i } = gefuehrtePunkte(z);
  const punkt = liste[i];
  const k = punkt.schluessel;
  z.gefuehrt = k;
  const st = z.felder[k];
  const einfach = Object.hasOwn(RECHNUNGSFELDER, k) && !['positionen', 'nachlaesse', 'steuern', 'verkaeufer.anschrift', 'kaeufer.anschrift', 'zahlung.skonto', 'oeffentlich'].includes(k);
  const statusText = punkt.grund === 'fehler' ? 'Prüffehler' : punkt.grund === 'bestaetigen' ? 'Bitte bestätigen' : punkt.grund === 'erledigt' ? 'Erledigt' : gueteAnzeige(st).text;
  const leerWert = String(wertLesen(z.daten, k) ?? '').trim() === '';
  const box = st?.box;
  const zuweisAktiv = z.zuweisen?.schluessel === k;
  return el(
    'section',
    { class: 'karte', id: 'pruef-check' },
    el('h2', {}, `Offene Angabe ${i + 1} von ${offen.length}`),
    el('p', {}, status(punkt.grund === 'fehler' ? 'fehler' : punkt.grund === 'erledigt' ? 'ok' : 'warn', statusText), ' ', el('strong', {}, titelVon(k))),
    punkt.hinweis ? el('p', {}, punkt.hinweis) : null,
    st?.quelle ? el('p', { class: 'leise' }, `Herkunft: ${QUELLEN[st.quelle] ?? st.quelle}`) : null,
    box ? el('p', {}, el('a', { href: '#', onclick: (e) => (e.preventDefault(), z.dokAnsicht?.zeigeBox(box)) }, `Im Original: Seite ${box.seite}`)) : null,
    einfach
      ? feld(z, k, {
          chip: false,
          id: `c-${k}`,
          // Enter in the field is the step's button: the focus follows it on.
          weiter: () => {
            const k = document.querySelector('#pruef-check .knopf--primaer');
            z.gedrueckt = k;
            k?.focus({ preventScroll: true });
            bestaetigen(z, punkt, einfach);
          },
        })
      : el('p', {}, String(wertLesen(z.daten, k) ?? ''), ' ', knopf('Bearbeiten', () => zumFeld(k))),
    el(
      'div',
      { class: 'knopfzeile' },
      knopf(einfach && leerWert ? 'Übernehmen und weiter' : 'Bestätigen und weiter', () => bestaetigen(z, punkt, einfach), { klasse: 'knopf--primaer' }),
      knopf('Später', () => {
        z.uebersprungen = [...z.uebersprungen.filter((x) => x !== k), k];
        z.auswahl = null;
        z.gefuehrt = null;
        zeichnen(z);
      }),
      knopf(zuweisAktiv ? 'Zuweisen beenden' : '⌖ Im Dokument zuweisen', () => {
        z.zuweisen = zuweisAktiv ? null : zielVon(k, false);
        zeichnen(z);
      }),
    ),
    offen.length > 1
      ? el(
          'details',
          {},
          el('summary', {}, `Alle ${offen.length} offenen Angaben`),
          el(
            'ul',
            {},
            offen.map((p) =>
              el(
                'li',
                {},
                el(
                  'a',
                  {
                    href: '#',
                    onclick: (e) => {
                      e.preventDefault();
                      z.auswahl = p.schluessel;
                      z.gefuehrt = p.schluessel;
                      zeichnen(z);
                    },
                  },
                  titelVon(p.schluessel),
                ),
                ` · ${String(wertLesen(z.daten, p.schluessel) ?? '').slice(0, 40)} · ${p.grund === 'fehler' ? 'Prüffehler' : p.grund === 'erledigt' ? 'Erledigt' : gueteAnzeige(z.felder[p.schluessel]).text}`,
              ),
            ),
          ),
        )
      : null,
  );
}

export function zumFeld(pfad) {
  const e = document.getElementById(feldId(pfad)) ?? document.querySelector(`[data-feld="${CSS.escape(pfad)}"]`);
  e?.scrollIntoView?.({ block: 'center' });
  e?.focus?.({ preventScroll: true });
}

function bestaetigen(z, punkt, einfach) {
  const k = punkt.schluessel;
  if (einfach) {
    const id = `c-${k}`;
    const text = document.getElementById(id)?.value ?? '';
    if (punkt.grund === 'fehler' && text.trim() === '') {
      z.fehler[id] = 'Diese Angabe ist Pflicht – bitte ausfüllen.';
      zeichnen(z);
      return;
    }
    if (!eingabeGeaendert(z, k, text, true, id)) {
      zeichnen(z);
      return;
    }
  }
  const st = z.felder[k] ?? { guete: 'fehlt', quelle: 'manuell' };
  z.felder[k] = { ...st, bestaetigt: true };
  z.uebersprungen = z.uebersprungen.filter((x) => x !== k);
  z.auswahl = null;
  z.gefuehrt = null;
  sofortSpeichern(z);
  zeichnen(z);
}

// ------------------------------------------------------------ findings

export function befundKarte(z) {
  const befunde = [...(z.befunde ?? []).filter((b) => b.code === 'eingabe-ungueltig'), ...(z.entwurf?.befunde ?? [])].filter((b) => b.stufe !== 'hinweis');
  if (!befunde.length) return null;
  const fehler = befunde.filter((b) => b.stufe === 'fehler').length;
  const kopfText = fehler ? `${fehler} Fehler` : anzahl(befunde.length, 'Hinweis', 'Hinweise');
  return el(
    'section',
    { class: 'karte', id: 'pruef-befunde' },
    el('h2', {}, kopfText),
    el('ul', {}, befunde.map((b) => befundZeile(b))),
  );
}

export function befundZeile(b) {
  const pfad = b.felder?.[0];
  return el(
    'li',
    {},
    status(b.stufe === 'fehler' ? 'fehler' : 'warn', b.stufe === 'fehler' ? 'Fehler' : 'Warnung'),
    ' ',
    b.text,
    b.hilfe ? [' ', el('a', { class: 'hilfeknopf', href: `#/hilfe?thema=${encodeURIComponent(b.hilfe)}`, title: 'Hilfe zu diesem Befund', 'aria-label': 'Hilfe' }, '?')] : null,
    pfad ? [' ', knopf('Zum Feld', () => zumFeld(pfad), { klasse: 'knopf--link' })] : null,
  );
}

// ------------------------------------------------------------ background check

export function geprueft(z, d) {
  const ergebnisse = d?.ergebnisse ?? [];
  if (!ergebnisse.length) return;
  const ungueltig = ergebnisse.filter((e) => e.status === 'ungueltig');
  if (ungueltig.length) meldung(`Lokale Prüfung: ${ungueltig.map((e) => e.datei).join(', ')} ungültig – Bericht in der Prüfansicht.`, 'warn');
  else if (ergebnisse.some((e) => e.status === 'fehlgeschlagen')) meldung('Die lokale Prüfung konnte nicht durchgeführt werden – Details beim Prüfstatus der Datei.', 'warn');
  else meldung(`Lokale Prüfung: ${ergebnisse.length === 1 ? 'Datei' : 'alle Dateien'} gültig.`, 'ok');
  if (d?.vorgangId === z.id) pruefdateienNeu(z);
}

// ------------------------------------------------------------ checkable files

// The case's checkable files, loaded once per case status when the original
// is an e-invoice or the case has its outputs; until they arrive the list is
// empty and the page draws again when it comes.
export function pruefdateienHolen(z) {
  const v = z.vorgang;
  const pruefbar = z.entwurf?.erkennung?.quelle === 'xml' || v?.status === 'ausgegeben';
  if (!pruefbar || z.pruefdateienLaeuft || z.pruefdateienFuer === v.status) return z.pruefdateien ?? [];
  const fuer = v.status;
  z.pruefdateienLaeuft = true;
  rufe('PruefbareDateien', z.id).then(
    (l) => {
      if (!gilt(z)) return;
      z.pruefdateienLaeuft = false;
      z.pruefdateien = l ?? [];
      z.pruefdateienFuer = fuer;
      zeichnen(z);
    },
    (e) => {
      if (!gilt(z)) return;
      z.pruefdateienLaeuft = false;
      z.pruefdateienFuer = fuer;
      warnen(e);
    },
  );
  return z.pruefdateien ?? [];
}

function pruefdateienNeu(z) {
  if (!gilt(z)) return;
  z.pruefdateienFuer = null;
  zeichnen(z);
}

// The check chip of a checkable file (its latest result opens on a click) and
// the button of the check dialog.
export function pruefNaht(z, datei, text = 'Prüfen …') {
  if (!datei) return null;
  const chip = pruefChip(datei.letzte);
  return [
    datei.letzte
      ? el('button', { type: 'button', class: 'knopf knopf--link', title: 'Ergebnis anzeigen', onclick: () => berichtDialog(z.id, datei.letzte.id) }, chip)
      : chip,
    ' ',
    knopf(text, () => pruefDialog(z.id, datei, () => pruefdateienNeu(z))),
  ];
}

#!/usr/bin/env node
// Writes a measurement set of German invoices in the layouts that billing
// programs print, from invoice records whose truth is known here: each record
// becomes HTML in one of the layouts below, printed to PDF by Debian's headless
// Chromium (the printing the program uses), and its truth is written as an
// invoice record (JSON of `Daten`) beside it. Each layout is a file of its
// own under layouts/, the records and shared helpers are in layouts/grund.mjs. The set is the same on every run
// (a fixed seed), so measured shares can only change with the recognition.
//
//   node erzeugen.mjs --ausgabe ORDNER [--html] [--scan [--stark] [--je-layout N]] [--layout NAME ...]
//
// ORDNER/pdf/NAME.pdf is the printed invoice, ORDNER/soll/NAME.json its truth;
// with --html the HTML is kept as ORDNER/html/NAME.html. With --scan each page
// is printed as an office scanner gives it (200 dpi grey JPEG, tilted by 0.3 to
// 1 degree either way, light grain and dust, seeded per invoice), so that
// reading takes the OCR road (slow: not part of the test command); --je-layout
// limits the invoices per layout, the others' scans stay the same; --stark
// scans them with a worn-out scanner instead (scan.mjs), for stress measurements;
// --layout (repeatable) writes only the invoices of the layouts named.
import { parseArgs } from 'node:util';

import { belegeDrucken } from './drucken.mjs';
import { rechnung, soll, zufall } from './layouts/grund.mjs';
import bau from './layouts/bau.mjs';
import din5008 from './layouts/din5008.mjs';
import freiberuf from './layouts/freiberuf.mjs';
import grosshandel from './layouts/grosshandel.mjs';
import gutschrift from './layouts/gutschrift.mjs';
import handwerk from './layouts/handwerk.mjs';
import kopfleiste from './layouts/kopfleiste.mjs';
import mehrsatz from './layouts/mehrsatz.mjs';
import mehrzeilig from './layouts/mehrzeilig.mjs';
import mengeneinheit from './layouts/mengeneinheit.mjs';
import nebeneinander from './layouts/nebeneinander.mjs';
import person from './layouts/person.mjs';
import positionsbloecke from './layouts/positionsbloecke.mjs';
import positionsdaten from './layouts/positionsdaten.mjs';
import schluesselwert from './layouts/schluesselwert.mjs';
import werkstatt from './layouts/werkstatt.mjs';
import infokasten from './layouts/infokasten.mjs';
import stundennachweis from './layouts/stundennachweis.mjs';
import lieferanschrift from './layouts/lieferanschrift.mjs';
import bezugszeichen from './layouts/bezugszeichen.mjs';
import warenwirtschaft from './layouts/warenwirtschaft.mjs';
import schlussrechnung from './layouts/schlussrechnung.mjs';
import abonnement from './layouts/abonnement.mjs';
import inlinepreis from './layouts/inlinepreis.mjs';
import kostennote from './layouts/kostennote.mjs';
import nettounten from './layouts/nettounten.mjs';
import kopfSeitenleiste from './layouts/kopf_seitenleiste.mjs';
import kopfRaster from './layouts/kopf_raster.mjs';
import kopfEnglisch from './layouts/kopf_englisch.mjs';
import kopfFolgeseite from './layouts/kopf_folgeseite.mjs';
import kopfHotel from './layouts/kopf_hotel.mjs';
import posLayouts from './layouts/pos_liste.mjs';
import zeilenAngaben from './layouts/zeilen_angaben.mjs';
import parteiLayouts from './layouts/partei_liste.mjs';
import artenLayouts from './layouts/pos_arten_liste.mjs';
import kopfLayouts, { weitere as kopfWeitere } from './layouts/kopf_liste.mjs';
import formenLayouts from './layouts/pos_formen_liste.mjs';
import belegLayouts from './layouts/beleg_liste.mjs';
import summenLayouts from './layouts/summen_liste.mjs';
import texteLayouts from './layouts/pos_texte_liste.mjs';
import spaltenLayouts from './layouts/pos_spalten_liste.mjs';
import markthalle from './layouts/summe_markthalle.mjs';
import faktorenLayouts from './layouts/pos_faktoren_liste.mjs';
import zeilenLayouts from './layouts/zeile_liste.mjs';
import abschlagKumuliert from './layouts/abschlag_kumuliert.mjs';
import kopfSpalte from './layouts/kopf_spalte.mjs';
import einheitText from './layouts/einheit_text.mjs';
import kabelhandel from './layouts/pos_kabelhandel.mjs';
import steuerschluessel from './layouts/pos_steuerschluessel.mjs';
import zellenLayouts from './layouts/pos_zellen_liste.mjs';
import gewerberabatt from './layouts/summe_gewerberabatt.mjs';
import zuschlag from './layouts/zeile_zuschlag.mjs';
import satznummer from './layouts/kopf_satznummer.mjs';
import gruppenLayouts from './layouts/pos_gruppen_liste.mjs';
import parteiAbsender from './layouts/partei_absender.mjs';
import preisbasis from './layouts/pos_preisbasis.mjs';
import taxi from './layouts/pos_taxi.mjs';
import lieferadresse from './layouts/partei_lieferadresse.mjs';
import durchlaufend from './layouts/summe_durchlaufend.mjs';
import gebuehrenfaktor from './layouts/pos_gebuehrenfaktor.mjs';
import monate from './layouts/pos_monate.mjs';
import fensterbau from './layouts/pos_fensterbau.mjs';
import flottenwaesche from './layouts/pos_flottenwaesche.mjs';
import holzhandel from './layouts/pos_holzhandel.mjs';
import fuhrpark from './layouts/pos_fuhrpark.mjs';
import hubarbeit from './layouts/pos_hubarbeit.mjs';
import baumpflege from './layouts/pos_baumpflege.mjs';
import ruecksendung from './layouts/partei_ruecksendung.mjs';
import lieferfahrtenLayouts from './layouts/pos_lieferfahrten.mjs';
import landrabatt from './layouts/pos_landrabatt.mjs';
import elektromeister from './layouts/pos_elektromeister.mjs';
import flottenstellen from './layouts/pos_flottenstellen.mjs';
import treuenachlass from './layouts/summe_treuenachlass.mjs';
import holzmasse from './layouts/pos_holzmasse.mjs';
import kuerzel from './layouts/pos_kuerzel.mjs';

// Each layout with the records it is printed from and how numbers look. New
// layouts go at the end, so that the invoices of the others stay the same.
const LAYOUTS = [
  din5008, schluesselwert, nebeneinander, handwerk, freiberuf, grosshandel, gutschrift, bau, mehrzeilig, kopfleiste,
  positionsbloecke, mengeneinheit, person, mehrsatz, positionsdaten, werkstatt, infokasten, stundennachweis, lieferanschrift,
  bezugszeichen, warenwirtschaft, schlussrechnung, abonnement, inlinepreis, kostennote, nettounten,
  kopfSeitenleiste, kopfRaster, kopfEnglisch, kopfFolgeseite, kopfHotel,
  ...posLayouts,
  zeilenAngaben,
  ...parteiLayouts,
  ...artenLayouts,
  ...kopfLayouts,
  ...formenLayouts,
  ...belegLayouts,
  ...summenLayouts,
  ...texteLayouts,
  ...kopfWeitere,
  ...spaltenLayouts,
  markthalle,
  ...faktorenLayouts,
  ...zeilenLayouts,
  abschlagKumuliert,
  kopfSpalte,
  einheitText,
  kabelhandel,
  steuerschluessel,
  ...zellenLayouts,
  gewerberabatt,
  zuschlag,
  satznummer,
  ...gruppenLayouts,
  parteiAbsender,
  preisbasis,
  taxi,
  lieferadresse,
  durchlaufend,
  gebuehrenfaktor,
  monate,
  fensterbau,
  flottenwaesche,
  holzhandel,
  fuhrpark,
  hubarbeit,
  baumpflege,
  ruecksendung,
  ...lieferfahrtenLayouts,
  landrabatt,
  elektromeister,
  flottenstellen,
  treuenachlass,
  holzmasse,
  kuerzel,
];
const JE_LAYOUT = 5;

export function belege() {
  const liste = [];
  LAYOUTS.forEach((layout, l) => {
    for (let i = 0; i < JE_LAYOUT; i++) {
      const r = zufall(1000 * (l + 1) + i);
      const s = layout.satz;
      const re = rechnung(r, {
        ...s,
        anzahl: r.zahl(s.anzahl[0], s.anzahl[1]),
        klein: (layout.name === 'freiberuf' && i % 2 === 0) || (layout.name === 'person' && i === 1),
      });
      if (layout.anpassen) layout.anpassen(re, r);
      re.nummer = layout.nummer(r);
      const einheit = layout.einheit !== false;
      const html = layout.html(re, r);
      liste.push({ name: `${layout.name}-${i + 1}`, nr: liste.length, html, soll: (layout.soll ?? soll)(re, { einheit }) });
    }
  });
  return liste;
}

// ---------------------------------------------------------------- main

const { values: werte } = parseArgs({
  options: {
    ausgabe: { type: 'string' },
    html: { type: 'boolean' },
    scan: { type: 'boolean' },
    stark: { type: 'boolean' },
    'je-layout': { type: 'string' },
    layout: { type: 'string', multiple: true },
  },
});
if (!werte.ausgabe) {
  console.error('Aufruf: node erzeugen.mjs --ausgabe ORDNER [--html]');
  process.exit(2);
}
const jeLayout = Number(werte['je-layout'] ?? JE_LAYOUT);
const nur = werte.layout ?? [];
const liste = belege().filter((b) => Number(b.name.split('-').pop()) <= jeLayout && (nur.length === 0 || nur.includes(b.name.replace(/-\d+$/, ''))));
await belegeDrucken(liste, werte);
console.error(`${liste.length} Belege in ${LAYOUTS.length} Layouts geschrieben.`);

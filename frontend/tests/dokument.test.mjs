import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  ZIEL_REIHENFOLGE,
  aktuelleSeite,
  boxAnzeige,
  boxAusAnzeige,
  seitenTeile,
  skala,
  textArt,
  unterMarke,
  vorschlaege,
  zeilenTexte,
  zieleOrdnen,
  zoomStufe,
  zuweisZiele,
} from '../dist/js/dokument-kern.js';

test('textArt', () => {
  const faelle = [
    [['Lieferantenstraße 20', 'DE 80333 München'], 'anschrift'],
    [['Musterweg 3', 'D-82211 Herrsching'], 'anschrift'],
    [['Kunden AG', 'Kundenstraße 15', '1010 Wien'], 'anschrift'],
    [['80333 München'], 'text'], // one text alone is no address block
    [['Lieferant GmbH', 'Lieferantenstraße 20'], 'text'],
    [['DE89 3704 0044 0532 0130 00'], 'iban'],
    [['IBAN: de89370400440532013000'], 'iban'],
    [['AB12 CDEF GHIJ KLMN OP'], 'text'], // the shape, but no ten digits in a row
    [['12.03.2024'], 'datum'],
    [['5.3.18'], 'datum'],
    [['Datum: 2018-03-05'], 'datum'],
    [['1.234,56 €'], 'betrag'],
    [['\u22125,00'], 'betrag'],
    [['-5,00 EUR'], 'betrag'],
    [['1234.56'], 'betrag'],
    [['9,9000'], 'text'], // four decimals: a unit price, no amount of two decimals
    [['ATU12345678'], 'ust'],
    [['USt.-Id.-Nr. : DE123456789'], 'ust'],
    [['FR12345678901'], 'ust'],
    [['DE1234567'], 'text'], // too short for any VAT id
    [['Handelsrechnung Nr. 471102'], 'text'],
    [[' ', ''], 'text'],
    [['BIC: COBADEFFXXX'], 'bic'],
    [['GENODEF1S04'], 'bic'],
    [['RECHNUNG'], 'text'], // capitals, but no country where a bank's code has it
    [['E-Mail: info@baeckerei-schroeder.de'], 'email'],
    [['Tel. +49 30 1234567'], 'telefon'],
    [['030 / 12 34 56'], 'telefon'],
    [['0815'], 'text'], // too few digits for a number to call
  ];
  for (const [texte, art] of faelle) assert.equal(textArt(texte), art, texte.join(' / '));
});

test('Teile einer Seite: Box aus Zeile und Teil, Teile ohne Ort oder Text fallen weg', () => {
  const seite = {
    nr: 2,
    zeilen: [
      { y: 100, h: 10, teile: [{ x: 50, b: 80, text: 'Rechnung' }, { x: 300, b: 40, text: '  ' }] },
      { y: 'oben', h: 10, teile: [{ x: 50, b: 80, text: 'kaputt' }] },
      { y: 120, h: 8, teile: [{ x: 60, b: 20, text: 'Nr.' }, { x: 'links', b: 5, text: 'x' }] },
    ],
  };
  assert.deepEqual(seitenTeile(seite), [
    { text: 'Rechnung', box: { seite: 2, x: 50, y: 90, b: 80, h: 13 }, grundlinie: 100 },
    { text: 'Nr.', box: { seite: 2, x: 60, y: 112, b: 20, h: 8 * 1.3 }, grundlinie: 120 },
  ]);
  assert.deepEqual(seitenTeile(null), []);
});

test('Gerahmte Teile: Zeilen nach ganzzahliger Grundlinie, Lesereihenfolge, Vereinigung', () => {
  const teil = (text, x, grundlinie, b = 40) => ({ text, grundlinie, box: { seite: 1, x, y: grundlinie - 10, b, h: 13 } });
  const { texte, box } = zeilenTexte([
    teil('München', 90, 140.3),
    teil('20', 160, 120.4, 15),
    teil(' DE 80333', 50, 139.8),
    teil('Lieferantenstraße', 50, 119.6, 100),
  ]);
  assert.deepEqual(texte, ['Lieferantenstraße 20', 'DE 80333 München']);
  assert.equal(textArt(texte), 'anschrift');
  assert.equal(box.seite, 1);
  assert.equal(box.x, 50);
  assert.ok(Math.abs(box.y - 109.6) < 1e-9);
  assert.equal(box.b, 125);
  assert.ok(Math.abs(box.y + box.h - 143.3) < 1e-9);
});

test('Teile unter einer Markierung: ab der Hälfte der Fläche', () => {
  const marke = { box: { seite: 1, x: 0, y: 0, b: 100, h: 20 } };
  assert.equal(unterMarke({ x: 50, y: 0, b: 100, h: 10 }, [marke]), true); // genau die Hälfte
  assert.equal(unterMarke({ x: 51, y: 0, b: 100, h: 10 }, [marke]), false);
  assert.equal(unterMarke({ x: 10, y: 15, b: 10, h: 10 }, [marke, { box: { x: 10, y: 20, b: 10, h: 10 } }]), true);
  assert.equal(unterMarke({ x: 10, y: 10, b: 0, h: 10 }, [marke]), false);
});

test('Zuweisbare Ziele in der Reihenfolge des Formulars, mit Art und „offen“', () => {
  const daten = {
    nummer: '471102',
    datum: '',
    verkaeufer: { name: 'Lieferant GmbH', strasse: 'Lieferantenstraße 20', plz: '80333', ort: 'München', register: 'HRB 12345' },
    kaeufer: { name: '', strasse: '', plz: '', ort: '' },
    summen: { brutto: '529.87' },
    zahlung: { iban: 'DE89370400440532013000', skonto: { prozent: '2', bis: '', betrag: '' } },
  };
  const ziele = zuweisZiele(daten, ['summen.brutto', { schluessel: 'zahlung.skonto' }]);
  const schluessel = ziele.map((z) => z.schluessel);
  assert.deepEqual(schluessel, [...ZIEL_REIHENFOLGE]);
  assert.deepEqual(schluessel.slice(0, 12), [
    'nummer', 'datum', 'leistungsdatum', 'leistungBis', 'bezug', 'kundennummer', 'bestellnummer', 'leitwegId',
    'kaeuferreferenz', 'verkaeufer.name', 'verkaeufer.zusatz', 'verkaeufer.anschrift',
  ]);
  const i = (s) => schluessel.indexOf(s);
  assert.ok(i('verkaeufer.steuernummer') < i('verkaeufer.register#gericht'));
  assert.ok(i('verkaeufer.register#gericht') < i('verkaeufer.register#nummer'));
  assert.ok(i('verkaeufer.register#nummer') < i('verkaeufer.register'));
  assert.ok(i('verkaeufer.email') < i('kaeufer.name'));
  assert.equal(i('kaeufer.register#nummer'), -1);
  assert.ok(i('kaeufer.email') < i('summen.positionen'));
  assert.deepEqual(schluessel.slice(-10), [
    'zahlung.iban', 'zahlung.bic', 'zahlung.faellig', 'zahlung.skonto.prozent', 'zahlung.skonto.bis',
    'zahlung.skonto.betrag', 'zahlung.bedingungen', 'zahlung.mandat', 'zahlung.glaeubigerId', 'zahlung.abbuchungskonto',
  ]);
  for (const fehlt of ['waehrung', 'kurz', 'dokumentart']) assert.equal(i(fehlt), -1, fehlt);

  const von = Object.fromEntries(ziele.map((z) => [z.schluessel, z]));
  const arten = {
    'verkaeufer.anschrift': 'anschrift', 'kaeufer.anschrift': 'anschrift', 'zahlung.iban': 'iban',
    'zahlung.abbuchungskonto': 'iban', 'verkaeufer.ustIdNr': 'ust', 'kaeufer.ustIdNr': 'ust', datum: 'datum',
    'zahlung.skonto.bis': 'datum', 'summen.netto': 'betrag', 'zahlung.skonto.betrag': 'betrag', nummer: 'text',
    'verkaeufer.plz': 'text', 'zahlung.skonto.prozent': 'text',
  };
  for (const [s, art] of Object.entries(arten)) assert.equal(von[s].typ, art, s);
  assert.equal(von['verkaeufer.register#nummer'].titel, 'Registernummer des Verkäufers (HRB)');
  assert.equal(von['verkaeufer.register#gericht'].titel, 'Registergericht des Verkäufers (Amtsgericht)');

  const offen = {
    nummer: false, // filled
    datum: true, // blank
    'verkaeufer.anschrift': false,
    'verkaeufer.plz': false,
    'kaeufer.anschrift': true, // street, postcode and town blank
    'verkaeufer.register#nummer': false,
    'verkaeufer.register#gericht': true, // the entry has only a number
    'summen.brutto': true, // filled, but an open item
    'zahlung.iban': false,
    'zahlung.skonto.prozent': true, // filled, but its status is an open item
  };
  for (const [s, o] of Object.entries(offen)) assert.equal(von[s].offen, o, s);
  assert.ok(zuweisZiele(undefined).every((z) => z.offen));
});

test('Ziele ordnen und Vorschläge: offene zuerst, höchstens sechs', () => {
  const ziele = zieleOrdnen([
    { schluessel: 'eigenes.feld', typ: 'text', offen: true },
    { schluessel: 'summen.brutto', typ: 'betrag', offen: false },
    { schluessel: 'nummer', typ: 'text', offen: false },
    { schluessel: 'anderes.feld', typ: 'text', offen: false },
    { schluessel: 'summen.netto', typ: 'betrag', offen: true },
  ]);
  assert.deepEqual(ziele.map((z) => z.schluessel), ['nummer', 'summen.netto', 'summen.brutto', 'eigenes.feld', 'anderes.feld']);
  assert.deepEqual(vorschlaege(ziele, 'betrag').map((z) => z.schluessel), ['summen.netto', 'summen.brutto']);
  assert.deepEqual(vorschlaege(ziele, 'text').map((z) => z.schluessel), ['eigenes.feld', 'nummer', 'anderes.feld']);

  const alle = zuweisZiele({ summen: { netto: '1', steuer: '2' } });
  const betraege = vorschlaege(alle, 'betrag');
  assert.equal(betraege.length, 6);
  assert.deepEqual(betraege.map((z) => z.schluessel), [
    'summen.positionen', 'summen.nachlaesse', 'summen.brutto', 'summen.gezahlt', 'summen.zahlbetrag', 'zahlung.skonto.betrag',
  ]);
  assert.deepEqual(vorschlaege(alle, 'anschrift').map((z) => z.schluessel), ['verkaeufer.anschrift', 'kaeufer.anschrift']);
});

test('Maßstab, Zoomstufen und Drehung', () => {
  const a4 = { breite: 595, hoehe: 842 };
  assert.equal(skala('breite', { ...a4, flaecheBreite: 619, flaecheHoehe: 500 }), 1);
  assert.equal(skala('breite', { ...a4, flaecheBreite: 100, flaecheHoehe: 500 }), 200 / 595); // at least 200 px
  assert.equal(skala('breite', { ...a4, drehung: 90, flaecheBreite: 866, flaecheHoehe: 500 }), 1);
  assert.equal(skala('seite', { ...a4, flaecheBreite: 2000, flaecheHoehe: 445 }), 0.5);
  assert.equal(skala('seite', { ...a4, flaecheBreite: 321.5, flaecheHoehe: 2000 }), 0.5);
  assert.equal(skala('frei', { ...a4, flaecheBreite: 619, flaecheHoehe: 500, zoom: 1.5 }), 1.5);

  const stufen = [
    [1, 1, 1.1],
    [1, -1, 0.9],
    [1.04, 1, 1.1],
    [1.04, -1, 1],
    [4, 1, 4],
    [0.25, -1, 0.25],
    [0.1, 1, 0.25],
  ];
  for (const [jetzt, richtung, erwartet] of stufen) assert.equal(zoomStufe(jetzt, richtung), erwartet, `${jetzt} ${richtung}`);

  const seite = { breite: 600, hoehe: 800, s: 0.5 };
  const box = { x: 100, y: 50, b: 200, h: 20 };
  const erwartet = {
    0: { x: 50, y: 25, b: 100, h: 10 },
    90: { x: 365, y: 50, b: 10, h: 100 },
    180: { x: 150, y: 365, b: 100, h: 10 },
    270: { x: 25, y: 150, b: 10, h: 100 },
  };
  for (const drehung of [0, 90, 180, 270]) {
    const r = boxAnzeige(box, { ...seite, drehung });
    assert.deepEqual(r, erwartet[drehung], `Drehung ${drehung}`);
    assert.deepEqual(boxAusAnzeige(r, { ...seite, drehung }), box, `zurück bei ${drehung}`);
  }
});

test('Aktuelle Seite: die letzte, deren Oberkante im oberen Drittel steht', () => {
  assert.equal(aktuelleSeite([12, 900, 1800], 600), 0);
  assert.equal(aktuelleSeite([-500, 200, 1100], 600), 1);
  assert.equal(aktuelleSeite([-1000, -100, 150], 600), 2);
  assert.equal(aktuelleSeite([-2000, -1000, 201], 600), 1);
  assert.equal(aktuelleSeite([], 600), 0);
});

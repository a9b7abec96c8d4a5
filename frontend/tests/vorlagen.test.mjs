import { test } from 'node:test';
import assert from 'node:assert/strict';

import { installieren, warten } from './dom-attrappe.mjs';
import { bestaetigtAm, kennungText, regelName, vorlagenKarte, zusammenfassung } from '../dist/js/vorlagen.js';

installieren();

test('regelName', () => {
  const faelle = [
    ['verkaeufer.strasse', 'Verkäufer · Straße'],
    ['zahlung.iban', 'Bank · IBAN'],
    ['kaeufer.rechtsinfo', 'Käufer · rechtsinfo'],
    ['kaeufer.ustIdNr', 'Käufer · USt-IdNr.'],
    ['positionen.*.einheit', 'Einheit der Positionen'],
    ['leistungsdatum', 'Leistungsdatum'],
    ['waehrung', 'Währung'],
    ['bestellnummer', 'bestellnummer'],
    ['lieferant.name', 'lieferant · Name'],
  ];
  for (const [pfad, name] of faelle) assert.equal(regelName(pfad), name, pfad);
});

test('Kennungen, Zusammenfassung und Bestätigungsdatum', () => {
  assert.equal(kennungText('ust:DE123456789'), 'USt-IdNr. DE123456789');
  assert.equal(kennungText('kopf:0a1b2c3d4e5f6a7b'), 'Briefkopf (Bild) 0a1b2c3d4e5f6a7b');
  assert.equal(kennungText('stnr:12:34'), 'Steuernr. 12:34');
  assert.equal(kennungText('neu:x'), 'neu x');
  const v = { regeln: [{}, {}], gelernt: 3, angewandt: 5, geaendert: '2024-03-05T10:07:00+01:00' };
  assert.match(zusammenfassung(v), /^2 gelernte Angabe\(n\) · aus 3 Beleg\(en\) gelernt · 5× angewendet · zuletzt \d\d\.\d\d\.2024, \d\d:\d\d$/);
  assert.equal(bestaetigtAm('2024-03-05T10:07:00+01:00'), '05.03.2024');
  assert.equal(bestaetigtAm(''), '');
});

const VORLAGEN = [
  {
    id: 4,
    name: 'Muster GmbH',
    kennungen: ['ust:DE123456789', 'kopf:0a1b2c3d4e5f6a7b'],
    regeln: [
      { pfad: 'verkaeufer.strasse', erkannt: 'Hauptstr 1', korrigiert: 'Hauptstraße 1', anzahl: 2, zuletzt: '2024-03-05T10:07:00+01:00' },
      { pfad: 'leistungsdatum', erkannt: '*', korrigiert: '=datum', anzahl: 1, zuletzt: '' },
      { pfad: 'verkaeufer.register', erkannt: '', korrigiert: 'HRB 1', anzahl: 1, zuletzt: '2024-03-06T10:00:00+01:00' },
    ],
    aktiv: true,
    gelernt: 2,
    angewandt: 1,
    angelegt: '2024-03-01T10:00:00+01:00',
    geaendert: '2024-03-06T10:00:00+01:00',
  },
  { id: 9, name: '', kennungen: [], regeln: [], aktiv: false, gelernt: 1, angewandt: 0, angelegt: '', geaendert: '' },
];

// A card over scripted answers: `antworten` maps a method to a value or an Error.
function karte(antworten, { ja = true } = {}) {
  const aufrufe = [];
  const meldungen = [];
  const fragen = [];
  const k = vorlagenKarte({
    rufe: async (name, ...argumente) => {
      aufrufe.push([name, ...argumente]);
      const a = antworten[name];
      if (a instanceof Error) throw a;
      return structuredClone(a);
    },
    fragen: async (text) => {
      fragen.push(text);
      return ja;
    },
    melden: (text, art) => meldungen.push([text, art]),
  });
  return { k, aufrufe, meldungen, fragen };
}

test('Karte zeigt Vorlagen mit Kennungen und Regeln', async () => {
  const { k } = karte({ Vorlagen: VORLAGEN });
  assert.match(k.textContent, /Wird geladen …/);
  await warten();
  const eintraege = k.nachTag('details');
  assert.equal(eintraege.length, 2);
  assert.equal(eintraege[0].hasAttribute('open'), false);
  const kopf = eintraege[0].nachTag('summary')[0].textContent;
  assert.match(kopf, /^Aktiv Muster GmbH3 gelernte Angabe\(n\) · aus 2 Beleg\(en\) gelernt · 1× angewendet · zuletzt /);
  assert.match(kopf, /USt-IdNr\. DE123456789 · Briefkopf \(Bild\) 0a1b2c3d4e5f6a7b$/);
  assert.match(eintraege[1].nachTag('summary')[0].textContent, /^Aus Ohne Namen/);

  const zeilen = eintraege[0].nachTag('tbody')[0].nachTag('tr');
  const zellen = zeilen.map((z) => z.nachTag('td').slice(0, 4).map((td) => td.textContent));
  assert.deepEqual(zellen, [
    ['Verkäufer · Straße', 'Hauptstr 1', 'Hauptstraße 1', '2× (05.03.2024)'],
    ['Leistungsdatum', 'fehlt oder abgeleitet', '= Rechnungsdatum', '1×'],
    ['Verkäufer · Registereintrag', '(leer)', 'HRB 1', '1× (06.03.2024)'],
  ]);
  assert.equal(zeilen[1].nachTag('em').length, 2);
  assert.equal(zeilen[2].nachTag('em')[0].textContent, '(leer)');
  assert.equal(eintraege[0].nachTag('caption')[0].textContent, 'Gelernte Angaben von Muster GmbH');
  assert.equal(zeilen[0].nachTag('code').length, 2);
  assert.equal(zeilen[2].nachTag('button')[0].getAttribute('aria-label'), 'Gelernte Angabe „Verkäufer · Registereintrag“ löschen');
  const knoepfe = eintraege[1].nachTag('button').map((b) => b.textContent);
  assert.deepEqual(knoepfe, ['Einschalten', 'Vorlage löschen']);
});

test('Knöpfe rufen die Methoden und zeichnen die neue Liste', async () => {
  const nachher = [{ ...VORLAGEN[0], regeln: VORLAGEN[0].regeln.slice(0, 2) }];
  const { k, aufrufe, fragen } = karte({ Vorlagen: VORLAGEN, VorlageRegelEntfernen: nachher, VorlageAktivSetzen: [], VorlageLoeschen: [] });
  await warten();
  await k.nachTag('details')[0].nachTag('tbody')[0].nachTag('button')[2].klicken();
  assert.deepEqual(fragen, ['„Verkäufer · Registereintrag“ nicht mehr übernehmen?']);
  assert.deepEqual(aufrufe.at(-1), ['VorlageRegelEntfernen', 4, 2]);
  // The only template is shown open.
  assert.equal(k.nachTag('details').length, 1);
  assert.equal(k.nachTag('details')[0].hasAttribute('open'), true);
  assert.equal(k.nachTag('tbody')[0].nachTag('tr').length, 2);

  await k.nachTag('details')[0].nachTag('button').find((b) => b.textContent === 'Vorlage löschen').klicken();
  assert.equal(fragen.at(-1), 'Vorlage „Muster GmbH“ löschen? Beim nächsten freigegebenen Beleg dieses Absenders wird neu gelernt.');
  assert.deepEqual(aufrufe.at(-1), ['VorlageLoeschen', 4]);
  assert.match(k.textContent, /Noch keine Vorlagen\. Sobald Sie/);
});

test('Ausschalten ohne Rückfrage; abgelehnte Rückfrage ruft nichts', async () => {
  const { k, aufrufe } = karte({ Vorlagen: VORLAGEN, VorlageAktivSetzen: VORLAGEN }, { ja: false });
  await warten();
  const erster = k.nachTag('details')[0];
  await erster.nachTag('button').find((b) => b.textContent === 'Ausschalten').klicken();
  assert.deepEqual(aufrufe.at(-1), ['VorlageAktivSetzen', 4, false]);
  await erster.nachTag('tbody')[0].nachTag('button')[0].klicken();
  await k.nachTag('details')[1].nachTag('button').find((b) => b.textContent === 'Einschalten').klicken();
  assert.deepEqual(aufrufe.slice(1).map((a) => a[0]), ['VorlageAktivSetzen', 'VorlageAktivSetzen']);
  assert.deepEqual(aufrufe.at(-1), ['VorlageAktivSetzen', 9, true]);
});

test('Fehler: beim Laden leise in der Liste, bei Knöpfen als Warnung ohne neue Liste', async () => {
  const leer = karte({ Vorlagen: new Error('Die Datenbank ist nicht bereit.') });
  await warten();
  assert.equal(leer.k.nachKlasse('fehlertext').length, 0);
  assert.equal(leer.k.nachKlasse('vorlagen-hinweis')[0].textContent, 'Die Datenbank ist nicht bereit.');
  assert.ok(leer.k.nachKlasse('vorlagen-hinweis')[0].className.split(' ').includes('leise'));

  const { k, meldungen } = karte({ Vorlagen: VORLAGEN, VorlageLoeschen: new Error('Die Absender-Vorlage gibt es nicht (mehr)') });
  await warten();
  await k.nachTag('details')[1].nachTag('button').find((b) => b.textContent === 'Vorlage löschen').klicken();
  assert.deepEqual(meldungen, [['Die Absender-Vorlage gibt es nicht (mehr)', 'warn']]);
  assert.equal(k.nachTag('details').length, 2);
});

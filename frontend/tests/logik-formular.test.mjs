// Display logic of the case form: open items, marks, customer fields,
// release state and the conversions of typed numbers and dates.
import { test } from 'node:test';
import assert from 'node:assert/strict';

const {
  datumAnzeige,
  datumEingabe,
  freigabeStand,
  gueteAnzeige,
  kundenPflicht,
  leererPartner,
  markierungen,
  offenePunkte,
  statusSchluessel,
  wertLesen,
  wertSetzen,
  zahlAnzeige,
  zahlEingabe,
} = await import('../dist/js/logik.js');

const st = (guete, mehr = {}) => ({ guete, quelle: 'text', ...mehr });

test('offenePunkte: Reihenfolge der geführten Prüfung, Zeilen nach Nummer, übersprungene zuletzt', () => {
  const felder = {
    'zahlung.iban': st('wahrscheinlich', { kritisch: true }),
    'kaeufer.name': st('fehlt'),
    'steuern.1': st('unsicher'),
    'steuern.0': st('wahrscheinlich', { kritisch: true }),
    nummer: st('unsicher', { hinweis: 'Zwei Kandidaten' }),
    'unbekannt.feld': st('fehlt'),
    datum: st('sicher', { kritisch: true }),
    bezug: st('fehlt', { bestaetigt: true }),
    'verkaeufer.name': st('wahrscheinlich'),
  };
  const befunde = [
    { code: 'x', stufe: 'fehler', text: 'PLZ fehlt', felder: ['kaeufer.plz'] },
    { code: 'y', stufe: 'fehler', text: 'Nummer doppelt', felder: ['nummer'] },
    { code: 'z', stufe: 'warnung', text: 'nur Warnung', felder: ['waehrung'] },
    // An error finding counts even on a confirmed status.
    { code: 'w', stufe: 'fehler', text: 'Bezug prüfen', felder: ['bezug'] },
  ];
  const punkte = offenePunkte(felder, befunde, ['nummer']);
  assert.deepEqual(
    punkte.map((p) => [p.schluessel, p.grund, p.hinweis]),
    [
      ['bezug', 'fehler', 'Bezug prüfen'],
      ['kaeufer.name', 'fehlt', ''],
      ['kaeufer.anschrift', 'fehler', 'PLZ fehlt'],
      ['steuern.0', 'bestaetigen', ''],
      ['steuern.1', 'unsicher', ''],
      ['zahlung.iban', 'bestaetigen', ''],
      ['unbekannt.feld', 'fehlt', ''],
      // skipped: last, with its own note kept
      ['nummer', 'fehler', 'Zwei Kandidaten'],
    ],
  );
  assert.deepEqual(offenePunkte({}, [], []), []);
});

test('markierungen: Befunde, Status und leere Tabellenzellen; "pflicht" gewinnt immer', () => {
  const daten = {
    positionen: [
      { beschreibung: 'Beratung', netto: '100', menge: '', einheit: 'h', einzelpreis: '100', steuersatz: '19' },
      { beschreibung: '', netto: '5', menge: '1', einheit: 'Stk.', einzelpreis: '5', steuersatz: '' },
      { beschreibung: 'x', netto: '1', menge: '', einheit: '', einzelpreis: '', steuersatz: '' },
    ],
    steuern: [{ kategorie: 'S', basis: '', satz: '19', betrag: '' }],
    nachlaesse: [{ betrag: '2', grund: '', kategorie: 'S' }],
  };
  const felder = {
    'summen.brutto': st('unsicher', { kritisch: true }),
    'kaeufer.email': st('unsicher'),
    'zahlung.iban': st('wahrscheinlich', { kritisch: true }),
    'verkaeufer.name': st('wahrscheinlich'),
    'positionen.2': st('sicher', { bestaetigt: true }),
    nachlaesse: st('sicher', { bestaetigt: true }),
  };
  const befunde = [
    { stufe: 'warnung', felder: ['positionen.0.menge', 'kaeufer.plz'] },
    { stufe: 'fehler', felder: ['kaeufer.plz'] },
    { stufe: 'hinweis', felder: ['nummer'] },
  ];
  const m = markierungen(daten, felder, befunde);
  const soll = {
    'positionen.0.menge': 'pruefen',
    'positionen.0': 'pruefen',
    'kaeufer.plz': 'pflicht',
    'kaeufer.anschrift': 'pflicht',
    'summen.brutto': 'pflicht',
    'kaeufer.email': 'pruefen',
    'zahlung.iban': 'pruefen',
    'positionen.1.beschreibung': 'pflicht',
    'positionen.1': 'pflicht',
    'positionen.1.steuersatz': 'pruefen',
    // A confirmed row keeps only its required cells marked.
    'steuern.0.basis': 'pflicht',
    'steuern.0': 'pflicht',
    'steuern.0.betrag': 'pruefen',
  };
  assert.deepEqual(m, soll);
});

test('kundenPflicht: Pflichtfelder und die E-Mail nach XRechnung und Leitweg-ID', () => {
  const voll = { name: 'A', strasse: 'S 1', plz: '1', ort: 'O', land: 'DE', email: 'a@b' };
  const faelle = [
    [voll, { xrechnung: true }, []],
    [{ ...voll, email: ' ' }, { xrechnung: true, leitweg: false }, [['email', 'pflicht', 'E-Mail-Adresse (für XRechnung Pflicht)']]],
    [{ ...voll, email: '' }, { xrechnung: true, leitweg: true }, []],
    [{ ...voll, email: '' }, { xrechnung: false }, [['email', 'pruefen', 'E-Mail-Adresse (empfohlen)']]],
    [
      { email: 'a@b' },
      {},
      [
        ['name', 'pflicht', 'Name'],
        ['strasse', 'pflicht', 'Straße und Hausnummer'],
        ['plz', 'pflicht', 'PLZ'],
        ['ort', 'pflicht', 'Ort'],
        ['land', 'pflicht', 'Land (z. B. DE)'],
      ],
    ],
  ];
  for (const [kunde, optionen, soll] of faelle) {
    assert.deepEqual(kundenPflicht(kunde, optionen).map((f) => [f.feld, f.art, f.text]), soll);
  }
});

test('freigabeStand: erste Warnung je Code, unbestätigte Warnungen sperren die Freigabe', () => {
  const pruefung = {
    kann: true,
    offen: ['nummer'],
    fehlt: [],
    befunde: [
      { code: 'w1', stufe: 'warnung', text: 'a' },
      { code: 'w1', stufe: 'warnung', text: 'b' },
      { code: 'w2', stufe: 'warnung', text: 'c' },
      { code: 'f', stufe: 'fehler', text: 'd' },
    ],
  };
  const s = freigabeStand(pruefung, ['w1']);
  assert.deepEqual(s.warnungen.map((w) => w.text), ['a', 'c']);
  assert.deepEqual(s.unbestaetigt.map((w) => w.code), ['w2']);
  assert.deepEqual(s.fehler.map((w) => w.code), ['f']);
  assert.deepEqual(s.offen, ['nummer']);
  assert.equal(s.kann, false);
  assert.equal(freigabeStand(pruefung, ['w1', 'w2']).kann, true);
  assert.equal(freigabeStand({ ...pruefung, kann: false }, ['w1', 'w2']).kann, false);
});

test('statusSchluessel und gueteAnzeige', () => {
  for (const [pfad, soll] of [
    ['positionen.3.netto', 'positionen.3'],
    ['steuern.0', 'steuern.0'],
    ['nachlaesse.2.betrag', 'nachlaesse'],
    ['kaeufer.plz', 'kaeufer.anschrift'],
    ['verkaeufer.zusatz', 'verkaeufer.anschrift'],
    ['kaeufer.email', 'kaeufer.email'],
    ['zahlung.skonto.prozent', 'zahlung.skonto'],
    ['summen.brutto', 'summen.brutto'],
    ['nummer', 'nummer'],
  ]) {
    assert.equal(statusSchluessel(pfad), soll, pfad);
  }
  for (const [status, soll] of [
    [undefined, 'Fehlt'],
    [st('fehlt', { bestaetigt: true, quelle: 'manuell' }), 'Erfasst'],
    [st('unsicher', { bestaetigt: true }), 'Bestätigt'],
    [st('sicher', { quelle: 'vorlage' }), 'Aus Vorlage'],
    [st('sicher'), 'Sicher'],
    [st('wahrscheinlich'), 'Wahrscheinlich'],
    [st('unsicher'), 'Unsicher'],
    [st('fehlt'), 'Fehlt'],
  ]) {
    assert.equal(gueteAnzeige(status).text, soll);
  }
});

test('zahlEingabe und zahlAnzeige', () => {
  for (const [eingabe, soll] of [
    ['1.234,56', '1234.56'],
    ['1234,5', '1234.5'],
    ['1234.56', '1234.56'],
    [' -0,50 ', '-0.5'],
    ['\u22123', '-3'],
    ['1.234.567', '1234567'],
    ['007,10', '7.1'],
    [',5', '0.5'],
    ['-0,00', '0'],
    ['', ''],
    ['  ', ''],
  ]) {
    assert.equal(zahlEingabe(eingabe), soll, eingabe);
  }
  for (const falsch of ['abc', '1,2,3', '12.34,5', '1.2.3', '1e5', '-']) {
    assert.throws(() => zahlEingabe(falsch), { message: 'Bitte eine Zahl eingeben, z. B. 1.234,56.' }, falsch);
  }
  for (const [text, stellen, soll] of [
    ['1234.5', 2, '1.234,50'],
    ['-1234567.125', 2, '\u22121.234.567,125'],
    ['19', 0, '19'],
    ['0.5', 0, '0,5'],
    ['', 2, ''],
    ['keine Zahl', 2, 'keine Zahl'],
  ]) {
    assert.equal(zahlAnzeige(text, stellen), soll, text);
  }
});

test('datumEingabe und datumAnzeige', () => {
  for (const [eingabe, soll] of [
    ['5.3.2026', '2026-03-05'],
    ['05.03.26', '2026-03-05'],
    ['2026-3-5', '2026-03-05'],
    ['29.02.2024', '2024-02-29'],
    // The month by its German name, in full or short.
    ['12. März 2026', '2026-03-12'],
    ['12 Maerz 26', '2026-03-12'],
    ['1. Okt. 2025', '2025-10-01'],
    ['3.Dezember 2025', '2025-12-03'],
    ['', ''],
  ]) {
    assert.equal(datumEingabe(eingabe), soll, eingabe);
  }
  for (const [eingabe, meldung] of [
    ['31.02.2025', 'Dieses Datum gibt es nicht.'],
    ['29.02.2025', 'Dieses Datum gibt es nicht.'],
    ['1.13.2025', 'Dieses Datum gibt es nicht.'],
    ['2025/01/01', 'Bitte das Datum als TT.MM.JJJJ eingeben.'],
    ['morgen', 'Bitte das Datum als TT.MM.JJJJ eingeben.'],
    ['31. Februar 2025', 'Dieses Datum gibt es nicht.'],
    ['12. Mörz 2026', 'Bitte das Datum als TT.MM.JJJJ eingeben.'],
  ]) {
    assert.throws(() => datumEingabe(eingabe), { message: meldung }, eingabe);
  }
  // Without its year the date is refused with a sentence that asks for it.
  const jahr = new Date().getFullYear();
  assert.throws(() => datumEingabe('12.3.'), { message: `Bitte das Jahr mit angeben, z. B. 12.3.${jahr}.` });
  assert.throws(() => datumEingabe('12.03'), { message: `Bitte das Jahr mit angeben, z. B. 12.3.${jahr}.` });
  assert.throws(() => datumEingabe('12. März'), { message: `Bitte das Jahr mit angeben, z. B. 12. März ${jahr}.` });
  assert.equal(datumAnzeige('2026-03-05'), '05.03.2026');
  assert.equal(datumAnzeige('05.03.2026'), '05.03.2026');
});

test('wertLesen, wertSetzen und leererPartner', () => {
  const d = { positionen: [{ netto: '1' }] };
  assert.equal(wertLesen(d, 'positionen.0.netto'), '1');
  assert.equal(wertLesen(d, 'kaeufer.name'), undefined);
  wertSetzen(d, 'kaeufer.name', 'K');
  wertSetzen(d, 'steuern.0.satz', '19');
  assert.deepEqual(d.kaeufer, { name: 'K' });
  assert.ok(Array.isArray(d.steuern));
  assert.equal(d.steuern[0].satz, '19');
  wertSetzen(d, '__proto__.boese', 1);
  assert.equal({}.boese, undefined);
  const p = leererPartner();
  assert.equal(p.istDebitor, true);
  assert.equal(p.istKreditor, false);
  assert.equal(p.land, 'DE');
  assert.deepEqual(p.referenzen, []);
  // A fresh record each time: a form that changes one leaves the next empty.
  p.referenzen.push({});
  assert.deepEqual(leererPartner().referenzen, []);
});

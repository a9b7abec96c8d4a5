// Display logic of the shell: formats and the labels of audit entries.
import { test } from 'node:test';
import assert from 'node:assert/strict';

process.env.TZ = 'Europe/Berlin';
const {
  betrag,
  betragMitWaehrung,
  bruttoJeWaehrung,
  dateigroesse,
  datum,
  detailZeilen,
  pfadName,
  vorgangStatus,
  wertText,
  zeitpunkt,
} = await import('../dist/js/logik.js');
const { restSekunden } = await import('../dist/js/video.js');

test('Beträge, Zeiten und Dateigrößen in deutscher Schreibweise', () => {
  const faelle = [
    [betrag(123456), '1.234,56'],
    [betrag(-50), '\u22120,50'],
    [betrag(0), '0,00'],
    [betrag(100000000), '1.000.000,00'],
    [betrag(null), '–'],
    [betrag(undefined), '–'],
    [betragMitWaehrung(199, 'CHF'), '1,99 CHF'],
    [betragMitWaehrung(null, 'EUR'), '–'],
    // Stored in UTC, shown in local time (winter and summer time).
    [zeitpunkt('2024-01-05T23:30:00Z'), '06.01.2024, 00:30'],
    [zeitpunkt('2024-07-01T09:05:59+02:00'), '01.07.2024, 09:05'],
    [zeitpunkt('kein Zeitpunkt'), 'kein Zeitpunkt'],
    [datum('2024-07-01T09:05:59+02:00'), '01.07.2024'],
    [dateigroesse(1023), '1023 Byte'],
    [dateigroesse(2048), '2 KB'],
    [dateigroesse(1536), '1,5 KB'],
    [dateigroesse(5 * 1024 * 1024 + 200 * 1024), '5,2 MB'],
  ];
  for (const [ist, soll] of faelle) assert.equal(ist, soll);
});

test('Detailzeilen eines Protokolleintrags', () => {
  const sha = 'ab'.repeat(32);
  assert.deepEqual(detailZeilen({ sha256: sha, groesse: 2048 }), [`SHA-256: abababababab…\n\nDetails: ${sha}`, 'Größe: 2 KB']);
  assert.deepEqual(
    detailZeilen({
      aenderungen: {
        'positionen.2.menge': { vorher: '1', nachher: '3' },
        email: { vorher: 'a@b.de', nachher: '' },
        'verkaeufer.plz': { vorher: '', nachher: '10115' },
      },
      istDebitor: false,
      dateien: 0,
      felder: ['kaeufer.name', 'email', 'unbekannt'],
      leer: [],
      rolle: '  debitor  ',
      x: { y: 1 },
    }),
    [
      'Position 3: Menge: 1 → 3',
      'E-Mail: a@b.de → –',
      'Verkäufer: PLZ: – → 10115',
      'Rolle Debitor: nein',
      'Dateien: –',
      'Bestätigt: Käufer, E-Mail, unbekannt',
      'leer: –',
      'Rolle: debitor',
      'x: y: 1',
    ],
  );
  assert.deepEqual(detailZeilen(undefined), []);
  assert.equal(wertText(true), 'ja');
  assert.equal(wertText('   '), '–');
});

test('Namen von Feldpfaden', () => {
  const faelle = {
    'summen.brutto': 'Bruttobetrag',
    'positionen.2.menge': 'Position 3: Menge',
    'positionen.0': 'Position 1',
    'steuern.1.satz': 'Steuerzeile 2: Satz %',
    'nachlaesse.0.xyz': 'Rabatt/Zuschlag 1: xyz',
    'kaeufer.strasse': 'Käufer: Straße',
    'zahlung.kontoinhaber': 'Zahlung: Kontoinhaber',
    'summen.irgendwas': 'Summe: irgendwas',
    'positionen.x.menge': 'positionen.x.menge',
    'verkaeufer.': 'verkaeufer.',
    unbekannt: 'unbekannt',
  };
  for (const [pfad, name] of Object.entries(faelle)) assert.equal(pfadName(pfad), name, pfad);
});

test('Status eines Vorgangs und Brutto je Währung', () => {
  assert.deepEqual(vorgangStatus({ status: 'ausgegeben', verworfen: '2024-01-01T00:00:00Z' }), { art: 'neutral', text: 'Verworfen' });
  assert.deepEqual(vorgangStatus({ status: 'entwurf' }), { art: 'warn', text: 'Entwurf' });
  assert.deepEqual(vorgangStatus({ status: 'neuartig' }), { art: 'neutral', text: 'neuartig' });
  assert.deepEqual(
    bruttoJeWaehrung([
      { brutto: 1000, waehrung: 'CHF' },
      { brutto: null, waehrung: 'EUR' },
      { brutto: 250, waehrung: 'EUR' },
      { brutto: 5, waehrung: 'CHF' },
    ]),
    [
      { waehrung: 'CHF', cent: 1005 },
      { waehrung: 'EUR', cent: 250 },
    ],
  );
});

test('Countdown des Videos', () => {
  assert.equal(restSekunden(9.5, 0), 10);
  assert.equal(restSekunden(9.5, 9.46), 0);
  assert.equal(restSekunden(9.5, 8.46), 1);
  assert.equal(restSekunden(NaN, 1), 0);
  assert.equal(restSekunden(10, 12), 0);
});

// The help's topic choice and search, the settings page's pure rules and the
// values of the legal page's start check.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { installieren } from './dom-attrappe.mjs';

installieren();
const { hilfeKontext, hilfeZurueck, kontextThema, suchen, themaFinden } = await import('../dist/js/seite-hilfe.js');
const { THEMEN, GRUPPEN, ALIASE, UEBUNGEN } = await import('../dist/js/hilfe-inhalt.js');
const { bereichWaehlen, widnrVorschlag, sicherungText } = await import('../dist/js/seite-einstellungen.js');
const { kenntnisText, sicherheitsText, startpruefungWerte, startzeile } = await import('../dist/js/seite-rechtliches.js');

test('F1: vom Ort zum Thema', () => {
  const faelle = [
    ['#/einstellungen?bereich=email', 'versand'],
    ['#/einstellungen', 'einrichtung'],
    ['#/einstellungen?bereich=gibtsnicht', 'einrichtung'],
    ['#/einstellungen?bereich=sicherung', 'sicherung'],
    ['#/partner', 'partner'],
    ['#/neu?vorgang=4', 'bearbeiten'],
    ['#/neu', 'ueberblick'],
    ['#/pruefen', 'validierung'],
    ['#/rechtliches', 'betreiberpflichten'],
    ['#/irgendwas', 'ueberblick'],
    ['', 'ueberblick'],
  ];
  for (const [adresse, thema] of faelle) assert.equal(kontextThema(hilfeKontext(adresse)), thema, adresse);
  // A context of a known area with an unknown detail falls back to that area.
  assert.equal(kontextThema('archiv:irgendwas'), 'archiv');
});

test('Themen, Aliase und Anker der Befunde', () => {
  assert.equal(themaFinden('iban').id, 'pflichtdaten');
  assert.equal(themaFinden('lz').id, 'pflichtdaten');
  assert.equal(themaFinden('ref').id, 'leitweg');
  assert.equal(themaFinden('pruefung').id, 'bearbeiten');
  assert.equal(themaFinden('gibtsnicht'), null);
  // Every identifier is unique, every group, alias, exercise and "siehe" names a real topic.
  assert.equal(new Set(THEMEN.map((t) => t.id)).size, THEMEN.length);
  const gruppen = new Set(GRUPPEN.map(([g]) => g));
  for (const t of THEMEN) {
    assert.ok(gruppen.has(t.gruppe), t.id);
    for (const s of t.siehe ?? []) assert.ok(themaFinden(s), `${t.id} → ${s}`);
  }
  for (const ziel of [...Object.values(ALIASE), ...Object.keys(UEBUNGEN)]) assert.ok(themaFinden(ziel), ziel);
  // The points that findings name.
  const punkte = themaFinden('pflichtdaten').inhalt.find(([art]) => art === 'punkte')[1].map(([id]) => id);
  for (const p of ['leistungsdatum', 'anschrift', 'land', 'steuerkennung', 'kennung', 'ustid', 'nummer', 'datum', 'positionen', 'entgelt', 'steuer', 'befreiung', 'rechnen', 'zahlung', 'kontakt', 'kaeufer_email', 'bezug']) {
    assert.ok(punkte.includes(p), p);
  }
});

test('F1 auf der Rechnungsseite erklärt jedes Zeichen, das ein Feld dort zeigen kann', async () => {
  const { gueteAnzeige } = await import('../dist/js/logik.js');
  const { feldAnzeige } = await import('../dist/js/pruefansicht-kern.js');
  const chips = new Set(['Ungültige Eingabe']);
  for (const guete of ['sicher', 'wahrscheinlich', 'unsicher', 'fehlt', undefined]) {
    for (const quelle of ['text', 'ocr', 'xml', 'manuell', 'vorlage', 'stammdaten', 'berechnet']) {
      for (const bestaetigt of [false, true]) {
        const g = gueteAnzeige(guete ? { guete, quelle, bestaetigt } : undefined);
        for (const [wert, pflicht] of [['x', false], ['', false], ['', true]]) chips.add(feldAnzeige(g, wert, pflicht, bestaetigt).text);
      }
    }
  }
  const thema = themaFinden(kontextThema(hilfeKontext('#/neu?vorgang=4')));
  const { FELDSTATUS_LEGENDE } = await import('../dist/js/hilfe-inhalt.js');
  assert.ok(thema.inhalt.some(([art]) => art === 'feldstatus'), thema.id);
  const erklaert = new Set(FELDSTATUS_LEGENDE.map(([, name]) => name));
  assert.deepEqual([...chips].filter((c) => !erklaert.has(c)), []);
  // The search finds them too.
  assert.ok(suchen('Wahrscheinlich').some((h) => h.thema.id === thema.id));
});

test('Suche: Umlaute gleich ihrer Umschreibung, Rangfolge, Auszug', () => {
  const ids = (q) => suchen(q).map((h) => h.thema.id);
  assert.ok(ids('Übung').length > 0);
  assert.deepEqual(ids('Übung'), ids('uebung'));
  assert.deepEqual(ids('Straße'), ids('strasse'));
  assert.equal(ids('Übung')[0], 'uebungen', 'Titeltreffer zuerst');
  assert.deepEqual(suchen('a'), [], 'ein Buchstabe sucht nicht');
  assert.deepEqual(suchen('   '), []);
  // Every word must occur.
  assert.deepEqual(ids('leitweg xyzqq'), []);
  assert.ok(ids('leitweg käuferreferenz').includes('leitweg'));
  const treffer = suchen('Prüfsumme').find((h) => h.thema.id === 'archiv');
  assert.match(treffer.auszug, /Prüfsumme/i);
  assert.ok(treffer.auszug.length <= 160 + 4);
});

test('Zurück aus der Hilfe', () => {
  const p = (o) => new URLSearchParams(o);
  assert.equal(hilfeZurueck(p({ zurueck: '#/einstellungen?bereich=email' })), '#/einstellungen?bereich=email');
  assert.equal(hilfeZurueck(p({ zurueck: '#/hilfe?thema=x' })), '#/neu');
  assert.equal(hilfeZurueck(p({ zurueck: 'https://example.org' })), '#/neu');
  assert.equal(hilfeZurueck(p({ von: 'archiv' })), '#/archiv');
  assert.equal(hilfeZurueck(p({ von: 'pruefen' })), '#/neu');
});

test('Einstellungen: Bereichswahl, W-IdNr.-Vorschlag, Sicherungsstand', () => {
  assert.equal(bereichWaehlen(undefined).key, 'unternehmen');
  assert.equal(bereichWaehlen('gibtsnicht').key, 'unternehmen');
  assert.equal(bereichWaehlen('email').key, 'email');
  assert.equal(widnrVorschlag(' de 123 456 789 '), 'DE123456789-00001');
  for (const falsch of ['', 'DE12345678', 'ATU12345678', 'DE1234567890']) assert.equal(widnrVorschlag(falsch), null, falsch);
  assert.equal(sicherungText({ letzte: '', datei: '' }), 'Noch keine Sicherung erstellt.');
  assert.match(sicherungText({ letzte: '2026-03-01T10:05:00+01:00', datei: 'a.zsich' }), /^Letzte Sicherung: 01\.03\.2026, \d\d:05 – a\.zsich$/);
});

test('Startprüfung: Werte, Schemaversion 0, Supportzeitraum, Kenntnisnahme', () => {
  const s = {
    produkt: 'Zelto', version: '1.0.0', build: 'abc', datenordner: '/d', datenbank: '', archiv: '/d/archiv',
    schemaversion: 0, sqliteVersion: '', eRechnungSpez: 'urn:x', system: 'Linux', supportBis: '', sicherheitsseite: 'https://s.example',
  };
  const werte = Object.fromEntries(startpruefungWerte(s, '2026-01-01'));
  assert.equal(werte.Programm, 'Zelto 1.0.0 (Build abc)');
  assert.equal(werte.Schemaversion, '0');
  assert.equal(werte.Datenbank, '–');
  assert.equal(werte.SQLite, '–');
  assert.equal(werte.Datenbankprüfung, '–');
  for (const [stand, text] of [['wartet', 'folgt in wenigen Sekunden'], ['ok', 'in Ordnung'], ['fehler', 'Beschädigung gefunden']])
    assert.equal(Object.fromEntries(startpruefungWerte({ ...s, datenbankPruefung: stand }, '2026-01-01')).Datenbankprüfung, text);
  assert.equal(werte.Sicherheitsupdates, 'Entwicklerversion – Sicherheitshinweise: https://s.example');
  assert.equal(sicherheitsText({ ...s, supportBis: '2025-12-31' }, '2026-01-01'), 'Supportzeitraum dieser Version am 31.12.2025 abgelaufen – bitte auf eine aktuelle Version aktualisieren (https://s.example)');
  assert.equal(sicherheitsText({ ...s, supportBis: '2026-01-01' }, '2026-01-01'), 'bis 01.01.2026 (Schwachstellen melden: https://s.example)');

  assert.match(kenntnisText({ hinweisStand: '2026-02-05', hinweisAktuell: '2026-02-05', hinweisAm: '2026-03-01T09:30:00+01:00', release: true }), /^Zur Kenntnis genommen am 01\.03\.2026, \d\d:30 \(Stand 5\.2\.2026\)\.$/);
  assert.equal(kenntnisText({ hinweisStand: '2025-01-01', hinweisAktuell: '2026-02-05', hinweisAm: 'x', release: true }), 'Noch nicht bestätigt – wird beim nächsten Start angezeigt.');
  assert.equal(kenntnisText({ hinweisStand: '', hinweisAktuell: '2026-02-05', release: false }), '');
});

test('Startzeile: Startfehler, sonst ein fehlgeschlagenes Speichern als Fehler mit gefalteten Details, sonst bereit', () => {
  const faelle = [
    [{ fehler: '', schreibfehler: '' }, 'banner banner--ok', 'Alles bereit.', null],
    [{ fehler: 'Mandantenverzeichnis beschädigt: x' }, 'banner banner--fehler', 'Start mit Fehler: Mandantenverzeichnis beschädigt: x', null],
    [
      { fehler: '', schreibfehler: 'Der Datenbereich ist schreibgeschützt.\n\nDetails: attempt to write a readonly database' },
      'banner banner--fehler',
      'Speichern fehlgeschlagen: Der Datenbereich ist schreibgeschützt. ',
      'attempt to write a readonly database',
    ],
    [{ fehler: 'Start kaputt', schreibfehler: 'Der Datenträger ist voll.' }, 'banner banner--fehler', 'Start mit Fehler: Start kaputt', null],
    [
      { fehler: '', schreibfehler: '', datenbankFehler: 'Die Datenbank ist beschädigt.\n\nDetails: database disk image is malformed' },
      'banner banner--fehler',
      'Datenbankprüfung: Die Datenbank ist beschädigt. ',
      'database disk image is malformed',
    ],
  ];
  for (const [s, klasse, satz, details] of faelle) {
    const b = startzeile(s);
    assert.equal(b.className, klasse, JSON.stringify(s));
    const text = b.nachKlasse('banner-text')[0];
    const gefaltet = text.nachTag('details')[0];
    assert.equal(gefaltet?.nachTag('pre')[0].textContent ?? null, details, JSON.stringify(s));
    assert.equal(text.textContent.replace(gefaltet?.textContent ?? '', ''), satz, JSON.stringify(s));
  }
});

test('Zertifikatsstand: ohne Zertifikat nichts, sonst Zeilen mit deutschem Datum', async () => {
  const { zertifikatZeilen } = await import('../dist/js/seite-einstellungen.js');
  assert.equal(zertifikatZeilen({ vorhanden: false }), null);
  const z = Object.fromEntries(
    zertifikatZeilen({ vorhanden: true, inhaber: 'Muster GmbH', gueltigAb: '2026-01-02', gueltigBis: '2031-01-02T12:00:00Z', abgelaufen: true, selbstAusgestellt: false, aussteller: 'CA X' }),
  );
  assert.equal(z.Gültig, '02.01.2026 bis 02.01.2031 – abgelaufen');
  assert.equal(z.Art, 'Ausgestellt von CA X');
});

test('Sicherung: Passwortzeichen, Inhaltszeile', async () => {
  const { passwortZeichen, inhaltText, megabyte } = await import('../dist/js/sicherung.js');
  assert.deepEqual(
    passwortZeichen('aZ3#ä').map((z) => z.art),
    ['buchstabe', 'buchstabe', 'ziffer', 'sonder', 'sonder'],
  );
  assert.equal(megabyte(1572864), '1,5');
  assert.equal(inhaltText({ archivdateien: 3, groesse: 10 * 1024 * 1024 }), 'Datenbank und 3 Archivdateien (10,0 MB)');
});

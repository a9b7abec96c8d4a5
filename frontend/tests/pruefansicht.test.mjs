// Rules of the case page that need no browser: steps, the status shift when a
// row goes, the recipient switch, the field chip of an emptied required field,
// the save chain's coalescing and ordering, and the list before release.
import { test } from 'node:test';
import assert from 'node:assert/strict';

const k = await import('../dist/js/pruefansicht-kern.js');

test('Schritt der Leiste je nach Status, Zuordnung und offenen Angaben', () => {
  const fall = [
    [{ status: 'ausgegeben' }, 0, 7],
    [{ status: 'freigegeben', partnerId: 1, richtung: 'ausgang' }, 0, 5],
    [{ status: 'entwurf', richtung: 'offen', partnerId: 1 }, 0, 1],
    [{ status: 'entwurf', richtung: 'ausgang' }, 0, 1],
    [{ status: 'entwurf', richtung: 'ausgang', partnerId: 2 }, 3, 2],
    [{ status: 'entwurf', richtung: 'eingang', partnerId: 2 }, 0, 3],
  ];
  for (const [v, offen, erwartet] of fall) assert.equal(k.aktuellerSchritt(v, offen), erwartet, JSON.stringify(v));
});

test('Entfernen von Position 2 von 4 verschiebt die Status von 3 und 4 auf 2 und 3', () => {
  const felder = { 'positionen.0': 'a', 'positionen.1': 'b', 'positionen.2': 'c', 'positionen.3': 'd', nummer: 'n', 'steuern.1': 's' };
  assert.deepEqual(k.statusNachEntfernen(felder, 'positionen', 1), {
    'positionen.0': 'a',
    'positionen.1': 'c',
    'positionen.2': 'd',
    nummer: 'n',
    'steuern.1': 's',
  });
  // Allowances share one status: nothing moves.
  assert.deepEqual(k.statusNachEntfernen({ nachlaesse: 'x' }, 'nachlaesse', 0), { nachlaesse: 'x' });
});

test('Der Chip eines Feldes widerspricht seinem Wert nicht', () => {
  const erfasst = { art: 'ok', text: 'Erfasst' };
  const wahrscheinlich = { art: 'info', text: 'Wahrscheinlich' };
  const fehlt = { art: 'fehlt', text: 'Fehlt' };
  const leer = { art: 'neutral', text: 'Leer' };
  const faelle = [
    // chip of the status, value, required, confirmed → chip shown
    [erfasst, '  ', true, true, { art: 'fehler', text: 'Fehlt – Pflichtangabe' }],
    [erfasst, '', false, true, erfasst], // emptied by the user on purpose
    [erfasst, 'R-1', true, true, erfasst],
    // An optional field without a value lacks nothing: an empty
    // "Namenszusatz", a cleared "Summe Rabatte" without a status.
    [wahrscheinlich, '', false, false, leer],
    [fehlt, '', false, false, leer],
    [fehlt, '', true, false, { art: 'fehler', text: 'Fehlt – Pflichtangabe' }],
    [fehlt, 'Zahlbar sofort ohne Abzug', false, false, { art: 'neutral', text: 'Vorhanden' }],
    [fehlt, '0', false, false, { art: 'neutral', text: 'Vorhanden' }], // "Bereits gezahlt" 0,00
    [wahrscheinlich, 'Bäckerei', false, false, wahrscheinlich],
  ];
  for (const [chip, wert, pflicht, bestaetigt, soll] of faelle) {
    assert.deepEqual(k.feldAnzeige(chip, wert, pflicht, bestaetigt), soll, `${chip.text} / ${JSON.stringify(wert)}`);
  }
});

test('Empfänger: Firmenkunde löscht die Leitweg-ID und schlägt die Kundennummer als Käuferreferenz vor', () => {
  const d = { leitwegId: '991-1-23', oeffentlich: true, kundennummer: 'K7', kaeuferreferenz: '' };
  const r = k.empfaengerSetzen(d, {}, false);
  assert.equal(r.daten.leitwegId, '');
  assert.equal(r.daten.oeffentlich, false);
  assert.equal(r.daten.kaeuferreferenz, 'K7');
  assert.deepEqual(r.felder.kaeuferreferenz, { guete: 'wahrscheinlich', quelle: 'berechnet', hinweis: 'Vorschlag: Kundennummer als Käuferreferenz.' });
  assert.equal(d.leitwegId, '991-1-23', 'the working copy is not touched');
  // A buyer reference of its own stays.
  assert.equal(k.empfaengerSetzen({ ...d, kaeuferreferenz: 'X' }, {}, false).daten.kaeuferreferenz, 'X');
});

test('Bestätigte Warnung, die verschwindet und wiederkommt, ist nicht mehr bestätigt', () => {
  let bestaetigt = new Set(['w1', 'w2']);
  bestaetigt = k.bestaetigteBehalten(bestaetigt, { befunde: [{ stufe: 'warnung', code: 'w2' }] });
  assert.deepEqual([...bestaetigt], ['w2']);
  bestaetigt = k.bestaetigteBehalten(bestaetigt, { befunde: [{ stufe: 'warnung', code: 'w1' }, { stufe: 'warnung', code: 'w2' }] });
  assert.deepEqual([...bestaetigt], ['w2']);
});

test('Memo: Blöcke an Leerzeilen, getrimmt, leere fallen weg', () => {
  assert.deepEqual(k.memoLesen(' a \n b\n\n\n  \n c '), ['a \n b', 'c']);
  assert.equal(k.memoText(['a', 'b']), 'a\n\nb');
});

// A hand-driven clock for the save chain.
function uhr() {
  let n = 0;
  const laufend = new Map();
  const fristen = new Map();
  return {
    setTimeout: (f, ms) => (laufend.set(++n, f), fristen.set(n, ms), n),
    clearTimeout: (id) => laufend.delete(id),
    // The delays of the timers still waiting.
    fristen: () => [...laufend.keys()].map((id) => fristen.get(id)),
    ablaufen() {
      const f = [...laufend.values()];
      laufend.clear();
      for (const g of f) g();
    },
    anzahl: () => laufend.size,
  };
}

test('Speicherkette: drei Änderungen vor Ablauf geben einen Speichervorgang; Speichern überlappt nie', async () => {
  const u = uhr();
  let laeuft = 0;
  let maximal = 0;
  const aufrufe = [];
  let freigeben;
  const kette = new k.Speicherkette(
    async () => {
      // As the page's save: nothing pending, nothing sent.
      if (kette.offen === 0) return;
      const vorher = kette.offen;
      laeuft++;
      maximal = Math.max(maximal, laeuft);
      aufrufe.push(vorher);
      await new Promise((r) => (freigeben = r));
      kette.offen -= vorher;
      laeuft--;
    },
    { uhr: u },
  );
  kette.aendern();
  kette.aendern();
  kette.aendern();
  assert.equal(u.anzahl(), 1, 'one timer, restarted');
  u.ablaufen();
  await Promise.resolve();
  await Promise.resolve();
  assert.deepEqual(aufrufe, [3]);
  // A change while the save runs waits for it.
  kette.aendern();
  u.ablaufen();
  const gewartet = kette.warten();
  freigeben();
  await new Promise((r) => setTimeout(r, 0));
  freigeben();
  await gewartet;
  assert.deepEqual(aufrufe, [3, 1]);
  assert.equal(maximal, 1);
});

test('Speicherkette: Getipptes wartet, bis es eine Weile steht oder das Feld verlassen wird', () => {
  const u = uhr();
  const kette = new k.Speicherkette(async () => {}, { uhr: u });
  kette.aendern(k.TIPP_RUHE_MS);
  kette.aendern(k.TIPP_RUHE_MS);
  assert.deepEqual(u.fristen(), [k.TIPP_RUHE_MS]);
  assert.ok(k.TIPP_RUHE_MS >= 3000, 'eine Tipppause von drei Sekunden speichert nichts');
  // Leaving the field: the chain's own short delay.
  kette.bald();
  assert.deepEqual(u.fristen(), [k.SPEICHER_VERZOEGERUNG_MS]);
  // Nothing pending: leaving starts no save.
  u.ablaufen();
  kette.bald();
  assert.deepEqual(u.fristen(), []);
});

test('Statusse nach einer Speicherung, während der weiter geändert wurde: die des Dienstes, darüber nur die Änderungen seither', () => {
  const gesendet = { nummer: { guete: 'sicher', quelle: 'xml' }, datum: { guete: 'unsicher', quelle: 'text' }, 'positionen.1': { guete: 'fehlt' } };
  const dienst = { nummer: { guete: 'sicher', quelle: 'manuell', bestaetigt: true }, datum: { guete: 'unsicher', quelle: 'text' }, 'positionen.1': { guete: 'fehlt' } };
  const fall = [
    // No status changed on the page since: the service's stand wholly.
    [structuredClone(gesendet), dienst],
    // A confirmation since: that key keeps the page's status, the number the service's.
    [{ ...gesendet, datum: { guete: 'unsicher', quelle: 'text', bestaetigt: true } }, { ...dienst, datum: { guete: 'unsicher', quelle: 'text', bestaetigt: true } }],
    // A row removed since: its status stays gone.
    [{ nummer: gesendet.nummer, datum: gesendet.datum }, { nummer: dienst.nummer, datum: dienst.datum }],
    // A status new on the page: added.
    [{ ...gesendet, bic: { guete: 'sicher', quelle: 'manuell' } }, { ...dienst, bic: { guete: 'sicher', quelle: 'manuell' } }],
  ];
  for (const [jetzt, erwartet] of fall) assert.deepEqual(k.felderNachSpeichern(gesendet, jetzt, dienst), erwartet, JSON.stringify(jetzt));
});

test('Pendente Eingaben folgen den Parteien, wenn die Belegart die Gutschrift betritt oder verlässt', () => {
  const teilen = () => ({
    daten: { nummer: 'G-1', verkaeufer: { name: 'Werkstatt GmbH' }, kaeufer: { name: 'Kunde KG' } },
    felder: { nummer: { guete: 'sicher' }, 'verkaeufer.name': { guete: 'wahrscheinlich' }, 'kaeufer.anschrift': { guete: 'unsicher' } },
  });
  const faelle = [
    ['rechnung', 'gutschrift', true],
    ['gutschrift', 'korrektur', true],
    ['rechnung', 'korrektur', false],
    ['gutschrift', 'gutschrift', false],
  ];
  for (const [vorher, gesendet, getauscht] of faelle) {
    const { daten, felder } = teilen();
    k.parteienNachArtwechsel(vorher, gesendet, daten, [felder, undefined]);
    const soll = teilen();
    if (getauscht) {
      soll.daten = { nummer: 'G-1', verkaeufer: { name: 'Kunde KG' }, kaeufer: { name: 'Werkstatt GmbH' } };
      soll.felder = { nummer: { guete: 'sicher' }, 'kaeufer.name': { guete: 'wahrscheinlich' }, 'verkaeufer.anschrift': { guete: 'unsicher' } };
    }
    assert.deepEqual({ daten, felder }, soll, `${vorher} → ${gesendet}`);
  }
});

test('Meldung nach dem Deep Scan: ganze Sekunden, unsichere Angaben nur wenn gemeldet', () => {
  const satz = 'Deep Scan abgeschlossen (%s s): Daten übernommen – die markierten Angaben bitte mit dem Original vergleichen';
  assert.equal(k.deepScanMeldung({ sekunden: 41.6, unsicher: ['a', 'b'] }), `${satz.replace('%s', '42')}, 2 davon meldet die KI als unsicher.`);
  assert.equal(k.deepScanMeldung({}), `${satz.replace('%s', '0')}.`);
});

test('Vor der Freigabe: jede unsichere Angabe sagt aus ihrem Befund, warum', () => {
  const daten = {
    verkaeufer: { name: 'Teehaus Berg', strasse: 'Lindenweg 3', plz: '3910', ort: 'Magdeburg', land: 'DE', ustIdNr: 'DE12345678' },
    kaeufer: { name: 'Muster GmbH', strasse: '', plz: '10115', ort: 'Berlin', ustIdNr: 'ATU12345678' },
  };
  const text = { guete: 'unsicher', quelle: 'text', seite: 1 };
  const faelle = [
    ['verkaeufer.name', text, '„Teehaus Berg“ steht im Text der PDF auf Seite 1; keine zweite Stelle auf dem Beleg bestätigt den Wert. Bitte mit dem Original vergleichen.'],
    ['verkaeufer.anschrift', text, '„Lindenweg 3, 3910 Magdeburg“ steht im Text der PDF auf Seite 1; die Postleitzahl „3910“ hat nicht fünf Ziffern. Bitte mit dem Original vergleichen.'],
    ['verkaeufer.ustIdNr', text, '„DE12345678“ steht im Text der PDF auf Seite 1; die Nummer hat nicht die Form DE und neun Ziffern. Bitte mit dem Original vergleichen.'],
    ['kaeufer.anschrift', { guete: 'unsicher', quelle: 'vorlage' }, '„10115 Berlin“ steht über die Absender-Vorlage; die Straße fehlt. Bitte mit dem Original vergleichen.'],
    ['kaeufer.ustIdNr', undefined, '„ATU12345678“ steht auf dem Beleg; keine zweite Stelle auf dem Beleg bestätigt den Wert. Bitte mit dem Original vergleichen.'],
    ['kaeufer.email', text, 'Auf dem Beleg nicht sicher gefunden. Bitte aus dem Original eintragen oder bestätigen, dass er keine Angabe enthält.'],
  ];
  for (const [schluessel, st, soll] of faelle) assert.equal(k.zweifelSatz(schluessel, st, daten), soll, schluessel);
  // The five entries of the parties in doubt, none without its reason.
  const offen = ['verkaeufer.name', 'verkaeufer.anschrift', 'verkaeufer.ustIdNr', 'kaeufer.name', 'kaeufer.anschrift'].map((schluessel) => ({ schluessel, grund: 'unsicher', hinweis: '' }));
  const felder = Object.fromEntries(offen.map((p) => [p.schluessel, text]));
  for (const e of k.vorDerFreigabe({ offen, felder, daten })) assert.ok(e.hinweis.length > 20, e.schluessel);
});

test('Vor der Freigabe: eine Summe, die nicht aufgeht, steht mit ihrem Hinweis da, jede Angabe einmal', () => {
  const luecke = 'Die Positionen ergeben 140,00 €, die Nettosumme lautet 150,00 € (Differenz 10,00 €). Bitte prüfen.';
  const felder = {
    'positionen.0': { guete: 'unsicher', quelle: 'text', hinweis: luecke },
    'positionen.1': { guete: 'unsicher', quelle: 'text', hinweis: luecke, bestaetigt: true },
    'summen.netto': { guete: 'unsicher', quelle: 'text', hinweis: luecke },
    'summen.brutto': { guete: 'sicher', quelle: 'text', hinweis: 'Rechnerisch geprüft.' },
    nummer: { guete: 'unsicher', quelle: 'ocr', seite: 1 },
  };
  const fehler = [{ code: 'summe_netto', stufe: 'fehler', text: 'Positionen abzüglich Rabatte ergeben 140,00 EUR netto, angegeben sind 150,00 EUR.', felder: ['summen.netto'] }];
  const offen = [
    { schluessel: 'nummer', grund: 'unsicher', hinweis: '' },
    { schluessel: 'positionen.0', grund: 'unsicher', hinweis: luecke },
    { schluessel: 'summen.netto', grund: 'fehler', hinweis: luecke },
    { schluessel: 'verkaeufer.name', grund: 'bestaetigen', hinweis: '' },
  ];
  const liste = k.vorDerFreigabe({ fehlt: ['Geschäftspartner zuordnen.'], fehler, offen, felder, daten: { nummer: 'R-7' } });
  assert.deepEqual(
    liste.map((e) => [e.art, e.text ?? e.befund?.code ?? e.schluessel, e.hinweis ?? '']),
    [
      ['fehlt', 'Geschäftspartner zuordnen.', ''],
      // The error on the net amount carries the gap with its difference.
      ['fehler', 'summe_netto', luecke],
      // A value in doubt without a note of its own says why all the same.
      ['unsicher', 'nummer', '„R-7“ steht im Scan (Texterkennung) auf Seite 1; aus dem Bild gelesen, einzelne Zeichen können falsch erkannt sein. Bitte mit dem Original vergleichen.'],
      // The item in the gap is named with it; the net amount not a second time.
      ['unsicher', 'positionen.0', luecke],
    ],
  );
  // The field shows the note while its value is in doubt and not confirmed.
  assert.equal(k.feldHinweis(felder['positionen.0']), luecke);
  assert.equal(k.feldHinweis(felder['positionen.1']), '');
  assert.equal(k.feldHinweis(felder['summen.brutto']), '');
});

// The printed inspection report as a document text, and the rules of the
// report view that need no browser.
import { test } from 'node:test';
import assert from 'node:assert/strict';

const d = await import('../dist/js/bericht-druck.js');

test('Größen: unter 1 MiB in KB, darüber in MB mit Dezimalkomma', () => {
  for (const [bytes, text] of [[0, '0 KB'], [1048575, '1024 KB'], [1048576, '1,0 MB'], [52428800, '50,0 MB']])
    assert.equal(d.groesseText(bytes), text, String(bytes));
});

test('Beträge deutsch mit zwei Nachkommastellen; anderes unverändert', () => {
  for (const [b, text] of [['1234.5', '1.234,50 EUR'], ['-1000000', '-1.000.000,00 EUR'], ['0.125', '0,12 EUR'], ['zwölf', 'zwölf EUR']])
    assert.equal(d.betragText(b, 'EUR'), text, b);
});

test('Ein Dateiname mit < und & erscheint nur maskiert', () => {
  const html = d.berichtDokument({ datei: 'a<&b".pdf', status: 'gueltig', groesse: 10 });
  assert.ok(!html.includes('a<&b'));
  assert.equal(html.split('a&lt;&amp;b&quot;.pdf').length - 1, 3, 'title, head and table');
});

test('Unbekannter Status: gelbes Band, Regelzeile nur mit gefeuerten Regeln', () => {
  const ohne = d.berichtDokument({ status: 'irgendwas' });
  assert.match(ohne, /band--warn"><div><div class="wort">Prüfung fehlgeschlagen/);
  assert.doesNotMatch(ohne, /Regeln erfüllt/);
  assert.match(d.berichtDokument({ status: 'ungueltig', regelnGeprueft: 120, regelnVerletzt: 3 }), /117 von 120 Regeln erfüllt/);
});

test('Ein XML-Bericht druckt keine PDF-Zeilen und keine Dateieigenschaften', () => {
  const b = { status: 'gueltig', dateiart: 'XML (CII)', formate: { syntax: 'CII', regelstand: {} }, eigenschaften: { seiten: 1 } };
  const labels = d.formatZeilen(b).map((z) => z[0]);
  assert.deepEqual(labels, ['XML-Syntax', 'Profil der XML']);
  const html = d.berichtDokument(b);
  assert.doesNotMatch(html, /Dateieigenschaften|PDF-Version/);
  const pdf = d.formatZeilen({ ...b, dateiart: 'PDF (ZUGFeRD)', formate: { pdfVersion: '1.7', pdfaErfuellt: false, pdfaGeprueft: 'PDF/A-3B' } });
  assert.ok(pdf.some(([k, , , m]) => k === 'PDF/A geprüft als' && m.includes('nicht erfüllt')));
});

test('Fundstellen: leerer Wert als (leer), fünf Orte als drei und 2 weitere', () => {
  const html = d.berichtDokument({
    status: 'ungueltig',
    fehler: [{ code: 'BR-1', text: 't', bereich: 'xml', fundstelle: { pfad: 'Rechnung', wert: '' } }],
  });
  assert.match(html, /\(leer\)/);
  assert.doesNotMatch(html, /Erwartet/);
  assert.equal(d.betroffenText(['a', 'b', 'c', 'd', 'e']), 'a · b · c und 2 weitere Stellen');
});

test('Seitenfuß in den Randfeldern der Druckseite', () => {
  const html = d.berichtDokument({ status: 'gueltig' });
  assert.match(html, /@bottom-right \{ content: "Seite " counter\(page\) " von " counter\(pages\)/);
  assert.match(html, /thead \{ display: table-header-group; \}/);
});

test('Ergebnisse von XML- und PDF-Teil stehen beide oben, wie der Bericht sie bildet', () => {
  const b = { status: 'ungueltig', teilergebnisse: [{ stufe: 'warn', text: 'XML: nicht geprüft' },
    { stufe: 'fehler', text: 'PDF: PDF/A-3B nicht erfüllt (2 Abweichungen in 1 Regeln)' }] };
  assert.deepEqual(d.teilErgebnisse(b), [['warn', 'XML: nicht geprüft'], ['fehler', 'PDF: PDF/A-3B nicht erfüllt (2 Abweichungen in 1 Regeln)']]);
  assert.deepEqual(d.teilErgebnisse({ status: 'fehlgeschlagen' }), []);
  assert.match(d.berichtDokument(b), /<span class="warn">XML: nicht geprüft<\/span> · <span class="fehler">PDF: PDF\/A-3B nicht erfüllt/);
  // The profile row: "nicht zulässig" where the classification refuses it,
  // "nicht geprüft" where it has no verdict.
  const profil = (f) => d.formatZeilen({ formate: { profilXml: 'BASIC', ...f } }).find(([k]) => k === 'Profil der XML')[3];
  assert.match(profil({ profilZulaessig: false }), /✗ nicht zulässig/);
  assert.equal(profil({}), 'nicht geprüft');
});

test('Ein Prüfschritt, der nicht lief, zeigt „nicht geprüft“ mit Grund statt 0 Fehler', () => {
  const html = d.berichtDokument({
    status: 'ungueltig',
    schritte: [
      { name: 'XML-Schema (XSD)', fehler: 0, warnungen: 0, hinweise: 0, nichtGeprueft: true, grund: 'Die XML ist nicht wohlgeformt.' },
      { name: 'PDF/A (veraPDF)', fehler: 2, warnungen: 0, hinweise: 0 },
    ],
  });
  assert.match(html, /<td>XML-Schema \(XSD\)<\/td><td colspan="3">nicht geprüft – Die XML ist nicht wohlgeformt\.<\/td>/);
  assert.match(html, /<td>PDF\/A \(veraPDF\)<\/td><td class="zahl fehler">2<\/td>/);
});

test('Der Titel kommt vom Bericht, aus denselben Teilen wie die Kopfzeile', () => {
  const faelle = [
    // [report, expected level, expected word]
    [{ status: 'gueltig', titel: 'Nicht gültig', titelStufe: 'fehler' }, 'fehler', 'Nicht gültig'],
    [{ status: 'ungueltig', titel: 'Nicht vollständig geprüft', titelStufe: 'warn' }, 'warn', 'Nicht vollständig geprüft'],
    [{ status: 'gueltig', titel: 'Gültig', titelStufe: 'ok' }, 'ok', 'Gültig'],
    // A report stored before the title was made: by its status.
    [{ status: 'gueltig' }, 'ok', 'Gültig'],
    [{ status: 'ungueltig', titel: 'x', titelStufe: 'unbekannt' }, 'fehler', 'Nicht gültig'],
  ];
  for (const [b, stufe, wort] of faelle) {
    assert.deepEqual(d.berichtTitel(b), [stufe, wort]);
    assert.match(d.berichtDokument(b), new RegExp(`band--${stufe}"><div><div class="wort">${wort}`));
  }
});

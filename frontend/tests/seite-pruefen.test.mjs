// The report view without a browser: when the PDF/A-3 conversion is offered,
// what a cancelled or failed PDF save tells the user, a failed check's reason,
// the format table's own texts and the file properties with the seal.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Element, installieren, warten } from './dom-attrappe.mjs';

installieren();
globalThis.document.getElementById = () => null;
globalThis.document.body = new Element('body');
globalThis.document.querySelectorAll = () => [];
Element.prototype.remove ??= function entfernen() {};
let antwort = '';
globalThis.webkit = {
  messageHandlers: {
    zelto: {
      postMessage: async (nachricht) => {
        const [name] = JSON.parse(nachricht);
        if (name === 'Status') return JSON.stringify({ ok: { version: '1.0' } });
        return JSON.stringify(antwort instanceof Error ? { fehler: antwort.message } : { ok: antwort });
      },
    },
  },
};
const { berichtAnsicht, formatZeilenAnsicht, umwandelnAngeboten } = await import('../dist/js/seite-pruefen.js');

const knopf = (ansicht, text) => ansicht.nachTag('button').filter((k) => k.textContent === text);

test('„In PDF/A-3 umwandeln“ nur für ein PDF, dessen PDF/A-Prüfung scheiterte', () => {
  const faelle = [
    [{ datei: 'a.PDF', formate: { pdfaErfuellt: false } }, true],
    [{ datei: 'a.pdf', formate: { pdfaErfuellt: true } }, false],
    [{ datei: 'a.pdf', formate: {} }, false],
    [{ datei: 'a.xml', formate: { pdfaErfuellt: false } }, false],
  ];
  for (const [b, erwartet] of faelle) {
    assert.equal(umwandelnAngeboten(b), erwartet, JSON.stringify(b));
    const ansicht = berichtAnsicht({ status: 'ungueltig', ...b }, { umwandeln: () => {}, speichern: () => {} });
    assert.equal(knopf(ansicht, 'In PDF/A-3 umwandeln').length, erwartet ? 2 : 0, 'both button rows');
  }
  const ohneAktion = berichtAnsicht({ status: 'ungueltig', datei: 'a.pdf', formate: { pdfaErfuellt: false } }, {});
  assert.equal(knopf(ohneAktion, 'In PDF/A-3 umwandeln').length, 0);
});

test('Als PDF speichern: abgebrochen und fehlgeschlagen, der Knopf kehrt zurück', async () => {
  const ansicht = berichtAnsicht({ status: 'gueltig', datei: 'a<&b.xml' }, {});
  const [pdf] = knopf(ansicht, 'Als PDF speichern');
  const zeile = ansicht.nachKlasse('statuszeile')[0];
  for (const [a, satz] of [
    ['', 'Kein PDF gespeichert (Speichern abgebrochen).'],
    ['/tmp/a.pdf', 'PDF gespeichert: /tmp/a.pdf'],
    [new Error('kaputt'), 'PDF konnte nicht erstellt werden: kaputt'],
  ]) {
    antwort = a;
    await pdf.klicken();
    await warten();
    assert.ok(zeile.textContent.startsWith(satz), zeile.textContent);
    assert.equal(pdf.textContent, 'Als PDF speichern');
    assert.equal(pdf.disabled, false);
  }
});

const vorkommen = (text, teil) => text.split(teil).length - 1;

test('Fehlgeschlagene Prüfung: der Grund steht einmal', () => {
  const meldung = 'Der lokale Prüfer konnte die Datei nicht prüfen: File does not look like PDF nor XML';
  const ansicht = berichtAnsicht({
    status: 'fehlgeschlagen', datei: 'a.xml', meldung,
    hinweis: `Die Prüfung konnte technisch nicht durchgeführt werden – das ist kein Prüfergebnis. ${meldung}`,
    bewertung: { stufe: 'warn', einstufung: 'Keine Aussage möglich' },
  }, {});
  assert.equal(vorkommen(ansicht.textContent, meldung), 1);
  assert.equal(ansicht.nachKlasse('banner').length, 1);
});

test('Formate und Versionen: die Texte der Ansicht', () => {
  const b = {
    dateiart: 'ZUGFeRD/Factur-X-PDF',
    formate: { pdfVersion: '1.7', pdfaAngabe: 'PDF/A-3B', pdfaPasst: true, pdfaGeprueft: 'PDF/A-1B', pdfaErfuellt: false,
      fxNamensraum: 'urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#', fxVersion: '1.0', profilXml: 'EN 16931',
      profilXmp: 'EN 16931', profilPasst: true, xmlDatei: 'factur-x.xml', syntax: 'CII', profilZulaessig: true,
      spezifikation: 'urn:cen.eu:en16931:2017' },
  };
  const zeilen = Object.fromEntries(formatZeilenAnsicht(b).map(([k, ...rest]) => [k, rest]));
  assert.equal(zeilen['PDF-Version'][1], 'PDF/A-3 beruht auf PDF 1.7 (ISO 32000-1); Kennung 1.0 bis 1.7 zulässig');
  assert.deepEqual(zeilen['PDF/A geprüft als'].slice(1, 3), ['Abweichend von der Angabe – Kennzeichnung nicht lesbar', false]);
  assert.deepEqual(zeilen['ZUGFeRD laut PDF-Metadaten'], ['Version 1.0 · Factur-X 1.0 / ZUGFeRD 2.1 oder neuer', b.formate.fxNamensraum, true]);
  assert.deepEqual(zeilen['Profil laut PDF-Metadaten'], ['EN 16931', 'muss zur XML passen (EN 16931)', true]);
  assert.equal(zeilen['Name der XML'][1], 'factur-x.xml (ZUGFeRD 2.x) bzw. xrechnung.xml');
  assert.equal(zeilen['Profil der XML'][1], 'als E-Rechnung zulässig: alle außer MINIMUM und BASIC WL (Abschn. 14.1 Abs. 14 UStAE)');
  assert.deepEqual(zeilen['Spezifikationskennung (BT-24)'], ['urn:cen.eu:en16931:2017', '', undefined]);
  // The checked level that agrees with the claim; an XML file has no PDF rows.
  b.formate.pdfaGeprueft = 'PDF/A-3B';
  assert.equal(formatZeilenAnsicht(b).find(([k]) => k === 'PDF/A geprüft als')[2], 'veraPDF prüft gegen die angegebene Stufe');
  assert.deepEqual(formatZeilenAnsicht({ dateiart: 'CII-XML', formate: b.formate }).map(([k]) => k),
    ['XML-Syntax', 'Profil der XML', 'Spezifikationskennung (BT-24)']);
  const ansicht = berichtAnsicht({ status: 'ungueltig', ...b }, {});
  assert.ok(ansicht.textContent.includes('nicht erfüllt'));
  // The profile's verdict as the classification gives it: not admissible, or
  // not checked where the report has no verdict on a known profile.
  const profil = (f) => formatZeilenAnsicht({ dateiart: 'CII-XML', formate: { profilXml: 'BASIC', ...f } }).find(([k]) => k === 'Profil der XML');
  assert.deepEqual(profil({ profilZulaessig: false }).slice(3), [false, ['zulässig', 'nicht zulässig']]);
  assert.equal(profil({})[3], null);
  assert.ok(berichtAnsicht({ status: 'ungueltig', dateiart: 'CII-XML', formate: { profilXml: 'BASIC' } }, {}).textContent.includes('nicht geprüft'));
});

test('Eine Meldung zeigt die deutsche Erklärung, den Originaltext des Prüfprogramms unter „Details“', () => {
  const ansicht = berichtAnsicht({ status: 'ungueltig', fehler: [{ code: 'BR-CO-15', bereich: 'xml', text: 'Invoice total amount with VAT (BT-112) = …',
    erklaerung: { titel: 'Brutto ≠ Netto + Steuer', warum: 'Die Summen passen nicht.' } }] }, {});
  const karte = ansicht.nachKlasse('punkt')[0];
  assert.ok(karte.textContent.includes('Brutto ≠ Netto + Steuer'));
  const details = karte.nachKlasse('originaltext')[0];
  assert.ok(details, 'Details fehlen');
  assert.ok(details.textContent.includes('Originaltext des Prüfprogramms: Invoice total amount'));
  // Without an explanation the checker's text is the card's text.
  const ohne = berichtAnsicht({ status: 'ungueltig', fehler: [{ code: 'X', bereich: 'xml', text: 'Something odd' }] }, {});
  assert.ok(ohne.nachKlasse('punkt')[0].textContent.includes('Something odd'));
  assert.equal(ohne.nachKlasse('originaltext').length, 0);
});

test('Dateieigenschaften und Signatursiegel', () => {
  const signaturen = [
    { name: 'Muster GmbH', zeitpunkt: '15.03.2024 09:30:00', verfahren: 'adbe.pkcs7.detached', grund: 'Rechnung', ganzeDatei: true, gueltig: true },
    { ganzeDatei: false },
  ];
  const b = {
    status: 'ungueltig', datei: 'a.pdf', dateiart: 'PDF',
    signatur: { status: 'ungueltig', text: 'Die Signatur deckt nicht die ganze Datei ab: …', signaturen, pdf: true },
    eigenschaften: { seiten: 2, verschluesselt: true, verfahren: 'AES-256', passwortOeffnen: false, drucken: true, kopieren: false,
      bearbeiten: true, kommentieren: true, schwaerzungen: 1, signaturen, javascript: true, formularfelder: 0, anhaenge: ['factur-x.xml'],
      ersteller: { programm: 'Textprogramm', bibliothek: 'PDF-Bibliothek 1.0' }, hinweise: ['Ein Hinweis.'] },
  };
  const ansicht = berichtAnsicht(b, {});
  const text = ansicht.textContent;
  const karte = ansicht.nachKlasse('eigenschaften')[0];
  assert.ok(karte, 'section "Dateieigenschaften"');
  const zeilen = Object.fromEntries(karte.nachTag('dt').map((dt, i) => [dt.textContent, karte.nachTag('dd')[i].textContent]));
  assert.equal(zeilen['Verschlüsselt'], 'ja (AES-256)');
  assert.equal(zeilen['Kennwort zum Öffnen'], 'nein');
  assert.equal(zeilen['Kopieren von Inhalten'], 'gesperrt');
  assert.equal(zeilen['Drucken'], 'erlaubt');
  assert.equal(zeilen['Schwärzungen (Anmerkungen)'], '1 nicht angewendet');
  assert.equal(zeilen['Digitale Signatur'], '2 vorhanden');
  assert.equal(zeilen['JavaScript'], 'enthalten');
  assert.equal(zeilen['Anhänge'], 'factur-x.xml');
  assert.equal(zeilen['Programm (Creator)'], 'Textprogramm');
  assert.ok(text.includes('Muster GmbH · 15.03.2024 09:30:00 · adbe.pkcs7.detached · Rechnung – deckt die ganze Datei ab · kryptografisch gültig'));
  assert.ok(text.includes('Unbekannter Unterzeichner – deckt NICHT die ganze Datei ab (nachträglich geändert)'));
  assert.ok(text.includes('Nicht angewendete Schwärzungen verdecken den Inhalt nur optisch'));
  assert.ok(text.includes('Ein Hinweis.'));
  // The seal under the heading shows the light.
  const [seal] = ansicht.nachKlasse('siegel');
  assert.equal(seal?.className, 'siegel siegel--ungueltig');
  // A PDF signature that holds: "Digitale Signatur" is marked ok.
  const heil = berichtAnsicht({ ...b, eigenschaften: { ...b.eigenschaften, signaturen: signaturen.slice(0, 1) } }, {});
  assert.equal(heil.nachKlasse('eigenschaften')[0].nachKlasse('chip--ok').some((c) => c.textContent === '1 vorhanden'), true);
  // An XML report has neither.
  const xml = berichtAnsicht({ status: 'gueltig', datei: 'a.xml', dateiart: 'CII-XML' }, {});
  assert.equal(xml.nachKlasse('eigenschaften').length + xml.nachKlasse('siegel').length, 0);
});

test('Der Seitentitel ist der des Berichts, nicht der Status des Prüfprogramms', () => {
  const ansicht = berichtAnsicht({
    status: 'gueltig', datei: 'v1.pdf', titel: 'Nicht gültig', titelStufe: 'fehler',
    teilergebnisse: [{ stufe: 'fehler', text: 'XML: ZUGFeRD 1.0, keine E-Rechnung' }],
  }, {});
  const kopf = ansicht.nachKlasse('bericht-kopf')[0];
  assert.match(kopf.textContent, /Nicht gültig/);
  assert.doesNotMatch(kopf.textContent, /^Gültig|[^t ]Gültig/);
});

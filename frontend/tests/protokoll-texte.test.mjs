// The audit log in words: every action and every detail key that the program
// writes has its German label, and the details of a log entry read as text
// (no keys, no codes, no JSON). The writers are found in the program's own
// sources, so a new action or key without a label fails here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { AKTIONEN, aktionText, detailBenannt, detailName, detailZeilen, nichtGesendeteVersaende } from '../dist/js/logik.js';

const WURZEL = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

function quellen(ordner) {
  return readdirSync(ordner).flatMap((n) => {
    const p = join(ordner, n);
    if (statSync(p).isDirectory()) return quellen(p);
    return p.endsWith('.cpp') && !p.endsWith('_test.cpp') ? [p] : [];
  });
}

// The text from an opening bracket just before `i` to its partner.
function klammer(text, i, auf, zu) {
  let tiefe = 1;
  let j = i;
  while (j < text.length && tiefe > 0) {
    const c = text[j];
    if (c === '"') {
      j++;
      while (j < text.length && text[j] !== '"') j += text[j] === '\\' ? 2 : 1;
    } else if (c === auf) tiefe++;
    else if (c === zu) tiefe--;
    j++;
  }
  return text.slice(i, j - 1);
}

// Every function that writes an audit entry takes the action as its first
// text argument ("speichern" of the settings takes the setting's key first).
const SCHREIBER = /\b(systemProtokoll|mandantProtokollieren|vorlageProtokoll|vermerken|protokollieren|audit|speichern|vorgangEintrag)\(|\bAktion\s*=\s*"([a-z_]+)"|\b(?:Details\s*=\s*(?:JsonSortiert\s*)?|JsonSortiert\s+details\s*)\{|[Dd]etails\["([A-Za-z]\w*)"\]/g;
const SCHLUESSEL = /\{\s*"([A-Za-z]\w*)"\s*,/g;

// A key with a text written as it stands: {"herkunft", "import"}.
const CODE = /\{\s*"([A-Za-z]\w*)"\s*,\s*"([a-z]+(?:_[a-z]+)*)"\s*\}/g;

function geschrieben() {
  const aktionen = new Set();
  const schluessel = new Set();
  const codes = new Map();
  const code = (block) => {
    for (const c of block.matchAll(CODE)) codes.set(`${c[1]}=${c[2]}`, [c[1], c[2]]);
  };
  for (const datei of [...quellen(join(WURZEL, 'app')), ...quellen(join(WURZEL, 'internal'))]) {
    const text = readFileSync(datei, 'utf8');
    for (const m of text.matchAll(SCHREIBER)) {
      const nach = m.index + m[0].length;
      if (m[2]) aktionen.add(m[2]);
      else if (m[4]) schluessel.add(m[4]);
      else if (!m[1]) {
        const block = klammer(text, nach, '{', '}');
        for (const k of block.matchAll(SCHLUESSEL)) schluessel.add(k[1]);
        code(block);
      } else {
        const ruf = klammer(text, nach, '(', ')');
        if (/^\s*(const|std::|store::|int64_t|Json)/.test(ruf)) continue; // the definition
        const vorne = ruf.split(/JsonSortiert|\{/)[0].replace(/==\s*"[^"]*"/g, '');
        let texte = [...vorne.matchAll(/"([a-z]+(?:_[a-z]+)*)"/g)].map((x) => x[1]).filter((x) => !['ok', 'fehler', 'hinweis'].includes(x));
        if (m[1] === 'speichern') texte = texte.slice(1);
        for (const t of texte) aktionen.add(t);
        for (const k of ruf.matchAll(SCHLUESSEL)) schluessel.add(k[1]);
        code(ruf);
      }
    }
  }
  return { aktionen, schluessel, codes: [...codes.values()] };
}

test('jede geschriebene Aktion und jeder Detailschlüssel hat einen deutschen Namen', () => {
  const { aktionen, schluessel } = geschrieben();
  // The scan finds the writers at all (a renamed writer would pass silently).
  for (const a of ['vorgang_angelegt', 'smtp_verbindungstest', 'ausgegeben', 'sicherung_erstellt', 'stammdaten_ergaenzt']) {
    assert.ok(aktionen.has(a), `Aktion ${a} nicht gefunden`);
  }
  for (const k of ['kopieAnMich', 'messageId', 'verschluesselung', 'zugferdProfil', 'neueRegeln']) {
    assert.ok(schluessel.has(k), `Schlüssel ${k} nicht gefunden`);
  }
  // The mail result's action is put together from its status.
  for (const s of ['angenommen', 'teilweise', 'nicht_gesendet', 'unklar']) aktionen.add(`versand_${s}`);
  aktionen.delete('versand_');
  const ohneAktion = [...aktionen].filter((a) => !Object.hasOwn(AKTIONEN, a) && a !== 'validierung');
  assert.deepEqual(ohneAktion, [], 'Aktionen ohne Namen');
  const ohneName = [...schluessel].filter((k) => !detailBenannt(k));
  assert.deepEqual(ohneName, [], 'Detailschlüssel ohne Namen');
});

// Entries as the program writes them, and what a reader must see.
const EINTRAEGE = [
  {
    aktion: 'versand_nicht_gesendet',
    details: { versand: 3, an: ['info@baeckerei.de'], kopieAnMich: true, messageId: '<a@b>', status: 'nicht_gesendet', phase: 'verbindung' },
    titel: 'E-Mail nicht gesendet – zählt nicht als Übergabe',
    zeilen: ['Empfänger: info@baeckerei.de', 'Kopie an mich: ja', 'Nachrichtenkennung: <a@b>', 'Ergebnis: nicht gesendet', 'Abgebrochen bei: Verbindung'],
  },
  {
    aktion: 'einstellung_updatepruefung',
    details: { an: true },
    titel: 'Update-Prüfung ein-/ausgeschaltet',
    zeilen: ['Eingeschaltet: ja'],
  },
  {
    aktion: 'einstellung_versand',
    details: { server: 'smtp.example.org', port: 587, verschluesselung: 'starttls' },
    titel: 'E-Mail-Einstellungen gespeichert',
    zeilen: ['Server: smtp.example.org', 'Port: 587', 'Verschlüsselung: STARTTLS'],
  },
  {
    aktion: 'ausgegeben',
    details: {
      freigabe: 1,
      dateien: [
        { art: 'zugferd', profil: 'en16931', darstellung: 'original', dateiname: 'RE-1.pdf', sha256: 'ab'.repeat(32), groesse: 2048 },
        { art: 'xml', dateiname: 'RE-1.xml' },
      ],
    },
    titel: 'E-Rechnung erzeugt',
    zeilen: ['Datei: RE-1.pdf (ZUGFeRD-PDF (PDF/A-3 mit XML), EN 16931 (Comfort))', 'Datei: RE-1.xml (XML (XRechnung))'],
  },
  {
    aktion: 'stammdaten_ergaenzt',
    details: { ergaenzungen: { 'kaeufer.ustIdNr': { wert: 'DE811569869', quelle: 'stammdaten' } } },
    titel: 'Angaben aus Stammdaten ergänzt',
    zeilen: ['Ergänzt: USt-IdNr. des Käufers: DE811569869 (Stammdaten)'],
  },
  {
    aktion: 'validierung',
    details: { weg: 'lokal', status: 'gueltig', zugferdProfil: 'xrechnung' },
    titel: 'Lokal geprüft',
    zeilen: ['Prüfweg: auf diesem Rechner', 'Ergebnis: gültig', 'ZUGFeRD-Profil: XRechnung 3.0'],
  },
  {
    aktion: 'validierung',
    details: { weg: 'api', neueRegeln: ['BR-DE-1'], x: { y: 1 } },
    titel: 'Extern geprüft',
    zeilen: ['Prüfweg: Prüfdienst im Internet', 'Neue oder geänderte Regeln: BR-DE-1', 'x: y: 1'],
  },
];

test('Protokolleinträge lesen sich als Text', () => {
  for (const e of EINTRAEGE) {
    assert.equal(aktionText(e.aktion, e.details), e.titel);
    assert.deepEqual(detailZeilen(e.details, e.aktion), e.zeilen, e.aktion);
  }
});

// Values of each kind that the writers store in machine form (besides the
// codes they write as literals, which the scan finds), and what must not be
// left of them on the screen.
const MASCHINENWERTE = [
  // codes held in variables
  ...['import', 'manuell'].map((w) => ['herkunft', w]),
  ...['zugferd', 'xml', 'beide'].map((w) => ['standard', w]),
  ...['zugferd', 'xml', 'beide'].map((w) => ['ausgabeart', w]),
  ...['xrechnung', 'en16931'].map((w) => ['zugferdProfil', w]),
  ...['reimport', 'manuell'].map((w) => ['anlass', w]),
  ...['angenommen', 'teilweise', 'nicht_gesendet', 'unklar', 'laeuft', 'gueltig', 'ungueltig', 'fehlgeschlagen'].map((w) => ['status', w]),
  ...['ssl', 'starttls', 'none'].map((w) => ['verschluesselung', w]),
  ...['eingang', 'ausgang'].map((w) => ['richtung', w]),
  ...['lokal', 'api'].map((w) => ['weg', w]),
];

test('kein Detailwert einer bekannten Art erscheint in Maschinenform', () => {
  const { schluessel, codes } = geschrieben();
  // Codes: each by its label, never as written.
  for (const [k, w] of [...codes, ...MASCHINENWERTE]) {
    const [zeile] = detailZeilen({ [k]: w });
    assert.notEqual(zeile, `${detailName(k)}: ${w}`, `${k} = ${w} erscheint roh`);
  }
  // Times, dates, flags and decimals under any key the writers use.
  for (const k of [...schluessel].filter((x) => x !== 'sha256')) {
    for (const [wert, roh] of [
      ['2026-12-15T22:23:06+00:00', /\d{4}-\d{2}-\d{2}T|\+00:00/],
      ['2026-12-15', /\d{4}-\d{2}-\d{2}/],
      [true, /\btrue\b/],
      [1234.5, /1234\.5/],
    ]) {
      const text = detailZeilen({ [k]: wert }).join(' | ');
      assert.doesNotMatch(text, roh, `${k}: ${text}`);
    }
  }
});

test('Was ein Prüfer liest: keine Datenbanknummern, ein Name je Programm, Profile in Worten, Pfade unter „Details“', () => {
  const sha = 'ab12'.repeat(16);
  const faelle = [
    // The release: no counters, the profile in words, the checksum's start with the whole value under "Details".
    [{ stand: 1, ausgabeart: 'zugferd', zugferdProfil: 'XRECHNUNG', sha256: sha, partner: 'Teehaus Berg', entwurfVersion: 14 }, 'freigegeben',
      ['Ausgabe: ZUGFeRD-PDF (PDF/A-3 mit XML)', 'ZUGFeRD-Profil: XRechnung 3.0', `SHA-256: ${sha.slice(0, 12)}…\n\nDetails: ${sha}`, 'Partner: Teehaus Berg']],
    [{ zugferdProfil: 'en16931' }, 'freigegeben', ['ZUGFeRD-Profil: EN 16931 (Comfort)']],
    // A check: its program once; no number of the check nor of the output.
    [{ validierung: 1, ausgabe: 1, dienst: 'KoSIT', engine: 'KoSIT-Prüfprogramm 1.5', weg: 'lokal' }, 'validierung', ['Prüfprogramm: KoSIT-Prüfprogramm 1.5', 'Prüfweg: auf diesem Rechner']],
    // An assignment: the partner by name and by the number of its role, not by its row.
    [{ richtung: 'ausgang', partnerId: 1, partner: 'Teehaus Berg', rolle: 'debitor', nummer: 10001 }, 'zuordnung',
      ['Richtung: Ausgangsrechnung', 'Partner: Teehaus Berg', 'Rolle: Debitor', 'Debitorennummer: 10001']],
    // A changed invoice number under the form's label.
    [{ aenderungen: { nummer: ['RE-1', 'RE-2'] } }, 'daten_geaendert', ['Rechnungsnummer: RE-1 → RE-2']],
    // A restore: folders by their names, the program's version in words.
    [{ datei: '/home/a/stand.zelto-sicherung', vorherOrdner: '/home/a/.local/share/Zelto-vor-Wiederherstellung-1', programmversion: 'entwicklung' }, 'sicherung_wiederhergestellt',
      ['Sicherungsdatei: stand.zelto-sicherung\n\nDetails: /home/a/stand.zelto-sicherung', 'Bisheriger Ordner: Zelto-vor-Wiederherstellung-1\n\nDetails: /home/a/.local/share/Zelto-vor-Wiederherstellung-1', 'Programmversion: Entwicklungsstand']],
  ];
  for (const [details, aktion, zeilen] of faelle) assert.deepEqual(detailZeilen(details, aktion), zeilen, aktion);
});

test('Werte in deutscher Form: Beträge, Zeiten, Übergaben und bestätigte Felder', () => {
  const faelle = [
    [{ aenderungen: { 'summen.nachlaesse': { vorher: '', nachher: '1234.5' } }, waehrung: 'EUR' }, 'daten_geaendert', ['Summe Rabatte: – → 1.234,50 €']],
    [{ aenderungen: { 'positionen.0.einzelpreis': ['0.125', '2'], 'steuern.0.satz': ['7', '19.5'], 'positionen.0.menge': ['1000', '2.5'] } }, 'daten_geaendert',
      ['Position 1: Einzelpreis: 0,125 → 2,00', 'Steuerzeile 1: Satz %: 7 % → 19,5 %', 'Position 1: Menge: 1.000 → 2,5']],
    [{ datei: 'x.zelto-sicherung', zeitpunkt: '2026-12-15T22:23:06Z' }, 'sicherung_erstellt', ['Sicherungsdatei: x.zelto-sicherung', `Zeitpunkt: ${zeitLokal('2026-12-15T22:23:06Z')}`]],
    [{ felder: ['nummer', 'kaeufer.name', 'positionen.1'] }, 'angaben_bestaetigt', ['Bestätigt: Rechnungsnummer, Käufer, Position 2']],
    [{ uebergabe: 1, freigabe: 1, weg: 'Persönlich übergeben' }, 'uebergabe', ['Übergabeweg: Persönlich übergeben']],
    // A saved file's path by its name, the whole path under "Details"; an embedded profile, an archived message's checksum.
    [{ ausgabe: 2, datei: 'RE-1.pdf', ziel: '/home/a/RE-1.pdf' }, 'ausgabe_gespeichert', ['Datei: RE-1.pdf', 'Gespeichert unter: RE-1.pdf\n\nDetails: /home/a/RE-1.pdf']],
    [{ ziel: 'Kranich Papier GmbH' }, 'partner_zusammengefuehrt', ['Weitergeführt: Kranich Papier GmbH']],
    [{ xmlProfil: 'urn:cen.eu:en16931:2017' }, 'erkennung', ['XML-Profil: EN 16931 (Comfort)']],
    [{ xmlProfil: 'urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0' }, 'erkennung', ['XML-Profil: XRechnung 3.0']],
    [{ xmlProfil: 'urn:factur-x.eu:1p0:basicwl' }, 'erkennung', ['XML-Profil: Basic WL']],
    [{ nachricht: 'c0ffee'.repeat(10) + 'abcd' }, 'versand_gestartet', ['Archivierte E-Mail: SHA-256 c0ffeec0ffee…']],
    // An archived e-mail by its name in words, an original by its own name.
    [{ originalname: 'Versand_17_2026-03-03T14-05-09_01-00.eml' }, 'nachricht_archiviert', ['Datei: E-Mail zu Vorgang 17 vom 03.03.2026, 14:05 Uhr']],
    [{ originalname: 'Rechnung 2026-03.pdf' }, 'archiv_aufgenommen', ['Datei: Rechnung 2026-03.pdf']],
    [{ herkunft: 'import' }, 'partner_angelegt', ['Herkunft: Import']],
    [{ standard: 'zugferd', signieren: false }, 'einstellung_ausgabe', ['Standardformat: ZUGFeRD-PDF', 'Signieren: nein']],
  ];
  for (const [details, aktion, zeilen] of faelle) assert.deepEqual(detailZeilen(details, aktion), zeilen, aktion);
  // An e-mail handover is noted before the outcome; the label says it counts only if sent.
  assert.match(aktionText('uebergabe', { versand: 2 }), /per E-Mail.*nur, wenn die E-Mail gesendet wird/);
  assert.equal(aktionText('uebergabe', { weg: 'Persönlich übergeben' }), 'Übergabe an den Kunden');
  // Once the mail is known to have failed, its handover entry says it did not count.
  const eintraege = [
    { aktion: 'uebergabe', details: { versand: 2 } },
    { aktion: 'versand_nicht_gesendet', details: { versand: 2, status: 'nicht_gesendet' } },
    { aktion: 'uebergabe', details: { versand: 3 } },
    { aktion: 'versand_geklaert', details: { versand: 3, status: 'angenommen' } },
  ];
  const nicht = nichtGesendeteVersaende(eintraege);
  assert.match(aktionText('uebergabe', { versand: 2 }, nicht), /zählt nicht.*nicht gesendet/);
  assert.match(aktionText('uebergabe', { versand: 3 }, nicht), /vorgemerkt/);
  // Files the program made and sent mails are no originals.
  assert.equal(aktionText('datei_archiviert'), 'Erzeugte Datei archiviert');
  assert.match(aktionText('nachricht_archiviert'), /E-Mail/);
});

function zeitLokal(iso) {
  const d = new Date(iso);
  const z = (n) => String(n).padStart(2, '0');
  return `${z(d.getDate())}.${z(d.getMonth() + 1)}.${d.getFullYear()}, ${z(d.getHours())}:${z(d.getMinutes())}`;
}

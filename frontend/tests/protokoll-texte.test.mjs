// The audit log in words: every action and every detail key that the program
// writes has its German label, and the details of a log entry read as text
// (no keys, no codes, no JSON). The writers are found in the program's own
// sources, so a new action or key without a label fails here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { AKTIONEN, aktionText, detailBenannt, detailZeilen } from '../dist/js/logik.js';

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
const SCHREIBER = /\b(systemProtokoll|mandantProtokollieren|vorlageProtokoll|vermerken|protokollieren|audit|speichern|vorgangEintrag)\(|\bAktion\s*=\s*"([a-z_]+)"|\bDetails\s*=\s*(?:JsonSortiert\s*)?\{|[Dd]etails\["([A-Za-z]\w*)"\]/g;
const SCHLUESSEL = /\{\s*"([A-Za-z]\w*)"\s*,/g;

function geschrieben() {
  const aktionen = new Set();
  const schluessel = new Set();
  for (const datei of [...quellen(join(WURZEL, 'app')), ...quellen(join(WURZEL, 'internal'))]) {
    const text = readFileSync(datei, 'utf8');
    for (const m of text.matchAll(SCHREIBER)) {
      const nach = m.index + m[0].length;
      if (m[2]) aktionen.add(m[2]);
      else if (m[4]) schluessel.add(m[4]);
      else if (!m[1]) for (const k of klammer(text, nach, '{', '}').matchAll(SCHLUESSEL)) schluessel.add(k[1]);
      else {
        const ruf = klammer(text, nach, '(', ')');
        if (/^\s*(const|std::|store::|int64_t|Json)/.test(ruf)) continue; // the definition
        const vorne = ruf.split(/JsonSortiert|\{/)[0].replace(/==\s*"[^"]*"/g, '');
        let texte = [...vorne.matchAll(/"([a-z]+(?:_[a-z]+)*)"/g)].map((x) => x[1]).filter((x) => !['ok', 'fehler', 'hinweis'].includes(x));
        if (m[1] === 'speichern') texte = texte.slice(1);
        for (const t of texte) aktionen.add(t);
        for (const k of ruf.matchAll(SCHLUESSEL)) schluessel.add(k[1]);
      }
    }
  }
  return { aktionen, schluessel };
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
    titel: 'E-Mail nicht gesendet',
    zeilen: ['Versand Nr.: 3', 'Empfänger: info@baeckerei.de', 'Kopie an mich: ja', 'Nachrichtenkennung: <a@b>', 'Ergebnis: nicht gesendet', 'Abgebrochen bei: Verbindung'],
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
    zeilen: ['Freigabe: 1', 'Datei: RE-1.pdf (ZUGFeRD-PDF (PDF/A-3 mit XML), EN 16931 (Comfort))', 'Datei: RE-1.xml (XML (XRechnung))'],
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
    zeilen: ['Prüfweg: auf diesem Rechner', 'Ergebnis: gültig', 'ZUGFeRD-Profil: XRECHNUNG'],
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

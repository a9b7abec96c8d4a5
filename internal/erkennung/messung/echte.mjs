#!/usr/bin/env node
// Turns the truth of the real invoices (a folder with wahrheit/NAME.json and
// positionen.json, as a bookkeeper entered them) into invoice records that
// erkennung_messen takes with --soll: one JSON per invoice at NAME.json below
// the output folder. Fields the truth leaves empty stay empty and are not
// counted; the items' quantities, unit prices and texts come from
// positionen.json by the invoice's id.
//
//   node echte.mjs --wahrheit ORDNER --ausgabe ORDNER
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

const { values: werte } = parseArgs({
  options: { wahrheit: { type: 'string' }, ausgabe: { type: 'string' } },
});
if (!werte.wahrheit || !werte.ausgabe) {
  console.error('Aufruf: node echte.mjs --wahrheit ORDNER --ausgabe ORDNER');
  process.exit(2);
}

const details = new Map();
for (const eintrag of JSON.parse(readFileSync(join(werte.wahrheit, 'positionen.json'), 'utf8'))) {
  details.set(eintrag.id, eintrag.positionen ?? []);
}

const text = (w) => (typeof w === 'string' ? w : '');
mkdirSync(werte.ausgabe, { recursive: true });
let zahl = 0;
for (const datei of readdirSync(join(werte.wahrheit, 'wahrheit')).sort()) {
  if (!datei.endsWith('.json')) continue;
  const w = JSON.parse(readFileSync(join(werte.wahrheit, 'wahrheit', datei), 'utf8'));
  const id = w.id ?? datei.replace(/\.json$/, '');
  const zusatz = details.get(id) ?? [];
  const positionen = (w.positionen ?? []).map((p, i) => ({
    netto: text(p.netto),
    menge: text(zusatz[i]?.menge),
    einzelpreis: text(zusatz[i]?.preis),
    beschreibung: text(zusatz[i]?.text),
  }));
  const soll = {
    nummer: text(w.nummer),
    datum: text(w.datum),
    verkaeufer: { name: text(w.verkaeufer?.name), ustIdNr: text(w.verkaeufer?.ustIdNr) },
    kaeufer: { name: text(w.kaeufer?.name) },
    summen: {
      netto: text(w.summen?.netto),
      steuer: text(w.summen?.steuer),
      brutto: text(w.summen?.brutto),
      zahlbetrag: text(w.summen?.zahlbetrag),
    },
    zahlung: { iban: text(w.zahlung?.iban) },
    positionen,
  };
  writeFileSync(join(werte.ausgabe, `${id}.json`), `${JSON.stringify(soll, null, 1)}\n`);
  zahl++;
}
console.error(`${zahl} Sollwerte geschrieben.`);

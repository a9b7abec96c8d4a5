// The case page's data cards: seller and buyer, the items, the tax and
// allowance tables and the remaining invoice fields, each a card of fields.
import { el, frageDialog } from './dom.js';
import { SPALTENNAMEN } from './logik.js';
import {
  gesperrt,
  memoLesen,
  memoText,
  statusNachEntfernen,
} from './pruefansicht-kern.js';
import {
  gilt,
  knopf,
  aendern,
  zeichnen,
} from './pruefansicht.js';
import { statusChip, zielKnopf, feld, zeilenHinweis } from './pruefansicht-felder.js';

// ------------------------------------------------------------ data cards

export function karte(titel, ...inhalt) {
  return el('section', { class: 'karte' }, el('h2', {}, titel), inhalt);
}

export function raster(...felder) {
  return el('div', { class: 'feldraster' }, felder);
}

export function partei(z, wer, titel) {
  const p = (f) => `${wer}.${f}`;
  return karte(
    titel,
    raster(feld(z, p('name')), feld(z, p('zusatz'), { titel: 'Namenszusatz' })),
    el(
      'div',
      { class: 'feld', 'data-feld': `${wer}.anschrift` },
      el('span', { class: 'feld-name' }, 'Anschrift ', zielKnopf(z, `${wer}.anschrift`, { titel: `Anschrift (${titel})`, tabstopp: true }), ' ', gesperrt(z.vorgang) ? null : statusChip(z, `${wer}.strasse`, `${wer}.anschrift`)),
      raster(
        feld(z, p('strasse'), { titel: 'Straße', chip: false }),
        feld(z, p('plz'), { titel: 'PLZ', chip: false }),
        feld(z, p('ort'), { titel: 'Ort', chip: false }),
        feld(z, p('land'), { titel: 'Land', chip: false }),
      ),
    ),
    raster(
      feld(z, p('ustIdNr')),
      feld(z, p('steuernummer')),
      feld(z, p('register'), { titel: 'Registereintrag' }),
      feld(z, p('ansprechpartner'), { titel: 'Ansprechpartner' }),
      feld(z, p('telefon'), { titel: 'Telefon' }),
      feld(z, p('email'), { titel: 'E-Mail' }),
    ),
  );
}

function zeileEntfernen(z, tabelle, i, text) {
  return knopf(
    'Entfernen',
    async () => {
      if (!(await frageDialog(text))) return;
      if (!gilt(z)) return;
      z.daten[tabelle].splice(i, 1);
      z.felder = statusNachEntfernen(z.felder, tabelle, i);
      aendern(z);
      zeichnen(z);
    },
    { klasse: 'knopf--klein' },
  );
}

function spalte(z, pfad) {
  const name = pfad.split('.').at(-1);
  return feld(z, pfad, { titel: SPALTENNAMEN[name] ?? name, chip: false });
}

export function positionen(z) {
  const liste = z.daten.positionen;
  const los = gesperrt(z.vorgang);
  return karte(
    `Positionen (${liste.length})`,
    liste.map((pos, i) => {
      const b = (s) => `positionen.${i}.${s}`;
      const zeilen = Math.min(10, Math.max(1, Math.ceil(String(pos.beschreibung ?? '').length / 90)));
      return el(
        'div',
        { class: 'karte pruef-position', 'data-feld': `positionen.${i}` },
        el('h3', {}, `Position ${i + 1} `, los ? null : statusChip(z, b('netto'))),
        zeilenHinweis(z, `positionen.${i}`),
        raster(spalte(z, b('nr')), feld(z, b('beschreibung'), { titel: SPALTENNAMEN.beschreibung, mehrzeilig: zeilen, chip: false })),
        raster(...['menge', 'einheit', 'einzelpreis', 'rabattProzent', 'steuersatz', 'kategorie', 'netto'].map((s) => spalte(z, b(s)))),
        los ? null : zeileEntfernen(z, 'positionen', i, `Position ${i + 1} entfernen?`),
      );
    }),
    los
      ? null
      : knopf('Position hinzufügen', () => {
          liste.push({ nr: String(liste.length + 1), menge: '1', einheit: 'Stk.', steuersatz: '19', kategorie: 'S', beschreibung: '', einzelpreis: '', netto: '' });
          aendern(z);
          zeichnen(z);
        }),
  );
}

function tabelle(z, name, titel, spalten, neu, notiz) {
  const liste = z.daten[name];
  const los = gesperrt(z.vorgang);
  return karte(
    titel,
    notiz ? el('p', { class: 'leise' }, notiz) : null,
    liste.map((_, i) =>
      el(
        'div',
        { class: 'pruef-zeile', 'data-feld': `${name}.${i}` },
        name === 'steuern' ? zeilenHinweis(z, `${name}.${i}`) : null,
        raster(...spalten.map((s) => spalte(z, `${name}.${i}.${s}`))),
        los ? null : zeileEntfernen(z, name, i, `Zeile ${i + 1} entfernen?`),
      ),
    ),
    los
      ? null
      : knopf('Zeile hinzufügen', () => {
          liste.push({ ...neu });
          aendern(z);
          zeichnen(z);
        }),
  );
}

export function datenKarten(z) {
  const d = z.daten;
  const zahlung = d.zahlung ?? {};
  const karten = [
    karte(
      'Rechnung',
      raster(
        ...['dokumentart', 'nummer', 'datum', 'leistungsdatum', 'leistungBis', 'bezug', 'kundennummer', 'bestellnummer', 'waehrung', 'leitwegId', 'kaeuferreferenz'].map((p) => feld(z, p)),
        // A correction says whether it credits or raises the claim.
        d.dokumentart === 'korrektur' || d.dokumentart === 'storno' ? feld(z, 'typcode') : null,
      ),
    ),
    partei(z, 'verkaeufer', 'Verkäufer (Leistender)'),
    partei(z, 'kaeufer', 'Käufer (Leistungsempfänger)'),
    positionen(z),
    tabelle(z, 'nachlaesse', 'Rabatte und Zuschläge auf die Rechnung', ['grund', 'prozent', 'betrag', 'steuersatz', 'kategorie'], { steuersatz: '19', kategorie: 'S' }, 'Rabatt als positiver Betrag, Zuschlag (z. B. Versand) als negativer Betrag.'),
    tabelle(z, 'steuern', 'Umsatzsteuer', ['kategorie', 'satz', 'basis', 'betrag', 'befreiungsgrund'], { kategorie: 'S', satz: '19' }),
    karte('Summen', raster(...['positionen', 'nachlaesse', 'netto', 'steuer', 'brutto', 'gezahlt', 'zahlbetrag'].map((s) => feld(z, `summen.${s}`)))),
    karte(
      'Zahlung',
      raster(
        feld(z, 'zahlung.iban'),
        feld(z, 'zahlung.bic'),
        feld(z, 'zahlung.faellig'),
        feld(z, 'zahlung.skonto.prozent', { titel: 'Skonto %' }),
        feld(z, 'zahlung.skonto.bis', { titel: 'Skonto bis' }),
        feld(z, 'zahlung.skonto.betrag', { titel: 'Skontobetrag' }),
        feld(z, 'zahlung.bedingungen', { titel: 'Zahlungsbedingungen' }),
      ),
      el(
        'label',
        { class: 'auswahl' },
        el('input', {
          type: 'checkbox',
          id: 'f-zahlung.lastschrift',
          checked: zahlung.lastschrift === true,
          onchange: (e) => {
            z.daten.zahlung.lastschrift = e.target.checked;
            aendern(z);
            zeichnen(z);
          },
        }),
        'Zahlung per SEPA-Lastschrift',
      ),
      zahlung.lastschrift ? raster(feld(z, 'zahlung.mandat'), feld(z, 'zahlung.glaeubigerId'), feld(z, 'zahlung.abbuchungskonto')) : null,
      zahlung.iban ? el('p', { class: 'leise' }, 'Eine stimmige IBAN-Prüfziffer sagt nichts darüber, ob das Konto besteht oder wem es gehört.') : null,
    ),
    karte('Kurzbeschreibung', feld(z, 'kurz', { titel: 'Kurzbeschreibung', chip: false })),
    karte(
      'Memo – Hinweise zur Rechnung',
      el('label', { for: 'f-hinweise', class: 'nur-vorleser' }, 'Memo – Hinweise zur Rechnung (Absätze durch eine Leerzeile trennen)'),
      el('textarea', {
        id: 'f-hinweise',
        class: 'eingabe',
        rows: 4,
        onchange: (e) => {
          const neu = memoLesen(e.target.value);
          if (JSON.stringify(neu) === JSON.stringify(z.daten.hinweise)) return;
          z.daten.hinweise = neu;
          aendern(z);
          zeichnen(z);
        },
      }),
    ),
  ];
  const memo = karten.at(-1).querySelector('textarea');
  memo.value = memoText(d.hinweise);
  if (gesperrt(z.vorgang)) {
    return el('fieldset', { class: 'pruef-gesperrt', disabled: true }, el('legend', {}, 'Freigegebene Daten – nicht mehr änderbar'), karten);
  }
  return karten;
}

// The rules of the case page that need no page: which step a case stands at,
// how statuses move when a row is removed, what a field shows as its status,
// the recipient switch, and the save chain that keeps saves in order. Kept
// apart so that they can be tested without a browser.
import { kundenPflicht, statusSchluessel } from './logik.js';

/** A save starts this long after the last change (ms). */
export const SPEICHER_VERZOEGERUNG_MS = 450;

/**
 * While the user types in a field, the typed value is saved once it has
 * stood this long (ms), or shortly after the field is left (the chain's own
 * delay, so that several fields filled in a row still make one save): a
 * pause in the typing never stores (and audits) a half-typed value.
 */
export const TIPP_RUHE_MS = 5000;

export const SCHRITTE = ['Importiert', 'Richtung & Partner', 'Bearbeiten', 'Vorschau', 'Freigeben', 'Prüfen', 'Ausgeben'];

const leer = (w) => w === undefined || w === null || String(w).trim() === '';

/**
 * The note a field shows under its value: its status's note while the value
 * is in doubt ("unsicher") and not confirmed, so that a sum that does not add
 * up names its gap at the values on both sides; empty otherwise.
 */
export function feldHinweis(st) {
  if (!st || st.bestaetigt || st.guete !== 'unsicher') return '';
  return String(st.hinweis ?? '').trim();
}

// Where a value was read, as the sentence of a doubt says it.
const FUNDORT = {
  text: 'im Text der PDF',
  ocr: 'im Scan (Texterkennung)',
  xml: 'in der eingebetteten E-Rechnung',
  vorlage: 'über die Absender-Vorlage',
  stammdaten: 'in den Stammdaten',
  deepscan: 'im Deep Scan (KI)',
  berechnet: 'aus anderen Angaben berechnet',
};

const kurz = (w) => {
  const t = String(w).replace(/\s+/g, ' ').trim();
  return t.length > 60 ? `${t.slice(0, 59)}…` : t;
};

/**
 * Why a value is in doubt, in a sentence built from what was read: the
 * value, where it stands (source and page) and what about it is not certain
 * — a part of an address that is missing or out of form, a VAT id out of
 * form, characters read from a scan, or no second place on the document
 * that confirms it. `daten`: the invoice data on screen.
 */
export function zweifelSatz(schluessel, st, daten) {
  const [wer, feld] = String(schluessel).split('.');
  const partei = (wer === 'verkaeufer' || wer === 'kaeufer') && daten?.[wer] ? daten[wer] : null;
  let wert;
  const mangel = [];
  if (partei && feld === 'anschrift') {
    const ortZeile = [partei.plz, partei.ort].filter((x) => !leer(x)).join(' ');
    wert = [partei.strasse, ortZeile].filter((x) => !leer(x)).join(', ');
    if (leer(partei.strasse)) mangel.push('die Straße fehlt');
    if (leer(partei.plz)) mangel.push('die Postleitzahl fehlt');
    else if ((leer(partei.land) || partei.land === 'DE') && !/^\d{5}$/.test(String(partei.plz).trim())) mangel.push(`die Postleitzahl „${String(partei.plz).trim()}“ hat nicht fünf Ziffern`);
    if (leer(partei.ort)) mangel.push('der Ort fehlt');
  } else {
    const pfad = partei && feld ? `${wer}.${feld}` : schluessel;
    wert = String(pfad).split('.').reduce((o, k) => (o == null ? undefined : o[k]), daten);
    if (wert !== null && typeof wert === 'object') wert = '';
    if (feld === 'ustIdNr' && !leer(wert)) {
      const id = String(wert).replace(/\s+/g, '').toUpperCase();
      if (id.startsWith('DE') ? !/^DE\d{9}$/.test(id) : !/^[A-Z]{2}[0-9A-Z+*.]{2,12}$/.test(id)) {
        mangel.push(id.startsWith('DE') ? 'die Nummer hat nicht die Form DE und neun Ziffern' : 'die Nummer hat nicht die Form einer USt-IdNr. (Ländercode und Nummer)');
      }
    }
  }
  if (leer(wert)) return 'Auf dem Beleg nicht sicher gefunden. Bitte aus dem Original eintragen oder bestätigen, dass er keine Angabe enthält.';
  const ort = FUNDORT[st?.quelle] ?? 'auf dem Beleg';
  const seite = st?.seite > 0 && (st.quelle === 'text' || st.quelle === 'ocr') ? ` auf Seite ${st.seite}` : '';
  const grund = mangel.length
    ? mangel.join(', ')
    : st?.quelle === 'ocr'
      ? 'aus dem Bild gelesen, einzelne Zeichen können falsch erkannt sein'
      : 'keine zweite Stelle auf dem Beleg bestätigt den Wert';
  const steht = st?.quelle === 'berechnet' ? `„${kurz(wert)}“ ist ${ort}` : `„${kurz(wert)}“ steht ${ort}${seite}`;
  return `${steht}; ${grund}. Bitte mit dem Original vergleichen.`;
}

/**
 * The list "Vor der Freigabe zu erledigen": entries that did not parse, what
 * the release check says is missing and its errors, then the values still
 * in doubt (open items of the guided check that are "unsicher") with their
 * notes, a sum that does not add up among them with its gap. An error takes
 * the note of the doubtful field it names where the note says more; a value
 * an error names is not listed a second time. Each entry is one of
 * {art: 'eingabe'|'fehler', befund, hinweis}, {art: 'fehlt', text} and
 * {art: 'unsicher', schluessel, hinweis} (a value in doubt
 * without a note of its own gets `zweifelSatz`).
 */
export function vorDerFreigabe({ eingaben = [], fehlt = [], fehler = [], offen = [], felder = {}, daten = null }) {
  const genannt = new Set();
  const hinweisZu = (b) => {
    for (const pfad of b.felder ?? []) {
      const k = statusSchluessel(pfad);
      genannt.add(k);
      const h = feldHinweis(felder[k]);
      if (h && h !== b.text) return h;
    }
    return '';
  };
  const liste = [
    ...eingaben.map((b) => ({ art: 'eingabe', befund: b, hinweis: '' })),
    ...fehlt.map((text) => ({ art: 'fehlt', text })),
    ...fehler.map((b) => ({ art: 'fehler', befund: b, hinweis: hinweisZu(b) })),
  ];
  for (const p of offen) {
    if (p.grund !== 'unsicher' || genannt.has(p.schluessel)) continue;
    // A value in doubt always says why: its note, else a sentence from what was read.
    const hinweis = feldHinweis(felder[p.schluessel]) || String(p.hinweis ?? '').trim() || zweifelSatz(p.schluessel, felder[p.schluessel], daten);
    liste.push({ art: 'unsicher', schluessel: p.schluessel, hinweis });
  }
  return liste;
}

/** Released and issued cases keep their data: nothing on the page changes them. */
export function gesperrt(vorgang) {
  return vorgang?.status === 'freigegeben' || vorgang?.status === 'ausgegeben';
}

/** Whether the case has a partner and a direction. */
export function zugeordnet(vorgang) {
  return Boolean(vorgang?.partnerId) && Boolean(vorgang?.richtung) && vorgang.richtung !== 'offen';
}

/**
 * The current step of the strip, counted from 0; 7 means all done.
 */
export function aktuellerSchritt(vorgang, offeneAnzahl) {
  if (vorgang?.status === 'ausgegeben') return SCHRITTE.length;
  if (vorgang?.status === 'freigegeben') return 5;
  if (!zugeordnet(vorgang)) return 1;
  return offeneAnzahl > 0 ? 2 : 3;
}

/**
 * The working copy of invoice data: a deep copy whose lists are lists even
 * when the service left them out.
 */
export function arbeitskopie(daten) {
  const d = structuredClone(daten ?? {});
  for (const k of ['positionen', 'steuern', 'nachlaesse', 'hinweise']) if (!Array.isArray(d[k])) d[k] = [];
  d.verkaeufer ??= {};
  d.kaeufer ??= {};
  d.summen ??= {};
  d.zahlung ??= {};
  d.zahlung.skonto ??= {};
  return d;
}

/**
 * Field statuses after row `i` of `tabelle` ("positionen" or "steuern") was
 * removed: the row's status goes, those behind it move down by one. The
 * allowances share one status, so removing one of them moves nothing.
 */
export function statusNachEntfernen(felder, tabelle, i) {
  if (tabelle === 'nachlaesse') return { ...felder };
  const neu = {};
  const muster = new RegExp(`^${tabelle}\\.(\\d+)$`);
  for (const [k, st] of Object.entries(felder ?? {})) {
    const m = muster.exec(k);
    if (!m) {
      neu[k] = st;
      continue;
    }
    const n = Number(m[1]);
    if (n < i) neu[k] = st;
    else if (n > i) neu[`${tabelle}.${n - 1}`] = st;
  }
  return neu;
}

/** Memo text of the hints: blocks separated by a blank line. */
export function memoText(hinweise) {
  return (hinweise ?? []).join('\n\n');
}

/** The hints from the memo text: split at blank lines, trimmed, empty blocks dropped. */
export function memoLesen(text) {
  return String(text ?? '')
    .split(/\n[ \t]*\n/)
    .map((b) => b.trim())
    .filter(Boolean);
}

/**
 * The chip of a form field, agreeing with what the field shows: an empty
 * required field never counts as taken, whatever its status says; an empty
 * field is missing unless the user confirmed it so (a quality of recognition
 * belongs to a value, as "Wahrscheinlich" beside nothing would not); a value
 * without a status of its own is there, not missing.
 */
export function feldAnzeige(gueteText, wert, pflicht, bestaetigt = false) {
  if (leer(wert)) {
    if (pflicht) return { art: 'fehler', text: 'Fehlt – Pflichtangabe' };
    // An optional field without a value (an allowance sum cleared, no
    // addition to the name) lacks nothing.
    return bestaetigt ? gueteText : { art: 'neutral', text: 'Leer' };
  }
  if (gueteText?.art === 'fehlt') return { art: 'neutral', text: 'Vorhanden' };
  return gueteText;
}

/** Whether an outgoing invoice must follow XRechnung (Leitweg-ID, public buyer, check or setting). */
export function xrechnungRegel(daten, pruefung, xrStandard) {
  if (!leer(daten?.leitwegId) || daten?.oeffentlich === true) return true;
  if (pruefung) return pruefung.zugferdProfil === 'xrechnung';
  return Boolean(xrStandard);
}

/**
 * The recipient choice: authority (`behoerde` true) or company. Returns the
 * new data and statuses; the company choice clears the Leitweg-ID and, with
 * no buyer reference but a customer number, proposes that number.
 */
export function empfaengerSetzen(daten, felder, behoerde) {
  const d = structuredClone(daten);
  const f = { ...felder };
  d.oeffentlich = behoerde;
  if (!behoerde) {
    d.leitwegId = '';
    if (leer(d.kaeuferreferenz) && !leer(d.kundennummer)) {
      d.kaeuferreferenz = d.kundennummer;
      f.kaeuferreferenz = {
        guete: 'wahrscheinlich',
        quelle: 'berechnet',
        hinweis: 'Vorschlag: Kundennummer als Käuferreferenz.',
      };
    }
  }
  return { daten: d, felder: f };
}

/**
 * The buyer as the invoice would carry it after completion: the draft's value
 * when it has one, else the partner's master data.
 */
export function kundeNachErgaenzung(kaeufer, partner) {
  const k = kaeufer ?? {};
  const p = partner ?? {};
  const von = (feld, pf = feld) => (leer(k[feld]) ? (p[pf] ?? '') : k[feld]);
  return { name: von('name'), strasse: von('strasse'), plz: von('plz'), ort: von('ort'), land: von('land'), email: von('email') };
}

/** The customer's missing items for the hint, or [] when complete. */
export function kundenLuecken(kaeufer, partner, optionen) {
  return kundenPflicht(kundeNachErgaenzung(kaeufer, partner), optionen);
}

/** The warning codes still confirmed after a new check: codes no longer warned about go. */
export function bestaetigteBehalten(bestaetigt, pruefung) {
  const codes = new Set((pruefung?.befunde ?? []).filter((b) => b?.stufe === 'warnung').map((b) => b.code));
  return new Set([...(bestaetigt ?? [])].filter((c) => codes.has(c)));
}

/** The choice preselected from a proposal: a strong first candidate, else none, else the new partner. */
export function vorwahl(vorschlag) {
  const k = vorschlag?.kandidaten ?? [];
  if (k.length && k[0].stufe === 'stark') return { kandidat: k[0] };
  if (k.length) return null;
  return 'neu';
}

/**
 * The save chain. `sichern()` runs one save and resolves when it is done;
 * saves never overlap. `aendern()` counts a change and restarts the timer;
 * `jetzt()` appends a save at once; `warten()` resolves when every save
 * appended so far is done. `uhr` (setTimeout/clearTimeout) may be replaced.
 */
export class Speicherkette {
  constructor(sichern, { verzoegerung = SPEICHER_VERZOEGERUNG_MS, uhr = globalThis } = {}) {
    this.sichern = sichern;
    this.verzoegerung = verzoegerung;
    this.uhr = uhr;
    this.offen = 0;
    this.zeitgeber = null;
    this.kette = Promise.resolve();
    this.gestoppt = false;
  }

  /** Counts a change; the save follows after `verzoegerung` ms (default: the chain's). */
  aendern(verzoegerung = this.verzoegerung) {
    this.offen++;
    if (this.zeitgeber !== null) this.uhr.clearTimeout(this.zeitgeber);
    this.zeitgeber = this.uhr.setTimeout(() => {
      this.zeitgeber = null;
      this.jetzt();
    }, verzoegerung);
  }

  /** A change waiting for its timer is saved after the chain's own delay (the field it was typed in is left). */
  bald() {
    if (this.zeitgeber === null) return;
    this.uhr.clearTimeout(this.zeitgeber);
    this.zeitgeber = this.uhr.setTimeout(() => {
      this.zeitgeber = null;
      this.jetzt();
    }, this.verzoegerung);
  }

  jetzt() {
    if (this.zeitgeber !== null) {
      this.uhr.clearTimeout(this.zeitgeber);
      this.zeitgeber = null;
    }
    if (this.gestoppt) return this.kette;
    this.kette = this.kette.then(() => (this.gestoppt ? undefined : this.sichern())).catch(() => {});
    return this.kette;
  }

  /** Waits for the chain; a change still waiting for its timer is saved first. */
  warten() {
    if (this.zeitgeber !== null || this.offen > 0) return this.jetzt();
    return this.kette;
  }

  stoppen() {
    if (this.zeitgeber !== null) this.uhr.clearTimeout(this.zeitgeber);
    this.zeitgeber = null;
    this.gestoppt = true;
  }
}

/**
 * The working copy after a save that changed the kind to or from the
 * self-billed credit note ("gutschrift", issued by its buyer): the service
 * turned the parties round, so the edits still pending turn with them, the
 * seller's and buyer's records and the statuses under their keys. `vorher`
 * is the kind of the draft the save replaced, `gesendet` the kind it sent.
 */
export function parteienNachArtwechsel(vorher, gesendet, daten, felder) {
  if ((vorher === 'gutschrift') === (gesendet === 'gutschrift')) return;
  [daten.verkaeufer, daten.kaeufer] = [daten.kaeufer, daten.verkaeufer];
  for (const f of felder) {
    if (!f) continue;
    const alt = Object.entries(f);
    for (const [k] of alt) delete f[k];
    for (const [k, v] of alt) {
      const neu = k.startsWith('verkaeufer.') ? `kaeufer.${k.slice(11)}` : k.startsWith('kaeufer.') ? `verkaeufer.${k.slice(8)}` : k;
      f[neu] = v;
    }
  }
}

/**
 * The field statuses after a save answered while newer edits were pending:
 * the service's statuses `dienst`, over which the keys whose status in `jetzt`
 * differs from `gesendet` (what the save sent) are laid again; a key removed
 * since then stays removed.
 */
export function felderNachSpeichern(gesendet, jetzt, dienst) {
  const ergebnis = structuredClone(dienst ?? {});
  const schluessel = new Set([...Object.keys(gesendet ?? {}), ...Object.keys(jetzt ?? {})]);
  for (const k of schluessel) {
    const neu = jetzt?.[k];
    if (JSON.stringify(neu) === JSON.stringify(gesendet?.[k])) continue;
    if (neu === undefined) delete ergebnis[k];
    else ergebnis[k] = structuredClone(neu);
  }
  return ergebnis;
}

/** The message after a Deep Scan takeover. */
export function deepScanMeldung(ergebnis) {
  const sekunden = Math.round(Number(ergebnis?.sekunden) || 0);
  const unsicher = ergebnis?.unsicher?.length ?? 0;
  return (
    `Deep Scan abgeschlossen (${sekunden} s): Daten übernommen – die markierten Angaben bitte mit dem Original vergleichen` +
    (unsicher ? `, ${unsicher} davon meldet die KI als unsicher` : '') +
    '.'
  );
}

/**
 * The paths of the values in which `neu` differs from `alt` ("nummer",
 * "verkaeufer.name", "positionen.2.netto"), texts, numbers and flags alike;
 * a value missing on one side counts as empty.
 */
export function abweichendePfade(alt, neu) {
  const pfade = [];
  const gehen = (a, n, pfad) => {
    const objekt = (w) => w !== null && typeof w === 'object';
    if (objekt(a) || objekt(n)) {
      const schluessel = new Set([...Object.keys(objekt(a) ? a : {}), ...Object.keys(objekt(n) ? n : {})]);
      for (const k of schluessel) gehen(objekt(a) ? a[k] : undefined, objekt(n) ? n[k] : undefined, pfad ? `${pfad}.${k}` : k);
      return;
    }
    const text = (w) => (w === undefined || w === null ? '' : String(w));
    if (text(a) !== text(n)) pfade.push(pfad);
  };
  gehen(alt, neu, '');
  return pfade;
}

/** A typed text quoted in a finding: long ones cut after 40 characters. */
export function zitat(text) {
  const t = String(text ?? '');
  return t.length > 40 ? `${t.slice(0, 40)}…` : t;
}

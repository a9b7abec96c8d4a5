// Shared display logic: German labels of audit actions, detail keys and
// invoice field paths, and the display formats of amounts, times, dates and
// file sizes. Pure functions, no page access.

export const MINUS = '\u2212';
export const STRICH = '–';

/** Amounts in whole cents as German text with two decimals ("1.234,56", "−0,50"). */
export function betrag(cent) {
  if (cent === null || cent === undefined || cent === '' || !Number.isFinite(Number(cent))) return STRICH;
  const n = Math.trunc(Number(cent));
  const negativ = n < 0;
  const abs = Math.abs(n);
  const euro = Math.floor(abs / 100);
  const rest = String(abs % 100).padStart(2, '0');
  const ganz = String(euro).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return `${negativ ? MINUS : ''}${ganz},${rest}`;
}

/** The amount or "–" when it is unknown. */
export const betragOderStrich = betrag;

/** Amount and currency ("1.234,56 EUR"), "–" when the amount is unknown. */
export function betragMitWaehrung(cent, waehrung) {
  const b = betrag(cent);
  if (b === STRICH) return STRICH;
  return waehrung ? `${b} ${waehrung}` : b;
}

const zwei = (n) => String(n).padStart(2, '0');

/** RFC 3339 time → "DD.MM.YYYY, HH:MM" in local time; unreadable text stays as it is. */
export function zeitpunkt(text) {
  if (text === null || text === undefined || text === '') return STRICH;
  const s = String(text);
  if (!/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}/.test(s)) return s;
  const d = new Date(s);
  if (Number.isNaN(d.getTime())) return s;
  return `${zwei(d.getDate())}.${zwei(d.getMonth() + 1)}.${d.getFullYear()}, ${zwei(d.getHours())}:${zwei(d.getMinutes())}`;
}

/** The date part of `zeitpunkt` (its first ten characters). */
export function datum(text) {
  const z = zeitpunkt(text);
  return z === STRICH ? z : z.slice(0, 10);
}

/** A date "yyyy-mm-dd" as "dd.mm.yyyy"; anything else unchanged. */
export function datumAnzeige(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(text ?? ''));
  return m ? `${m[3]}.${m[2]}.${m[1]}` : String(text ?? '');
}

function eineStelle(x) {
  const r = Math.round(x * 10) / 10;
  return (Number.isInteger(r) ? String(r) : r.toFixed(1)).replace('.', ',');
}

/** File sizes: "n Byte" below 1024, else KB or MB (1024-based) with at most one decimal. */
export function dateigroesse(bytes) {
  const n = Number(bytes);
  if (!Number.isFinite(n) || n < 0) return STRICH;
  if (n < 1024) return `${Math.trunc(n)} Byte`;
  if (n < 1024 * 1024) return `${eineStelle(n / 1024)} KB`;
  return `${eineStelle(n / (1024 * 1024))} MB`;
}

// ------------------------------------------------------------ cases

export const RICHTUNGEN = {
  offen: 'Richtung offen',
  ausgang: 'Ausgangsrechnung',
  eingang: 'Eingangsrechnung',
};

export const DOKUMENTARTEN = {
  rechnung: 'Rechnung',
  korrektur: 'Rechnungskorrektur',
  storno: 'Stornorechnung',
  gutschrift: 'Gutschrift (Abrechnung durch den Leistungsempfänger)',
  anzahlung: 'Anzahlungsrechnung',
  schluss: 'Schlussrechnung',
};

/** The label of a document kind; a kind without a label is shown as it is. */
export function dokumentartText(art) {
  return Object.hasOwn(DOKUMENTARTEN, art) ? DOKUMENTARTEN[art] : String(art ?? '');
}

/** The status chip of a case: {art, text}. */
export function vorgangStatus(v) {
  if (v?.verworfen) return { art: 'neutral', text: 'Verworfen' };
  switch (v?.status) {
    case 'importiert':
      return { art: 'neutral', text: 'Importiert' };
    case 'entwurf':
      return { art: 'warn', text: 'Entwurf' };
    case 'freigegeben':
      return { art: 'info', text: 'Freigegeben' };
    case 'ausgegeben':
      return { art: 'ok', text: 'Ausgegeben' };
    default:
      return { art: 'neutral', text: String(v?.status ?? '') };
  }
}

// ------------------------------------------------------------ audit entries

export const OBJEKTE = {
  vorgang: 'Vorgang',
  archiv: 'Archivdatei',
  partner: 'Partner',
  system: 'System',
};

/** The chip kind of an entry's result. */
export function ergebnisArt(ergebnis) {
  if (ergebnis === 'ok') return 'ok';
  if (ergebnis === 'hinweis') return 'info';
  return 'fehler';
}

export const AKTIONEN = {
  partner_angelegt: 'Partner angelegt',
  partner_geaendert: 'Partner geändert',
  partner_zusammengefuehrt: 'Partner zusammengeführt',
  archiv_aufgenommen: 'Original archiviert',
  vorgang_angelegt: 'Vorgang angelegt',
  vorgang_verworfen: 'Vorgang verworfen',
  signaturzertifikat_erzeugt: 'Signaturzertifikat erzeugt',
  vorgang_wiederaufgenommen: 'Vorgang wieder aufgenommen',
  datei_geprueft: 'Datei geprüft (Bereich Prüfen)',
  pruefbericht_gespeichert: 'Prüfbericht gespeichert',
  reimport_erkannt: 'Erneuter Import erkannt',
  erkennung: 'Daten erkannt',
  erkennung_wiederholt: 'Daten neu erkannt',
  daten_geaendert: 'Rechnungsdaten geändert',
  angaben_bestaetigt: 'Angaben bestätigt',
  zuordnung: 'Richtung und Partner zugeordnet',
  einstellung_firma: 'Unternehmensdaten gespeichert',
  einstellung_import: 'Import-Einstellungen gespeichert',
  ordner_import: 'Import aus überwachtem Ordner',
  stammdaten_ergaenzt: 'Angaben aus Stammdaten ergänzt',
  vorlage_gelernt: 'Korrektur für Absender-Vorlage gelernt',
  vorlage_geaendert: 'Absender-Vorlage geändert',
  vorlage_geloescht: 'Absender-Vorlage gelöscht',
  freigegeben: 'Freigegeben',
  freigabe_aufgehoben: 'Freigabe aufgehoben',
  ausgegeben: 'E-Rechnung erzeugt',
  ausgabe_gespeichert: 'Datei gespeichert',
  einstellung_ausgabe: 'Ausgabe-Einstellungen gespeichert',
  einstellung_versand: 'E-Mail-Einstellungen gespeichert',
  validator_schluessel_gespeichert: 'Prüfdienst-Schlüssel gespeichert',
  validator_schluessel_entfernt: 'Prüfdienst-Schlüssel entfernt',
  validierung: 'Extern geprüft',
  webpruefung_vorbereitet: 'Webprüfung vorbereitet',
  versand_gestartet: 'E-Mail-Versand gestartet',
  versand_angenommen: 'E-Mail vom Server angenommen',
  versand_teilweise: 'E-Mail teilweise angenommen',
  versand_nicht_gesendet: 'E-Mail nicht gesendet',
  versand_unklar: 'E-Mail-Versand ungeklärt',
  versand_geklaert: 'E-Mail-Versand geklärt',
  duplikat_ausgestellt: 'Duplikat ausgestellt',
  uebergabe: 'Übergabe an den Kunden',
  neue_fassung: 'Neue Fassung',
  korrektur_verknuepft: 'Korrektur/Storno verknüpft',
  wiederaufnahme: 'Wiederaufnahme nach Programmende',
  sicherung_erstellt: 'Datensicherung erstellt',
  sicherung_wiederhergestellt: 'Datensicherung wiederhergestellt',
  export_erstellt: 'Datenexport erstellt',
  daten_zurueckgesetzt: 'Daten zurückgesetzt',
  zuruecksetzen_abgelehnt: 'Zurücksetzen abgelehnt',
  mandant_angelegt: 'Mandant angelegt',
  mandant_umbenannt: 'Mandant umbenannt',
  mandant_verlassen: 'Mandant gewechselt (verlassen)',
  mandant_geoeffnet: 'Mandant geöffnet',
  einwilligung_installationsmeldung: 'Installationsmeldung: Einwilligung geändert',
  einstellung_updatepruefung: 'Update-Prüfung ein-/ausgeschaltet',
  update_gestartet: 'Aktualisierung gestartet',
  update_uebersprungen: 'Aktualisierung übersprungen',
  update_fehler: 'Aktualisierung fehlgeschlagen',
  lokale_pruefung_fehler: 'Lokale Prüfung fehlgeschlagen',
  hinweis_grenzen_bestaetigt: 'Hinweis „Grenzen der Konvertierung“ zur Kenntnis genommen',
};

/** The label of an audit action; an action without a label is shown as it is. */
export function aktionText(aktion) {
  return Object.hasOwn(AKTIONEN, aktion) ? AKTIONEN[aktion] : String(aktion ?? '');
}

export const FELDNAMEN = {
  name: 'Name',
  istDebitor: 'Rolle Debitor',
  istKreditor: 'Rolle Kreditor',
  debitorNr: 'Debitorennummer',
  kreditorNr: 'Kreditorennummer',
  strasse: 'Straße',
  plz: 'PLZ',
  ort: 'Ort',
  land: 'Land',
  ansprechpartner: 'Ansprechpartner',
  email: 'E-Mail',
  telefon: 'Telefon',
  ustId: 'USt-IdNr.',
  steuernummer: 'Steuernummer',
  leitwegId: 'Leitweg-ID',
  notiz: 'Notiz',
  referenzen: 'Fremde Nummern',
  originalname: 'Datei',
  neuerName: 'Neuer Dateiname',
  sha256: 'SHA-256',
  groesse: 'Größe',
  archivId: 'Archiv-Nr.',
  herkunft: 'Herkunft',
  quelle: 'Quelle',
  regelversion: 'Regelversion',
  programmversion: 'Programmversion',
  seiten: 'Seiten',
  positionen: 'Positionen',
  pruefFehler: 'Prüffehler',
  pruefWarnungen: 'Warnungen',
  fehlend: 'Fehlend',
  xml: 'Eingebettete XML',
  xmlProfil: 'XML-Profil',
  felder: 'Bestätigt',
  richtung: 'Richtung',
  richtungVorher: 'Richtung vorher',
  partnerId: 'Partner-Nr. (intern)',
  partner: 'Partner',
  partnerVorher: 'Partner vorher',
  rolle: 'Rolle',
  nummer: 'Nummer',
  grund: 'Grund',
  ziel: 'Weitergeführt',
  quelleId: 'Zusammengeführt (intern)',
  zielId: 'Weitergeführt (intern)',
  quelleDebitorNr: 'Frühere Debitorennr.',
  quelleKreditorNr: 'Frühere Kreditorennr.',
  zielDebitorNr: 'Debitorennummer',
  zielKreditorNr: 'Kreditorennummer',
  ergaenzt: 'Ergänzt',
  vorgaenge: 'Vorgänge',
  ordner: 'Ordner',
  ordnerAktiv: 'Ordner aktiv',
  dateien: 'Dateien',
  importiert: 'Importiert',
  stand: 'Stand',
  ausgabeart: 'Ausgabe',
  bestaetigteWarnungen: 'Bestätigte Warnungen',
  entwurfVersion: 'Datenstand',
  ergaenzungen: 'Ergänzt',
  standard: 'Standardformat',
  freigabe: 'Freigabe',
  ausgabe: 'Ausgabe',
  datei: 'Datei',
  register: 'Register',
  erteilt: 'Erteilt',
  installation: 'Installationsnummer',
  an: 'Eingeschaltet',
  anlass: 'Anlass',
  verworfen: 'Verworfen am',
  inhaber: 'Inhaber',
  fingerabdruck: 'Fingerabdruck',
  gueltigBis: 'Gültig bis',
  signieren: 'Signieren',
  unterzeichner: 'Unterzeichner',
  codes: 'Fehlercodes',
  status: 'Ergebnis',
};

export const RECHNUNGSFELDER = {
  dokumentart: 'Belegart',
  nummer: 'Rechnungsnummer',
  datum: 'Rechnungsdatum',
  leistungsdatum: 'Leistungsdatum / Beginn',
  leistungBis: 'Leistungszeitraum bis',
  bezug: 'Bezug auf Rechnung',
  waehrung: 'Währung',
  kundennummer: 'Kundennummer',
  bestellnummer: 'Bestellnummer / Ihr Auftrag',
  leitwegId: 'Leitweg-ID',
  oeffentlich: 'Öffentlicher Auftraggeber',
  kaeuferreferenz: 'Käuferreferenz (ohne Leitweg-ID)',
  'verkaeufer.name': 'Verkäufer',
  'verkaeufer.anschrift': 'Anschrift des Verkäufers',
  'verkaeufer.ustIdNr': 'USt-IdNr. des Verkäufers',
  'verkaeufer.steuernummer': 'Steuernummer des Verkäufers',
  'verkaeufer.register': 'Registereintrag des Verkäufers',
  'verkaeufer.ansprechpartner': 'Ansprechpartner des Verkäufers',
  'verkaeufer.telefon': 'Telefon des Verkäufers',
  'verkaeufer.email': 'E-Mail des Verkäufers',
  'kaeufer.name': 'Käufer',
  'kaeufer.anschrift': 'Anschrift des Käufers',
  'kaeufer.ustIdNr': 'USt-IdNr. des Käufers',
  'kaeufer.steuernummer': 'Steuernummer des Käufers',
  'kaeufer.email': 'E-Mail des Käufers',
  positionen: 'Positionen',
  nachlaesse: 'Rabatte und Zuschläge',
  steuern: 'Steueraufschlüsselung',
  'summen.positionen': 'Summe der Positionen',
  'summen.nachlaesse': 'Summe Rabatte',
  'summen.netto': 'Nettobetrag',
  'summen.steuer': 'Umsatzsteuer gesamt',
  'summen.brutto': 'Bruttobetrag',
  'summen.gezahlt': 'Bereits gezahlt (Anzahlung)',
  'summen.zahlbetrag': 'Zahlbetrag',
  'zahlung.iban': 'IBAN',
  'zahlung.bic': 'BIC',
  'zahlung.faellig': 'Fällig am',
  'zahlung.skonto': 'Skonto',
  'zahlung.mandat': 'Mandatsreferenz (Lastschrift)',
  'zahlung.glaeubigerId': 'Gläubiger-ID (Lastschrift)',
  'zahlung.abbuchungskonto': 'Abzubuchendes Konto (IBAN des Kunden)',
  kurz: 'Kurzbeschreibung',
};

export const SPALTENNAMEN = {
  nr: 'Pos.',
  artikel: 'Artikel',
  beschreibung: 'Beschreibung',
  menge: 'Menge',
  einheit: 'Einheit',
  einzelpreis: 'Einzelpreis',
  rabattProzent: 'Rabatt %',
  steuersatz: 'USt %',
  kategorie: 'Kategorie',
  netto: 'Netto',
  satz: 'Satz %',
  basis: 'Basis',
  betrag: 'Betrag',
  befreiungsgrund: 'Befreiungsgrund',
  grund: 'Grund',
  prozent: '%',
  name: 'Name',
  zusatz: 'Zusatz',
  strasse: 'Straße',
  plz: 'PLZ',
  ort: 'Ort',
  land: 'Land',
  ustIdNr: 'USt-IdNr.',
  steuernummer: 'Steuernummer',
  email: 'E-Mail',
  telefon: 'Telefon',
  iban: 'IBAN',
  bic: 'BIC',
  faellig: 'Fällig',
  bedingungen: 'Bedingungen',
  register: 'Register',
  ansprechpartner: 'Ansprechpartner',
  mandat: 'Mandatsreferenz',
  glaeubigerId: 'Gläubiger-ID',
  abbuchungskonto: 'Abbuchungskonto',
  kontoinhaber: 'Kontoinhaber',
};

const ZEILEN = { positionen: 'Position', steuern: 'Steuerzeile', nachlaesse: 'Rabatt/Zuschlag' };
const PARTEIEN = { verkaeufer: 'Verkäufer', kaeufer: 'Käufer', zahlung: 'Zahlung', summen: 'Summe' };

const eigen = (tabelle, schluessel) => Object.hasOwn(tabelle, schluessel);

/** The readable name of a field path of the invoice record (rows counted from 1). */
export function pfadName(pfad) {
  const p = String(pfad ?? '');
  if (eigen(RECHNUNGSFELDER, p)) return RECHNUNGSFELDER[p];
  const teile = p.split('.');
  if (eigen(ZEILEN, teile[0]) && teile.length >= 2 && /^\d+$/.test(teile[1])) {
    const zeile = `${ZEILEN[teile[0]]} ${Number(teile[1]) + 1}`;
    if (teile.length < 3) return zeile;
    const rest = teile.slice(2).join('.');
    return `${zeile}: ${eigen(SPALTENNAMEN, rest) ? SPALTENNAMEN[rest] : rest}`;
  }
  if (eigen(PARTEIEN, teile[0]) && teile.length >= 2 && teile[1] !== '') {
    const rest = teile.slice(1).join('.');
    return `${PARTEIEN[teile[0]]}: ${eigen(SPALTENNAMEN, rest) ? SPALTENNAMEN[rest] : rest}`;
  }
  return p;
}

function listenEintrag(w) {
  const s = typeof w === 'string' ? w : wertText(w);
  if (eigen(FELDNAMEN, s)) return FELDNAMEN[s];
  if (eigen(RECHNUNGSFELDER, s)) return RECHNUNGSFELDER[s];
  return s;
}

/** A detail value as text: lists as labels, true "ja", false "nein", empty and 0 "–". */
export function wertText(w) {
  if (Array.isArray(w)) return w.length ? w.map(listenEintrag).join(', ') : STRICH;
  if (w === true) return 'ja';
  if (w === false) return 'nein';
  if (w === null || w === undefined || w === '' || w === 0) return STRICH;
  const text = typeof w === 'object' ? JSON.stringify(w) : String(w);
  return text.trim() || STRICH;
}

function feldName(schluessel) {
  return eigen(FELDNAMEN, schluessel) ? FELDNAMEN[schluessel] : pfadName(schluessel);
}

function aenderungsZeile(feld, aenderung) {
  let vorher = aenderung;
  let nachher;
  if (aenderung && typeof aenderung === 'object' && !Array.isArray(aenderung)) {
    vorher = aenderung.vorher;
    nachher = aenderung.nachher;
  } else if (Array.isArray(aenderung) && aenderung.length === 2) {
    [vorher, nachher] = aenderung;
  }
  return `${feldName(feld)}: ${wertText(vorher)} → ${wertText(nachher)}`;
}

/** The readable lines of an audit entry's details, one per key in order. */
export function detailZeilen(details) {
  if (!details || typeof details !== 'object' || Array.isArray(details)) return [];
  const zeilen = [];
  for (const [schluessel, wert] of Object.entries(details)) {
    if (schluessel === 'aenderungen' && wert && typeof wert === 'object' && !Array.isArray(wert)) {
      for (const [feld, aenderung] of Object.entries(wert)) zeilen.push(aenderungsZeile(feld, aenderung));
    } else if (schluessel === 'sha256') {
      zeilen.push(`SHA-256: ${String(wert ?? '').slice(0, 12)}…`);
    } else if (schluessel === 'groesse') {
      zeilen.push(`Größe: ${dateigroesse(wert)}`);
    } else {
      zeilen.push(`${eigen(FELDNAMEN, schluessel) ? FELDNAMEN[schluessel] : schluessel}: ${wertText(wert)}`);
    }
  }
  return zeilen;
}

// ------------------------------------------------------------ small helpers

/** "1 Datei" / "2 Dateien" and the like. */
export function anzahl(n, einzahl, mehrzahl) {
  return `${n} ${n === 1 ? einzahl : mehrzahl}`;
}

/** Sums of the known gross amounts per currency, in the order first met. */
export function bruttoJeWaehrung(vorgaenge) {
  const summen = new Map();
  for (const v of vorgaenge ?? []) {
    if (v?.brutto === null || v?.brutto === undefined || !Number.isFinite(Number(v.brutto))) continue;
    const w = v.waehrung ?? '';
    summen.set(w, (summen.get(w) ?? 0) + Number(v.brutto));
  }
  return [...summen].map(([waehrung, cent]) => ({ waehrung, cent }));
}

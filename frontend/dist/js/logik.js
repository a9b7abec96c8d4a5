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
  archiv_beiseitegelegt: 'Archivdatei ohne Eintrag beiseitegelegt',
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
  versand_nicht_gesendet: 'E-Mail nicht gesendet – zählt nicht als Übergabe',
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
  zuruecksetzen_rueckgaengig: 'Unterbrochenes Zurücksetzen rückgängig gemacht',
  ausgabe_kopie_offen: 'Kopie in den Ausgabeordner fehlt',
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
  deep_scan: 'Deep Scan ausgeführt',
  bericht_pdf: 'Prüfbericht als PDF gespeichert',
  pdfa_umwandeln: 'In PDF/A umgewandelt',
  neuigkeiten_gesehen: 'Neuigkeiten gelesen',
  smtp_passwort_gespeichert: 'E-Mail-Passwort gespeichert',
  smtp_passwort_entfernt: 'E-Mail-Passwort entfernt',
  smtp_verbindungstest: 'E-Mail-Verbindung getestet',
  smtp_testnachricht: 'Testnachricht gesendet',
  uebung_angelegt: 'Übungsfirma angelegt',
  uebung_gestartet: 'Übung begonnen',
  uebung_beendet: 'Übung beendet',
};

/**
 * The label of an audit action. A check names its way: one on this computer
 * is no external one. An action without a label is shown as it is.
 */
export function aktionText(aktion, details) {
  if (aktion === 'validierung') return details?.weg === 'lokal' ? 'Lokal geprüft' : 'Extern geprüft';
  // A handover by e-mail is noted when the message leaves; it counts only
  // while the server has not refused it.
  if (aktion === 'uebergabe' && details?.versand) return 'Übergabe per E-Mail vorgemerkt (zählt nur, wenn die E-Mail gesendet wird)';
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
  abgelehnt: 'Abgelehnt',
  absender: 'Absender',
  aenderungen: 'Änderungen',
  aktiv: 'Aktiv',
  aktualisiert: 'Aktualisiert',
  alt: 'Bisheriger Name',
  anlagen: 'Anlagen',
  anmeldung: 'Anmeldung am Server',
  art: 'Art',
  ausfertigung: 'Ausfertigung',
  benutzer: 'Benutzer',
  bereiche: 'Bereiche',
  bestaetigt: 'Bestätigt',
  betreff: 'Betreff',
  bezugNummer: 'Bezug auf Rechnung',
  bezugVorgang: 'Bezug auf Vorgang',
  bild: 'Bild',
  bisherigeDateien: 'Bisherige Dateien',
  browser: 'Browser',
  cc: 'Kopie an',
  darstellung: 'Darstellung',
  dateiname: 'Dateiname',
  dienst: 'Prüfdienst',
  eingabe: 'Eingabe',
  engine: 'Prüfprogramm',
  entfernt: 'Entfernt',
  entfernteAnhaenge: 'Nicht übernommene Anhänge',
  erstellt: 'Erstellt',
  fehler: 'Fehler',
  fehlerart: 'Fehlerart',
  firma: 'Firma',
  hinweis: 'Hinweis',
  httpStatus: 'HTTP-Status',
  installiert: 'Installiert',
  klaerung: 'Klärung',
  kopieAnMich: 'Kopie an mich',
  mandant: 'Mandant',
  messageId: 'Nachrichtenkennung',
  modell: 'Modell',
  nach: 'Nach',
  nachricht: 'Archivierte Nachricht',
  neu: 'Neuer Name',
  neueRegeln: 'Neue oder geänderte Regeln',
  phase: 'Abgebrochen bei',
  platzhalter: 'Platzhalter',
  port: 'Port',
  profil: 'Profil',
  regelEntfernt: 'Regel entfernt',
  regeln: 'Regeln',
  schritte: 'Schritte',
  sekunden: 'Dauer (Sekunden)',
  server: 'Server',
  serverAntwort: 'Antwort des Servers',
  simuliert: 'Nur simuliert (Übung)',
  stempel: 'Zeitstempel',
  stufen: 'Stufen',
  unsicher: 'Unsicher',
  validierung: 'Prüfung Nr.',
  verfuegbar: 'Verfügbar',
  versand: 'Versand Nr.',
  verschluesselung: 'Verschlüsselung',
  version: 'Version',
  von: 'Von',
  vorherOrdner: 'Bisheriger Ordner',
  vorlage: 'Vorlage',
  vorlageId: 'Vorlage Nr.',
  warnungen: 'Warnungen',
  weg: 'Prüfweg',
  wert: 'Wert',
  xmlUnveraendert: 'XML unverändert übernommen',
  zeichen: 'Zeichen',
  zeitpunkt: 'Zeitpunkt',
  zertifikatIgnorieren: 'Zertifikat nicht prüfen',
  zugferdProfil: 'ZUGFeRD-Profil',
  archivTempEntfernt: 'Unfertige Archivdateien entfernt',
  archivVerwaist: 'Archivdateien ohne Eintrag',
  archivBeiseite: 'Beiseitegelegte Archivdateien',
  ablage: 'Ablage im Archiv',
  beiseiteUebernommen: 'Beiseitegelegte Datei übernommen',
  wiederaufgenommen: 'Nach einer Unterbrechung übernommen',
  ausgabeTempEntfernt: 'Unfertige Ausgabedateien entfernt',
  versandUngeklaert: 'Ungeklärte E-Mail-Versände',
  belege: 'Belege',
  tabellen: 'Tabellen',
  abweichungen: 'Abweichungen',
  verfahren: 'Verfahren',
  kopie: 'Kopie',
  uebergabe: 'Übergabe an den Kunden vermerkt',
  ausgabeNachgeholt: 'Kopien in den Ausgabeordner nachgeholt',
  waehrung: 'Währung',
};

// Where one key means different things in different actions.
const DETAILNAMEN_JE_AKTION = [
  [/^(versand_|smtp_testnachricht)/, { an: 'Empfänger' }],
  [/^einstellung_versand$/, { an: 'Empfänger' }],
  [/^uebergabe$/, { weg: 'Übergabeweg' }],
  [/^sicherung_/, { datei: 'Sicherungsdatei' }],
];

// The output formats as the settings page names them.
export const STANDARDFORMATE = {
  zugferd: 'ZUGFeRD-PDF',
  xml: 'XRechnung (XML)',
  beide: 'Beides',
};

// Keys whose values are field paths of the invoice record (or their status keys).
const PFADLISTEN = new Set(['felder', 'fehlend']);

// Codes that the log keeps, as the screens name them.
const DETAILWERTE = {
  status: {
    angenommen: 'vom Server angenommen',
    teilweise: 'teilweise angenommen',
    nicht_gesendet: 'nicht gesendet',
    unklar: 'ungeklärt',
    laeuft: 'läuft',
    gueltig: 'gültig',
    ungueltig: 'ungültig',
    fehlgeschlagen: 'Prüfung fehlgeschlagen',
  },
  verschluesselung: { ssl: 'SSL/TLS', starttls: 'STARTTLS', none: 'unverschlüsselt' },
  rolle: { debitor: 'Debitor', kreditor: 'Kreditor' },
  phase: {
    verbindung: 'Verbindung',
    anmeldung: 'Anmeldung',
    absender: 'Absender',
    empfaenger: 'Empfänger',
    daten: 'Übertragung',
    bestaetigung: 'Bestätigung des Servers',
  },
  weg: { lokal: 'auf diesem Rechner', api: 'Prüfdienst im Internet' },
  richtung: () => RICHTUNGEN,
  richtungVorher: () => RICHTUNGEN,
  ausgabeart: () => AUSGABEARTEN,
  art: () => AUSGABEARTEN,
  zugferdProfil: () => ZUGFERD_PROFILE,
  profil: () => ZUGFERD_PROFILE,
  darstellung: () => DARSTELLUNGEN,
  quelle: () => QUELLEN,
  herkunft: () => ({ ...QUELLEN, import: 'Import' }),
  standard: () => STANDARDFORMATE,
  anlass: { reimport: 'Erneuter Import', manuell: 'Von Hand' },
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

/** A machine decimal ("1234.5", 1234.5) in German notation with at least `stellen` decimals; null when it is none. */
export function dezimalDeutsch(w, stellen = 0) {
  const s = typeof w === 'number' && Number.isFinite(w) ? String(w) : typeof w === 'string' ? w.trim() : '';
  const m = /^(-?)(\d+)(?:\.(\d+))?$/.exec(s);
  if (!m) return null;
  const ganz = m[2].replace(/^0+(?=\d)/, '').replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  let nachkomma = (m[3] ?? '').replace(/0+$/, '');
  if (nachkomma.length < stellen) nachkomma = nachkomma.padEnd(stellen, '0');
  return `${m[1] ? MINUS : ''}${ganz}${nachkomma ? `,${nachkomma}` : ''}`;
}

const ISO_ZEIT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:\d{2})$/;
const ISO_DATUM = /^\d{4}-\d{2}-\d{2}$/;

/**
 * A detail value as text: lists as labels, true "ja", false "nein", empty and
 * 0 "–", times and dates in German form, decimals with a comma.
 */
export function wertText(w) {
  if (Array.isArray(w)) return w.length ? w.map(listenEintrag).join(', ') : STRICH;
  if (w === true) return 'ja';
  if (w === false) return 'nein';
  if (w === null || w === undefined || w === '' || w === 0) return STRICH;
  if (typeof w === 'number') return Number.isInteger(w) ? String(w) : (dezimalDeutsch(w) ?? String(w));
  if (typeof w === 'string') {
    const t = w.trim();
    if (ISO_ZEIT.test(t)) return zeitpunkt(t);
    if (ISO_DATUM.test(t)) return datumAnzeige(t);
  }
  const text = typeof w === 'object' ? JSON.stringify(w) : String(w);
  return text.trim() || STRICH;
}

// What kind of value an invoice field holds, by the last part of its path.
const BETRAGSTEILE = new Set(['einzelpreis', 'netto', 'basis', 'betrag']);
const PROZENTTEILE = new Set(['satz', 'steuersatz', 'rabattProzent', 'prozent']);

function feldart(pfad) {
  const teile = String(pfad ?? '').split('.');
  const letzter = teile[teile.length - 1];
  if (teile[0] === 'summen' && teile.length === 2) return 'betrag';
  if (teile.length >= 3 && /^\d+$/.test(teile[1])) {
    if (BETRAGSTEILE.has(letzter)) return 'betrag';
    if (PROZENTTEILE.has(letzter)) return 'prozent';
    if (letzter === 'menge') return 'zahl';
  }
  if (PROZENTTEILE.has(letzter) && teile.length >= 2) return 'prozent';
  return '';
}

const WAEHRUNGSZEICHEN = { EUR: '€' };

/** The value of an invoice field as its kind is read: amounts "1.234,50 €", rates "19 %", dates "15.12.2026". */
export function feldwertText(pfad, w, waehrung = '') {
  const art = feldart(pfad);
  if (art && w !== '' && w !== null && w !== undefined) {
    const zahl = dezimalDeutsch(w, art === 'betrag' ? 2 : 0);
    if (zahl !== null) {
      if (art === 'prozent') return `${zahl} %`;
      if (art === 'betrag' && waehrung) return `${zahl} ${WAEHRUNGSZEICHEN[waehrung] ?? waehrung}`;
      return zahl;
    }
  }
  if (w === 0 || w === '0') return '0';
  return wertText(w);
}

function feldName(schluessel) {
  return eigen(FELDNAMEN, schluessel) ? FELDNAMEN[schluessel] : pfadName(schluessel);
}

/** The label of a detail key: per action where it differs, else the table's, else a field path's name. */
export function detailName(schluessel, aktion = '') {
  for (const [muster, namen] of DETAILNAMEN_JE_AKTION) {
    if (muster.test(aktion) && eigen(namen, schluessel)) return namen[schluessel];
  }
  return feldName(schluessel);
}

/** Whether a detail key has a label of its own (a field path of the invoice counts). */
export function detailBenannt(schluessel) {
  return eigen(FELDNAMEN, schluessel) || pfadName(schluessel) !== schluessel;
}

// A detail value in words: codes by their labels, records as their labelled parts.
function detailWert(schluessel, w) {
  const tabelle = typeof DETAILWERTE[schluessel] === 'function' ? DETAILWERTE[schluessel]() : DETAILWERTE[schluessel];
  if (tabelle && typeof w === 'string' && eigen(tabelle, w)) return tabelle[w];
  if (PFADLISTEN.has(schluessel) && Array.isArray(w)) return w.length ? w.map((p) => (pfadName(String(p)) !== String(p) ? pfadName(String(p)) : listenEintrag(p))).join(', ') : STRICH;
  if (schluessel === 'uebergabe' && Number.isInteger(w)) return `Nr. ${w}`;
  if (schluessel === 'groesse' && typeof w === 'number') return dateigroesse(w);
  if (schluessel === 'sha256' && typeof w === 'string' && w.length > 12) return `${w.slice(0, 12)}…`;
  if (w && typeof w === 'object' && !Array.isArray(w)) return objektText(w);
  if (Array.isArray(w) && w.some((x) => x && typeof x === 'object')) {
    return w.map((x) => (x && typeof x === 'object' ? objektText(x) : wertText(x))).join('; ') || STRICH;
  }
  return wertText(w);
}

// A record of the log as words: a file by its name and kind, else its labelled parts.
function objektText(o) {
  if (typeof o.dateiname === 'string') {
    const art = [o.art && detailWert('art', o.art), o.profil && detailWert('profil', o.profil)].filter(Boolean);
    return art.length ? `${o.dateiname} (${art.join(', ')})` : o.dateiname;
  }
  if ('wert' in o) return o.quelle ? `${wertText(o.wert)} (${detailWert('quelle', o.quelle)})` : wertText(o.wert);
  const teile = Object.entries(o).map(([k, v]) => `${detailName(k)}: ${detailWert(k, v)}`);
  return teile.length ? teile.join(', ') : STRICH;
}

function aenderungsZeile(feld, aenderung, waehrung) {
  let vorher = aenderung;
  let nachher;
  if (aenderung && typeof aenderung === 'object' && !Array.isArray(aenderung)) {
    vorher = aenderung.vorher;
    nachher = aenderung.nachher;
  } else if (Array.isArray(aenderung) && aenderung.length === 2) {
    [vorher, nachher] = aenderung;
  }
  return `${feldName(feld)}: ${feldwertText(feld, vorher, waehrung)} → ${feldwertText(feld, nachher, waehrung)}`;
}

/**
 * The readable lines of an audit entry's details, one per key in order (one
 * per file or per completed field where the key holds several); keys and codes
 * by their labels, `aktion` choosing where a key means something else there.
 */
export function detailZeilen(details, aktion = '') {
  if (!details || typeof details !== 'object' || Array.isArray(details)) return [];
  const zeilen = [];
  for (const [schluessel, wert] of Object.entries(details)) {
    if (schluessel === 'waehrung' && details.aenderungen) continue; // the unit of the amounts below
    if (schluessel === 'aenderungen' && wert && typeof wert === 'object' && !Array.isArray(wert)) {
      const waehrung = typeof details.waehrung === 'string' ? details.waehrung : '';
      for (const [feld, aenderung] of Object.entries(wert)) zeilen.push(aenderungsZeile(feld, aenderung, waehrung));
    } else if (schluessel === 'sha256') {
      zeilen.push(`SHA-256: ${String(wert ?? '').slice(0, 12)}…`);
    } else if (schluessel === 'groesse') {
      zeilen.push(`Größe: ${dateigroesse(wert)}`);
    } else if (schluessel === 'ergaenzungen' && wert && typeof wert === 'object' && !Array.isArray(wert)) {
      for (const [feld, e] of Object.entries(wert)) zeilen.push(`Ergänzt: ${pfadName(feld)}: ${detailWert(feld, e)}`);
    } else if (schluessel === 'dateien' && Array.isArray(wert) && wert.some((x) => x && typeof x === 'object')) {
      for (const d of wert) zeilen.push(`Datei: ${detailWert('datei', d)}`);
    } else {
      zeilen.push(`${detailName(schluessel, aktion)}: ${detailWert(schluessel, wert)}`);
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

// ------------------------------------------------------------ more labels

export const STEUERKATEGORIEN = {
  S: 'Normalsatz (S)',
  Z: 'Nullsatz (Z)',
  E: 'Steuerbefreit (E)',
  AE: 'Steuerschuldnerschaft des Leistungsempfängers (AE)',
  K: 'Innergemeinschaftliche Lieferung (K)',
  G: 'Ausfuhr außerhalb der EU (G)',
  O: 'Nicht steuerbar (O)',
  L: 'Kanarische Inseln (L)',
  M: 'Ceuta und Melilla (M)',
};

// Sources of recognition runs and of field values.
export const QUELLEN = {
  xml: 'Eingebettete E-Rechnung',
  text: 'Text der PDF',
  ocr: 'Texterkennung (Scan)',
  gemischt: 'Text und Texterkennung',
  keine: 'Kein lesbarer Inhalt',
  berechnet: 'Berechnet',
  vorlage: 'Absender-Vorlage',
  manuell: 'Von Hand erfasst',
  stammdaten: 'Stammdaten',
  deepscan: 'Deep Scan',
};

export const AUSGABEARTEN = {
  zugferd: 'ZUGFeRD-PDF (PDF/A-3 mit XML)',
  xml: 'XML (XRechnung)',
  beide: 'ZUGFeRD-PDF und XML',
  kopie: 'Verarbeitungskopie (XML)',
  original_xml: 'Eingebettete XML des Originals',
};

export const ZUGFERD_PROFILE = {
  xrechnung: 'XRECHNUNG',
  en16931: 'EN 16931 (Comfort)',
};

export const DARSTELLUNGEN = {
  original: 'Original als PDF/A-3',
  seitenbild: 'Aus Seitenbildern neu aufgebaut',
};

export const REFERENZARTEN = {
  unsere_kundennr: 'Unsere Kundennummer beim Partner',
  unsere_lieferantennr: 'Unsere Lieferantennummer beim Partner',
  sonstige: 'Sonstige Nummer',
};

/** The empty partner of a new entry: a debitor in Germany, nothing else set. */
export function leererPartner() {
  return {
    name: '',
    istDebitor: true,
    istKreditor: false,
    debitorNr: 0,
    kreditorNr: 0,
    strasse: '',
    plz: '',
    ort: '',
    land: 'DE',
    ansprechpartner: '',
    email: '',
    telefon: '',
    ustId: '',
    wIdNr: '',
    steuernummer: '',
    leitwegId: '',
    notiz: '',
    referenzen: [],
  };
}

// ------------------------------------------------------------ field statuses

const ADRESSTEILE = new Set(['strasse', 'plz', 'ort', 'land', 'zusatz']);

/**
 * The key of the field status a data path is judged by: rows of positions and
 * tax lines by their row, every allowance by "nachlaesse", a party's address
 * parts by its address, the cash-discount parts by "zahlung.skonto". The case
 * service keys its statuses the same way.
 */
export function statusSchluessel(pfad) {
  const p = String(pfad ?? '');
  const teile = p.split('.');
  if (teile.length === 1) return p;
  if (teile[0] === 'positionen' || teile[0] === 'steuern') return `${teile[0]}.${teile[1]}`;
  if (teile[0] === 'nachlaesse') return 'nachlaesse';
  if (teile.length === 2 && (teile[0] === 'verkaeufer' || teile[0] === 'kaeufer') && ADRESSTEILE.has(teile[1])) {
    return `${teile[0]}.anschrift`;
  }
  if (teile[0] === 'zahlung' && teile[1] === 'skonto') return 'zahlung.skonto';
  return p;
}

const KRITISCH = new Set(['nummer', 'datum', 'summen.netto', 'summen.steuer', 'summen.brutto', 'summen.zahlbetrag', 'zahlung.iban']);

/** Whether a status key names a value that must be confirmed before release. */
export function istKritisch(schluessel) {
  const k = String(schluessel ?? '');
  return KRITISCH.has(k) || (k.startsWith('steuern.') && k.length > 'steuern.'.length);
}

const kritisch = (schluessel, st) => st?.kritisch === true || istKritisch(schluessel);

/** The chip of a field status: {art, text}. */
export function gueteAnzeige(st) {
  if (!st) return { art: 'fehlt', text: 'Fehlt' };
  if (st.bestaetigt) return { art: 'ok', text: st.quelle === 'manuell' ? 'Erfasst' : 'Bestätigt' };
  if (st.quelle === 'vorlage') return { art: 'info', text: 'Aus Vorlage' };
  switch (st.guete) {
    case 'sicher':
      return { art: 'ok', text: 'Sicher' };
    case 'wahrscheinlich':
      return { art: 'info', text: 'Wahrscheinlich' };
    case 'unsicher':
      return { art: 'warn', text: 'Unsicher' };
    default:
      return { art: 'fehlt', text: 'Fehlt' };
  }
}

const REIHENFOLGE = new Map(Object.keys(RECHNUNGSFELDER).map((k, i) => [k, i]));

// Rank in the guided check: the key's place, or that of the key without its
// row number ("positionen.2" → "positionen"); unknown keys after all known.
function rang(schluessel) {
  if (REIHENFOLGE.has(schluessel)) return [REIHENFOLGE.get(schluessel), -1];
  const m = /^(.*)\.(\d+)$/.exec(schluessel);
  if (m && REIHENFOLGE.has(m[1])) return [REIHENFOLGE.get(m[1]), Number(m[2])];
  return [REIHENFOLGE.size, m ? Number(m[2]) : -1];
}

/**
 * The open items of the guided check, in its order: {schluessel, grund, hinweis}.
 * Unconfirmed statuses "fehlt" or "unsicher" (grund: the quality), unconfirmed
 * critical ones that are not "sicher" ("bestaetigen"), and the status keys of
 * every error finding ("fehler"), confirmed or not. Skipped keys come last, in
 * the order they were skipped.
 */
export function offenePunkte(felder, befunde, uebersprungen) {
  const punkte = new Map();
  for (const [schluessel, st] of Object.entries(felder ?? {})) {
    if (!st || st.bestaetigt) continue;
    if (st.guete === 'fehlt' || st.guete === 'unsicher') {
      punkte.set(schluessel, { schluessel, grund: st.guete, hinweis: st.hinweis ?? '' });
    } else if (kritisch(schluessel, st) && st.guete !== 'sicher') {
      punkte.set(schluessel, { schluessel, grund: 'bestaetigen', hinweis: st.hinweis ?? '' });
    }
  }
  for (const b of befunde ?? []) {
    if (b?.stufe !== 'fehler') continue;
    for (const pfad of b.felder ?? []) {
      const schluessel = statusSchluessel(pfad);
      const alt = punkte.get(schluessel);
      punkte.set(schluessel, { schluessel, grund: 'fehler', hinweis: alt?.hinweis || b.text || '' });
    }
  }
  const spaeter = [...(uebersprungen ?? [])];
  const spaeterRang = new Map(spaeter.map((k, i) => [k, i]));
  const vorn = [];
  const hinten = [];
  for (const p of punkte.values()) (spaeterRang.has(p.schluessel) ? hinten : vorn).push(p);
  vorn.sort((a, b) => {
    const [ra, za] = rang(a.schluessel);
    const [rb, zb] = rang(b.schluessel);
    return ra - rb || za - zb;
  });
  hinten.sort((a, b) => spaeterRang.get(a.schluessel) - spaeterRang.get(b.schluessel));
  return [...vorn, ...hinten];
}

// Columns of the tables: required (an empty cell is "pflicht") and to check
// (an empty cell is "pruefen" unless the row was confirmed).
const TABELLEN = {
  positionen: { pflicht: ['beschreibung', 'netto'], pruefen: ['menge', 'einheit', 'einzelpreis', 'steuersatz'] },
  steuern: { pflicht: ['kategorie', 'basis'], pruefen: ['satz', 'betrag'] },
  nachlaesse: { pflicht: ['betrag'], pruefen: ['grund', 'kategorie'] },
};

const leer = (w) => w === undefined || w === null || String(w).trim() === '';

/**
 * The marks of the form: path, table cell ("positionen.0.netto"), row or
 * status key → "pflicht" or "pruefen"; "pflicht" always wins.
 */
export function markierungen(daten, felder, befunde) {
  const marken = {};
  const setzen = (k, art) => {
    if (marken[k] !== 'pflicht') marken[k] = art;
  };
  for (const b of befunde ?? []) {
    const art = b?.stufe === 'fehler' ? 'pflicht' : b?.stufe === 'warnung' ? 'pruefen' : null;
    if (!art) continue;
    for (const pfad of b.felder ?? []) {
      setzen(pfad, art);
      setzen(statusSchluessel(pfad), art);
    }
  }
  for (const [schluessel, st] of Object.entries(felder ?? {})) {
    if (!st || st.bestaetigt) continue;
    if (st.guete === 'fehlt' || st.guete === 'unsicher') setzen(schluessel, kritisch(schluessel, st) ? 'pflicht' : 'pruefen');
    else if (st.guete === 'wahrscheinlich' && kritisch(schluessel, st)) setzen(schluessel, 'pruefen');
  }
  for (const [tabelle, spalten] of Object.entries(TABELLEN)) {
    const zeilen = Array.isArray(daten?.[tabelle]) ? daten[tabelle] : [];
    zeilen.forEach((zeile, i) => {
      const reihe = `${tabelle}.${i}`;
      const bestaetigt = felder?.[tabelle === 'nachlaesse' ? 'nachlaesse' : reihe]?.bestaetigt === true;
      for (const s of spalten.pflicht) {
        if (leer(zeile?.[s])) {
          setzen(`${reihe}.${s}`, 'pflicht');
          setzen(reihe, 'pflicht');
        }
      }
      if (bestaetigt) return;
      for (const s of spalten.pruefen) {
        if (leer(zeile?.[s])) {
          setzen(`${reihe}.${s}`, 'pruefen');
          setzen(reihe, 'pruefen');
        }
      }
    });
  }
  return marken;
}


/**
 * What a customer lacks for an e-invoice: {feld, art, text} per blank field.
 * The e-mail address is required for XRechnung without Leitweg-ID (the
 * electronic address needs it), else recommended; with a Leitweg-ID the
 * routing carries the invoice.
 */
export function kundenPflicht(kunde, { xrechnung = false, leitweg = false } = {}) {
  const k = kunde ?? {};
  const fehlt = [];
  for (const [feld, text] of [
    ['name', 'Name'],
    ['strasse', 'Straße und Hausnummer'],
    ['plz', 'PLZ'],
    ['ort', 'Ort'],
    ['land', 'Land (z. B. DE)'],
  ]) {
    if (leer(k[feld])) fehlt.push({ feld, art: 'pflicht', text });
  }
  if (leer(k.email) && !leitweg) {
    fehlt.push(
      xrechnung
        ? { feld: 'email', art: 'pflicht', text: 'E-Mail-Adresse (für XRechnung Pflicht)' }
        : { feld: 'email', art: 'pruefen', text: 'E-Mail-Adresse (empfohlen)' },
    );
  }
  return fehlt;
}

/**
 * The state of the release check with the warnings the user ticked: the
 * errors, the first warning of each code, the open and missing items, the
 * warnings still unconfirmed and whether release is possible.
 */
export function freigabeStand(pruefung, bestaetigt) {
  const befunde = pruefung?.befunde ?? [];
  const fehler = befunde.filter((b) => b?.stufe === 'fehler');
  const codes = new Set();
  const warnungen = [];
  for (const b of befunde) {
    if (b?.stufe !== 'warnung' || codes.has(b.code)) continue;
    codes.add(b.code);
    warnungen.push(b);
  }
  const ja = new Set(bestaetigt ?? []);
  const unbestaetigt = warnungen.filter((w) => !ja.has(w.code));
  return {
    fehler,
    warnungen,
    offen: pruefung?.offen ?? [],
    fehlt: pruefung?.fehlt ?? [],
    unbestaetigt,
    kann: pruefung?.kann === true && unbestaetigt.length === 0,
  };
}

// ------------------------------------------------------------ numbers and dates

const ZAHL_FEHLER = 'Bitte eine Zahl eingeben, z. B. 1.234,56.';

/**
 * A canonical decimal ("-1234.5") in German form ("−1.234,50") with at least
 * `stellen` decimals; anything that is no canonical decimal stays as it is.
 */
export function zahlAnzeige(text, stellen = 0) {
  const s = String(text ?? '');
  const m = /^(-?)(\d+)(?:\.(\d+))?$/.exec(s);
  if (!m) return s;
  const ganz = m[2].replace(/^0+(?=\d)/, '').replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  const bruch = (m[3] ?? '').padEnd(stellen, '0');
  const null_ = /^0*$/.test(m[2]) && /^0*$/.test(m[3] ?? '');
  return `${m[1] && !null_ ? MINUS : ''}${ganz}${bruch ? `,${bruch}` : ''}`;
}

/**
 * Input of a number, German ("1.234,56") or dotted ("1234.56"), into a
 * canonical decimal; blank gives "". Without a comma a single dot is the
 * decimal point, several dots group thousands.
 */
export function zahlEingabe(text) {
  let s = String(text ?? '').replace(/[\s\u00a0\u202f]/g, '');
  if (s === '') return '';
  let minus = false;
  if (/^[-\u2212+]/.test(s)) {
    minus = s[0] !== '+';
    s = s.slice(1);
  }
  let ganz;
  let bruch = '';
  if (s.includes(',')) {
    const m = /^(\d{1,3}(?:\.\d{3})+|\d+)?,(\d+)$/.exec(s) ?? /^(\d{1,3}(?:\.\d{3})+|\d+),?$/.exec(s);
    if (!m) throw new Error(ZAHL_FEHLER);
    ganz = (m[1] ?? '0').replaceAll('.', '');
    bruch = m[2] ?? '';
  } else if (/^\d{1,3}(\.\d{3}){2,}$/.test(s)) {
    ganz = s.replaceAll('.', '');
  } else {
    const m = /^(\d*)(?:\.(\d+))?$/.exec(s);
    if (!m || (m[1] === '' && m[2] === undefined)) throw new Error(ZAHL_FEHLER);
    ganz = m[1] || '0';
    bruch = m[2] ?? '';
  }
  ganz = ganz.replace(/^0+(?=\d)/, '');
  bruch = bruch.replace(/0+$/, '');
  const null_ = ganz === '0' && bruch === '';
  return `${minus && !null_ ? '-' : ''}${ganz}${bruch ? `.${bruch}` : ''}`;
}

const DATUM_FORMAT = 'Bitte das Datum als TT.MM.JJJJ eingeben.';

/**
 * Input of a date ("d.m.yy", "d.m.yyyy" or "yyyy-m-d") as "yyyy-mm-dd"; blank
 * gives "". Two-digit years are of this century.
 */
export function datumEingabe(text) {
  const s = String(text ?? '').trim();
  if (s === '') return '';
  let j;
  let m;
  let t;
  let r = /^(\d{1,2})\.(\d{1,2})\.(\d{2}|\d{4})$/.exec(s);
  if (r) {
    [t, m, j] = [Number(r[1]), Number(r[2]), r[3].length === 2 ? 2000 + Number(r[3]) : Number(r[3])];
  } else if ((r = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(s))) {
    [j, m, t] = [Number(r[1]), Number(r[2]), Number(r[3])];
  } else {
    throw new Error(DATUM_FORMAT);
  }
  const d = new Date(Date.UTC(j, m - 1, t));
  if (j < 1 || m < 1 || m > 12 || t < 1 || d.getUTCMonth() !== m - 1 || d.getUTCDate() !== t) {
    throw new Error('Dieses Datum gibt es nicht.');
  }
  return `${String(j).padStart(4, '0')}-${zwei(m)}-${zwei(t)}`;
}

// ------------------------------------------------------------ dotted paths

const teileVon = (pfad) => String(pfad ?? '').split('.').filter((t) => t !== '');

/** The value at a dotted path ("positionen.0.netto"); undefined when absent. */
export function wertLesen(objekt, pfad) {
  let w = objekt;
  for (const t of teileVon(pfad)) {
    if (w === null || typeof w !== 'object' || !Object.hasOwn(w, t)) return undefined;
    w = w[t];
  }
  return w;
}

/** Sets the value at a dotted path; missing objects (lists before a row number) are created. */
export function wertSetzen(objekt, pfad, wert) {
  const teile = teileVon(pfad);
  if (!teile.length || objekt === null || typeof objekt !== 'object') return objekt;
  // Paths come from the program's own forms; these keys would reach the prototype.
  if (teile.some((t) => t === '__proto__' || t === 'constructor' || t === 'prototype')) return objekt;
  let w = objekt;
  teile.slice(0, -1).forEach((t, i) => {
    if (w[t] === null || typeof w[t] !== 'object') w[t] = /^\d+$/.test(teile[i + 1]) ? [] : {};
    w = w[t];
  });
  w[teile.at(-1)] = wert;
  return objekt;
}

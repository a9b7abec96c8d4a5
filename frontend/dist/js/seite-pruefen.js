// The check page: any e-invoice file checked on this machine, nothing stored;
// the report view is shared with the checks of a case. Every text of a report
// is set as a text node (el), never as markup.
import { ereignis, rufe } from './api.js';
import { OHNE_DIALOG_PRUEFEN, OHNE_DIALOG_SPEICHERN, dialogKnopf, ohneDateidialoge } from './dateidialoge.js';
import { banner, el, ersetzen, status, symbol } from './dom.js';
import { meldung } from './meldung.js';
import { hilfeKnopf } from './seite-hilfe.js';
import { berichtTitel, betragText, berichtDokument, berichtDrucken, groesseText, regelstandText, teilErgebnisse, zugferdVersion } from './bericht-druck.js';
import { siegel } from './siegel.js';

const KOPF = {
  ok: ['ok', 'Gültig'],
  fehler: ['fehler', 'Nicht gültig'],
  warn: ['warn', 'Prüfung fehlgeschlagen'],
};
const KATEGORIE = {
  format: ['Formatfehler', 'BMF-Schreiben 15.10.2025, Rz. 6a'],
  geschaeftsregel: ['Geschäftsregel', 'BMF-Schreiben 15.10.2025, Rz. 6b'],
  pdf: ['PDF-Container', 'ZUGFeRD: PDF/A-3'],
  hinweis: ['Hinweis', null],
};
const UMWANDELN_TIPP =
  'Erzeugt eine PDF/A-3-konforme Kopie: nicht eingebettete Standardschriften (Arial, Times, Courier) werden durch maßgleiche freie Schriften ersetzt und eingebettet, LZW-Komprimierung ersetzt, Metadaten neu geschrieben. Rechnungsdaten (XML) und Aussehen bleiben unverändert; das Original wird nicht verändert.';

let programmName = null;
async function programm() {
  if (programmName !== null) return programmName;
  try {
    const s = await rufe('Status');
    programmName = `Zelto ${s?.version ?? ''}`.trim();
  } catch {
    programmName = 'Zelto';
  }
  return programmName;
}

/** Whether the conversion to PDF/A-3 helps: a PDF whose PDF/A check failed. */
export function umwandelnAngeboten(b) {
  return b?.formate?.pdfaErfuellt === false && /\.pdf$/i.test(String(b?.datei ?? ''));
}

function werte(paare) {
  const zeilen = paare.filter(([, w]) => w !== '' && w !== undefined && w !== null);
  if (!zeilen.length) return null;
  return el('dl', { class: 'werte' }, zeilen.map(([k, w]) => [el('dt', {}, k), el('dd', {}, w)]));
}

function erklaerungBlock(e, betrifft = []) {
  if (!e || !(e.titel || e.warum || e.folge || e.loesung)) return null;
  return el('div', { class: 'erklaerung' },
    el('div', { class: 'klein' }, 'Einordnung'),
    e.titel ? el('strong', {}, e.titel) : null,
    e.warum ? el('p', {}, 'Warum ist das ein Fehler? ', e.warum) : null,
    e.folge ? el('p', {}, 'Folge: ', e.folge) : null,
    e.loesung ? el('p', {}, 'So beheben: ', e.loesung) : null,
    e.wer ? el('p', {}, 'Zuständig: ', e.wer) : null,
    betrifft.length ? el('p', {}, 'Betrifft: ', betrifft.join(', ')) : null,
    e.rechtsgrundlage?.length ? el('details', {}, el('summary', {}, 'Rechtsgrundlage / Regelwerk'), el('p', {}, e.rechtsgrundlage.join(' · '))) : null,
  );
}

function fundstelleBlock(f) {
  if (!f) return null;
  const stelle = [f.datei, f.zeile ? `Zeile ${f.zeile}${f.spalte ? `, Spalte ${f.spalte}` : ''}` : ''].filter(Boolean).join(' · ');
  return el('div', { class: 'fundstelle' },
    el('div', { class: 'klein' }, 'Wo genau'),
    el('p', {}, f.pfad ?? '', f.bt ? [' ', el('span', { class: 'chip' }, f.bt)] : null),
    werte([['Stelle', stelle], ['Element', f.element ?? ''], ['Gefundener Wert', f.wert === undefined ? '' : f.wert === '' ? '(leer)' : f.wert]]),
    f.ausschnitt?.length
      ? el('pre', { class: 'ausschnitt' }, f.ausschnitt.map((z) => el('span', { class: `zeile${z.treffer ? ' treffer' : ''}` }, el('span', { class: 'nr' }, String(z.nr)), z.text, '\n')))
      : null,
  );
}

function punktKarte(p, art) {
  const e = p.erklaerung ?? {};
  const kat = KATEGORIE[e.kategorie];
  return el('div', { class: `karte punkt punkt--${art}` },
    el('div', { class: 'chips' },
      el('span', { class: 'chip mono' }, p.code ?? ''),
      p.anzahl > 1 ? el('span', { class: 'chip' }, `${p.anzahl}×`) : null,
      el('span', { class: 'chip' }, p.bereich === 'pdf' ? 'PDF' : 'XML'),
      kat ? el('span', { class: 'chip', title: kat[1] }, kat[0]) : null,
      e.pflichtangabe ? el('span', { class: 'chip chip--fehler', title: e.pflichtangabe }, 'Pflichtangabe betroffen') : null,
      p.regelwerk ? el('span', { class: 'klein' }, 'Regelwerk: ', p.regelwerk) : null,
    ),
    // The German explanation is the card's text; the checker's own wording
    // (mostly English) stays available under "Details".
    el('p', {}, e.titel || p.text || ''),
    e.titel && p.text ? el('details', { class: 'originaltext' }, el('summary', {}, 'Details'),
      el('p', { class: 'klein' }, 'Originaltext des Prüfprogramms: ', p.text)) : null,
    p.fundstelle ? fundstelleBlock(p.fundstelle) : p.ort ? el('details', {}, el('summary', {}, 'Fundstelle'), el('code', {}, p.ort)) : null,
    p.erwartet ? el('p', {}, 'Erwartet: ', p.erwartet) : null,
    p.vorschlag?.length ? el('p', {}, 'Richtig wäre z. B.: ', p.vorschlag.join(' oder ')) : null,
    e.pflichtangabe ? el('p', { class: 'klein' }, 'Umsatzsteuerliche Pflichtangabe: ', e.pflichtangabe) : null,
    erklaerungBlock(e.titel && p.text ? { ...e, titel: '' } : e, p.betrifft ?? []),
  );
}

function regelKarte(r) {
  const e = r.erklaerung ?? {};
  return el('details', { class: 'karte punkt' },
    el('summary', {}, el('code', {}, r.klausel ?? ''), ' ', `${r.anzahl ?? 0}×`, ' ', e.titel || r.text || '',
      r.folgefehler ? [' ', el('span', { class: 'chip' }, 'Folgefehler')] : null),
    r.folgefehler ? el('p', {}, r.folgefehler) : null,
    el('p', { class: 'klein' }, `${r.norm ?? ''}, Abschnitt ${r.klausel ?? ''}${r.test ? ` (Test ${r.test})` : ''}: ${r.text ?? ''}`),
    r.beispiele?.length ? el('ul', {}, r.beispiele.map((x) => el('li', {}, x))) : null,
    r.orte?.length ? el('p', {}, 'Betroffen: ', r.orte.join(' · ')) : null,
    erklaerungBlock(e),
  );
}

/**
 * The rows of "Formate und Versionen" as the view words them: [label, value,
 * requirement or note, verdict] with the verdict true, false, null (not
 * checked) or undefined (undecided), and for the checked level the words "erfüllt" / "nicht
 * erfüllt" in place of "passt" / "abweichend".
 */
export function formatZeilenAnsicht(b) {
  const f = b.formate ?? {};
  const zeilen = [];
  if (String(b.dateiart ?? '').includes('PDF')) {
    const v = String(f.pdfVersion ?? '');
    const kopf = String(f.pdfKopf ?? '');
    const n = Number(v);
    zeilen.push(['PDF-Version', v ? `PDF ${v}${kopf && kopf !== v ? ` (Dateikopf ${kopf})` : ''}` : '',
      'PDF/A-3 beruht auf PDF 1.7 (ISO 32000-1); Kennung 1.0 bis 1.7 zulässig', v ? n >= 1.0 && n <= 1.7 : undefined]);
    zeilen.push(['PDF/A laut Datei', f.pdfaAngabe || 'keine Angabe', 'PDF/A-3a, -3b oder -3u (ISO 19005-3)', f.pdfaPasst]);
    if (f.pdfaGeprueft) {
      const abweichend = f.pdfaAngabe && !f.pdfaGeprueft.startsWith(f.pdfaAngabe.slice(0, 7));
      zeilen.push(['PDF/A geprüft als', f.pdfaGeprueft,
        abweichend ? 'Abweichend von der Angabe – Kennzeichnung nicht lesbar' : 'veraPDF prüft gegen die angegebene Stufe',
        f.pdfaErfuellt, ['erfüllt', 'nicht erfüllt']]);
    }
    zeilen.push(['ZUGFeRD laut PDF-Metadaten', zugferdVersion(f), f.fxNamensraum || 'Factur-X-Erweiterungsschema in der XMP',
      f.fxNamensraum ? true : f.pdfaAngabe ? false : undefined]);
    zeilen.push(['Profil laut PDF-Metadaten', f.profilXmp ?? '', f.profilXml ? `muss zur XML passen (${f.profilXml})` : '', f.profilPasst]);
    zeilen.push(['Name der XML', f.xmlDatei ?? '', 'factur-x.xml (ZUGFeRD 2.x) bzw. xrechnung.xml', Boolean(f.xmlDatei)]);
  }
  zeilen.push(['XML-Syntax', f.syntax ?? '', 'CII oder UBL', undefined]);
  // A known profile without a verdict: the rules of the XML did not run.
  zeilen.push(['Profil der XML', f.profilXml ?? '', 'als E-Rechnung zulässig: alle außer MINIMUM und BASIC WL (Abschn. 14.1 Abs. 14 UStAE)',
    f.profilXml && f.profilZulaessig === undefined ? null : f.profilZulaessig, ['zulässig', 'nicht zulässig']]);
  zeilen.push(['Spezifikationskennung (BT-24)', f.spezifikation ?? '', '', undefined]);
  return zeilen.filter(([, wert, gefordert]) => wert || gefordert);
}

function formatTabelle(b) {
  const zeilen = formatZeilenAnsicht(b).map(([k, w, g, urteil, worte = ['passt', 'abweichend']]) =>
    el('tr', {}, el('th', {}, k), el('td', {}, w), el('td', {}, g),
      el('td', {}, urteil === true ? status('ok', worte[0]) : urteil === false ? status('fehler', worte[1]) : urteil === null ? 'nicht geprüft' : null)));
  return el('section', { class: 'karte' }, el('h3', {}, 'Formate und Versionen'),
    el('table', { class: 'tabelle' }, el('thead', {}, el('tr', {}, ['Angabe', 'In der Datei', 'Gefordert / Hinweis', 'Ergebnis'].map((t) => el('th', {}, t)))), el('tbody', {}, zeilen)),
    el('p', { class: 'klein' }, `Regelstand des Prüfprogramms: ${regelstandText(b.formate.regelstand)}. Die genaue ZUGFeRD-Unterversion (z. B. 2.3 oder 2.5) steht nicht in der Datei; geprüft wird mit dem genannten Regelsatz.`));
}

/** One line of a signature in "Dateieigenschaften". */
export function signaturZeile(s) {
  const kopf = [s.unterzeichner || s.name || 'Unbekannter Unterzeichner', s.zeitpunkt, s.verfahren, s.grund].filter(Boolean).join(' · ');
  const deckt = s.ganzeDatei ? 'deckt die ganze Datei ab' : 'deckt NICHT die ganze Datei ab (nachträglich geändert)';
  const gueltig = s.gueltig === true ? ' · kryptografisch gültig' : s.gueltig === false ? ' · UNGÜLTIG' : '';
  return `${kopf} – ${deckt}${gueltig}`;
}

function eigenschaftenKarte(e) {
  const jaNein = (wert, zusatz = '') => (wert ? status('warn', `ja${zusatz}`) : status('ok', 'nein'));
  const erlaubt = (wert) => (wert ? status('ok', 'erlaubt') : status('warn', 'gesperrt'));
  const signaturen = e.signaturen ?? [];
  const signaturenHeil = signaturen.every((s) => s.gueltig !== false && s.ganzeDatei);
  const paare = [
    ['Verschlüsselt', jaNein(e.verschluesselt, e.verfahren ? ` (${e.verfahren})` : '')],
    ['Kennwort zum Öffnen', jaNein(e.passwortOeffnen)],
    ['Drucken', erlaubt(e.drucken)],
    ['Kopieren von Inhalten', erlaubt(e.kopieren)],
    ['Bearbeiten', erlaubt(e.bearbeiten)],
    ['Kommentieren', erlaubt(e.kommentieren)],
    ['Schwärzungen (Anmerkungen)', e.schwaerzungen ? status('warn', `${e.schwaerzungen} nicht angewendet`) : status('ok', 'keine')],
    ['Digitale Signatur', signaturen.length ? status(signaturenHeil ? 'ok' : 'warn', `${signaturen.length} vorhanden`) : status('neutral', 'keine')],
    ['JavaScript', e.javascript ? status('warn', 'enthalten') : status('ok', 'keines')],
    ['Formularfelder', String(e.formularfelder ?? 0)],
    ['Seiten', e.seiten ? String(e.seiten) : '–'],
    ['Anhänge', e.anhaenge?.length ? e.anhaenge.join(', ') : 'keine'],
  ];
  const er = e.ersteller ?? {};
  const ersteller = werte([['Programm (Creator)', er.programm], ['PDF-Erzeugung (Producer)', er.bibliothek], ['Autor', er.autor],
    ['Titel', er.titel], ['Betreff', er.betreff], ['Stichwörter', er.stichworte], ['Erstellt', er.erstellt], ['Geändert', er.geaendert]]);
  return el('section', { class: 'karte eigenschaften' }, el('h3', {}, 'Dateieigenschaften'),
    werte(paare),
    signaturen.length ? el('ul', { class: 'signaturen' }, signaturen.map((s) => el('li', {}, signaturZeile(s)))) : null,
    ersteller ? [el('h4', {}, 'Ersteller'), ersteller] : null,
    e.schwaerzungen ? el('p', { class: 'klein' }, 'Nicht angewendete Schwärzungen verdecken den Inhalt nur optisch – der Text darunter ist noch vorhanden.') : null,
    el('p', { class: 'klein' }, 'Bereits angewendete Schwärzungen sind als solche nicht erkennbar. PDF/A und ZUGFeRD verbieten Verschlüsselung; vor Änderungen schützt eine digitale Signatur.'),
    (e.hinweise ?? []).map((h) => el('p', { class: 'klein' }, h)));
}

/**
 * The on-screen report. Actions: neu (optional), speichern, umwandeln
 * (optional, given the pressed button).
 */
export function berichtAnsicht(b, aktionen = {}) {
  const [art, titel] = berichtTitel(b);
  const [symbolArt] = KOPF[art];
  let statuszeile = null;
  const knopfzeile = () => {
    const pdfKnopf = el('button', { type: 'button', class: 'knopf' }, 'Als PDF speichern');
    pdfKnopf.addEventListener('click', () => alsPDF(pdfKnopf));
    const umw = aktionen.umwandeln && umwandelnAngeboten(b)
      ? el('button', { type: 'button', class: 'knopf', title: UMWANDELN_TIPP }, 'In PDF/A-3 umwandeln')
      : null;
    if (umw) umw.addEventListener('click', () => aktionen.umwandeln(umw));
    return el('div', { class: 'knopfzeile' },
      aktionen.neu ? el('button', { type: 'button', class: 'knopf', onclick: () => aktionen.neu() }, 'Neue Datei prüfen') : null,
      el('button', { type: 'button', class: 'knopf', onclick: async () => berichtDrucken(b, { programm: await programm() }) }, 'Drucken'),
      dialogKnopf(pdfKnopf, OHNE_DIALOG_SPEICHERN),
      dialogKnopf(umw, OHNE_DIALOG_SPEICHERN),
      dialogKnopf(el('button', { type: 'button', class: 'knopf knopf--primaer', onclick: () => aktionen.speichern?.() }, 'Bericht als XML speichern'), OHNE_DIALOG_SPEICHERN),
    );
  };
  const ersteZeile = knopfzeile();
  // The status line of "Als PDF speichern": one element, reused, empty until used.
  statuszeile = el('p', { class: 'statuszeile', role: 'status' });
  async function alsPDF(knopf) {
    const text = knopf.textContent;
    knopf.disabled = true;
    knopf.replaceChildren('PDF wird erstellt …');
    statuszeile.replaceChildren('PDF wird erstellt – das kann einige Sekunden dauern …');
    let satz, satzArt;
    try {
      const html = berichtDokument(b, { programm: await programm() });
      const pfad = await rufe('BerichtPDFSpeichern', html, '', b.datei ?? '');
      if (pfad) [satz, satzArt] = [`PDF gespeichert: ${pfad}`, 'ok'];
      else [satz, satzArt] = ['Kein PDF gespeichert (Speichern abgebrochen).', 'warn'];
    } catch (f) {
      // Here the way out is the system print dialog's "Print to file" (PDF).
      [satz, satzArt] = [`PDF konnte nicht erstellt werden: ${f?.message ?? f} – Ausweg: „Drucken“ und im Druckdialog „In Datei drucken“ (PDF) wählen.`, 'warn'];
    }
    statuszeile.replaceChildren(satz);
    statuszeile.setAttribute('data-art', satzArt);
    meldung(satz, satzArt);
    knopf.disabled = false;
    knopf.replaceChildren(text);
  }

  const fehler = b.fehler ?? [], warnungen = b.warnungen ?? [], infos = b.infos ?? [];
  const doc = b.dokument ?? {};
  const info = b.pdfInfo ?? {};
  const bew = b.bewertung ?? {};
  const teile = [];
  teile.push(el('header', { class: `bericht-kopf bericht-kopf--${art}` },
    symbol(symbolArt), el('h2', {}, titel),
    b.signatur?.pdf ? siegel({ ampel: b.signatur, text: true }) : null,
    el('p', {}, [[b.datei, b.dateiart, b.engine].filter(Boolean).join(' · '), b.zeitpunkt ? ` · ${new Date(b.zeitpunkt).toLocaleString('de-DE')}` : ''].join('')),
  ));
  const teilweise = teilErgebnisse(b);
  if (teilweise.length) teile.push(el('p', { class: 'teilergebnisse' }, teilweise.map(([a, text], i) => [i ? ' · ' : '', status(a, text)])));
  teile.push(ersteZeile, statuszeile);
  if (bew.einstufung) {
    const st = ['ok', 'warn', 'fehler'].includes(bew.stufe) ? bew.stufe : 'warn';
    const liste = (xs) => (xs?.length ? el('ul', {}, xs.map((x) => el('li', {}, x))) : null);
    teile.push(el('section', { class: `karte einordnung einordnung--${st}` },
      el('div', { class: 'klein' }, 'Einordnung nach § 14 UStG'), el('h3', {}, bew.einstufung), el('p', {}, bew.text ?? ''), liste(bew.gruende),
      bew.aussteller?.length ? [el('h4', {}, 'Was ist zu tun – Aussteller'), liste(bew.aussteller)] : null,
      // The report of one's own invoice: the tasks are the sender's alone.
      bew.empfaenger?.length && !aktionen.eigeneRechnung ? [el('h4', {}, 'Was ist zu tun – Empfänger'), liste(bew.empfaenger)] : null,
      bew.quellen?.length ? el('details', {}, el('summary', {}, 'Rechtsgrundlagen und Quellen'), liste(bew.quellen)) : null));
  }
  // The one-line verdict of a failed check already carries its reason.
  if (b.status === 'fehlgeschlagen' && (b.hinweis || b.meldung)) teile.push(banner('warn', b.hinweis || b.meldung));
  teile.push(el('div', { class: 'zaehler' }, [[fehler, 'Fehler'], [warnungen, 'Warnungen'], [infos, 'Hinweise']].map(([l, n]) =>
    el('span', { class: l.length ? 'zahl' : 'zahl gedaempft' }, el('strong', {}, String(l.length)), ' ', n))));
  if (doc.nummer || doc.profilName || doc.verkaeufer)
    teile.push(el('section', { class: 'karte' }, el('h3', {}, 'Dokumentangaben'), werte([
      ['Profil', [doc.profilName, doc.profil ? `(${doc.profil})` : ''].filter(Boolean).join(' ')],
      ['Verkäufer', doc.verkaeufer], ['Ausstellungsort', doc.ort], ['Käufer', doc.kaeufer], ['Belegart', doc.art],
      ['Rechnungsnummer', doc.nummer], ['Rechnungsdatum', doc.datum], ['Gesamtbetrag', doc.betrag ? betragText(doc.betrag, doc.waehrung) : ''],
      ['Erstellt mit (laut PDF)', [info.erzeuger, info.produzent].filter(Boolean).join(' · ')],
      ['Kennzeichnung laut PDF', [info.pdfaKennung, info.fxProfil ? `ZUGFeRD ${info.fxProfil}` : '', info.fxDateiname].filter(Boolean).join(' · ')],
    ])));
  if (b.formate) teile.push(formatTabelle(b));
  if (b.eigenschaften) teile.push(eigenschaftenKarte(b.eigenschaften));
  if (b.ursachen?.length)
    teile.push(el('section', {}, el('h3', {}, `Ursachen (${b.ursachen.length})`),
      el('p', { class: 'klein' }, 'Von Zelto aus der Datei selbst ermittelt. Eine Ursache erklärt oft viele Meldungen des Prüfprogramms.'),
      b.ursachen.map((u) => el('div', { class: `karte punkt punkt--${u.schwere === 'fehler' ? 'fehler' : 'warn'}` },
        el('span', { class: 'chip' }, 'Ursache'), el('strong', {}, u.titel ?? ''), el('p', {}, u.befund ?? ''), fundstelleBlock(u.fundstelle), erklaerungBlock(u.erklaerung)))));
  const erfuellt = (b.regelnGeprueft ?? 0) - (b.regelnVerletzt ?? 0);
  teile.push(el('details', { class: 'karte', open: true },
    el('summary', {}, 'Prüfschritte und Regeln', b.regelnGeprueft ? ` – ${erfuellt} von ${b.regelnGeprueft} Regeln erfüllt` : ''),
    b.schritte?.length ? el('table', { class: 'tabelle' }, el('thead', {}, el('tr', {}, ['Schritt', 'Fehler', 'Warnungen', 'Hinweise'].map((t) => el('th', {}, t)))),
      el('tbody', {}, b.schritte.map((s) => (s.nichtGeprueft
        // A step that did not run has no counts: it says so, and why.
        ? el('tr', {}, el('td', {}, s.name ?? ''), el('td', { colspan: 3, title: s.grund ?? '' }, 'nicht geprüft'))
        : el('tr', {}, el('td', {}, s.name ?? ''), el('td', { class: s.fehler > 0 ? 'fehler' : '' }, String(s.fehler ?? 0)),
          el('td', { class: s.warnungen > 0 ? 'warn' : '' }, String(s.warnungen ?? 0)), el('td', {}, String(s.hinweise ?? 0))))))) : null,
    werte([['Datei', `${b.datei ?? ''} (${groesseText(b.groesse)})`], ['SHA-256', b.sha256], ['Prüfprogramm', b.engine ? `${b.engine} – Regelwerke der KoSIT (EN 16931, XRechnung), Factur-X/ZUGFeRD, veraPDF` : '–'],
      ['Syntax', doc.syntax], ['Geprüfte XML', b.xmlDatei], ['Regeln', b.regelnGeprueft ? `${b.regelnGeprueft} geprüft, ${b.regelnVerletzt ?? 0} verletzt` : '–']])));
  if (fehler.length) teile.push(el('section', {}, el('h3', {}, `Fehler (${fehler.length})`), fehler.map((p) => punktKarte(p, 'fehler'))));
  if (warnungen.length) teile.push(el('section', {}, el('h3', {}, `Warnungen (${warnungen.length})`), warnungen.map((p) => punktKarte(p, 'warn'))));
  const pa = b.pdfa ?? {};
  if (pa.geprueft || pa.ohneAnhang) {
    const regeln = b.pdfRegeln ?? [];
    const angabe = info.pdfaKennung && !(pa.version ?? '').startsWith(info.pdfaKennung.slice(0, 7)) ? ` (die Datei gibt ${info.pdfaKennung} an)` : '';
    const folge = regeln.filter((r) => r.folgefehler).length;
    teile.push(el('details', { class: 'karte', open: regeln.length >= 1 && regeln.length <= 20 },
      el('summary', {}, 'PDF-Container und Archivformat', pa.version ? ` – ${pa.version}` : '',
        pa.geprueft ? (pa.abweichungen ? ` – ${pa.abweichungen} Abweichungen in ${pa.regeln ?? 0} Regeln` : ' – keine Abweichungen') : ''),
      werte([['Geprüft als', (pa.version || 'nicht erkannt') + angabe], ['PDF/A', pa.gueltig ? 'erfüllt' : 'nicht erfüllt'],
        ['Rechnungs-XML', pa.xmlAnhang || 'nicht enthalten'], ['Beziehung (AFRelationship)', info.afBeziehung]]),
      el('p', { class: 'klein' }, 'ZUGFeRD verlangt PDF/A-3 mit eingebetteter XML und passenden XMP-Metadaten. Steuerlich maßgeblich ist der XML-Teil (Abschn. 14.4 Abs. 3 UStAE); Abweichungen im PDF können aber zur Ablehnung durch Empfangssysteme führen.'),
      folge ? el('p', { class: 'klein' }, `${folge} der Regeln sind nur Folgefehler (gekennzeichnet).`) : null,
      regeln.map(regelKarte)));
  }
  if (infos.length) teile.push(el('details', { class: 'karte' }, el('summary', {}, `Hinweise (${infos.length})`), infos.map((p) => punktKarte(p, 'hinweis'))));
  teile.push(el('p', { class: 'klein' }, `${bew.hinweis || 'Eine erfolgreiche technische Prüfung bestätigt nicht die sachliche oder steuerliche Richtigkeit der Rechnung.'} Die Erklärungen sind eine Einordnung durch Zelto; maßgeblich ist der Originaltext des Prüfprogramms.`));
  teile.push(knopfzeile());
  return el('div', { class: 'bericht' }, teile);
}

// ------------------------------------------------------------ page

let vorgemerkt = null;

/** A report to show once on the next opening of the page. */
export function berichtVormerken(b) {
  vorgemerkt = b;
}

let abbestellen = null;

/** Draws the check page into `ziel`. */
export function zeigePruefen(ziel) {
  const kopf = el('div', {},
    el('h1', {}, 'E-Rechnung prüfen ', hilfeKnopf('validierung', 'E-Rechnung prüfen')),
    el('p', {}, 'ZUGFeRD-PDF oder XRechnung (XML) prüfen – auf diesem PC, ohne Übertragung, ohne Speicherung.'));
  const flaeche = el('div', { class: 'pruef-flaeche' });
  ersetzen(ziel, kopf, flaeche);
  const aktiv = () => ziel.isConnected && location.hash.startsWith('#/pruefen');
  // The keyboard follows the check: to the running check, then to its result
  // (the first heading of what replaced the area), when it was in the area or
  // lost — never away from where the user went meanwhile.
  const fokusHier = () => {
    const a = document.activeElement;
    return !a || a === document.body || !a.isConnected || flaeche.contains(a);
  };
  function fokusAufFlaeche(mitFokus) {
    if (!mitFokus || document.querySelector('dialog[open]')) return;
    const ziel = flaeche.querySelector('h2, h3');
    if (!ziel) return;
    if (!ziel.hasAttribute('tabindex')) ziel.setAttribute('tabindex', '-1');
    ziel.focus({ preventScroll: true });
    ziel.scrollIntoView?.({ block: 'nearest' });
  }
  function leer(warnung) {
    ersetzen(flaeche,
      warnung ? banner('warn', warnung) : null,
      el('section', { class: 'karte ablagekarte' },
        el('h2', {}, ohneDateidialoge() ? 'Datei auswählen' : 'Datei hierher ziehen oder auswählen'),
        el('p', {}, 'Geprüft werden die offiziellen Regeln für XRechnung und EN 16931 sowie bei ZUGFeRD das Archivformat PDF/A-3. Auch Rechnungen von Lieferanten lassen sich prüfen.'),
        dialogKnopf(el('button', { type: 'button', class: 'knopf knopf--primaer', onclick: waehlen }, 'Datei auswählen …'), OHNE_DIALOG_PRUEFEN),
        el('p', { class: 'klein' }, 'Die Datei wird nicht archiviert und nicht gespeichert. Den Bericht können Sie als XML sichern.')));
  }
  function laeuft(datei) {
    const mitFokus = fokusHier();
    ersetzen(flaeche, el('section', { class: 'karte' },
      el('progress', { 'aria-label': 'Prüfung läuft' }),
      el('h2', {}, 'Wird geprüft …'),
      datei ? el('p', {}, `${datei} – das dauert einige Sekunden.`) : null));
    fokusAufFlaeche(mitFokus);
  }
  function zeigen(b, nachricht) {
    const mitFokus = fokusHier();
    zeigenOhneFokus(b, nachricht);
    fokusAufFlaeche(mitFokus);
  }
  function zeigenOhneFokus(b, nachricht) {
    ersetzen(flaeche, nachricht ? banner('ok', nachricht) : null, berichtAnsicht(b, {
      neu: () => leer(),
      speichern: async () => {
        try {
          const pfad = await rufe('PruefBerichtSpeichern');
          if (pfad) meldung(`Bericht gespeichert: ${pfad}`, 'ok');
        } catch (f) {
          meldung(f?.message ?? String(f), 'warn');
        }
      },
      umwandeln: async (knopf) => {
        const text = knopf.textContent;
        knopf.disabled = true;
        knopf.replaceChildren('Wird umgewandelt …');
        try {
          const neu = await rufe('PruefPDFAUmwandeln');
          if (neu) {
            const entfernt = neu.entfernteAnhaenge?.length ? ` Nicht übernommene Anhänge des Originals: ${neu.entfernteAnhaenge.join(', ')}.` : '';
            zeigen(neu, `PDF/A-3-Kopie gespeichert und geprüft: ${neu.datei}.${entfernt}`);
            return;
          }
        } catch (f) {
          meldung(f?.message ?? String(f), 'warn');
        } finally {
          knopf.disabled = false;
          knopf.replaceChildren(text);
        }
      },
    }));
  }
  async function waehlen() {
    laeuft('');
    try {
      const b = await rufe('PruefDateiWaehlen');
      if (b) zeigen(b);
      else leer();
    } catch (f) {
      leer(f?.message ?? String(f));
    }
  }

  abbestellen?.();
  abbestellen = ereignis('zelto:datei-geprueft', (d) => {
    if (!aktiv()) return;
    if (d?.laeuft) laeuft(d.datei ?? '');
    else if (d?.fehler) leer(d.fehler);
    else if (d?.bericht) zeigen(d.bericht);
  });

  if (vorgemerkt) {
    const b = vorgemerkt;
    vorgemerkt = null;
    zeigen(b);
  } else leer();
}

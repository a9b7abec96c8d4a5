// The inspection report set as a calm A4 document for paper and filing: one
// self-contained HTML text, printed through an invisible frame or handed to
// the back end, which prints it to PDF. Every text from the report is
// escaped, since file names and checker messages come from outside.

const STATUS = {
  gueltig: ['ok', 'Gültig'],
  ungueltig: ['fehler', 'Nicht gültig'],
};
const KATEGORIE = {
  format: 'Formatfehler (BMF Rz. 6a)',
  geschaeftsregel: 'Geschäftsregel (BMF Rz. 6b)',
  pdf: 'PDF-Container (PDF/A-3)',
  hinweis: 'Hinweis',
};
const PRUEFPROGRAMM_ZUSATZ = ' – Regelwerke der KoSIT (EN 16931, XRechnung), Factur-X/ZUGFeRD, veraPDF';
const SCHLUSS = 'Die Erklärungen sind eine Einordnung durch Zelto; maßgeblich ist der Originaltext des Prüfprogramms.';
const OHNE_HAFTUNG = 'Eine erfolgreiche technische Prüfung bestätigt nicht die sachliche oder steuerliche Richtigkeit der Rechnung.';

/** HTML-escapes a text (&, <, >, double and single quote). */
export function esc(t) {
  return String(t ?? '')
    .replaceAll('&', '&amp;')
    .replaceAll('<', '&lt;')
    .replaceAll('>', '&gt;')
    .replaceAll('"', '&quot;')
    .replaceAll("'", '&#39;');
}

/** Level and word of a status; anything unknown counts as a failed check. */
export function statusStufe(status) {
  return STATUS[status] ?? ['warn', 'Prüfung fehlgeschlagen'];
}

/**
 * The report's title as [stufe, text]: the back end's, made from the same
 * parts as the top line; a report without one (stored earlier) by its status.
 */
export function berichtTitel(b = {}) {
  if (b.titel && ['ok', 'warn', 'fehler'].includes(b.titelStufe)) return [b.titelStufe, b.titel];
  return statusStufe(b.status);
}

/**
 * The results of the XML part and of the PDF part of a checked hybrid, each
 * as [stufe, text]: the report's top line as the back end made it from the
 * same steps as the classification ("XML: nicht geprüft" where no rule ran).
 * Both stand at the top, so that a PDF/A failure is never hidden behind a
 * valid XML.
 */
export function teilErgebnisse(b = {}) {
  return (b.teilergebnisse ?? []).map((t) => [t.stufe, t.text]);
}

/** Below 1 MiB in KB without decimals, above in MB with one decimal. */
export function groesseText(bytes) {
  const n = Number(bytes) || 0;
  if (n < 1048576) return `${Math.round(n / 1024)} KB`;
  return `${(n / 1048576).toFixed(1).replace('.', ',')} MB`;
}

/** A canonical decimal as "1.234,50"; a non-numeric amount unchanged. */
export function betragText(betrag, waehrung) {
  const t = String(betrag ?? '');
  if (!/^-?\d+(\.\d+)?$/.test(t)) return [t, waehrung].filter(Boolean).join(' ');
  const [ganz, bruch = ''] = t.replace('-', '').split('.');
  const cent = (bruch + '00').slice(0, 2);
  const gruppiert = ganz.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return [`${t.startsWith('-') ? '-' : ''}${gruppiert},${cent}`, waehrung].filter(Boolean).join(' ');
}

/** "passt"/"abweichend" verdicts of a row; null/undefined: no mark. */
function marke(ok, ja = 'passt', nein = 'abweichend') {
  if (ok === null || ok === undefined) return '';
  return ok ? `<span class="ok">✓ ${esc(ja)}</span>` : `<span class="fehler">✗ ${esc(nein)}</span>`;
}

function zeitText(t) {
  if (!t) return '';
  const d = new Date(t);
  if (Number.isNaN(d.getTime())) return String(t);
  return d.toLocaleString('de-DE', { dateStyle: 'medium', timeStyle: 'short' });
}

/** "Version …" with the kind of namespace, as the format table shows it. */
export function zugferdVersion(info) {
  const ns = String(info?.fxNamensraum ?? '').toLowerCase();
  let art = '';
  if (ns.includes('factur-x') && ns.includes('1p0')) art = 'Factur-X 1.0 / ZUGFeRD 2.1 oder neuer';
  else if (ns.includes('zugferd') && ns.includes('2p0')) art = 'ZUGFeRD 2.0';
  else if (ns.includes('ferd')) art = 'ZUGFeRD 1.0';
  return [info?.fxVersion ? `Version ${info.fxVersion}` : '', art].filter(Boolean).join(' · ');
}

/** The rows of "Formate und Versionen": [label, value, requirement, verdict html]. */
export function formatZeilen(b) {
  const f = b.formate ?? {};
  const info = b.pdfInfo ?? {};
  const pdf = String(b.dateiart ?? '').includes('PDF');
  const zeilen = [];
  if (pdf) {
    const v = String(f.pdfVersion ?? info.pdfVersion ?? '');
    const kopf = String(f.pdfKopf ?? info.pdfKopf ?? '');
    if (v) {
      const n = Number(v);
      zeilen.push(['PDF-Version', `PDF ${v}${kopf && kopf !== v ? ` (Dateikopf ${kopf})` : ''}`,
        'PDF/A-3 beruht auf PDF 1.7; Kennung 1.0 bis 1.7 zulässig', marke(n >= 1.0 && n <= 1.7)]);
    }
    zeilen.push(['PDF/A laut Datei', f.pdfaAngabe || 'keine Angabe', 'PDF/A-3a, -3b oder -3u (ISO 19005-3)', marke(f.pdfaPasst)]);
    if (f.pdfaGeprueft)
      zeilen.push(['PDF/A geprüft als', f.pdfaGeprueft, 'veraPDF prüft gegen die angegebene Stufe',
        marke(f.pdfaErfuellt, 'erfüllt', 'nicht erfüllt')]);
    const ns = f.fxNamensraum ?? info.fxNamensraum;
    zeilen.push(['ZUGFeRD laut Metadaten', zugferdVersion({ ...info, fxNamensraum: ns, fxVersion: f.fxVersion ?? info.fxVersion }),
      'Factur-X-Erweiterungsschema in der XMP', ns ? marke(true) : f.pdfaAngabe ? marke(false) : '']);
    zeilen.push(['Profil laut Metadaten', f.profilXmp ?? '', f.profilXml ? `muss zur XML passen (${f.profilXml})` : '', marke(f.profilPasst)]);
    const xml = f.xmlDatei ?? b.xmlDatei ?? '';
    zeilen.push(['Name der XML', xml, 'factur-x.xml bzw. xrechnung.xml', marke(Boolean(xml))]);
  }
  zeilen.push(['XML-Syntax', f.syntax ?? b.dokument?.syntax ?? '', 'CII oder UBL', '']);
  // Without a verdict on a known profile the rules of the XML did not run.
  const profilUrteil = f.profilXml && f.profilZulaessig === undefined ? 'nicht geprüft' : marke(f.profilZulaessig, 'zulässig', 'nicht zulässig');
  zeilen.push(['Profil der XML', f.profilXml ?? '', 'zulässig: alle außer MINIMUM und BASIC WL (Abschn. 14.1 Abs. 14 UStAE)', profilUrteil]);
  return zeilen.filter(([, wert, gefordert]) => wert || gefordert);
}

export function regelstandText(r = {}) {
  const teile = [r.mustang ? `Mustang ${r.mustang}` : '', r.en16931, r.xrechnung, r.zugferd ? `ZUGFeRD/Factur-X ${r.zugferd}` : '', r.verapdf]
    .filter(Boolean);
  return teile.length ? teile.join(' · ') : '–';
}

function werteTabelle(paare, klasse = 'werte') {
  const zeilen = paare.filter(([, w]) => w !== '' && w !== undefined && w !== null);
  if (!zeilen.length) return '';
  return `<table class="${klasse}"><colgroup><col style="width:28%"><col style="width:72%"></colgroup><tbody>${zeilen
    .map(([k, w, mono]) => `<tr><th>${esc(k)}</th><td${mono ? ' class="mono"' : ''}>${esc(w)}</td></tr>`)
    .join('')}</tbody></table>`;
}

function fundstelleHtml(p) {
  const f = p.fundstelle;
  if (!f) return p.ort ? `<p class="klein">Fundstelle: <span class="mono">${esc(p.ort)}</span></p>` : '';
  const stelle = [f.datei, f.zeile ? `Zeile ${f.zeile}${f.spalte ? `, Spalte ${f.spalte}` : ''}` : ''].filter(Boolean).join(' · ');
  const paare = [
    ['Feld', [f.pfad, f.bt].filter(Boolean).join(' ')],
    ['Stelle', stelle],
    ['Element', f.element ?? '', true],
  ];
  if (f.wert !== undefined && f.wert !== null) paare.push(['Gefundener Wert', f.wert === '' ? '(leer)' : f.wert, true]);
  const aus = (f.ausschnitt ?? [])
    .map((z) => `<span class="zeile${z.treffer ? ' treffer' : ''}"><span class="nr">${esc(z.nr)}</span>${esc(z.text)}</span>`)
    .join('\n');
  return werteTabelle(paare) + (aus ? `<pre class="ausschnitt">${aus}</pre>` : '');
}

function erklaerungHtml(e, mitBetrifft = []) {
  if (!e || !(e.titel || e.warum || e.folge || e.loesung)) return '';
  const zeilen = [
    e.titel ? `<p><b>${esc(e.titel)}</b></p>` : '',
    e.warum ? `<p>Warum ist das ein Fehler? ${esc(e.warum)}</p>` : '',
    e.folge ? `<p>Folge: ${esc(e.folge)}</p>` : '',
    e.loesung ? `<p>So beheben: ${esc(e.loesung)}</p>` : '',
    e.wer ? `<p>Zuständig: ${esc(e.wer)}</p>` : '',
    mitBetrifft.length ? `<p>Betrifft: ${esc(mitBetrifft.join(', '))}</p>` : '',
    e.rechtsgrundlage?.length ? `<p class="klein">Rechtsgrundlage / Regelwerk: ${esc(e.rechtsgrundlage.join(' · '))}</p>` : '',
  ];
  return `<div class="erklaerung">${zeilen.join('')}</div>`;
}

function punktHtml(p, art) {
  const e = p.erklaerung ?? {};
  const chips = [
    `<span class="chip mono">${esc(p.code)}</span>`,
    p.anzahl > 1 ? `<span class="chip">${esc(p.anzahl)}×</span>` : '',
    `<span class="chip">${p.bereich === 'pdf' ? 'PDF' : 'XML'}</span>`,
    KATEGORIE[e.kategorie] ? `<span class="chip">${esc(KATEGORIE[e.kategorie])}</span>` : '',
    e.pflichtangabe ? '<span class="chip fehler">Pflichtangabe betroffen</span>' : '',
    p.regelwerk ? `<span class="klein">Regelwerk: ${esc(p.regelwerk)}</span>` : '',
  ].join(' ');
  return `<div class="box box--${art}"><p>${chips}</p><p><b>${esc(p.text)}</b></p>${fundstelleHtml(p)}${
    p.erwartet ? `<p>Erwartet: ${esc(p.erwartet)}</p>` : ''}${
    p.vorschlag?.length ? `<p>Richtig wäre z. B.: ${p.vorschlag.map((v) => `<span class="mono">${esc(v)}</span>`).join(' oder ')}</p>` : ''}${
    e.pflichtangabe ? `<p class="klein">Umsatzsteuerliche Pflichtangabe: ${esc(e.pflichtangabe)}</p>` : ''}${erklaerungHtml(e, p.betrifft ?? [])}</div>`;
}

/** The places of a PDF/A rule: three named, the rest counted. */
export function betroffenText(orte = []) {
  const erste = orte.slice(0, 3).join(' · ');
  return orte.length > 3 ? `${erste} und ${orte.length - 3} weitere Stellen` : erste;
}

function regelHtml(r) {
  const e = r.erklaerung ?? {};
  const chips = [`<span class="chip mono">${esc(r.klausel)}</span>`, r.anzahl ? `<span class="chip">${esc(r.anzahl)}×</span>` : '',
    r.folgefehler ? '<span class="chip">Folgefehler</span>' : ''].join(' ');
  return `<div class="box box--${r.folgefehler ? 'hinweis' : 'fehler'}"><p>${chips}</p><p><b>${esc(e.titel || r.text)}</b></p>${
    r.folgefehler ? `<p>${esc(r.folgefehler)}</p>` : ''}<p class="klein">${esc(r.norm ?? '')}, Abschnitt ${esc(r.klausel)}${
    r.test ? ` (Test ${esc(r.test)})` : ''}: ${esc(r.text)}</p>${
    r.beispiele?.length ? `<ul>${r.beispiele.map((x) => `<li>${esc(x)}</li>`).join('')}</ul>` : ''}${
    r.orte?.length ? `<p class="klein">Betroffen: ${esc(betroffenText(r.orte))}</p>` : ''}${erklaerungHtml(e)}</div>`;
}

const STIL = `
@page { size: A4; margin: 18mm 16mm 20mm 18mm;
  @bottom-left { content: "Zelto · Prüfbericht E-Rechnung"; font: 8pt var(--schrift, sans-serif); color: #555; }
  @bottom-right { content: "Seite " counter(page) " von " counter(pages); font: 8pt var(--schrift, sans-serif); color: #555; } }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; box-sizing: border-box; }
body { font-family: var(--schrift, sans-serif); font-size: 9.5pt; line-height: 1.42; color: #1b1b1b; margin: 0; }
.mono, pre { font-family: var(--schrift-mono, monospace); font-size: 8.5pt; }
h1, h2, h3 { color: #1d3a6e; break-after: avoid; page-break-after: avoid; }
h1 { font-size: 17pt; margin: 0; } h2 { font-size: 11.5pt; border-bottom: 1px solid #1d3a6e; margin: 14pt 0 5pt; }
table { width: 100%; table-layout: fixed; border-collapse: collapse; margin: 3pt 0; }
thead { display: table-header-group; } tr, .box, .band, .einordnung { break-inside: avoid; page-break-inside: avoid; }
th, td { text-align: left; vertical-align: top; padding: 2pt 4pt; border-bottom: 0.5pt solid #ddd; overflow-wrap: anywhere; }
td.zahl { text-align: right; }
.kopf { display: flex; justify-content: space-between; border-bottom: 2px solid #1d3a6e; padding-bottom: 6pt; }
.kopf .rechts { text-align: right; font-size: 8.5pt; }
.band { padding: 6pt 9pt; margin: 8pt 0; color: #fff; display: flex; justify-content: space-between; }
.band--ok { background: #0a7a4a; } .band--fehler { background: #b3261e; } .band--warn { background: #8a5a00; }
.band .wort { font-weight: 700; text-transform: uppercase; letter-spacing: .04em; }
.ok { color: #0a7a4a; } .fehler { color: #b3261e; } .warn { color: #8a5a00; }
.einordnung { border: 1.5pt solid; padding: 6pt 9pt; margin: 8pt 0; }
.einordnung--ok { border-color: #0a7a4a; } .einordnung--fehler { border-color: #b3261e; } .einordnung--warn { border-color: #8a5a00; }
.box { border-left: 3pt solid #7d8bb0; padding: 4pt 8pt; margin: 5pt 0; background: #fafafa; }
.box--fehler { border-color: #b3261e; } .box--warn { border-color: #8a5a00; } .box--hinweis { border-color: #7d8bb0; }
.chip { display: inline-block; border: 0.5pt solid #999; border-radius: 3pt; padding: 0 3pt; font-size: 8pt; }
.chip.fehler { border-color: #b3261e; }
.klein { font-size: 8pt; color: #444; }
.ausschnitt .zeile { display: block; white-space: pre-wrap; } .ausschnitt .nr { display: inline-block; width: 4ch; color: #888; }
.ausschnitt .treffer { background: #fde7c4; }
p { margin: 2pt 0; }
`;

/** The complete HTML document of a report. */
export function berichtDokument(b = {}, { programm = 'Zelto', basis = '' } = {}) {
  const [stufe, wort] = berichtTitel(b);
  const fehler = b.fehler ?? [], warnungen = b.warnungen ?? [], infos = b.infos ?? [];
  const bew = b.bewertung ?? {};
  const doc = b.dokument ?? {};
  const info = b.pdfInfo ?? {};
  const pdf = String(b.dateiart ?? '').includes('PDF');
  const teile = [];
  teile.push(`<header class="kopf"><div><h1>Prüfbericht E-Rechnung</h1><div>${esc(b.datei)}</div></div><div class="rechts"><div>${esc(programm)}</div><div>Prüfung: ${esc(
    [zeitText(b.zeitpunkt), b.engine].filter(Boolean).join(' · '))}</div></div></header>`);
  const regeln = b.regelnGeprueft ? `<div>${b.regelnGeprueft - (b.regelnVerletzt ?? 0)} von ${b.regelnGeprueft} Regeln erfüllt</div>` : '';
  teile.push(`<div class="band band--${stufe}"><div><div class="wort">${esc(wort)}</div><div>${esc(bew.einstufung ?? '')}</div></div><div>Fehler ${fehler.length} · Warnungen ${warnungen.length} · Hinweise ${infos.length}${regeln}</div></div>`);
  const teilweise = teilErgebnisse(b);
  if (teilweise.length) teile.push(`<p>${teilweise.map(([art, text]) => `<span class="${art}">${esc(text)}</span>`).join(' · ')}</p>`);
  if (b.status === 'fehlgeschlagen' && b.hinweis) teile.push(`<p>Hinweis: ${esc(b.hinweis)}</p>`);
  if (b.status === 'fehlgeschlagen' && b.meldung) teile.push(`<p>${esc(b.meldung)}</p>`);
  teile.push('<h2>Geprüfte Datei</h2>' + werteTabelle([
    ['Datei', b.datei ?? ''], ['Dateiart', b.dateiart ?? ''], ['Größe', b.groesse !== undefined ? groesseText(b.groesse) : ''],
    ['SHA-256', b.sha256 ?? '', true], ['Geprüfte XML', b.xmlDatei ?? '', true], ['Syntax', doc.syntax ?? ''],
    ['Prüfprogramm', b.engine ? b.engine + PRUEFPROGRAMM_ZUSATZ : ''],
  ]));
  if (bew.einstufung) {
    const liste = (xs) => (xs?.length ? `<ul>${xs.map((x) => `<li>${esc(x)}</li>`).join('')}</ul>` : '');
    const st = ['ok', 'warn', 'fehler'].includes(bew.stufe) ? bew.stufe : 'warn';
    teile.push(`<section class="einordnung einordnung--${st}"><div class="klein">Einordnung nach § 14 UStG</div><h3>${esc(bew.einstufung)}</h3><p>${esc(bew.text)}</p>${liste(bew.gruende)}${
      bew.aussteller?.length ? `<h3>Was ist zu tun – Aussteller</h3>${liste(bew.aussteller)}` : ''}${
      bew.empfaenger?.length ? `<h3>Was ist zu tun – Empfänger</h3>${liste(bew.empfaenger)}` : ''}${
      bew.quellen?.length ? `<p class="klein">Rechtsgrundlagen und Quellen: ${esc(bew.quellen.join(' · '))}</p>` : ''}</section>`);
  }
  if (doc.nummer || doc.profilName || doc.verkaeufer)
    teile.push('<h2>Dokumentangaben</h2>' + werteTabelle([
      ['Profil', [doc.profilName, doc.profil ? `(${doc.profil})` : ''].filter(Boolean).join(' ')],
      ['Verkäufer', doc.verkaeufer ?? ''], ['Ausstellungsort', doc.ort ?? ''], ['Käufer', doc.kaeufer ?? ''], ['Belegart', doc.art ?? ''],
      ['Rechnungsnummer', doc.nummer ?? ''], ['Rechnungsdatum', doc.datum ?? ''],
      ['Gesamtbetrag', doc.betrag ? betragText(doc.betrag, doc.waehrung) : ''],
      ['Erstellt mit (laut PDF)', [info.erzeuger, info.produzent].filter(Boolean).join(' · ')],
      ['Kennzeichnung laut PDF', [info.pdfaKennung, info.fxProfil ? `ZUGFeRD ${info.fxProfil}` : '', info.fxDateiname].filter(Boolean).join(' · ')],
    ]));
  if (b.schritte?.length)
    teile.push(`<h2>Prüfschritte</h2><table><colgroup><col style="width:52%"><col style="width:16%"><col style="width:16%"><col style="width:16%"></colgroup><thead><tr><th>Schritt</th><th>Fehler</th><th>Warnungen</th><th>Hinweise</th></tr></thead><tbody>${b.schritte
      .map((s) => (s.nichtGeprueft
        ? `<tr><td>${esc(s.name)}</td><td colspan="3">nicht geprüft${s.grund ? ` – ${esc(s.grund)}` : ''}</td></tr>`
        : `<tr><td>${esc(s.name)}</td><td class="zahl${s.fehler > 0 ? ' fehler' : ''}">${esc(s.fehler)}</td><td class="zahl">${esc(s.warnungen)}</td><td class="zahl">${esc(s.hinweise)}</td></tr>`))
      .join('')}</tbody></table>`);
  if (b.formate) {
    const zeilen = formatZeilen(b).map(([k, w, g, m]) => `<tr><th>${esc(k)}</th><td>${esc(w)}</td><td>${esc(g)}</td><td>${m}</td></tr>`);
    if (b.formate.spezifikation)
      zeilen.push(`<tr><th>Spezifikationskennung (BT-24)</th><td colspan="3" class="mono">${esc(b.formate.spezifikation)}</td></tr>`);
    teile.push(`<h2>Formate und Versionen</h2><table><colgroup><col style="width:24%"><col style="width:27%"><col style="width:35%"><col style="width:14%"></colgroup><thead><tr><th>Angabe</th><th>In der Datei</th><th>Gefordert / Hinweis</th><th>Ergebnis</th></tr></thead><tbody>${zeilen.join('')}</tbody></table><p class="klein">Regelstand: ${esc(regelstandText(b.formate.regelstand))}. Die genaue ZUGFeRD-Unterversion (z. B. 2.3 oder 2.5) steht nicht in der Datei; geprüft wird mit dem genannten Regelsatz.</p>`);
  }
  if (b.ursachen?.length)
    teile.push(`<h2>Ursachen (${b.ursachen.length})</h2><p class="klein">Von Zelto aus der Datei selbst ermittelt. Eine Ursache erklärt oft viele Meldungen des Prüfprogramms.</p>${b.ursachen
      .map((u) => `<div class="box box--${u.schwere === 'fehler' ? 'fehler' : 'warn'}"><p><span class="chip">Ursache</span> <b>${esc(u.titel)}</b></p><p>${esc(u.befund)}</p>${fundstelleHtml({ fundstelle: u.fundstelle })}${erklaerungHtml(u.erklaerung)}</div>`)
      .join('')}`);
  if (fehler.length) teile.push(`<h2>Fehler (${fehler.length})</h2>${fehler.map((p) => punktHtml(p, 'fehler')).join('')}`);
  if (warnungen.length) teile.push(`<h2>Warnungen (${warnungen.length})</h2>${warnungen.map((p) => punktHtml(p, 'warn')).join('')}`);
  const pa = b.pdfa ?? {};
  if (pa.geprueft || pa.ohneAnhang) {
    const erfuellt = pa.gueltig ? 'erfüllt' : `nicht erfüllt${pa.geprueft ? ` – ${pa.abweichungen ?? 0} Abweichungen in ${pa.regeln ?? 0} Regeln` : ''}`;
    teile.push('<h2>PDF-Container und Archivformat</h2>' + werteTabelle([
      ['Geprüft als', pa.version || 'nicht erkannt'], ['PDF/A', erfuellt], ['Rechnungs-XML', pa.xmlAnhang || 'nicht enthalten', Boolean(pa.xmlAnhang)],
      ['Beziehung (AFRelationship)', info.afBeziehung ?? ''],
    ]) + '<p class="klein">ZUGFeRD verlangt PDF/A-3 mit eingebetteter XML und passenden XMP-Metadaten. Steuerlich maßgeblich ist der XML-Teil (Abschn. 14.4 Abs. 3 UStAE); Abweichungen im PDF können aber zur Ablehnung durch Empfangssysteme führen.</p>' +
      (b.pdfRegeln ?? []).map(regelHtml).join(''));
  }
  if (infos.length) teile.push(`<h2>Hinweise (${infos.length})</h2>${infos.map((p) => punktHtml(p, 'hinweis')).join('')}`);
  if (pdf && b.eigenschaften) teile.push(eigenschaftenHtml(b.eigenschaften));
  teile.push(`<p class="klein">${esc(bew.hinweis || OHNE_HAFTUNG)} ${esc(SCHLUSS)}</p>`);
  const schriften = `${basis}schriften.css`;
  return `<!DOCTYPE html><html lang="de"><head><meta charset="utf-8"><title>Prüfbericht ${esc(b.datei)}</title><link rel="stylesheet" href="${esc(schriften)}"><style>${STIL}</style></head><body>${teile.join('\n')}</body></html>`;
}

function eigenschaftenHtml(e) {
  const jaNein = (wert, gut, schlecht) => (wert ? marke(false, '', schlecht) : marke(true, gut));
  const erlaubt = (w) => marke(Boolean(w), 'erlaubt', 'gesperrt');
  const paare = [
    ['Verschlüsselt', e.verschluesselt ? marke(false, '', `ja${e.verfahren ? ` (${e.verfahren})` : ''}`) : marke(true, 'nein')],
    ['Kennwort zum Öffnen', jaNein(e.passwortOeffnen, 'nein', 'ja')],
    ['Drucken', erlaubt(e.drucken)], ['Kopieren von Inhalten', erlaubt(e.kopieren)],
    ['Bearbeiten', erlaubt(e.bearbeiten)], ['Kommentieren', erlaubt(e.kommentieren)],
    ['Schwärzungen', e.schwaerzungen ? marke(false, '', `${e.schwaerzungen} nicht angewendet`) : marke(true, 'keine')],
    ['Digitale Signatur', esc(e.signaturen?.length ? `${e.signaturen.length} vorhanden` : 'keine')],
    ['JavaScript', jaNein(e.javascript, 'keines', 'enthalten')],
    ['Formularfelder', esc(e.formularfelder ?? 0)], ['Seiten', esc(e.seiten || '–')],
    ['Anhänge', esc(e.anhaenge?.length ? e.anhaenge.join(', ') : 'keine')],
  ];
  let zeilen = '';
  for (let i = 0; i < paare.length; i += 2)
    zeilen += `<tr><th>${esc(paare[i][0])}</th><td>${paare[i][1]}</td><th>${esc(paare[i + 1]?.[0] ?? '')}</th><td>${paare[i + 1]?.[1] ?? ''}</td></tr>`;
  const signaturen = (e.signaturen ?? []).map((s) => {
    const kopf = [s.unterzeichner || s.name || 'Unbekannter Unterzeichner', s.zeitpunkt, s.verfahren, s.grund].filter(Boolean).join(' · ');
    const deckt = s.ganzeDatei ? 'deckt die ganze Datei ab' : 'deckt NICHT die ganze Datei ab';
    const gueltig = s.gueltig === true ? ' · kryptografisch gültig' : s.gueltig === false ? ' · UNGÜLTIG' : '';
    return `<p>${esc(`${kopf} – ${deckt}${gueltig}`)}</p>`;
  });
  const er = e.ersteller ?? {};
  return `<h2>Dateieigenschaften</h2><table><colgroup><col style="width:22%"><col style="width:28%"><col style="width:22%"><col style="width:28%"></colgroup><tbody>${zeilen}</tbody></table>${signaturen.join('')}<h3>Ersteller</h3>${werteTabelle([
    ['Programm (Creator)', er.programm ?? ''], ['PDF-Erzeugung (Producer)', er.bibliothek ?? ''], ['Autor', er.autor ?? ''],
    ['Titel', er.titel ?? ''], ['Betreff', er.betreff ?? ''], ['Stichwörter', er.stichworte ?? ''], ['Erstellt', er.erstellt ?? ''],
    ['Geändert', er.geaendert ?? ''],
  ])}${(e.hinweise ?? []).map((h) => `<p class="klein">${esc(h)}</p>`).join('')}`;
}

/**
 * Prints the report alone through an invisible frame. The focus comes back to
 * where it was (the report's button) once printing is handed over, so that
 * keys such as Escape reach the report again.
 */
export function berichtDrucken(b, { programm = 'Zelto' } = {}) {
  const vorher = document.activeElement;
  const rahmen = document.createElement('iframe');
  rahmen.setAttribute('aria-hidden', 'true');
  rahmen.tabIndex = -1;
  rahmen.style.cssText = 'position:fixed;width:0;height:0;border:0;visibility:hidden';
  const basis = new URL('./', document.baseURI).href;
  rahmen.srcdoc = berichtDokument(b, { programm, basis });
  const zurueck = () => {
    if (!vorher || !vorher.isConnected || document.activeElement === vorher) return;
    globalThis.focus?.();
    vorher.focus({ preventScroll: true });
  };
  rahmen.addEventListener('load', async () => {
    const fenster = rahmen.contentWindow;
    try {
      await fenster.document.fonts.ready;
    } catch {
      // Printed without the web fonts.
    }
    fenster.addEventListener('afterprint', zurueck);
    fenster.focus();
    fenster.print();
    // print() returns when the print dialog is closed, or at once where
    // printing runs on its own; either way the report takes the focus back.
    zurueck();
    setTimeout(() => rahmen.remove(), 60000);
  });
  document.body.append(rahmen);
}

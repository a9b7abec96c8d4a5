import { anschriftZeilen, betrag, esc, fussBank, seite } from './grund.mjs';

// A craftsman's billing program: the items in the sections "Arbeitsleistungen",
// "Material" and "Sonstiges", each closed by its subtotal ("Zwischensumme" or
// "Summe Material"); the quantity with its unit in one cell ("1,5 Std.",
// "12 Stk", "3 m²"), the VAT rate per line; a long invoice runs over two
// pages with "Übertrag" at the foot of the first and "Übertrag von Seite 1"
// at the head of the second; a VAT table with 7 % and 19 %.
const KURZ = { Stück: 'Stk', Karton: 'Kart.', Kiste: 'Kiste', Pack: 'Pck.', Eimer: 'Eimer', 'm²': 'm²', m: 'm',
  Beutel: 'Btl.', 'Std.': 'Std.', 'Psch.': 'Psch.', Tag: 'Tag' };
const ARBEIT = new Set(['Std.', 'Tag']);
const mengeText = (m) => (Number.isInteger(m) ? String(m) : m.toFixed(1).replace('.', ','));

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  // Sections in the program's order; the record follows the printed order.
  const abschnitt = (p) => (ARBEIT.has(p.einheit) ? 0 : p.einheit === 'Psch.' ? 2 : 1);
  re.positionen.sort((a, b) => abschnitt(a) - abschnitt(b));
  re.positionen.forEach((p, i) => {
    p.nr = String(i + 1);
    p.einheit = KURZ[p.einheit] ?? p.einheit;
  });
  const namen = ['Arbeitsleistungen', 'Material', 'Sonstiges'];
  const summeWort = r.wahl([(n) => `Summe ${n}`, () => 'Zwischensumme']);
  const kopf = '<tr><th>Pos.</th><th class="r">Menge</th><th>Bezeichnung</th><th class="r">Einzelpreis</th><th class="r">MwSt.</th><th class="r">Gesamt</th></tr>';
  const reihe = (p) => `<tr><td>${p.nr}</td><td class="r">${mengeText(p.menge)} ${esc(p.einheit)}</td><td>${esc(p.text)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td></tr>`;
  // Rows of the table in order, section headings and subtotals included.
  const reihen = [];
  for (let a = 0; a < 3; a++) {
    const liste = re.positionen.filter((p) => abschnitt(p) === a);
    if (liste.length === 0) continue;
    reihen.push({ html: `<tr><td></td><td></td><td colspan="4" style="padding-top:3mm"><b>${namen[a]}</b></td></tr>` });
    for (const p of liste) reihen.push({ html: reihe(p), netto: p.netto });
    const summe = liste.reduce((s, p) => s + p.netto, 0);
    reihen.push({ html: `<tr><td></td><td></td><td><i>${summeWort(namen[a])}</i></td><td></td><td></td><td class="r"><i>${betrag(summe)}</i></td></tr>` });
  }
  // A page holds about 22 rows of the table below the head of the letter.
  let tabelle;
  if (reihen.length > 22) {
    const erste = reihen.slice(0, 20);
    const uebertrag = erste.reduce((s, x) => s + (x.netto ?? 0), 0);
    tabelle = `<table>${kopf}${erste.map((x) => x.html).join('')}
<tr><td></td><td></td><td><b>Übertrag</b></td><td></td><td></td><td class="r"><b>${betrag(uebertrag)}</b></td></tr></table>
${fussBank(re)}
</div><div class="blatt" style="page-break-before:always">
<p class="klein">Rechnung Nr. ${re.nummer} – Seite 2</p>
<table>${kopf}<tr><td></td><td></td><td><b>Übertrag von Seite 1</b></td><td></td><td></td><td class="r"><b>${betrag(uebertrag)}</b></td></tr>
${reihen.slice(20).map((x) => x.html).join('')}</table>`;
  } else {
    tabelle = `<table>${kopf}${reihen.map((x) => x.html).join('')}</table>`;
  }
  const steuer = re.steuern
    .map((s) => `<tr><td>${s.satz} %</td><td class="r">${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td><td class="r">${betrag(s.basis + s.steuer)}</td></tr>`)
    .join('');
  return seite(
    `.kopf { display: flex; justify-content: space-between; margin-bottom: 10mm; }
     .absender { font-size: 7pt; border-bottom: 1px solid #666; display: inline-block; margin-bottom: 2mm; }
     .blatt { page-break-after: always; }`,
    `<div class="blatt">
<div class="kopf"><div><div style="font-size:17pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Meisterbetrieb seit ${r.zahl(1960, 2005)}</div></div>
<div class="klein">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>Tel. 0${r.zahl(30, 999)} ${r.zahl(10000, 99999)}</div></div>
<div style="height:42mm">
<div class="absender">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div><br>
${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}
</div>
<table class="klein" style="width:70mm;margin-left:auto"><tr><td>Rechnungs-Nr.:</td><td>${re.nummer}</td></tr>
<tr><td>Rechnungsdatum:</td><td>${re.datum.de}</td></tr><tr><td>Kunden-Nr.:</td><td>${re.kundennummer}</td></tr></table>
<h1>Rechnung</h1>
<p>Für die ausgeführten Arbeiten berechnen wir Ihnen:</p>
${tabelle}
<table class="summen"><tr><td>Nettobetrag</td><td class="r">${betrag(re.netto)} €</td></tr></table>
<table style="width:120mm;margin-top:3mm"><tr><th>MwSt.-Satz</th><th class="r">Netto</th><th class="r">MwSt.</th><th class="r">Brutto</th></tr>${steuer}</table>
<table class="summen"><tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'werkstatt', html, nummer: (r) => `${r.zahl(2023, 2025)}-${r.zahl(1000, 4999)}`, satz: { anzahl: [5, 26], saetze: [19, 7] } };

import { betrag, esc, ibanGruppen, seite } from './grund.mjs';

// The invoice of a large merchandise management system: the title and a
// block of document data at the right (invoice number, date, customer number,
// the customer's order with its own date, the delivery note), the items
// numbered 10, 20, 30, the material number in a column of its own, the
// quantity with three decimals and the system's unit codes ("ST", "KAR",
// "H"), the price for a price unit ("PE": 1 or 100), the customer's own
// material number under some items; the totals at the right with the tax
// base after "auf"; terms with the net due date.
const CODE = { Stück: 'ST', Karton: 'KAR', Kiste: 'KI', Pack: 'PAK', Eimer: 'EI', 'm²': 'M2', m: 'M', Beutel: 'BTL',
  'Std.': 'H', 'Psch.': 'PAU', Tag: 'TAG' };
const KLEINTEILE = ['Schrauben 4x40', 'Dübel 8 mm', 'Servietten weiß'];
const tag = (iso, plus) => {
  const d = new Date(`${iso}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() + plus);
  return `${String(d.getUTCDate()).padStart(2, '0')}.${String(d.getUTCMonth() + 1).padStart(2, '0')}.${d.getUTCFullYear()}`;
};

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  re.positionen.forEach((p, i) => {
    p.nr = String(10 * (i + 1));
    p.einheit = CODE[p.einheit] ?? p.einheit;
  });
  const bestellung = `45${r.zahl(10000000, 99999999)}`;
  const zeilen = re.positionen
    .map((p) => {
      const pe = KLEINTEILE.includes(p.text) ? 100 : 1;
      const eigene = r.ja(0.3) ? `<tr><td></td><td></td><td colspan="6" class="klein">Ihre Materialnummer: ${r.wahl(['K', 'MAT'])}-${r.zahl(1000, 99999)}</td></tr>` : '';
      return `<tr><td>${p.nr}</td><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${p.menge.toFixed(3).replace('.', ',')}</td><td>${p.einheit}</td>
<td class="r">${betrag(p.preis * pe)}</td><td class="r">${pe}</td><td class="r">${betrag(p.netto)}</td></tr>${eigene}`;
    })
    .join('');
  const steuerZeilen = re.steuern
    .map((s) => `<tr><td>MwSt ${s.satz},00 % auf ${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td></tr>`)
    .join('');
  const feld = (l, w) => `<tr><td>${l}</td><td>${w}</td></tr>`;
  return seite(
    `.oben { display: flex; justify-content: space-between; margin-top: 10mm; height: 60mm; }
     .absender { font-size: 6.5pt; border-bottom: 0.5px solid #000; margin-bottom: 3mm; display: inline-block; }
     .daten td { font-size: 8.5pt; padding: 0.3mm 2mm 0.3mm 0; }
     .titel { font-size: 16pt; font-weight: bold; margin-bottom: 3mm; }
     .liste th { font-size: 8pt; border-bottom: 1px solid #000; border-top: 1px solid #000; }
     .liste td { font-size: 8.5pt; }
     .summen { width: 95mm; }`,
    `<div class="blatt">
<div style="font-size:14pt;font-weight:bold">${esc(v.name)}</div>
<div class="oben">
<div><div class="absender">${esc(v.name)} – ${esc(v.strasse)} – ${v.plz} ${esc(v.ort)}</div><br>
${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<div style="width:75mm"><div class="titel">Rechnung</div>
<table class="daten">
${feld('Rechnungsnummer', re.nummer)}
${feld('Datum', re.datum.de)}
${feld('Kundennummer', re.kundennummer)}
${feld('Ihre Bestellung', `${bestellung} vom ${tag(re.datum.iso, -r.zahl(3, 20))}`)}
${feld('Lieferschein', `80${r.zahl(100000, 999999)} vom ${tag(re.datum.iso, -r.zahl(0, 2))}`)}
${feld('Seite', '1 von 1')}
</table></div>
</div>
<table class="liste"><tr><th>Pos.</th><th>Material</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">Preis</th><th class="r">PE</th><th class="r">Wert EUR</th></tr>
${zeilen}</table>
<table class="summen">
<tr><td>Nettowert</td><td class="r">${betrag(re.netto)}</td></tr>
${steuerZeilen}
<tr><td><b>Endbetrag EUR</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr>
</table>
<p class="klein">Zahlungsbedingung: ${r.wahl(['14 Tage 2 % Skonto, 30 Tage netto', '10 Tage 3 % Skonto, 45 Tage netto', '30 Tage netto'])}<br>
Fälligkeit netto: ${tag(re.datum.iso, 30)}<br>Lieferbedingung: frei Haus</p>
<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div>
<div>Registergericht ${esc(v.ort)} HRB ${r.zahl(1000, 99999)}<br>USt-IdNr. ${v.ustIdNr}</div>
<div>${esc(re.bank)}<br>IBAN ${ibanGruppen(re.iban)}</div>
</div>
</div>`,
  );
}

export default { name: 'warenwirtschaft', html, nummer: (r) => `90${r.zahl(100000, 999999)}`, satz: { anzahl: [2, 12], art: 'waren', saetze: [19, 7] } };

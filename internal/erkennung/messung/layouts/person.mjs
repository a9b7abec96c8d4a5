import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';

// A self-employed person invoicing in their own name: title and name in the
// letterhead, the sender line over the address with the name first and the
// street after it, the hours with their unit in one cell ("1,5 Std."), and a
// due date "zahlbar bis zum …".
function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const titel = r.wahl(['', 'Dipl.-Ing. ', 'Dr. ', '']);
  v.name = `${titel}${v.name}`;
  const beruf = r.wahl(['Freie Architektin', 'Steuerberatung', 'IT-Beratung', 'Dolmetscher', 'Hausverwaltung']);
  const zeilen = re.positionen
    .map((p, i) => `<tr><td>${i + 1}</td><td>${esc(p.text)}</td><td class="r">${String(p.menge).replace('.', ',')} ${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const tage = r.wahl([7, 14]);
  const faellig = new Date(`${re.datum.iso}T12:00:00Z`);
  faellig.setUTCDate(faellig.getUTCDate() + tage);
  const f = faellig.toISOString().slice(0, 10).split('-').reverse().join('.');
  const steuer = re.klein
    ? '<p>Kein Ausweis der Umsatzsteuer aufgrund der Anwendung der Kleinunternehmerregelung (§ 19 UStG).</p>'
    : '';
  const summen = re.klein
    ? `<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} EUR</b></td></tr>`
    : `<tr><td>Honorar netto</td><td class="r">${betrag(re.netto)} EUR</td></tr>${re.steuern.map((s) => `<tr><td>Umsatzsteuer ${s.satz} %</td><td class="r">${betrag(s.steuer)} EUR</td></tr>`).join('')}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} EUR</b></td></tr>`;
  return seite(
    `.kopf { border-bottom: 2px solid #333; padding-bottom: 3mm; } .adr { margin-top: 18mm; height: 35mm; }`,
    `<div class="blatt">
<div class="kopf"><div style="font-size:17pt">${esc(v.name)}</div><div>${beruf}</div></div>
<div class="adr"><div class="klein">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<div style="text-align:right">${esc(v.ort)}, ${re.datum.de}</div>
<h1>Honorarrechnung Nr. ${re.nummer}</h1>
<p>Für meine Leistungen im ${r.wahl(['Vormonat', 'vergangenen Quartal'])} erlaube ich mir zu berechnen:</p>
<table><tr><th>Nr.</th><th>Tätigkeit</th><th class="r">Umfang</th><th class="r">Satz</th><th class="r">Betrag</th></tr>${zeilen}</table>
<table class="summen">${summen}</table>
${steuer}
<p>Bitte überweisen Sie den Betrag bis zum ${f} auf mein Konto bei der ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.</p>
<p class="klein">${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr} · ` : ''}Steuernummer ${v.steuernummer}</p>
</div>`,
  );
}

export default { name: 'person', html, nummer: (r) => `${r.zahl(2022, 2025)}/${String(r.zahl(1, 140)).padStart(3, '0')}`, satz: { anzahl: [1, 5], art: 'leistung', person: true } };

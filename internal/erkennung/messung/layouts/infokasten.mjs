import { betrag, esc, ibanGruppen, menge, seite, vermerkt, PERSONEN } from './grund.mjs';

// A merchant's billing program of the classic kind: the sender line and the
// address window at the left, an info box with "Kunden-Nr.", "Rechnungs-Nr.",
// "Datum", "Seite" and the contact person at the right beside it; the table
// "Pos | Menge | ME | Bezeichnung | E-Preis | G-Preis" with the program's own
// short units ("Stck", "Pausch.", "lfm", "Std") and the article number in
// small type under the name; payment terms with a cash discount, the
// discount's amount in brackets; a footer in four columns with contact,
// bank, register court and managing director.
const KURZ = { Stück: 'Stck', Karton: 'Krt.', Kiste: 'Kiste', Pack: 'Pak.', Eimer: 'Eimer', 'm²': 'qm', m: 'lfm',
  Beutel: 'Btl.', 'Std.': 'Std', 'Psch.': 'Pausch.', Tag: 'Tag' };

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  for (const p of re.positionen) p.einheit = KURZ[p.einheit] ?? p.einheit;
  const kontakt = r.wahl(PERSONEN);
  const skonto = r.wahl([2, 3]);
  const skontoTage = r.wahl([7, 10, 14]);
  const nettoTage = r.wahl([30, 30, 21]);
  const mengeMitKomma = r.ja(0.5);
  const mengeText = (m) => (mengeMitKomma ? m.toFixed(2).replace('.', ',') : menge(m));
  const geschaeftsfuehrer = r.wahl(PERSONEN);
  const hrb = `HRB ${r.zahl(1000, 99999)}`;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td class="r">${mengeText(p.menge)}</td><td>${esc(p.einheit)}</td>
<td>${esc(p.text)}<br><span class="art">Art.-Nr. ${p.artikel}</span></td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const steuerZeilen = re.steuern
    .map((s) => `<tr><td>zzgl. ${s.satz} % MwSt. auf ${betrag(s.basis)} €</td><td class="r">${betrag(s.steuer)} €</td></tr>`)
    .join('');
  const skontoBetrag = Math.round((re.brutto * skonto) / 100);
  return seite(
    `.logo { text-align: right; font-size: 16pt; font-weight: bold; letter-spacing: 1px; margin-bottom: 12mm; }
     .oben { display: flex; justify-content: space-between; height: 50mm; }
     .absender { font-size: 6.5pt; text-decoration: underline; margin-bottom: 3mm; }
     .info { width: 68mm; border: 1px solid #777; padding: 2mm 3mm; font-size: 8.5pt; align-self: flex-start; }
     .info td { padding: 0.4mm 1mm; }
     .art { font-size: 7pt; color: #555; }
     th { border-top: 1px solid #444; background: #eee; }
     .summen { width: 100mm; }
     .fuss { font-size: 6.8pt; }`,
    `<div class="blatt">
<div class="logo">${esc(v.name)}</div>
<div class="oben">
<div><div class="absender">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${esc(k.strasse)}<br><br>${k.plz} ${esc(k.ort)}</div>
<table class="info">
<tr><td>Kunden-Nr.</td><td>${re.kundennummer}</td></tr>
<tr><td>Rechnungs-Nr.</td><td>${re.nummer}</td></tr>
<tr><td>Datum</td><td>${re.datum.de}</td></tr>
<tr><td>Seite</td><td>1</td></tr>
<tr><td>Ansprechpartner</td><td>${esc(kontakt)}</td></tr>
<tr><td>Telefon</td><td>0${r.zahl(30, 999)} ${r.zahl(1000, 99999)}-${r.zahl(10, 99)}</td></tr>
</table>
</div>
<h1>Rechnung</h1>
<p>Sehr geehrte Damen und Herren,<br>für unsere Lieferungen und Leistungen erlauben wir uns zu berechnen:</p>
<table><tr><th>Pos</th><th class="r">Menge</th><th>ME</th><th>Bezeichnung</th><th class="r">E-Preis</th><th class="r">G-Preis</th></tr>
${zeilen}</table>
<table class="summen">
<tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
${steuerZeilen}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>
</table>
<p>Zahlbar innerhalb ${skontoTage} Tagen mit ${skonto} % Skonto (${betrag(skontoBetrag)} €), ${nettoTage} Tage netto.<br>
Lieferdatum entspricht Rechnungsdatum, sofern nicht anders angegeben.</p>
<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div>
<div>Tel. ${vermerkt(re, 'telefon', `0${r.zahl(30, 999)} ${r.zahl(10000, 99999)}`)}<br>${esc(vermerkt(re, 'email', `info@${v.name.split(' ')[0].toLowerCase().replace(/[^a-zäöü]/g, '')}.de`))}</div>
<div>${esc(re.bank)}<br>IBAN ${ibanGruppen(re.iban)}<br>BIC ${vermerkt(re, 'bic', `${re.bank.slice(0, 4).toUpperCase()}DEFF${r.zahl(100, 999)}`)}</div>
<div>Sitz: ${esc(v.ort)} · Amtsgericht ${esc(v.ort)} ${hrb}<br>Geschäftsführer: ${esc(geschaeftsfuehrer)}<br>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `St.-Nr. ${v.steuernummer}`}</div>
</div>
</div>`,
  );
}

export default { name: 'infokasten', html, nummer: (r) => `RE-${r.zahl(2022, 2025)}/${String(r.zahl(1, 2999)).padStart(5, '0')}`, satz: { anzahl: [2, 9], saetze: [19] } };

import { betrag, esc, ibanGruppen, menge, seite, vermerkt, PERSONEN } from './grund.mjs';

// A letter from a word-processing template in the manner of the German
// business letter standard: a centred letterhead, the window with "Firma"
// above the name and the contact person below it, a reference line of labels
// over values ("Ihr Zeichen", "Ihre Nachricht vom", "Unser Zeichen",
// "Telefon", "Datum") with the date written out ("12. März 2025"), the invoice
// number in the bold subject line; the table "Nr. | Leistung / Artikel |
// Anzahl | Einzelpreis EUR | Gesamtpreis EUR" with the unit in the quantity
// cell; the totals as a strip of labels over values; the due date written out
// as well; a footer of two centred lines.
const MONATE = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober',
  'November', 'Dezember'];
const KURZ = { Stück: 'Stk.', Karton: 'Karton', Kiste: 'Kisten', Pack: 'Pck.', Eimer: 'Eimer', 'm²': 'm²', m: 'm',
  Beutel: 'Beutel', 'Std.': 'Std.', 'Psch.': 'pauschal', Tag: 'Tage' };

const lang = (d) => `${d.getUTCDate()}. ${MONATE[d.getUTCMonth()]} ${d.getUTCFullYear()}`;

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  for (const p of re.positionen) p.einheit = KURZ[p.einheit] ?? p.einheit;
  const d = new Date(`${re.datum.iso}T12:00:00Z`);
  const anfrage = new Date(d);
  anfrage.setUTCDate(anfrage.getUTCDate() - r.zahl(5, 30));
  const faellig = new Date(d);
  faellig.setUTCDate(faellig.getUTCDate() + r.wahl([10, 14, 30]));
  const ansprech = r.ja(0.6) ? r.wahl(PERSONEN) : '';
  const kuerzel = `${r.wahl(['AB', 'KS', 'MW', 'TR'])}/${r.wahl(['sl', 'mk', 'jr'])}`;
  const ihrZeichen = r.ja(0.5) ? `Best. ${r.zahl(1000, 9999)}` : '';
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)} ${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const s = re.steuern[0];
  return seite(
    `.kopf { text-align: center; margin-bottom: 8mm; }
     .kopf .n { font-size: 18pt; letter-spacing: 2px; }
     .kopf .z { font-size: 8pt; color: #555; }
     .fenster { height: 45mm; }
     .ruecksende { font-size: 6.5pt; margin-bottom: 3mm; }
     .bezug td, .bezug th { font-size: 7.5pt; padding: 0.5mm 2mm 0.5mm 0; }
     .bezug th { border: none; font-weight: normal; color: #555; }
     .bezug td { font-size: 9pt; }
     .betreff { font-weight: bold; margin: 8mm 0 4mm 0; }
     .leiste { margin-top: 6mm; }
     .leiste th { text-align: right; font-weight: normal; font-size: 8pt; }
     .leiste td { text-align: right; }
     .fuss { display: block; text-align: center; }`,
    `<div class="blatt">
<div class="kopf"><div class="n">${esc(v.name)}</div><div class="z">${r.wahl(['Büro · Technik · Service', 'Ihr Partner in der Region', 'Planung und Ausführung'])}</div></div>
<div class="fenster">
<div class="ruecksende">${esc(v.name)}, ${esc(v.strasse)}, ${v.plz} ${esc(v.ort)}</div>
Firma<br>${esc(k.name)}<br>${ansprech ? `${r.wahl(['Herrn', 'z. Hd. Herrn', 'Frau'])} ${esc(ansprech)}<br>` : ''}${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}
</div>
<table class="bezug"><tr><th>Ihr Zeichen</th><th>Ihre Nachricht vom</th><th>Unser Zeichen</th><th>Telefon</th><th>Datum</th></tr>
<tr><td>${ihrZeichen}</td><td>${lang(anfrage)}</td><td>${kuerzel}</td><td>0${r.zahl(30, 999)} ${r.zahl(1000, 9999)}-${r.zahl(10, 99)}</td><td>${lang(d)}</td></tr></table>
<div class="betreff">Rechnung Nr. ${re.nummer}</div>
<p>Sehr geehrte Damen und Herren,</p>
<p>wir bedanken uns für Ihren Auftrag und berechnen Ihnen vereinbarungsgemäß:</p>
<table><tr><th>Nr.</th><th>Leistung / Artikel</th><th class="r">Anzahl</th><th class="r">Einzelpreis EUR</th><th class="r">Gesamtpreis EUR</th></tr>
${zeilen}</table>
<table class="leiste"><tr><th>Nettobetrag</th><th>USt-Satz</th><th>USt-Betrag</th><th>Rechnungsbetrag</th></tr>
<tr><td>${betrag(re.netto)} EUR</td><td>${s.satz} %</td><td>${betrag(re.steuer)} EUR</td><td><b>${betrag(re.brutto)} EUR</b></td></tr></table>
<p>Bitte überweisen Sie den Rechnungsbetrag bis zum ${lang(faellig)} ohne Abzug.</p>
<p>Mit freundlichen Grüßen<br><br>${esc(r.wahl(PERSONEN))}</p>
<div class="fuss">
<div>Bankverbindung: ${esc(re.bank)} · IBAN ${ibanGruppen(re.iban)} · BIC ${vermerkt(re, 'bic', `${re.bank.slice(0, 4).toUpperCase()}DE${r.zahl(10, 99)}`)}</div>
<div>${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)} · Amtsgericht ${esc(v.ort)} HRB ${r.zahl(1000, 99999)} · USt-IdNr. ${v.ustIdNr}</div>
</div>
</div>`,
  );
}

export default { name: 'bezugszeichen', html, nummer: (r) => `${r.zahl(22, 25)}-${String(r.zahl(1, 999)).padStart(4, '0')}`, satz: { anzahl: [1, 7], saetze: [19] } };

import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { posten, abschliessen } from './pos_arten.mjs';

// A music and event booking agency's invoice after an event: no table, the
// services as numbered paragraphs of prose, each fee at the right of its
// paragraph's last line, or, in the other house style, on a line of its own
// below the paragraph; the artists' fees at 7 %, technique, travel and the
// agency's commission at 19 %; the deposit paid on signing the contract
// deducted at the end. Each paragraph is one item: quantity 1 at its fee.
const KUENSTLER = ['die Band „Nachtschicht“', 'das Duo „Saitenwind“', 'die Coverband „Die Rückkehrer“', 'DJ Marek', 'das Jazztrio „Blue Note Hamburg“', 'die Bigband „Brasswerk“'];
const ANLAESSE = ['Sommerfest', 'Firmenjubiläum', 'Weihnachtsfeier', 'Kundenabend', 'Betriebsfeier'];

function anpassen(re, r) {
  const tag = `${String(r.zahl(1, 28)).padStart(2, '0')}.${re.datum.de.slice(3)}`;
  const anlass = r.wahl(ANLAESSE);
  re.anlass = anlass;
  const frei = [...KUENSTLER];
  re.positionen = [];
  for (let i = r.zahl(1, 3); i > 0; i--) {
    const wer = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const sets = r.zahl(2, 4);
    re.positionen.push(posten({
      text: `Auftritt von ${wer} am ${tag} anlässlich Ihrer Veranstaltung „${anlass}“, Spielzeit ${sets} × 45 Minuten einschließlich Pausenmusik, Aufbau ab 16:00 Uhr, gemäß Künstlervertrag Nr. ${r.zahl(100, 999)}.`,
      menge: 1, preis: r.zahl(12, 60) * 10000, satz: 7,
    }));
  }
  if (r.ja(0.7)) re.positionen.push(posten({ text: `Bereitstellung der Ton- und Lichttechnik für bis zu ${r.zahl(1, 4) * 100} Gäste mit einem Techniker für Auf- und Abbau sowie Betreuung während der Veranstaltung.`, menge: 1, preis: r.zahl(80, 250) * 1000, satz: 19 }));
  if (r.ja(0.6)) re.positionen.push(posten({ text: `Fahrtkosten der Künstler mit Kleinbus und Transporter, ${r.zahl(80, 450)} km Hin- und Rückweg, pauschal.`, menge: 1, preis: r.zahl(15, 60) * 1000, satz: 19 }));
  const gagen = re.positionen.filter((p) => p.satz === 7).reduce((s, p) => s + p.netto, 0);
  const prozent = r.wahl([10, 12, 15]);
  re.positionen.push(posten({ text: `Vermittlungsprovision der Agentur, ${prozent} % der Künstlergagen, für Planung, Vertragsabwicklung und Betreuung am Veranstaltungstag.`, menge: 1, preis: Math.round((gagen * prozent) / 100), satz: 19 }));
  abschliessen(re, r.ja(0.6) ? Math.round(gagen / 200) * 100 : 0);
  re.tag = tag;
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const unten = r.ja(0.4);
  // The number hangs left of its paragraph, or opens its first line.
  const haengend = r.ja(0.5);
  const text = (p) => (haengend ? `<span class="nr">${p.nr}.</span><span class="txt">${esc(p.text)}</span>` : `<span class="txt">${p.nr}. ${esc(p.text)}</span>`);
  const absaetze = re.positionen.map((p) => (unten
    ? `<div class="abs">${text(p)}</div><div class="unter">${betrag(p.netto)} €</div>`
    : `<div class="abs">${text(p)}<span class="bt">${betrag(p.netto)} €</span></div>`)).join('');
  const steuer = re.steuern.map((s) => `<div class="z"><span>zzgl. ${s.satz} % USt auf ${betrag(s.basis)} €</span><span>${betrag(s.steuer)} €</span></div>`).join('');
  const rest = re.bezahlt
    ? `<div class="z"><span>abzüglich Anzahlung bei Vertragsschluss</span><span>-${betrag(re.bezahlt)} €</span></div><div class="z"><b>Restbetrag</b><b>${betrag(re.zahlbetrag)} €</b></div>`
    : '';
  return seite(
    `.adr { margin: 14mm 0 8mm 0; } .abs { display: flex; align-items: flex-end; margin: 3mm 0 1mm 0; }
     .nr { width: 8mm; align-self: flex-start; } .txt { width: 120mm; } .bt { margin-left: auto; white-space: nowrap; }
     .unter { text-align: right; margin-bottom: 2mm; } .z { display: flex; justify-content: space-between; width: 100mm; margin-left: auto; }
     .strich { border-top: 1px solid #444; margin-top: 5mm; padding-top: 2mm; }`,
    `<div class="blatt">
<div style="font-size:17pt;font-style:italic">${esc(v.name)}</div><div class="klein">Künstlervermittlung · Eventbooking · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<p style="text-align:right">${esc(v.ort)}, den ${re.datum.de}</p>
<h1>Rechnung Nr. ${re.nummer}</h1>
<p>Sehr geehrte Damen und Herren,<br>für Ihr ${esc(re.anlass)} am ${re.tag} erlauben wir uns, folgende Leistungen in Rechnung zu stellen:</p>
${absaetze}
<div class="z strich"><span>Summe netto</span><span>${betrag(re.netto)} €</span></div>${steuer}
<div class="z"><b>Rechnungsbetrag</b><b>${betrag(re.brutto)} €</b></div>${rest}
<p>Wir bedanken uns für die gute Zusammenarbeit und bitten um Überweisung binnen 10 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
<p>Mit freundlichen Grüßen<br>${esc(v.name)}</p>
</div>`,
  );
}

export default { name: 'pos_agentur', html, soll: sollFrei, anpassen, nummer: (r) => `AG-${r.zahl(2024, 2026)}-${r.zahl(10, 399)}`, satz: { anzahl: [2, 4], art: 'leistung' } };

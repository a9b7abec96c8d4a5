// A seminar provider's invoice for course bookings: a centred letterhead with
// the academy's brand over the legal firm, the invoice data as "Label:"
// lines at the right beside the address ("Rechnungs-Nr.", "Rechnungsdatum",
// "Buchungs-Nr.", "Kunden-Nr."); the course in a box (title, dates, venue);
// a course fee per participant with the participant's name in the text, a
// discount in per cent from the third participant on in a column of its own;
// teaching exempt from VAT (marked with a star and explained under the
// table) beside course books at 7 % and the daily catering flat rate at
// 19 %, each row with its rate; a sum per rate under the table; an in-house
// training is invoiced by trainer days with travel costs, all taxed.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, PERSONEN, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';

const ANBIETER = [
  { name: 'Weiterbildungsinstitut Dr. Sommer GmbH', marke: 'SOMMER AKADEMIE', unter: 'Seminare · Trainings · Coaching', farbe: '#6a1b9a' },
  { name: 'Fachseminare Nordwest GmbH', marke: 'FSN Fachseminare Nordwest', unter: 'Praxiswissen für Fach- und Führungskräfte', farbe: '#2e7d32' },
  { name: 'Trainingshaus Aydin e.K.', marke: 'trainingshaus aydin', unter: 'Kommunikation · Verkauf · Führung', farbe: '#bf360c' },
];
const SEMINARE = [['Führen ohne Weisungsbefugnis', 2, 119000], ['Rhetorik und Präsentation für Fachkräfte', 2, 98000], ['Konfliktmanagement im Team', 1, 54900],
  ['Grundlagen der Lohn- und Gehaltsabrechnung', 3, 145000], ['Projektmanagement kompakt', 3, 139000], ['Telefontraining im Kundenservice', 1, 49000],
  ['Ausbildung der Ausbilder (AEVO), Vorbereitungslehrgang', 4, 89000]];
const NAMEN = [...PERSONEN, 'Kerstin Bahr', 'Murat Yıldız', 'Anja Petersen', 'Dennis Kowalski', 'Svenja Marquardt'];

function beleg(r, i) {
  const a = r.wahl(ANBIETER);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Bildungscampus', 'Am Seminarhaus', 'Kaiserallee', 'Parkstraße'])} ${r.zahl(1, 40)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const [titel, tage, gebuehr] = r.wahl(SEMINARE);
  const ab = r.zahl(3, 20) + tage;
  const zeitraum = tage > 1 ? `${tageNach(d, -ab)} – ${tageNach(d, -ab + tage - 1)}` : tageNach(d, -ab);
  const inhouse = i === 4;
  const positionen = [];
  const zeilen = [];
  const zeile = (text, menge, einheit, preis, satz, rabatt = 0) => {
    const brutto = runden(menge * preis);
    const p = { text, menge, einheit, preis, netto: brutto - runden((brutto * rabatt) / 100), satz };
    positionen.push(p);
    zeilen.push(`<tr><td>${positionen.length}</td><td>${esc(text)}</td><td class="r">${menge}</td><td>${einheit}</td><td class="r">${betrag(preis)}</td><td class="r">${rabatt ? `${rabatt} %` : ''}</td><td class="r">${satz ? `${satz} %` : '0 %*'}</td><td class="r">${betrag(p.netto)}</td></tr>`);
  };
  if (inhouse) {
    zeile(`Inhouse-Training „${titel}“, Trainerhonorar je Tag`, tage, 'Tag', r.zahl(14, 24) * 10000, 19);
    zeile('Konzeption und Abstimmung der Inhalte auf Ihr Unternehmen', 1, 'Psch.', r.zahl(4, 9) * 10000, 19);
    zeile('Teilnehmerunterlagen, gebunden', r.zahl(6, 14), 'Stk.', r.wahl([2500, 3500]), 19);
    zeile(`Reisekosten Trainer/in (Bahn 1. Kl., ${tage > 1 ? `${tage - 1} Übernachtung${tage > 2 ? 'en' : ''}` : 'Tagesreise'})`, 1, 'Psch.', r.zahl(18000, 64000), 19);
  } else {
    const namen = [...NAMEN];
    const tn = [1, 3, 2, 4][i];
    for (let k = 0; k < tn; k++) {
      const name = namen.splice(r.zahl(0, namen.length - 1), 1)[0];
      zeile(`Seminargebühr „${titel}“, Teilnehmer/in: ${name}`, 1, 'TN', gebuehr, 0, k >= 2 ? 10 : 0);
    }
    if (i !== 0 || r.ja(0.5)) zeile(`Fachbuch zum Seminar „${titel}“`, tn, 'Stk.', r.wahl([2490, 2990, 3480]), 7);
    zeile('Tagungspauschale (Mittagessen, Kaffeepausen, Tagungsgetränke) je Teilnehmer und Tag', tn * tage, 'TN-Tag', r.wahl([4900, 5900, 6500]), 19);
    if (i === 3) zeile('Übernachtung im Tagungshotel mit Frühstück', tn * (tage - 1 || 1), 'Nacht', r.wahl([8900, 10900]), 7);
  }
  const s = summen(positionen);
  const nummer = `${d.iso.slice(2, 4)}${r.zahl(10000, 39999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: a.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const steuerZeilen = s.steuern.map((t) => (t.satz
    ? `<tr><td>zzgl. ${t.satz} % USt. auf ${betrag(t.basis)} €</td><td class="r">${betrag(t.steuer)} €</td></tr>`
    : `<tr><td>davon umsatzsteuerfrei*</td><td class="r">${betrag(t.basis)} €</td></tr>`)).join('');
  const html = seite(
    `body { font-family: 'DejaVu Serif', serif; font-size: 8.7pt; color: #222; }
.fuss { font-family: 'DejaVu Sans', sans-serif; } .fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.kopf { text-align: center; border-bottom: 1px solid ${a.farbe}; padding-bottom: 2mm; } .kopf b { font-size: 18pt; color: ${a.farbe}; letter-spacing: 2px; font-weight: normal; display: block; }
.kopf span { font-size: 7.5pt; font-style: italic; }
.zeile { display: flex; justify-content: space-between; margin-top: 10mm; } .adr { line-height: 1.45; height: 34mm; width: 85mm; }
.absender { font-size: 6.3pt; margin-bottom: 2mm; font-family: 'DejaVu Sans', sans-serif; }
.daten { font-size: 8.3pt; line-height: 1.6; width: 62mm; } .daten span { display: inline-block; width: 30mm; }
.kurs { border-left: 3px solid ${a.farbe}; background: #f6f2f8; padding: 2mm 4mm; margin: 2mm 0 4mm 0; line-height: 1.5; }
th { font-family: 'DejaVu Sans', sans-serif; font-size: 7.3pt; border-bottom: 1px solid ${a.farbe}; } td { padding: 1mm 1mm; border-bottom: 0.4px solid #ddd; }
td:nth-child(4), td:nth-child(7) { white-space: nowrap; } .stern { font-size: 7pt; margin-top: 1.5mm; } .summen { width: 95mm; }`,
    `<div class="blatt">
<div class="kopf"><b>${esc(a.marke)}</b><span>${esc(a.unter)}</span></div>
<div class="zeile"><div class="adr"><div class="absender">${esc(a.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.6) ? `${esc(r.wahl(['Personalentwicklung', 'z. Hd. Frau Roth', 'Personalabteilung']))}<br>` : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<div class="daten"><span>Rechnungs-Nr.:</span>${nummer}<br><span>Rechnungsdatum:</span>${d.de}<br><span>Buchungs-Nr.:</span>B-${r.zahl(10000, 99999)}<br><span>Kunden-Nr.:</span>${r.zahl(5000, 8999)}</div></div>
<h1>Rechnung</h1>
<div class="kurs"><b>${inhouse ? 'Inhouse-Training' : 'Seminar'}: ${esc(titel)}</b><br>Termin: ${zeitraum}${tage > 1 ? ` (${tage} Tage)` : ''} · Ort: ${inhouse ? `bei Ihnen vor Ort, ${esc(kort)}` : `${esc(r.wahl(['Tagungshotel Seeblick', 'Seminarzentrum am Hafen', 'Schulungsräume des Instituts']))}, ${esc(ort)}`}</div>
<table><tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Anzahl</th><th>Einheit</th><th class="r">Einzelpreis €</th><th class="r">Rabatt</th><th class="r">USt.</th><th class="r">Gesamt €</th></tr>${zeilen.join('')}</table>
${inhouse ? '' : '<div class="stern">* Umsatzsteuerfrei nach § 4 Nr. 21 a) bb) UStG; die Bescheinigung der zuständigen Landesbehörde liegt vor.</div>'}
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(s.netto)} €</td></tr>${steuerZeilen}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(s.brutto)} €</b></td></tr></table>
<p>Leistungsdatum: ${zeitraum}. Bitte überweisen Sie den Rechnungsbetrag unter Angabe der Rechnungsnummer bis zum ${tageNach(d, 14)}.<br>Die Teilnahmebescheinigungen wurden am letzten Seminartag ausgehändigt.</p>
<div class="fuss"><div>${esc(a.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>${a.name.endsWith('e.K.') ? 'Inhaber: Cem Aydin' : `Geschäftsführung: ${esc(r.wahl(['Dr. Ulrike Sommer', 'Henning Brandt']))}`}<br>${a.name.endsWith('e.K.') ? 'HRA' : 'HRB'} ${r.zahl(1000, 49999)}, Amtsgericht ${esc(ort)}<br>USt-IdNr.: ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Postbank']))}<br>IBAN: ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'seminar', beleg };

// What the layouts of this set share: the fourteenth set's number and date
// forms, sums, truth, pages, dotted leader and page frame (taken from there),
// a pool of farms as buyers, and the frame of a business letter in the
// habits this set's producers print: the head (a coloured band, a brand over
// a rule, a centred letterhead, a plain left block or a fixed-pitch line),
// the references (a table beside the address, a line across the page or a
// grid of cells) and the footer.
import { esc, ibanGruppen, STRASSEN } from '../../layouts/grund.mjs';
import { dokument } from '../../blind14/layouts/gemeinsam.mjs';

export * from '../../blind14/layouts/gemeinsam.mjs';

export const ORTE_KUNDE = ['20457 Hamburg', '60311 Frankfurt am Main', '50667 Köln', '70173 Stuttgart', '04109 Leipzig', '28195 Bremen', '90402 Nürnberg', '30159 Hannover'];

/** A cent amount rounded from a share in per cent (half away from zero). */
export const anteil = (basis, prozent) => Math.sign(basis) * Math.round((Math.abs(basis) * prozent) / 100);

const kopfHtml = (v, art) => {
  const zeile = `${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}`;
  switch (art) {
    case 'band': return `<div class="kb"><b>${esc(v.marke)}</b><span>${esc(v.zusatz ?? '')}</span></div><div class="ks">${zeile} · Tel. ${v.tel}</div>`;
    case 'mitte': return `<div class="km"><b>${esc(v.marke)}</b><div>${esc(v.zusatz ?? '')}</div><div>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)} · Telefon ${v.tel}</div></div>`;
    case 'mono': return `<pre class="kmono">${esc(v.marke.toUpperCase())}\n${esc(v.name)}\n${esc(v.strasse)}, ${v.plz} ${esc(v.ort)}   TEL ${v.tel}\n${'='.repeat(72)}</pre>`;
    case 'links': return `<div class="kl"><div><b>${esc(v.marke)}</b><br><small>${esc(v.zusatz ?? '')}</small></div><div class="kr">${esc(v.name)}<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>Tel. ${v.tel}<br>${esc(v.web ?? '')}</div></div>`;
    default: return `<div class="kli"><b>${esc(v.marke)}</b><div class="kr">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>Tel. ${v.tel}</div></div>`;
  }
};

/**
 * A printed page: `v` the producer ({ name, marke, zusatz, strasse, plz, ort,
 * tel, farbe, schrift, groesse }), `kopf` the head's habit, `refs` label and
 * value pairs, `refsArt` where they stand ('tabelle' beside the address,
 * 'zeile' across the page, 'raster' a grid of cells under it), `adresse`
 * the lines of the address window, `mitte` and `nach` the HTML of the body,
 * `fuss` the footer's cells.
 */
export function blatt({ v, kopf, titel, refs, refsArt = 'tabelle', adresse, mitte, nach = '', fuss, stil = '' }) {
  const refHtml = refsArt === 'zeile'
    ? `<table class="rz"><tr>${refs.map(([a]) => `<td>${a}</td>`).join('')}</tr><tr>${refs.map(([, b]) => `<td>${b}</td>`).join('')}</tr></table>`
    : refsArt === 'raster'
      ? `<table class="rr"><tr>${refs.map(([a, b]) => `<td><small>${a}</small><br>${b}</td>`).join('')}</tr></table>`
      : `<table class="rt">${refs.map(([a, b]) => `<tr><td>${a}</td><td>${b}</td></tr>`).join('')}</table>`;
  const adr = `<div class="adr"><div class="abs">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>${adresse.map(esc).join('<br>')}</div>`;
  return dokument(titel, `body { font-family: ${v.schrift}; font-size: ${v.groesse ?? 8.8}pt; } .blatt { padding: 11mm 17mm 32mm 22mm; }
.kb { background: ${v.farbe}; color: #fff; padding: 4mm 5mm; display: flex; justify-content: space-between; align-items: baseline; } .kb b { font-size: 19pt; } .ks { font-size: 7pt; color: #555; margin-top: 1mm; }
.km { text-align: center; border-bottom: 3pt double ${v.farbe}; padding-bottom: 2mm; } .km b { font-size: 18pt; color: ${v.farbe}; letter-spacing: 0.5pt; } .km div { font-size: 7.5pt; }
.kl { display: flex; justify-content: space-between; } .kl b { font-size: 17pt; color: ${v.farbe}; } .kr { font-size: 7.4pt; text-align: right; line-height: 1.35; }
.kli { display: flex; justify-content: space-between; align-items: flex-end; border-bottom: 2pt solid ${v.farbe}; padding-bottom: 2mm; } .kli b { font-size: 20pt; color: ${v.farbe}; }
.kmono, pre { font-family: 'DejaVu Sans Mono', monospace; font-size: 8pt; margin: 0; }
.oben { display: flex; justify-content: space-between; align-items: flex-start; margin-top: 9mm; } .adr { line-height: 1.45; width: 85mm; } .abs { font-size: 6.3pt; color: #666; text-decoration: underline; margin-bottom: 1.5mm; }
.rt td { padding: 0.4mm 1.5mm; } .rt td:first-child { color: #555; } .rt { width: 66mm; }
.rz { margin-top: 6mm; } .rz td { font-size: 7.6pt; padding: 0.6mm 1mm; } .rz tr:first-child td { color: #666; font-size: 6.8pt; border-bottom: 0.5pt solid #999; }
.rr { margin-top: 6mm; } .rr td { border: 0.7pt solid ${v.farbe}; padding: 1mm 1.5mm; } .rr small { color: #666; }
h1 { font-size: 12.5pt; margin: 7mm 0 3mm; color: ${v.titelfarbe ?? '#111'}; }
.pos th { text-align: left; font-size: 7.6pt; padding: 1mm; border-bottom: 1pt solid #333; } .pos td { padding: 0.9mm 1mm; border-bottom: 0.4pt solid #ddd; vertical-align: top; }
.summen { width: 92mm; margin: 3mm 0 0 auto; } .summen td { padding: 0.6mm 1.5mm; } .summen .e td { font-weight: bold; border-top: 1pt solid #111; } .klein { font-size: 7pt; color: #444; }
.fuss { position: absolute; left: 22mm; right: 17mm; bottom: 9mm; font-size: 6.5pt; display: flex; justify-content: space-between; border-top: 0.5pt solid #999; padding-top: 1.5mm; }
${stil}`, `<div class="blatt">
${kopfHtml(v, kopf)}
<div class="oben">${adr}${refsArt === 'tabelle' ? refHtml : ''}</div>
${refsArt === 'tabelle' ? '' : refHtml}
<h1>${titel}</h1>
${mitte}
${nach}
<div class="fuss">${fuss.map((f) => `<div>${f}</div>`).join('')}</div>
</div>`);
}

/** The usual footer: the legal name and register, management and VAT identifier, bank. */
export const fussZellen = (v, { register, leitung, ust, bank, konto, steuernr }) => [
  `${esc(v.name)}<br>${register}`,
  `${leitung}<br>${ust ? `USt-IdNr. ${ust}` : `St.-Nr. ${steuernr}`}`,
  `${esc(bank)}<br>IBAN ${ibanGruppen(konto)}`,
];

/** A table of sums: rows of [label, amount HTML, 'e' for the final one]. */
export const summenTabelle = (zeilen, waehrung = ' €') =>
  `<table class="summen">${zeilen.map(([a, b, k]) => `<tr class="${k ?? ''}"><td>${a}</td><td class="r">${b}${waehrung}</td></tr>`).join('')}</table>`;

export const strasse = (r) => `${r.wahl(STRASSEN)} ${r.zahl(1, 120)}`;

// The signature seal: a small rosette that shows an archived file's or a
// checked file's signature light at a glance and opens the details on click.
// Lights of archived files are fetched once per file id while the page lives,
// those asked for together in one call.

import { rufe } from './api.js';
import { dialogOeffnen, el } from './dom.js';

const SVG = 'http://www.w3.org/2000/svg';

export const STATUS_TEXTE = {
  gueltig: 'Digitale Signatur in Ordnung',
  keine: 'Keine digitale Signatur',
  ungueltig: 'Digitale Signatur ungültig',
  laeuft: 'Signatur wird geprüft …',
  fehler: 'Signatur nicht prüfbar',
};

// File id → pending answer of SignaturAmpel.
const anfragen = new Map();

function svgTeil(tag, attribute) {
  const t = document.createElementNS(SVG, tag);
  for (const [n, w] of Object.entries(attribute)) t.setAttribute(n, String(w));
  return t;
}

// Each status's graphic built once; every seal takes a copy.
const grafikVorlagen = new Map();

/** The seal graphic of a status (32 × 36 units, hidden from assistive technology). */
export function siegelGrafik(status = 'keine') {
  let vorlage = grafikVorlagen.get(status);
  if (!vorlage) {
    vorlage = grafikBauen(status);
    grafikVorlagen.set(status, vorlage);
  }
  return vorlage.cloneNode(true);
}

function grafikBauen(status) {
  const svg = svgTeil('svg', {
    class: `siegel-grafik siegel-grafik--${status}`,
    viewBox: '0 0 32 36',
    width: 32,
    height: 36,
    'aria-hidden': 'true',
    focusable: 'false',
  });
  const farbe = status === 'gueltig' ? 'var(--ok)' : status === 'ungueltig' ? 'var(--fehler)' : '#7d8bb0';
  if (status === 'laeuft') svg.setAttribute('opacity', '0.5');
  for (const d of ['M9 20 L5 34 L10 31 L12 35 L15 22', 'M23 20 L27 34 L22 31 L20 35 L17 22', 'M14 22 L14 35 L16 33 L18 35 L18 22']) {
    svg.append(svgTeil('path', { d, fill: farbe, opacity: '0.8' }));
  }
  svg.append(svgTeil('circle', { cx: 16, cy: 13, r: 11.2, fill: farbe }));
  svg.append(svgTeil('circle', { cx: 16, cy: 13, r: 8.6, fill: 'none', stroke: '#fff', 'stroke-opacity': '0.45', 'stroke-width': 1 }));
  const zeichen = status === 'ungueltig'
    ? svgTeil('path', { d: 'M12 9 L20 17 M20 9 L12 17', stroke: '#fff', 'stroke-width': 2.4, 'stroke-linecap': 'round', fill: 'none' })
    : svgTeil('path', { d: 'M11 13.5 L14.5 17 L21 10', stroke: '#fff', 'stroke-width': 2.4, 'stroke-linecap': 'round', 'stroke-linejoin': 'round', fill: 'none' });
  if (status === 'keine' || status === 'laeuft') zeichen.setAttribute('opacity', '0.55');
  svg.append(zeichen);
  return svg;
}

function statusText(status) {
  return STATUS_TEXTE[status] ?? status;
}

function gruppiert(fingerabdruck) {
  return String(fingerabdruck).replace(/\s+/g, '').replace(/(.{4})(?=.)/g, '$1 ');
}

function zeile(titel, wert, klasse) {
  if (wert === undefined || wert === null || wert === '') return null;
  return el('div', { class: 'siegel-zeile' }, el('dt', {}, titel), el('dd', klasse ? { class: klasse } : {}, wert));
}

function karte(s, nummer, mehrere) {
  const z = s.zertifikat;
  let krypto;
  if (s.gueltig === true) krypto = 'gültig';
  else if (s.gueltig === false) krypto = s.fehler ? `ungültig (${s.fehler})` : 'ungültig';
  else krypto = 'nicht geprüft';
  return el(
    'section',
    { class: 'siegel-karte' },
    el('h3', {}, mehrere ? `Signatur ${nummer}` : 'Signatur'),
    el(
      'dl',
      {},
      zeile('Unterzeichner', s.unterzeichner || s.name),
      zeile('Organisation', z?.organisation),
      zeile('Zeitpunkt', s.zeitpunkt),
      zeile('Grund', s.grund),
      zeile('Ort', s.ort),
      zeile('Verfahren', s.verfahren),
      zeile('Signatur umfasst', s.ganzeDatei ? 'die ganze Datei' : 'nicht die ganze Datei – nach dem Signieren wurde etwas angefügt'),
      zeile('Kryptografisch', krypto),
      z ? zeile('Zertifikat ausgestellt von', z.aussteller ? z.aussteller + (z.selbstAusgestellt ? ' (selbst ausgestellt)' : '') : '') : null,
      z ? zeile('Zertifikat gültig', z.gueltigAb || z.gueltigBis ? `${z.gueltigAb ?? ''} bis ${z.gueltigBis ?? ''}` : '') : null,
      z ? zeile('Schlüssel', z.algorithmus) : null,
      z ? zeile('Fingerabdruck (SHA-256)', z.fingerabdruck ? gruppiert(z.fingerabdruck) : '', 'siegel-fingerabdruck') : null,
    ),
    z?.selbstAusgestellt && s.gueltig === true
      ? el('p', { class: 'leise' }, 'Selbst ausgestelltes Zertifikat: Die Unversehrtheit der Datei ist bestätigt, die Identität des Unterzeichners aber nicht durch eine Zertifizierungsstelle. Vergleichen Sie bei Bedarf den Fingerabdruck mit dem, den Ihnen der Absender nennt.')
      : null,
    s.gueltig === false
      ? el('p', { class: 'fehlertext' }, 'Die Datei ist nicht mehr die, die unterzeichnet wurde. Fordern Sie beim Absender die Originaldatei an; verwenden Sie diese Fassung nicht als Beleg.')
      : null,
  );
}

/** Opens the details dialog of a light. */
export function siegelDetails(ampel) {
  const status = ampel?.status || 'keine';
  const titel = ['gueltig', 'keine', 'ungueltig'].includes(status) ? STATUS_TEXTE[status] : 'Digitale Signatur';
  const signaturen = ampel?.signaturen ?? [];
  const groß = siegelGrafik(status);
  groß.setAttribute('width', 48);
  groß.setAttribute('height', 54);
  const d = dialogOeffnen({
    titel: el('span', { class: 'siegel-titel' }, groß, titel),
    klasse: 'siegel-dialog',
    inhalt: [
      ampel?.text ? el('p', {}, ampel.text) : null,
      signaturen.map((s, i) => karte(s, i + 1, signaturen.length > 1)),
      el('p', { class: 'leise' }, 'Grün: Datei seit dem Signieren unverändert. Grau: keine Signatur – für E-Rechnungen nicht vorgeschrieben. Rot: Signatur ungültig oder Datei nachträglich verändert. Ob ein Zertifikat vertrauenswürdig ist, prüft Zelto nicht gegen Zertifizierungsstellen.'),
    ],
    fuss: [el('button', { type: 'button', class: 'knopf', onclick: () => d.schliessen() }, 'Schließen')],
  });
  return d;
}

// The lights asked for within one task, sent together once it ends: one
// file by SignaturAmpel, several (the rows of a list) in one SignaturAmpeln.
let buendel = null;

function ampelHolen(dateiId) {
  let p = anfragen.get(dateiId);
  if (!p) {
    if (!buendel) {
      buendel = new Map();
      queueMicrotask(buendelSenden);
    }
    p = new Promise((ja, nein) => buendel.set(dateiId, { ja, nein }));
    anfragen.set(dateiId, p);
  }
  return p;
}

function buendelSenden() {
  const b = buendel;
  buendel = null;
  if (b.size === 1) {
    const [[dateiId, { ja, nein }]] = b;
    rufe('SignaturAmpel', dateiId).then(ja, nein);
    return;
  }
  rufe('SignaturAmpeln', [...b.keys()]).then(
    (antwort) => {
      for (const [dateiId, { ja, nein }] of b) {
        const licht = antwort?.lichter?.[dateiId];
        if (licht) ja(licht);
        else nein(new Error(antwort?.fehler?.[dateiId] ?? STATUS_TEXTE.fehler));
      }
    },
    (f) => {
      for (const { nein } of b.values()) nein(f);
    },
  );
}

/**
 * The seal's accessible name: the status, the light's own text where it
 * says more than the status (its closing full stop dropped), then the hint
 * that a click opens the details.
 */
export function siegelLabel(label, text) {
  const ohnePunkt = (t) => String(t ?? '').trim().replace(/[.\s]+$/, '');
  const zusatz = ohnePunkt(text);
  const kopf = zusatz && zusatz !== ohnePunkt(label) ? `${label} – ${zusatz}` : ohnePunkt(label);
  // A status that ends in its own mark ("Signatur wird geprüft …") takes no full stop after it.
  return `${kopf}${/[…!?]$/.test(kopf) ? ' ' : '. '}Details anzeigen`;
}

/**
 * The seal element for {ampel} or {dateiId}, with the status label when
 * `text` is true; null when neither is given. With `ab` (a promise) the
 * light of `dateiId` is asked for once it resolves, and only while the seal
 * still stands in the page: seals whose `ab` resolves together (the rows of
 * a list, once drawn) are asked for in one call.
 */
export function siegel({ ampel, dateiId, text = false, ab = null } = {}) {
  if (!ampel && (dateiId === undefined || dateiId === null)) return null;
  const knopf = el('button', { type: 'button' });
  let licht = null;
  const zeigen = (status, a) => {
    licht = a;
    const label = statusText(status);
    knopf.className = `siegel siegel--${status}`;
    knopf.setAttribute('title', a?.text || label);
    knopf.setAttribute('aria-label', siegelLabel(label, a?.text));
    knopf.replaceChildren(siegelGrafik(status), ...(text ? [el('span', { class: 'siegel-text' }, label)] : []));
  };
  knopf.addEventListener('click', (e) => {
    e.stopPropagation?.();
    e.preventDefault?.();
    if (licht) siegelDetails(licht);
  });
  if (ampel) {
    zeigen(ampel.status || 'keine', ampel);
    return knopf;
  }
  zeigen('laeuft', null);
  const fragen = () =>
    ampelHolen(dateiId).then(
      (a) => zeigen(a?.status || 'keine', a),
      (f) => {
        anfragen.delete(dateiId);
        zeigen('fehler', { status: 'fehler', text: f?.message ?? String(f), signaturen: [] });
      },
    );
  if (ab) ab.then(() => knopf.isConnected && fragen());
  else fragen();
  return knopf;
}

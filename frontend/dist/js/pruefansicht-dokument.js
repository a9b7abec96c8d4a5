// The case page's document view: the original (or a generated file) beside
// the cards, the marks of recognised values, and assigning text framed in the
// document to a field.
import { rufe } from './api.js';
import { banner, el, ersetzen } from './dom.js';
import { dokumentAnsicht } from './dokument.js';
import { dokumentLaden, ausgabeLaden, seiteZeichnen } from './lesen.js';
import {
  markierungen,
  statusSchluessel,
  wertLesen,
  wertSetzen,
} from './logik.js';
import { meldung } from './meldung.js';
import { gesperrt } from './pruefansicht-kern.js';
import { siegel } from './siegel.js';
import { zuweisZiele } from './dokument-kern.js';
import { adressteil, registerErgaenzen, registerSetzen } from './zuweisen-teile.js';
import {
  gilt,
  fehlerText,
  warnen,
  knopf,
  sofortSpeichern,
  zeichnen,
} from './pruefansicht.js';
import {
  feldTyp,
  anzeigeWert,
  titelVon,
  eingabeWert,
  eingabeGeaendert,
  zielVon,
} from './pruefansicht-felder.js';
import { zumFeld } from './pruefansicht-pruefung.js';
import { ausgabeOeffnen, originalOeffnen } from './browsermodus.js';

// ------------------------------------------------------------ viewer

export function originalDok(z) {
  if (!z.dok) z.dok = dokumentLaden(z.id);
  return Promise.resolve(z.dok);
}

export function betrachterAufbauen(z) {
  if (!gilt(z) || !z.links) return;
  z.dokAnsicht?.schliessen?.();
  z.dokAnsicht = null;
  const original = z.vorgang.original ?? {};
  if (z.ansicht) {
    ersetzen(z.links, ausgabeBetrachter(z, z.ansicht));
    return;
  }
  const ansicht = dokumentAnsicht({
    laden: () => originalDok(z),
    ereignis: (e) => dokEreignis(z, e),
    werkzeuge: [knopf('Extern öffnen', async () => originalOeffnen(z.id, z.vorgang?.original?.originalname).catch(warnen))],
  });
  z.dokAnsicht = ansicht;
  ersetzen(
    z.links,
    el('h2', {}, 'Original-PDF ', siegel({ dateiId: original.id })),
    el('p', { class: 'leise' }, `unverändert archiviert · SHA-256 ${String(original.sha256 ?? '').slice(0, 12)}…`),
    el('p', { class: 'leise' }, 'Schraffierte Stellen sind klickbarer Text: Ein Klick oder ein aufgezogener Rahmen ordnet den Text einem Feld zu.'),
    ansicht,
  );
  dokZustand(z);
}

function ausgabeBetrachter(z, ausgabeId) {
  let zoom = 1;
  const seiten = el('div', { class: 'dokument-inhalt' });
  const anzeige = el('span', {}, '100 %');
  let dok = null;
  const malen = async () => {
    anzeige.textContent = `${Math.round(zoom * 100)} %`;
    seiten.replaceChildren();
    const breite = Math.max(320, ((seiten.clientWidth || 600) - 24) * zoom);
    for (let nr = 1; nr <= dok.numPages; nr++) {
      const c = el('canvas', { class: 'dokument-leinwand' });
      seiten.append(c);
      await seiteZeichnen(dok, nr, c, breite);
    }
  };
  ausgabeLaden(z.id, ausgabeId).then(
    (d) => {
      dok = d;
      return malen();
    },
    (e) => seiten.replaceChildren(banner('fehler', fehlerText(e))),
  );
  const stufe = (r) => () => {
    zoom = Math.min(3, Math.max(0.5, zoom + r * 0.25));
    if (dok) malen();
  };
  return el(
    'div',
    { class: 'dokument' },
    el('h2', {}, 'Erzeugtes ZUGFeRD-PDF'),
    el('p', { class: 'leise' }, 'erzeugte Datei, unveränderlich archiviert'),
    el(
      'div',
      { class: 'dokument-leiste' },
      knopf('−', stufe(-1), { titel: 'Verkleinern' }),
      anzeige,
      knopf('+', stufe(1), { titel: 'Vergrößern' }),
      knopf('Extern öffnen', () => ausgabeOeffnen(z.id, ausgabeId).catch(warnen)),
      knopf('Original zeigen', () => {
        z.ansicht = null;
        betrachterAufbauen(z);
        zeichnen(z);
      }),
    ),
    seiten,
  );
}

// The document view's state: marks, text pieces, target and targets.
export function dokZustand(z) {
  const a = z.dokAnsicht;
  if (!a) return;
  const los = gesperrt(z.vorgang);
  const aktiv = z.gefuehrt ?? z.offen[Math.max(0, z.offen.findIndex((p) => p.schluessel === z.auswahl))]?.schluessel;
  const marken = los
    ? []
    : Object.entries(z.felder)
        .filter(([, st]) => st?.box)
        .map(([k, st]) => ({
          id: k,
          box: st.box,
          art: st.bestaetigt ? 'ok' : 'vorschlag',
          titel: titelVon(k),
          wert: markenWert(z, k),
          aktiv: k === aktiv,
        }));
  const neu = {
    markierungen: marken,
    zuweisen: los ? null : z.zuweisen,
    ziele: los ? null : zuweisZiele(z.daten, z.offen),
  };
  // The text pieces are prepared once per list: they change only with a recognition.
  if (a.teileVon !== z.teile) {
    neu.teile = z.teile ?? [];
    a.teileVon = z.teile;
  }
  a.setzeZustand(neu);
}

function markenWert(z, k) {
  if (k.endsWith('.anschrift')) {
    const p = z.daten[k.split('.')[0]] ?? {};
    return [p.strasse, `${p.plz ?? ''} ${p.ort ?? ''}`.trim()].filter(Boolean).join(', ');
  }
  const w = wertLesen(z.daten, k);
  return typeof w === 'object' ? '' : anzeigeWert(k, w);
}

// ------------------------------------------------------------ assignment from the document

function manuell(z, schluessel, box) {
  const alt = z.felder[schluessel];
  z.felder[schluessel] = { ...(alt ?? {}), guete: 'sicher', quelle: 'manuell', bestaetigt: true, box: box ?? alt?.box };
  if (!z.felder[schluessel].box) delete z.felder[schluessel].box;
  z.uebersprungen = z.uebersprungen.filter((k) => k !== schluessel);
}

async function dokEreignis(z, e) {
  if (!gilt(z) || gesperrt(z.vorgang)) return;
  switch (e.typ) {
    case 'abbrechen':
      z.zuweisen = null;
      zeichnen(z);
      return;
    case 'markierung':
      if (z.offen.some((p) => p.schluessel === e.id)) {
        z.auswahl = e.id;
        zeichnen(z);
      } else zumFeld(e.id.endsWith('.anschrift') ? `${e.id.split('.')[0]}.strasse` : e.id);
      return;
    case 'bestaetigen': {
      const st = z.felder[e.id];
      if (st) z.felder[e.id] = { ...st, bestaetigt: true };
      z.uebersprungen = z.uebersprungen.filter((k) => k !== e.id);
      sofortSpeichern(z);
      zeichnen(z);
      return;
    }
    case 'neu-zuweisen':
      z.zuweisen = zielVon(e.id, false);
      zeichnen(z);
      return;
    case 'zuordnen':
    case 'teil':
    case 'rahmen': {
      const schluessel = e.typ === 'zuordnen' ? e.schluessel : z.zuweisen?.schluessel;
      if (!schluessel) return;
      const texte = e.typ === 'teil' ? [e.text] : (e.texte ?? []);
      try {
        await zuweisen(z, schluessel, texte, e.box);
        if (!gilt(z)) return;
        z.zuweisen = null;
        sofortSpeichern(z);
      } catch (f) {
        const t = fehlerText(f).trim() || 'Nicht lesbar';
        // The service's sentence unchanged; one that starts in lower case
        // follows a lead-in, so that the message still opens as a sentence.
        const satz = /^\p{Ll}/u.test(t) ? `Nicht zugeordnet: ${t}` : t;
        meldung(`${/[.!?]$/.test(satz) ? satz : `${satz}.`} Bitte eine andere Stelle wählen oder den Wert eintippen.`, 'warn');
      }
      zeichnen(z);
      return;
    }
    default:
  }
}

const TEIL_ZIEL = /^(verkaeufer|kaeufer)\.(zusatz|strasse|plz|ort|land|steuernummer|register|ansprechpartner|telefon)(#nummer|#gericht)?$|^zahlung\.(skonto\.(prozent|bis|betrag)|bedingungen)$/;

/**
 * Writes the texts picked in the document into the field `schluessel`. The
 * working copy is read only after the service has interpreted the text: a
 * save that answers meanwhile replaces it, and a value written into the copy
 * read before would be lost.
 */
export async function zuweisen(z, schluessel, texte, box) {
  const roh = texte.join(' ').trim();
  if (/\.anschrift$/.test(schluessel)) {
    const wer = schluessel.split('.')[0];
    const r = await rufe('Deuten', 'anschrift', texte);
    const a = r?.anschrift ?? {};
    const p = z.daten[wer];
    if (!String(p.name ?? '').trim() && a.name) {
      p.name = a.name;
      manuell(z, `${wer}.name`, box);
    }
    for (const k of ['strasse', 'plz', 'ort', 'land']) if (a[k]) p[k] = a[k];
    manuell(z, schluessel, box);
    return;
  }
  const ohneTeil = schluessel.replace(/#.*$/, '');
  if (TEIL_ZIEL.test(schluessel) && !/^zahlung\.skonto\.(prozent|bis|betrag)$/.test(schluessel)) {
    const gedeutet = await rufe('Deuten', 'text', texte);
    const d = z.daten;
    const [wer, teil] = ohneTeil.split('.');
    const st = statusSchluessel(ohneTeil);
    if (teil === 'register') {
      const alt = String(d[wer].register ?? '');
      const stufe = schluessel.split('#')[1];
      const neu = stufe ? registerSetzen(alt, stufe, roh) : registerErgaenzen(alt, roh);
      d[wer].register = neu;
      const altBox = z.felder[st]?.box;
      let neueBox = box;
      if (alt && neu.includes(alt) && neu.length > alt.length && altBox && box && altBox.seite === box.seite) {
        const x = Math.min(altBox.x, box.x);
        const y = Math.min(altBox.y, box.y);
        neueBox = { seite: box.seite, x, y, b: Math.max(altBox.x + altBox.b, box.x + box.b) - x, h: Math.max(altBox.y + altBox.h, box.y + box.h) - y };
      }
      manuell(z, st, neueBox);
      return;
    }
    if (['zusatz', 'strasse', 'plz', 'ort', 'land'].includes(teil)) {
      const quelle = (teil === 'zusatz' || teil === 'strasse') && gedeutet?.wert ? gedeutet.wert : roh;
      const r = adressteil(teil, quelle);
      for (const [k, w] of Object.entries(r)) {
        if (k === teil || !String(d[wer][k] ?? '').trim()) d[wer][k] = w;
      }
      manuell(z, st, z.felder[st]?.box ? undefined : box);
      return;
    }
    const wert = String(gedeutet?.wert ?? roh).trim();
    if (!wert) throw new Error('An dieser Stelle steht kein Text');
    wertSetzen(d, ohneTeil, wert);
    manuell(z, st, box);
    return;
  }
  const ziel = zielVon(schluessel, false);
  const typ = ziel.typ === 'text' ? feldTyp(schluessel) : ziel.typ;
  const r = await rufe('Deuten', typ, texte);
  const wert = r?.wert ?? '';
  if (!String(wert).trim()) throw new Error('Wert passt nicht.');
  // A refused answer is the document's, not the user's typing: it changes nothing.
  const text = anzeigeWert(schluessel, wert);
  try {
    eingabeWert(schluessel, text);
  } catch (f) {
    throw new Error(fehlerText(f) || 'Wert passt nicht.');
  }
  eingabeGeaendert(z, schluessel, text, true);
  manuell(z, statusSchluessel(schluessel), box);
  if (z.auswahl === schluessel) z.auswahl = null;
}

// The document view of the case page: the original drawn page by page, the
// marks of recognised fields over it and, while values may be assigned, the
// text pieces as clickable, hatched boxes. A click or a dragged frame hands
// the text to the case page as an event; the view itself decides nothing and
// calls no bound method. Every text from the document is set as a text node.
import { el, ersetzen } from './dom.js';
import { seiteZeichnen } from './lesen.js';
import { meldung } from './meldung.js';
import {
  aktuelleSeite,
  boxAnzeige,
  boxAusAnzeige,
  mitteInnen,
  quer,
  seitenTeile,
  skala,
  textArt,
  unterMarke,
  vorschlaege,
  zeilenTexte,
  zieleOrdnen,
  zoomStufe,
} from './dokument-kern.js';

/** A drag shorter than this (CSS pixels) is a click. */
const ZIEHEN_AB = 6;
/** A click this soon after a frame (ms) belongs to the drag and is ignored. */
const KLICK_NACH_ZUG_MS = 50;
/** The fit modes redraw when the width changes by more than this (CSS pixels). */
const BREITE_TOLERANZ = 8;
/** How long `zeigeBox` flashes the box (ms). */
const BLITZ_MS = 1600;
/** Most suggestions in "Wohin gehört das?". */
const MAX_VORSCHLAEGE = 6;
/** The popovers keep at least this distance (CSS pixels) from the right edge. */
const POPOVER_ABSTAND = 340;

/** A frame around no text piece says so. */
export const LEERER_RAHMEN = 'Im Rahmen steht kein Text. Bitte den Rahmen um den Text im Dokument ziehen oder den Wert eintippen.';

const ART_NAME = { vorschlag: 'Vorschlag', ok: 'Bestätigt' };

/**
 * The document view. Options: `laden` (() → the loaded document, or a promise
 * of it), `ereignis` (receives the events), `werkzeuge` (more toolbar nodes).
 * Returns the view node with `setzeZustand`, `zeigeSeite`, `zeigeBox` and
 * `schliessen`.
 */
export function dokumentAnsicht({ laden, ereignis = () => {}, werkzeuge = [] } = {}) {
  const zustand = { markierungen: [], teile: new Map(), zuweisen: null, ziele: null };
  let modus = 'breite';
  let zoom = 1;
  let drehung = 0;
  let dokument = null; // promise of the loaded document
  let groessen = null; // promise of [{nr, breite, hoehe}] in points
  let seiten = []; // the pages drawn now
  let zugNr = 0;
  let gezeichneteBreite = -1;
  let aktuell = 0;
  let geschlossen = false;
  let popover = null;
  let letzterZug = -Infinity;
  let wartendeBox = null;
  const uhren = new Set();

  const melden = (e) => {
    try {
      ereignis(e);
    } catch (f) {
      // A failing handler must not break the view; the page reports it itself.
      queueMicrotask(() => {
        throw f;
      });
    }
  };

  // ---------------------------------------------------------- toolbar

  const knopf = (text, titel, onclick) =>
    el('button', { type: 'button', class: 'knopf knopf--klein', title: titel, 'aria-label': titel, onclick }, text);
  const zoomAnzeige = el('span', { class: 'dokument-zoom', 'aria-live': 'polite' });
  const seitenAnzeige = el('span', { class: 'dokument-seitenzahl', 'aria-live': 'polite' });
  const knopfBreite = knopf('Breite', 'An die Breite anpassen', () => modusSetzen('breite'));
  const knopfSeite = knopf('Ganze Seite', 'Ganze Seite zeigen', () => modusSetzen('seite'));
  const leiste = el(
    'div',
    { class: 'dokument-leiste', role: 'toolbar', 'aria-label': 'Ansicht des Dokuments' },
    knopf('−', 'Verkleinern (−)', () => zoomen(-1)),
    zoomAnzeige,
    knopf('+', 'Vergrößern (+)', () => zoomen(1)),
    knopfBreite,
    knopfSeite,
    knopf('↻', 'Drehen (R)', () => drehen()),
    seitenAnzeige,
    werkzeuge,
  );

  const inhalt = el('div', { class: 'dokument-inhalt' });
  const flaeche = el(
    'div',
    { class: 'dokument-flaeche', tabindex: '0', 'aria-label': 'Dokument', onkeydown: taste, onscroll: gescrollt },
    inhalt,
  );
  // The text pieces for the keyboard: one list in reading order (page, line,
  // left to right), one Tab stop, arrows move within it; a piece taken by
  // Enter or Space does what a click on it does.
  const textListe = el('div', { class: 'dokument-textliste', role: 'group', 'aria-label': 'Textstellen des Dokuments', onkeydown: listenTaste });
  const textBereich = el(
    'details',
    { class: 'dokument-textstellen', hidden: true },
    el('summary', {}, 'Textstellen des Dokuments (Tastatur)'),
    el('p', { class: 'leise' }, 'Pfeiltasten wählen eine Stelle, Enter ordnet sie zu – dem Feld, das auf eine Stelle wartet, sonst über „Wohin gehört das?“.'),
    textListe,
  );
  let listeStand = '';
  let listeAktiv = 0;
  let listeRueckkehr = -1;
  const wurzel = el('div', { class: 'dokument' }, leiste, textBereich, flaeche);

  // ---------------------------------------------------------- drawing

  function dokumentHolen() {
    dokument ??= Promise.resolve()
      .then(() => laden())
      .catch((e) => {
        dokument = null;
        groessen = null;
        throw e;
      });
    return dokument;
  }

  function groessenHolen(dok) {
    groessen ??= Promise.all(
      Array.from({ length: dok.numPages }, async (_, i) => {
        const seite = await dok.getPage(i + 1);
        const v = seite.getViewport({ scale: 1 });
        return { nr: i + 1, breite: v.width, hoehe: v.height };
      }),
    );
    return groessen;
  }

  // Where the reader stands: the current page and how far down it.
  function ankerMerken() {
    const p = seiten[aktuell];
    if (!p) return null;
    const oben = p.knoten.getBoundingClientRect().top - flaeche.getBoundingClientRect().top;
    return { nr: p.nr, anteil: p.anzeigeHoehe > 0 ? -oben / p.anzeigeHoehe : 0 };
  }

  function ankerSetzen(anker) {
    if (!anker) return;
    const p = seiten.find((s) => s.nr === anker.nr);
    if (!p) return;
    flaeche.scrollTop += seitenOben(p) + Math.max(0, anker.anteil) * p.anzeigeHoehe;
  }

  // The top of a page relative to the top of the visible area.
  function seitenOben(p) {
    return p.knoten.getBoundingClientRect().top - flaeche.getBoundingClientRect().top;
  }

  function seiteAnlegen(g, s) {
    const anzeigeBreite = Math.max(1, Math.floor((quer(drehung) ? g.hoehe : g.breite) * s));
    const sEcht = anzeigeBreite / (quer(drehung) ? g.hoehe : g.breite);
    const anzeigeHoehe = Math.floor((quer(drehung) ? g.breite : g.hoehe) * sEcht);
    const canvas = el('canvas', { class: 'dokument-leinwand', 'aria-hidden': 'true' });
    const schicht = el('div', { class: 'dokument-schicht' });
    const knoten = el(
      'div',
      {
        class: 'dokument-seite',
        'data-seite': String(g.nr),
        'data-stand': 'wartet',
        role: 'group',
        'aria-label': `Seite ${g.nr}`,
        style: `width:${anzeigeBreite}px;height:${anzeigeHoehe}px`,
      },
      schicht,
    );
    const p = { nr: g.nr, breite: g.breite, hoehe: g.hoehe, s: sEcht, anzeigeBreite, anzeigeHoehe, knoten, canvas, schicht };
    schicht.addEventListener('pointerdown', (e) => zugBeginnen(e, p));
    schicht.addEventListener('click', (e) => geklickt(e, p));
    return p;
  }

  function fehlerZeigen(e) {
    ersetzen(inhalt, el('div', { class: 'banner banner--warn dokument-fehler' }, String(e?.message ?? e)));
    wurzel.dataset.stand = 'fehler';
  }

  async function zeichnen() {
    const zug = ++zugNr;
    const gilt = () => zug === zugNr && !geschlossen;
    wurzel.dataset.stand = 'zeichnet';
    let dok;
    let liste;
    try {
      dok = await dokumentHolen();
      if (!gilt()) return;
      liste = await groessenHolen(dok);
    } catch (e) {
      if (gilt()) fehlerZeigen(e);
      return;
    }
    if (!gilt()) return;
    popoverSchliessen();
    const flaecheBreite = flaeche.clientWidth;
    const flaecheHoehe = flaeche.clientHeight;
    gezeichneteBreite = flaecheBreite;
    const anker = ankerMerken();
    const alte = seiten;
    seiten = liste.map((g) =>
      seiteAnlegen(g, skala(modus, { breite: g.breite, hoehe: g.hoehe, drehung, flaecheBreite, flaecheHoehe, zoom })),
    );
    ersetzen(inhalt, seiten.map((p) => p.knoten));
    for (const p of alte) {
      p.canvas.width = 0;
      p.canvas.height = 0;
    }
    ankerSetzen(anker);
    aktuelleBestimmen();
    leisteAktualisieren();
    if (wartendeBox) {
      const box = wartendeBox;
      wartendeBox = null;
      zeigeBox(box);
    }
    // Page by page, from the one in view on; a newer drawing takes over
    // between two pages. Each page gets its layer just before it is drawn,
    // so that the first page need not wait for the pieces of all others.
    const reihe = [...seiten.slice(aktuell), ...seiten.slice(0, aktuell)];
    for (const p of reihe) {
      if (!gilt()) return;
      schichtBauen(p);
      try {
        // Drawn off the page and shown when done: a canvas on screen would be
        // painted again after every slice of the renderer's work.
        await seiteZeichnen(dok, p.nr, p.canvas, p.anzeigeBreite, drehung);
        if (!gilt()) return;
        p.knoten.prepend(p.canvas);
        p.knoten.dataset.stand = 'gezeichnet';
      } catch {
        if (!gilt()) return;
        p.knoten.dataset.stand = 'fehler';
        p.knoten.append(el('p', { class: 'dokument-seitenfehler' }, `Seite ${p.nr} konnte nicht angezeigt werden.`));
      }
    }
    if (gilt()) wurzel.dataset.stand = 'gezeichnet';
  }

  function leisteAktualisieren() {
    const p = seiten[aktuell];
    const s = modus === 'frei' ? zoom : p?.s;
    zoomAnzeige.textContent = s ? `${Math.round(s * 100)} %` : '';
    seitenAnzeige.textContent = seiten.length ? `Seite ${aktuell + 1} von ${seiten.length}` : '';
    knopfBreite.setAttribute('aria-pressed', String(modus === 'breite'));
    knopfSeite.setAttribute('aria-pressed', String(modus === 'seite'));
    wurzel.dataset.modus = modus;
    wurzel.dataset.drehung = String(drehung);
    wurzel.dataset.seite = String(aktuell + 1);
  }

  function modusSetzen(neu) {
    modus = neu;
    zeichnen();
  }

  function zoomen(richtung) {
    const jetzt = modus === 'frei' ? zoom : (seiten[aktuell]?.s ?? 1);
    zoom = zoomStufe(jetzt, richtung);
    modus = 'frei';
    zeichnen();
  }

  function drehen() {
    drehung = (drehung + 90) % 360;
    zeichnen();
  }

  // ---------------------------------------------------------- layer

  const anzeige = (p, box) => boxAnzeige(box, { breite: p.breite, hoehe: p.hoehe, drehung, s: p.s });

  function platzieren(knoten, r) {
    knoten.style.left = `${r.x}px`;
    knoten.style.top = `${r.y}px`;
    knoten.style.width = `${r.b}px`;
    knoten.style.height = `${r.h}px`;
    return knoten;
  }

  const klickbar = () => Array.isArray(zustand.ziele);

  function schichtBauen(p) {
    const ziel = zustand.zuweisen;
    const marken = zustand.markierungen.filter((m) => m?.box?.seite === p.nr);
    const teile = zustand.teile.get(p.nr) ?? [];
    const kinder = [];
    for (const m of marken) {
      const art = m.art === 'ok' ? 'ok' : 'vorschlag';
      const knoten = el(
        'div',
        { class: `dokument-marke dokument-marke--${art}${m.aktiv ? ' dokument-marke--aktiv' : ''}` },
        el('span', { class: 'nur-vorleser' }, `${ART_NAME[art]}: ${m.titel ?? ''}`),
      );
      knoten.dokumentMarke = m;
      kinder.push(platzieren(knoten, anzeige(p, m.box)));
    }
    if (klickbar()) {
      for (const t of teile) {
        if (!ziel && unterMarke(t.box, marken)) continue;
        const passend = ziel && ziel.typ && ziel.typ !== 'text' && t.art === ziel.typ;
        const knoten = el(
          'div',
          { class: `dokument-teil${passend ? ' dokument-teil--passend' : ''}` },
          el('span', { class: 'nur-vorleser' }, t.text),
        );
        knoten.dokumentTeil = t;
        kinder.push(platzieren(knoten, anzeige(p, t.box)));
      }
    }
    p.gebaut = true;
    p.schicht.classList.toggle('dokument-schicht--ziel', Boolean(ziel));
    p.schicht.classList.toggle('dokument-schicht--klickbar', klickbar());
    ersetzen(p.schicht, kinder);
  }

  function schichtenBauen() {
    for (const p of seiten) if (p.gebaut) schichtBauen(p);
    listeBauen();
  }

  // ---------------------------------------------------------- text pieces by keyboard

  function lesefolge() {
    const alle = [];
    for (const [, teile] of [...zustand.teile.entries()].sort((a, b) => a[0] - b[0])) {
      alle.push(...[...teile].sort((a, b) => Math.round(a.grundlinie ?? a.box.y) - Math.round(b.grundlinie ?? b.box.y) || a.box.x - b.box.x));
    }
    return alle;
  }

  function listeBauen() {
    const an = klickbar();
    const teile = an ? lesefolge() : [];
    const stand = `${an}|${teile.map((t) => `${t.box.seite}:${t.box.x}:${t.box.y}:${t.text}`).join('\n')}`;
    if (stand === listeStand) return;
    listeStand = stand;
    const hatteFokus = textListe.contains(document.activeElement);
    listeAktiv = Math.min(listeAktiv, Math.max(0, teile.length - 1));
    textBereich.hidden = teile.length === 0;
    ersetzen(
      textListe,
      teile.map((t, i) =>
        el(
          'button',
          {
            type: 'button',
            class: 'dokument-textstelle',
            tabindex: i === listeAktiv ? '0' : '-1',
            'data-nr': String(i),
            onclick: () => stelleGewaehlt(t, i),
            onfocus: () => {
              listeAktiv = i;
              for (const k of textListe.children) k.tabIndex = k === textListe.children[i] ? 0 : -1;
              zeigeBox(t.box);
            },
          },
          el('span', { class: 'leise' }, `S. ${t.box.seite} `),
          t.text,
        ),
      ),
    );
    if (hatteFokus) textListe.children[listeAktiv]?.focus({ preventScroll: true });
  }

  function stelleGewaehlt(t, i) {
    if (!klickbar()) return;
    if (zustand.zuweisen) {
      melden({ typ: 'teil', text: t.text, box: { ...t.box } });
      return;
    }
    const p = seiten.find((s) => s.nr === t.box.seite);
    if (!p) return;
    listeRueckkehr = i;
    wohinOeffnen([t.text], { ...t.box }, p);
  }

  function zurListe() {
    const i = listeRueckkehr;
    listeRueckkehr = -1;
    const k = i >= 0 ? textListe.children[Math.min(i, textListe.children.length - 1)] : null;
    if (k) k.focus({ preventScroll: true });
    else flaeche.focus({ preventScroll: true });
  }

  function listenTaste(e) {
    const knoepfe = [...textListe.children];
    const i = knoepfe.indexOf(document.activeElement);
    if (i < 0) return;
    const neu = { ArrowDown: i + 1, ArrowRight: i + 1, ArrowUp: i - 1, ArrowLeft: i - 1, Home: 0, End: knoepfe.length - 1 }[e.key];
    if (neu === undefined) return;
    e.preventDefault();
    knoepfe[Math.max(0, Math.min(neu, knoepfe.length - 1))]?.focus({ preventScroll: true });
  }

  // ---------------------------------------------------------- click and frame

  function geklickt(e, p) {
    if (performance.now() - letzterZug < KLICK_NACH_ZUG_MS) return;
    const teil = e.target.closest?.('.dokument-teil');
    if (teil?.dokumentTeil && klickbar()) {
      const t = teil.dokumentTeil;
      if (zustand.zuweisen) melden({ typ: 'teil', text: t.text, box: { ...t.box } });
      else wohinOeffnen([t.text], { ...t.box }, p);
      return;
    }
    const marke = e.target.closest?.('.dokument-marke');
    if (marke?.dokumentMarke && !zustand.zuweisen) markeOeffnen(marke.dokumentMarke, p);
    else popoverSchliessen(); // a click beside the pieces closes an open popover
  }

  function zugBeginnen(e, p) {
    flaeche.focus({ preventScroll: true });
    if (e.button !== 0 || !klickbar()) return;
    const ursprung = p.schicht.getBoundingClientRect();
    const start = { x: e.clientX - ursprung.left, y: e.clientY - ursprung.top };
    let rahmen = null;
    let ende = start;
    const bewegt = (m) => {
      const r = p.schicht.getBoundingClientRect();
      ende = { x: m.clientX - r.left, y: m.clientY - r.top };
      if (!rahmen && Math.hypot(ende.x - start.x, ende.y - start.y) > ZIEHEN_AB) {
        rahmen = el('div', { class: 'dokument-rahmen' });
        p.schicht.append(rahmen);
        try {
          p.schicht.setPointerCapture(e.pointerId);
        } catch {
          // the pointer may already be gone; the frame ends with the next release
        }
      }
      if (rahmen) {
        platzieren(rahmen, {
          x: Math.min(start.x, ende.x),
          y: Math.min(start.y, ende.y),
          b: Math.abs(ende.x - start.x),
          h: Math.abs(ende.y - start.y),
        });
      }
      if (rahmen) m.preventDefault();
    };
    const fertig = () => {
      p.schicht.removeEventListener('pointermove', bewegt);
      p.schicht.removeEventListener('pointerup', fertig);
      p.schicht.removeEventListener('pointercancel', abbruch);
      if (!rahmen) return;
      rahmen.remove();
      letzterZug = performance.now();
      rahmenFertig(p, {
        x: Math.min(start.x, ende.x),
        y: Math.min(start.y, ende.y),
        b: Math.abs(ende.x - start.x),
        h: Math.abs(ende.y - start.y),
      });
    };
    const abbruch = () => {
      rahmen?.remove();
      rahmen = null;
      fertig();
    };
    p.schicht.addEventListener('pointermove', bewegt);
    p.schicht.addEventListener('pointerup', fertig);
    p.schicht.addEventListener('pointercancel', abbruch);
    e.preventDefault();
  }

  function rahmenFertig(p, r) {
    const bereich = boxAusAnzeige(r, { breite: p.breite, hoehe: p.hoehe, drehung, s: p.s });
    const drin = (zustand.teile.get(p.nr) ?? []).filter((t) => mitteInnen(t.box, bereich));
    if (drin.length === 0) {
      meldung(LEERER_RAHMEN, 'warn');
      return;
    }
    const { texte, box } = zeilenTexte(drin);
    box.seite = p.nr;
    if (zustand.zuweisen) melden({ typ: 'rahmen', texte, box });
    else wohinOeffnen(texte, box, p);
  }

  // ---------------------------------------------------------- popovers

  function popoverSchliessen() {
    popover?.remove();
    popover = null;
  }

  // Under the box, never closer than POPOVER_ABSTAND to the right edge; above
  // it where the view ends below it (text at a page's foot), so that it shows whole.
  function popoverZeigen(knoten, p, box) {
    popoverSchliessen();
    const r = anzeige(p, box);
    const seite = p.knoten.getBoundingClientRect();
    const basis = inhalt.getBoundingClientRect();
    const rechts = flaeche.scrollLeft + flaeche.clientWidth - POPOVER_ABSTAND;
    const links = Math.max(0, Math.min(seite.left - basis.left + r.x, rechts));
    knoten.style.left = `${links}px`;
    const oben = seite.top - basis.top + r.y;
    knoten.style.top = `${oben + r.h + 6}px`;
    inhalt.append(knoten);
    const hoehe = knoten.getBoundingClientRect().height;
    const sichtUnten = Math.min(flaeche.getBoundingClientRect().bottom, globalThis.innerHeight ?? Infinity) - basis.top;
    const sichtOben = Math.max(flaeche.getBoundingClientRect().top, 0) - basis.top;
    if (oben + r.h + 6 + hoehe > sichtUnten && oben - 6 - hoehe >= sichtOben) knoten.style.top = `${oben - 6 - hoehe}px`;
    popover = knoten;
    knoten.querySelector('button, select')?.focus({ preventScroll: true });
  }

  function wohinOeffnen(texte, box, p) {
    const ziele = zieleOrdnen(zustand.ziele ?? []);
    const waehlen = (z) => {
      popoverSchliessen();
      zurListe();
      melden({ typ: 'zuordnen', schluessel: z.schluessel, texte: [...texte], box: { ...box } });
    };
    const knoepfe = vorschlaege(ziele, textArt(texte), MAX_VORSCHLAEGE).map((z) =>
      el(
        'button',
        {
          type: 'button',
          class: `knopf knopf--klein${z.offen ? ' knopf--primaer' : ''}`,
          title: z.offen ? 'Fehlt bzw. offen' : 'Bereits belegt – wird ersetzt',
          'data-schluessel': z.schluessel,
          onclick: () => waehlen(z),
        },
        z.titel,
      ),
    );
    // Typing into the closed list only moves its choice (the browser fires
    // "change" at every letter); a choice counts when made with the mouse in
    // the opened list, by Enter or by the button beside it.
    let perZeiger = false;
    const gewaehlt = () => {
      const z = ziele.find((x) => x.schluessel === auswahl.value);
      if (z) waehlen(z);
    };
    const auswahl = el(
      'select',
      {
        class: 'eingabe dokument-anderes',
        'aria-label': 'Anderes Feld …',
        onpointerdown: () => {
          perZeiger = true;
        },
        onkeydown: (e) => {
          perZeiger = false;
          if (e.key === 'Enter') {
            e.preventDefault();
            gewaehlt();
          }
        },
        onchange: () => {
          if (perZeiger) gewaehlt();
        },
      },
      el('option', { value: '' }, 'Anderes Feld …'),
      ziele.map((z) => el('option', { value: z.schluessel }, `${z.offen ? '● ' : ''}${z.titel}`)),
    );
    popoverZeigen(
      el(
        'div',
        { class: 'dokument-popover', role: 'dialog', 'aria-label': 'Wohin gehört das?', 'data-art': 'wohin' },
        el('strong', { class: 'dokument-popover-titel' }, 'Wohin gehört das?'),
        el('p', { class: 'dokument-popover-text' }, texte.join(' / ')),
        knoepfe.length ? el('div', { class: 'dokument-vorschlaege' }, knoepfe) : null,
        el('div', { class: 'dokument-anderes-zeile' }, auswahl, knopf('Zuordnen', 'Dem gewählten Feld zuordnen', gewaehlt)),
        el('div', { class: 'knopfzeile' }, knopf('Schließen', 'Schließen', () => {
          popoverSchliessen();
          zurListe();
        })),
      ),
      p,
      box,
    );
  }

  function markeOeffnen(m, p) {
    const schliessenUnd = (e) => () => {
      popoverSchliessen();
      melden(e);
    };
    const auchZuordnen = () => {
      const marken = [m];
      const drunter = (zustand.teile.get(p.nr) ?? []).filter((t) => unterMarke(t.box, marken));
      const texte = drunter.length ? zeilenTexte(drunter).texte : [String(m.wert ?? '')];
      wohinOeffnen(texte, { ...m.box }, p);
    };
    popoverZeigen(
      el(
        'div',
        { class: 'dokument-popover', role: 'dialog', 'aria-label': String(m.titel ?? ''), 'data-art': 'marke' },
        el('strong', { class: 'dokument-popover-titel' }, m.titel ?? ''),
        el('p', { class: 'dokument-popover-text' }, m.wert ?? ''),
        el(
          'div',
          { class: 'dokument-vorschlaege' },
          m.art !== 'ok' &&
            el('button', { type: 'button', class: 'knopf knopf--klein knopf--primaer', onclick: schliessenUnd({ typ: 'bestaetigen', id: m.id }) }, '✓ Übernehmen'),
          el('button', { type: 'button', class: 'knopf knopf--klein', onclick: schliessenUnd({ typ: 'markierung', id: m.id }) }, 'Zum Feld'),
          el('button', { type: 'button', class: 'knopf knopf--klein', onclick: schliessenUnd({ typ: 'neu-zuweisen', id: m.id }) }, 'Andere Stelle'),
          klickbar() && el('button', { type: 'button', class: 'knopf knopf--klein', onclick: auchZuordnen }, 'Auch zuordnen …'),
        ),
        el('div', { class: 'knopfzeile' }, knopf('Schließen', 'Schließen', popoverSchliessen)),
      ),
      p,
      m.box,
    );
  }

  // ---------------------------------------------------------- keys and scrolling

  function taste(e) {
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    const imFeld = e.target instanceof HTMLSelectElement || e.target instanceof HTMLInputElement;
    if (imFeld && e.key !== 'Escape') return;
    switch (e.key) {
      case '+':
      case '=':
        zoomen(1);
        break;
      case '-':
        zoomen(-1);
        break;
      case 'r':
      case 'R':
        drehen();
        break;
      case 'PageDown':
        zeigeSeite(aktuell + 2);
        break;
      case 'PageUp':
        zeigeSeite(aktuell);
        break;
      case 'Escape':
        if (popover) {
          popoverSchliessen();
          zurListe();
        } else if (zustand.zuweisen) {
          melden({ typ: 'abbrechen' });
        } else {
          return;
        }
        break;
      default:
        return;
    }
    e.preventDefault();
  }

  function aktuelleBestimmen() {
    if (seiten.length === 0) return;
    const neu = aktuelleSeite(seiten.map(seitenOben), flaeche.clientHeight);
    if (neu !== aktuell) {
      aktuell = neu;
      leisteAktualisieren();
    }
  }

  let scrollGeplant = false;
  function gescrollt() {
    if (scrollGeplant) return;
    scrollGeplant = true;
    requestAnimationFrame(() => {
      scrollGeplant = false;
      if (!geschlossen) aktuelleBestimmen();
    });
  }

  const beobachter = new ResizeObserver(() => {
    if (geschlossen) return;
    const breite = flaeche.clientWidth;
    if (breite <= 0) return;
    if (gezeichneteBreite < 0) zeichnen();
    else if (modus !== 'frei' && Math.abs(breite - gezeichneteBreite) > BREITE_TOLERANZ) zeichnen();
  });
  beobachter.observe(flaeche);

  // ---------------------------------------------------------- operations

  /** Takes the given parts of the view state ({markierungen, teile, zuweisen, ziele}). */
  function setzeZustand(neu = {}) {
    if (Object.hasOwn(neu, 'markierungen')) zustand.markierungen = Array.isArray(neu.markierungen) ? neu.markierungen : [];
    if (Object.hasOwn(neu, 'teile')) {
      const liste = Array.isArray(neu.teile) ? neu.teile : (neu.teile?.seiten ?? []);
      zustand.teile = new Map(
        liste.map((s) => [s?.nr, seitenTeile(s).map((t) => ({ ...t, art: textArt([t.text]) }))]),
      );
    }
    if (Object.hasOwn(neu, 'zuweisen')) zustand.zuweisen = neu.zuweisen ?? null;
    if (Object.hasOwn(neu, 'ziele')) zustand.ziele = Array.isArray(neu.ziele) ? neu.ziele : null;
    // An open "Wohin gehört das?" no longer fits once a target is set or the targets are gone.
    if (popover && (zustand.zuweisen || !klickbar())) popoverSchliessen();
    schichtenBauen();
  }

  /** Scrolls page `nr` (from 1) to the top of the area. */
  function zeigeSeite(nr) {
    if (seiten.length === 0) return;
    const p = seiten[Math.min(Math.max(Math.trunc(Number(nr)) || 1, 1), seiten.length) - 1];
    flaeche.scrollTop += seitenOben(p) - parseFloat(getComputedStyle(inhalt).paddingTop || '0');
    aktuelleBestimmen();
  }

  /** Scrolls so that `box` stands at a third of the height, and flashes it. */
  function zeigeBox(box) {
    if (!box || !Number.isFinite(box.seite)) return;
    const p = seiten.find((s) => s.nr === box.seite);
    if (!p) {
      wartendeBox = box;
      return;
    }
    const r = anzeige(p, box);
    flaeche.scrollTop += seitenOben(p) + r.y - flaeche.clientHeight / 3;
    const links = p.knoten.getBoundingClientRect().left - flaeche.getBoundingClientRect().left + r.x;
    if (links < 0 || links + r.b > flaeche.clientWidth) flaeche.scrollLeft += links - flaeche.clientWidth / 4;
    const blitz = platzieren(el('div', { class: 'dokument-blitz' }), r);
    p.schicht.append(blitz);
    const uhr = setTimeout(() => {
      uhren.delete(uhr);
      blitz.remove();
    }, BLITZ_MS);
    uhren.add(uhr);
    aktuelleBestimmen();
  }

  /** Stops drawing and watching; frees the drawn pages. */
  function schliessen() {
    geschlossen = true;
    zugNr += 1;
    beobachter.disconnect();
    for (const uhr of uhren) clearTimeout(uhr);
    uhren.clear();
    popoverSchliessen();
    for (const p of seiten) {
      p.canvas.width = 0;
      p.canvas.height = 0;
    }
  }

  return Object.assign(wurzel, { setzeZustand, zeigeSeite, zeigeBox, schliessen });
}

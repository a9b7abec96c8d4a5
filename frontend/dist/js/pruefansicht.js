// The case page: one invoice from recognition to the generated e-invoice. The
// original on the left (the document view), beside it the cards for direction
// and partner, the guided check, release or output, the findings and every
// invoice field. The page keeps the user's working copy and shows what the
// case service answers; the service decides everything again when it saves.
// Only one view state is current: answers for an older one are dropped.
// This module holds that view state, loading, saving and the page frame; the
// cards are modules of their own beside it (pruefansicht-*.js).
import { ereignis as ereignisAbonnieren, rufe } from './api.js';
import {
  banner,
  el,
  ersetzen,
  frageDialog,
  status,
} from './dom.js';
import { bezugBanner } from './ausfertigung.js';
import { deepScanAusfuehren, deepScanKnopf as deepScanKnopfBauen } from './deepscan.js';
import { einlesen } from './lesen.js';
import {
  QUELLEN,
  RICHTUNGEN,
  anzahl,
  profilName,
  wertLesen,
  wertSetzen,
  dokumentartText,
  kundenPflicht,
  markierungen,
  offenePunkte,
  vorgangStatus,
} from './logik.js';
import { meldung } from './meldung.js';
import {
  SCHRITTE,
  Speicherkette,
  abweichendePfade,
  zitat,
  deepScanMeldung,
  felderNachSpeichern,
  parteienNachArtwechsel,
  aktuellerSchritt,
  arbeitskopie,
  gesperrt,
  vorwahl,
  xrechnungRegel,
  zugeordnet,
} from './pruefansicht-kern.js';
import { verworfenBanner } from './verwerfen.js';
import { inSicht, mitSteuerSchluessel, steuerListe, steuerSchluessel } from './fokus.js';
import { zuordnungKarte } from './pruefansicht-partner.js';
import { karte, raster, datenKarten } from './pruefansicht-daten.js';
import { titelVon } from './pruefansicht-felder.js';
import {
  pruefKarte,
  befundKarte,
  geprueft,
  pruefdateienHolen,
  pruefNaht,
} from './pruefansicht-pruefung.js';
import {
  hintergrundLaden,
  freigabeKarte,
  erzeugen,
  ausgabeKarte,
} from './pruefansicht-ausgabe.js';
import {
  originalDok,
  betrachterAufbauen,
  dokZustand,
  zuweisen,
} from './pruefansicht-dokument.js';

// ------------------------------------------------------------ view state

let aktuell = null;

export const gilt = (z) => aktuell === z;

/** Saves a pending change and stops the page before another area is shown. */
export async function pruefungVerlassen() {
  const z = aktuell;
  if (!z) return;
  aktuell = null;
  z.abmelden?.();
  z.dokAnsicht?.schliessen?.();
  const dok = z.dok;
  if (dok) Promise.resolve(dok).then((d) => d?.destroy?.(), () => {});
  if (z.kette.offen > 0 && !z.konflikt) {
    // The chain checks the current view; a leaving save runs for this one.
    z.verlassen = true;
    await z.kette.jetzt();
  }
  z.kette.stoppen();
}

export function fehlerText(e) {
  return String(e?.message ?? e ?? '');
}

export function warnen(e) {
  meldung(fehlerText(e), 'warn');
}

export function knopf(text, aktion, { klasse = '', deaktiviert = false, titel } = {}) {
  return el('button', { type: 'button', class: `knopf ${klasse}`.trim(), disabled: deaktiviert, title: titel, onclick: aktion }, text);
}

// The case record; the answer also carries its audit entries, which this page does not show.
async function vorgangHolen(id) {
  return (await rufe('VorgangLaden', id))?.vorgang;
}

function neuerZustand(ziel, id) {
  const z = {
    ziel,
    id,
    vorgang: null,
    vorgangNachErkennung: null,
    entwurf: null,
    daten: null,
    felder: {},
    version: 0,
    vorschlag: null,
    zuordnungAendern: false,
    vorgabeRichtung: '',
    partnerSuche: [],
    suchtext: '',
    gewaehlterPartner: null,
    uebersprungen: [],
    auswahl: null,
    offen: [],
    fehler: {},
    roh: {},
    speicherFehler: '',
    gefuehrt: null,
    mark: {},
    hilfeFeld: {},
    konflikt: '',
    fp: null,
    fpArt: '',
    fpProfil: '',
    fpVersion: -1,
    fpLaeuft: false,
    fpFehlerVersion: -1,
    bestaetigt: new Set(),
    ergaenzungen: null,
    plan: null,
    planFehler: '',
    planLaeuft: false,
    ergebnis: null,
    arbeit: '',
    ansicht: null,
    vorschau: null,
    stand: null,
    standLaeuft: false,
    teile: null,
    zuweisen: null,
    dok: null,
    lesenStand: null,
    lesenAnzeige: null,
    xrStandard: true,
    dokAnsicht: null,
    verlassen: false,
    pruefdateien: null,
    pruefdateienFuer: null,
    pruefdateienLaeuft: false,
  };
  z.kette = new Speicherkette(() => entwurfSichern(z));
  return z;
}

// The case this page has just created by an import of its own (see
// `frischImportiert`), until the next case page is shown.
let frisch = null;

/**
 * Notes that case `id` was created just now by an import of this page (a
 * new case, `neu` in the import's answer): when it is the next case shown,
 * the page knows without asking that it has no draft and is not discarded.
 */
export function frischImportiert(id) {
  frisch = Number(id);
}

/** Shows the case page of case `id` in `ziel`. */
export async function zeigePruefung(ziel, id) {
  if (aktuell) await pruefungVerlassen();
  const z = neuerZustand(ziel, Number(id));
  aktuell = z;
  const neu = frisch === z.id;
  frisch = null;
  ersetzen(ziel, el('p', { class: 'leise' }, 'Vorgang wird geladen …'));
  try {
    if (neu) await frischErkennen(z);
    else {
      // The case, its draft and the original do not depend on one another, and
      // every call is a round trip of its own: all three are asked for at once.
      // The original is read for recognition or shown in the document view in
      // either case; the draft is only looked at for a case that is not
      // discarded. Nothing is shown before the case has answered.
      // A case without a draft (one the watched folder took, say) is
      // recognised at once: its page model is read as soon as the original
      // is open, beside the call, and taken only when it confirms that
      // recognition is due. Should a draft turn up, the reading stops at the
      // next page and never starts OCR.
      // The original, on whose reading recognition waits, is asked for first.
      // The case comes with its draft, in the same call.
      const dokAnfrage = originalDok(z);
      const entwurfAnfrage = rufe('EntwurfLaden', z.id, true);
      const vorgangAnfrage = entwurfAnfrage.then((a) => a?.vorgang);
      vorgangAnfrage.catch(() => {});
      entwurfAnfrage.catch(() => {});
      const gewollt = Promise.all([vorgangAnfrage, entwurfAnfrage]).then(
        ([v, e]) => !v?.verworfen && !e?.vorhanden,
        () => false,
      );
      const vorgelesen = dokAnfrage.then((dok) => einlesen(dok, (f) => lesenMelden(z, f), { gewollt }));
      vorgelesen.catch(() => {});
      z.vorgang = await vorgangAnfrage;
      if (!gilt(z)) return;
      if (z.vorgang?.verworfen) {
        dokFreigeben(z);
        verworfenZeigen(z);
        return;
      }
      einstellungenLaden(z);
      const antwort = await entwurfAnfrage;
      if (!gilt(z)) return;
      if (!antwort?.vorhanden) {
        await erkennen(z, false, vorgelesen);
        if (!gilt(z)) return;
        await nachErkennung(z);
      } else {
        entwurfUebernehmen(z, antwort.entwurf, true);
        await Promise.all([vorschlagLaden(z), teileLaden(z)]);
      }
    }
    if (!gilt(z)) return;
  } catch (e) {
    if (!gilt(z)) return;
    ersetzen(ziel, banner('fehler', fehlerText(e)), el('p', {}, el('a', { href: '#/neu' }, 'Zurück zur Übersicht')));
    return;
  }
  z.abmelden = ereignisAbonnieren('zelto:geprueft', (d) => geprueft(z, d));
  aufbauen(z);
}

// The output profile the release card starts from, from the settings.
function einstellungenLaden(z) {
  rufe('EinstellungenLaden').then(
    (e) => {
      if (!gilt(z)) return;
      z.xrStandard = (e?.ausgabe?.zugferdProfil || 'xrechnung') === 'xrechnung';
    },
    () => {},
  );
}

// A case the page has just imported (see `frischImportiert`) has no draft and
// is not discarded: its original is read and recognised at once, without
// loading the case or its draft first; recognition's answer brings the case
// (see `nachErkennung`). Should a draft have come about meanwhile after
// all, recognition keeps it and answers with it.
async function frischErkennen(z) {
  const vorgelesen = originalDok(z).then((dok) => einlesen(dok, (f) => lesenMelden(z, f)));
  vorgelesen.catch(() => {});
  einstellungenLaden(z);
  await erkennen(z, false, vorgelesen);
  if (!gilt(z)) return;
  await nachErkennung(z);
}

// A discarded case shows no document: the original opened while the case
// was loading is closed again.
function dokFreigeben(z) {
  const dok = z.dok;
  z.dok = null;
  if (dok) Promise.resolve(dok).then((d) => d?.destroy?.(), () => {});
}

function verworfenZeigen(z) {
  const v = z.vorgang;
  ersetzen(
    z.ziel,
    el('h1', {}, `Vorgang ${z.id} ist verworfen`),
    el('p', {}, v.original?.originalname ?? ''),
    verworfenBanner(v, () => zeigePruefung(z.ziel, z.id)),
    el('p', {}, el('a', { href: '#/neu' }, 'Zurück zur Übersicht')),
  );
}

// The reading's progress goes to the recognition card once it is shown; the
// card starts from the latest state.
function lesenMelden(z, stand) {
  z.lesenStand = stand;
  z.lesenAnzeige?.(stand);
}

// Recognition: reads the original into the page model and lets the service
// turn it into a draft. Without `ersetzen` an existing draft stays.
// `vorgelesen`, when given, is the page model read already (see zeigePruefung).
async function erkennen(z, ersetzenFlag, vorgelesen = null) {
  const balken = el('progress', { max: 100, value: 0 });
  const text = el('p', { class: 'leise' }, 'Original wird geladen …');
  const karte = el('section', { class: 'karte' }, el('h2', {}, `Vorgang ${z.id}: Daten werden erkannt`), balken, text);
  if (ersetzenFlag) z.ziel.prepend(karte);
  else ersetzen(z.ziel, karte);
  z.lesenAnzeige = ({ text: t, anteil }) => {
    text.textContent = t;
    balken.value = Math.round((anteil ?? 0) * 100);
  };
  try {
    let modell;
    if (vorgelesen) {
      if (z.lesenStand) z.lesenAnzeige(z.lesenStand);
      modell = await vorgelesen;
    } else {
      const dok = await originalDok(z);
      modell = await einlesen(dok, (f) => lesenMelden(z, f));
    }
    if (!gilt(z)) return;
    text.textContent = 'Rechnungsdaten werden ausgewertet …';
    const { vorgang, neuerLauf, ...entwurf } = await rufe('ErkennungSpeichern', z.id, modell, ersetzenFlag);
    if (!gilt(z)) return;
    // The answer carries the case as it stands after the run: the reload
    // after recognition takes it instead of asking again.
    z.vorgangNachErkennung = vorgang ?? null;
    // A draft of this run: its stored text pieces are the pages of the model
    // just sent, kept instead of asked for back (see `nachErkennung`);
    // another draft's are asked for.
    z.teile = neuerLauf === true && Array.isArray(modell?.seiten) ? modell.seiten : null;
    entwurfUebernehmen(z, entwurf, true);
  } finally {
    z.lesenAnzeige = null;
    karte.remove();
  }
}

// Whether the case page shows a proposal for the case `v`.
const mitVorschlag = (z, v) => !zugeordnet(v) || z.zuordnungAendern;

// After a recognition the case is loaded again (its status and header
// changed): recognition's answer carries it as it stands after the run, else
// it is asked for. The proposal is made from the saved draft, so it is asked
// for beside it, and so are the text pieces of the stored run, unless the
// run is the one just sent (see `erkennen`). Recognition
// assigns no partner: a case that had none before still has none, and its
// proposal is asked for at once; should the reloaded case have one after
// all, the answer is dropped, as the proposal is then not shown.
async function nachErkennung(z) {
  const anfrage = mitVorschlag(z, z.vorgang) ? rufe('ZuordnungVorschlagen', z.id, z.vorgabeRichtung) : null;
  anfrage?.catch(() => {});
  const mitgeliefert = z.vorgangNachErkennung;
  z.vorgangNachErkennung = null;
  const vorgangUndVorschlag = async () => {
    const v = mitgeliefert ?? (await vorgangHolen(z.id));
    if (!gilt(z)) return;
    z.vorgang = v;
    await vorschlagLaden(z, false, anfrage);
  };
  await Promise.all([vorgangUndVorschlag(), z.teile ? null : teileLaden(z)]);
}

export function entwurfUebernehmen(z, entwurf, ganz) {
  z.entwurf = entwurf;
  z.version = entwurf.version;
  if (ganz) {
    z.daten = arbeitskopie(entwurf.daten);
    z.felder = structuredClone(entwurf.felder ?? {});
    z.kette.offen = 0;
  } else {
    z.felder = structuredClone(entwurf.felder ?? {});
  }
}

// What the proposal is made from: the parties and the references of the saved draft.
function vorschlagBasis(daten) {
  const d = daten ?? {};
  return JSON.stringify([d.verkaeufer, d.kaeufer, d.leitwegId, d.kundennummer]);
}

/**
 * Loads the proposal from the saved draft. `wahlBehalten` keeps the user's
 * choice where the new proposal still offers it (a reload after the user
 * corrected a party); `anfrage`, when given, is the proposal already asked
 * for from the same saved draft.
 */
export async function vorschlagLaden(z, wahlBehalten = false, anfrage = null) {
  if (!mitVorschlag(z, z.vorgang)) {
    z.vorschlag = null;
    return;
  }
  const basis = vorschlagBasis(z.entwurf?.daten);
  const vorschlag = await (anfrage ?? rufe('ZuordnungVorschlagen', z.id, z.vorgabeRichtung));
  if (!gilt(z)) return;
  z.vorschlag = vorschlag;
  z.vorschlagBasis = basis;
  const alt = z.gewaehlterPartner;
  const nochDa =
    alt === 'neu' ||
    (alt?.kandidat && [...(vorschlag?.kandidaten ?? []), ...(z.partnerSuche ?? []).map((p) => ({ partner: p }))].some((k) => k.partner?.id === alt.kandidat.partner?.id));
  z.gewaehlterPartner = wahlBehalten && alt && nochDa ? alt : vorwahl(vorschlag);
}

/** A proposal still on the card follows the parties as the user corrected them. */
async function vorschlagNachziehen(z) {
  if (!z.vorschlag || vorschlagBasis(z.entwurf?.daten) === z.vorschlagBasis) return;
  try {
    await vorschlagLaden(z, true);
  } catch {
    // The card keeps the proposal it has; taking it over loads it again.
  }
}

async function teileLaden(z) {
  try {
    const t = await rufe('Textseiten', z.id);
    if (gilt(z)) z.teile = t?.seiten ?? [];
  } catch {
    // A case without text pieces is still shown; only clicking is missing.
    if (gilt(z)) z.teile = [];
  }
}

export async function vorgangNeu(z) {
  try {
    const v = await vorgangHolen(z.id);
    if (gilt(z)) z.vorgang = v;
  } catch {
    // The display keeps the case as it was.
  }
}

// ------------------------------------------------------------ saving

export function aendern(z, verzoegerung) {
  if (z.konflikt) return;
  z.kette.aendern(verzoegerung);
}

async function entwurfSichern(z) {
  if (!gilt(z) && !z.verlassen) return;
  if (z.konflikt || z.kette.offen === 0) return;
  const offenVorher = z.kette.offen;
  const daten = structuredClone(z.daten);
  const felder = structuredClone(z.felder);
  let antwort;
  try {
    antwort = await rufe('EntwurfSpeichern', z.id, z.version, daten, felder);
  } catch (e) {
    // The changes stay on screen, each marked as not saved, and the release
    // waits for them (eingabeBefunde); the next change tries again.
    z.speicherFehler = fehlerText(e);
    meldung(`Speichern fehlgeschlagen: ${z.speicherFehler}`, 'warn');
    if (gilt(z)) zeichnen(z);
    return;
  }
  z.speicherFehler = '';
  if (antwort?.meldung) {
    z.konflikt = antwort.meldung;
    if (gilt(z)) zeichnen(z);
    return;
  }
  const e = antwort.entwurf;
  const artVorher = z.entwurf?.daten?.dokumentart;
  z.entwurf = e;
  z.version = e.version;
  abgelehnteMerken(z, antwort.abgelehnt, daten, e.daten);
  if (z.kette.offen === offenVorher) {
    z.daten = arbeitskopie(e.daten);
    z.felder = structuredClone(e.felder ?? {});
    z.kette.offen = 0;
  } else {
    // Newer edits stay in the working copy and bring the next save. The
    // statuses are the service's; only the keys the user changed while this
    // save ran keep the page's newer status (or its removal).
    z.kette.offen -= offenVorher;
    parteienNachArtwechsel(artVorher, daten.dokumentart, z.daten, [felder, z.felder]);
    z.felder = felderNachSpeichern(felder, z.felder, e.felder);
  }
  if (!gilt(z)) return;
  await vorgangNeu(z);
  if (!gilt(z)) return;
  await vorschlagNachziehen(z);
  z.fpVersion = -1;
  if (gilt(z)) zeichnen(z);
}

/**
 * Texts the service refused (too long) stay as typed and marked, like an
 * entry that does not parse: the working copy holds the stored value, so
 * that the next save neither sends them again nor stores anything else in
 * their place, and the release is blocked until the field is corrected.
 */
function abgelehnteMerken(z, abgelehnt, gesendet, gespeichert) {
  for (const a of abgelehnt ?? []) {
    const text = wertLesen(gesendet, a.pfad);
    // Typed again meanwhile: the newer text goes with the next save.
    if (String(wertLesen(z.daten, a.pfad) ?? '') !== String(text ?? '')) continue;
    z.roh[a.pfad] = { text: String(text ?? ''), fehler: a.fehler };
    wertSetzen(z.daten, a.pfad, wertLesen(gespeichert, a.pfad) ?? '');
  }
}

/** Saves at once (actions that change statuses). */
export function sofortSpeichern(z) {
  z.kette.offen++;
  return z.kette.jetzt();
}

// ------------------------------------------------------------ page frame

function aufbauen(z) {
  const links = el('div', { class: 'pruef-links' });
  const rechts = el('div', { class: 'pruef-rechts' });
  z.links = links;
  z.rechts = rechts;
  z.kopf = el('div', { class: 'pruef-kopf' });
  ersetzen(z.ziel, z.kopf, el('div', { class: 'pruef-raster' }, links, rechts));
  // The control last used on this page: when a redraw or a closing dialog
  // takes it away, the focus goes on to the next step (fokusFolgt).
  z.ziel.addEventListener('focusin', (e) => {
    // The heading only holds the focus while a step's work runs (fokusFolgt).
    if (e.target.tagName === 'H1') return;
    z.letzterFokus = e.target;
    z.letzterSchritt = e.target === z.gedrueckt;
    z.letzteKarte = e.target.closest?.('section[id]')?.id ?? null;
  });
  // Only a step's button the user pressed hands the focus on to the next
  // step; one reached with Tab keeps it through every redraw and save.
  z.ziel.addEventListener(
    'click',
    (e) => {
      const k = e.target.closest?.('button, a');
      z.gedrueckt = k && hauptschritt(k) ? k : null;
      z.letzterSchritt = Boolean(z.gedrueckt);
    },
    true,
  );
  betrachterAufbauen(z);
  zeichnen(z);
}

// A control's stable key, which survives a redraw: its id, else its own
// key (data-fokus: the field path of a field's button), else its row or card,
// its kind and words and its place among controls that share them.
export function fokusSchluessel(e, wurzel = document, liste = undefined) {
  if (!e || e.nodeType !== 1) return null;
  if (e.id) return `#${e.id}`;
  if (e.dataset?.fokus) return `@${e.dataset.fokus}`;
  return `|${steuerSchluessel(e, wurzel, liste ?? steuerListe(wurzel))}`;
}

const BEDIENBAR = 'input:not([type=hidden]), select, textarea, button, a[href], summary, [tabindex]:not([tabindex="-1"])';

function bedienbar(e) {
  return e && !e.disabled && e.isConnected && !e.closest('[hidden], fieldset[disabled]') && e.getClientRects().length > 0;
}

// The controls around the focused one in Tab order, nearest first after it,
// then before it: where the focus goes when the control itself is gone.
function nachbarn(wurzel, e) {
  const alle = [...wurzel.querySelectorAll(BEDIENBAR)].filter((x) => x.tabIndex >= 0 || x === e);
  const i = alle.indexOf(e);
  if (i < 0) return [];
  const liste = steuerListe(wurzel);
  return [...alle.slice(i + 1, i + 8), ...alle.slice(Math.max(0, i - 4), i).reverse()].map((x) => fokusSchluessel(x, wurzel, liste));
}

function mitSchluessel(wurzel, schluessel) {
  if (!schluessel) return null;
  if (schluessel.startsWith('#')) {
    const e = document.getElementById(schluessel.slice(1));
    return e && wurzel.contains(e) ? e : null;
  }
  if (schluessel.startsWith('@')) {
    return [...wurzel.querySelectorAll('[data-fokus]')].find((e) => e.dataset.fokus === schluessel.slice(1)) ?? null;
  }
  return mitSteuerSchluessel(wurzel, schluessel.slice(1));
}

// Whether the focused control is a step's main button: what it did replaced
// the step, so the focus follows the work on (fokusFolgt).
function hauptschritt(e) {
  return e?.classList?.contains('knopf--primaer') && Boolean(e.closest('section[id]'));
}

/**
 * The control where the work goes on: the first step's main button on the
 * cards (taking over the assignment, the open point of the guided check,
 * releasing, generating, the next invoice); in the guided check its field
 * where it has one. Never the page itself.
 */
export function naechsterFokus(z) {
  // The card of the step just done goes on first where it has a next step
  // (the guided check's next item); else the first step of the page.
  const karte = z.letzteKarte ? z.rechts?.querySelector(`section#${CSS.escape(z.letzteKarte)}`) : null;
  const knopf = karte?.querySelector('.knopf--primaer:not([disabled])') ?? z.rechts?.querySelector('.knopf--primaer:not([disabled])');
  const pruefung = knopf?.closest('#pruef-check');
  const eingabe = pruefung?.querySelector('input:not([type=hidden]):not([disabled]), select:not([disabled]), textarea:not([disabled])');
  return eingabe ?? knopf ?? z.kopf?.querySelector('h1') ?? null;
}

/**
 * Focus that follows the work: when the step's main button the user pressed
 * is gone (replaced by a redraw, hidden with its card) and the focus fell
 * back to the page, it moves on to the next step's control. A dialog still
 * open keeps it; a control that was no step's button gets its neighbour
 * instead (zeichnen), never the next step's button.
 */
export function fokusFolgt(z) {
  if (!gilt(z) || !z.rechts) return;
  const jetzt = document.activeElement;
  if (jetzt && jetzt !== document.body && jetzt.isConnected) return;
  if (!z.letzterFokus || z.letzterFokus.isConnected) return;
  if (document.querySelector('dialog[open]')) return;
  if (!z.letzterSchritt) return;
  const ziel = naechsterFokus(z);
  if (!ziel) return;
  if (ziel.tagName === 'H1' && !ziel.hasAttribute('tabindex')) ziel.setAttribute('tabindex', '-1');
  ziel.focus({ preventScroll: true });
  inSicht(ziel);
}

// Draws everything but the document; keeps focus, selection and scroll position.
export function zeichnen(z) {
  if (!gilt(z) || !z.rechts) return;
  const fokus = document.activeElement;
  const drin = fokus && fokus !== document.body && z.ziel.contains(fokus);
  const fokusKey = drin ? fokusSchluessel(fokus, z.ziel) : null;
  const schritt = drin && ((hauptschritt(fokus) && fokus === z.gedrueckt) || fokus.tagName === 'H1');
  const umgebung = drin && !schritt ? nachbarn(z.ziel, fokus) : [];
  let neueListe = null;
  const nachSchluessel = (k) => {
    if (!k?.startsWith('|')) return mitSchluessel(z.ziel, k);
    neueListe ??= steuerListe(z.ziel);
    return mitSteuerSchluessel(z.ziel, k.slice(1), neueListe);
  };
  const auswahl = drin && 'selectionStart' in fokus && fokus.tagName !== 'SELECT' ? [fokus.selectionStart, fokus.selectionEnd, fokus.selectionDirection] : null;
  // The field being typed in keeps its raw text: a half-typed number ("1.234,")
  // is not in the working copy yet and must not be overwritten by a redraw.
  const fokusText = drin && typeof fokus.value === 'string' && /^(INPUT|TEXTAREA)$/.test(fokus.tagName) && fokus.type !== 'checkbox' && fokus.type !== 'radio' ? fokus.value : null;
  const scroll = [globalThis.scrollX ?? 0, globalThis.scrollY ?? 0];
  const rechtsScroll = z.rechts.scrollTop;
  // Where the focused control stands in the window: the redraw keeps it there.
  const fokusOben = drin ? fokus.getBoundingClientRect().top : null;

  ableiten(z);
  ersetzen(z.kopf, kopf(z));
  ersetzen(
    z.rechts,
    z.konflikt ? banner('fehler', z.konflikt, ' ', knopf('Neu laden', () => zeigePruefung(z.ziel, z.id))) : null,
    bezugBanner(z.vorgang),
    quellBanner(z),
    zuordnungKarte(z),
    gesperrt(z.vorgang) ? null : pruefKarte(z),
    gesperrt(z.vorgang) ? ausgabeKarte(z) : freigabeKarte(z),
    gesperrt(z.vorgang) ? null : befundKarte(z),
    datenKarten(z),
  );
  dokZustand(z);
  if (drin && !schritt && !fokus.isConnected) {
    // The control itself, found again by its key; else its nearest neighbour
    // in Tab order. Never a step's button the user did not press.
    let neu = nachSchluessel(fokusKey);
    if (neu && fokusText !== null && typeof neu.value === 'string' && /^(INPUT|TEXTAREA)$/.test(neu.tagName)) neu.value = fokusText;
    if (!neu || !bedienbar(neu)) neu = umgebung.map(nachSchluessel).find((x) => bedienbar(x) && !x.classList.contains('knopf--primaer')) ?? null;
    if (neu) {
      z.fokusWiederherstellen = true;
      neu.focus({ preventScroll: true });
      z.fokusWiederherstellen = false;
      if (auswahl && neu.tagName !== 'SELECT' && 'setSelectionRange' in neu && fokusSchluessel(neu, z.ziel) === fokusKey) {
        try {
          neu.setSelectionRange(auswahl[0], auswahl[1], auswahl[2] ?? 'none');
        } catch {
          // Inputs without a text selection (dates, choices) keep their value only.
        }
      }
    }
  }
  z.rechts.scrollTop = rechtsScroll;
  globalThis.scrollTo?.(scroll[0], scroll[1]);
  // Cards above the control may have grown or shrunk: the control keeps its
  // place in the window, and never ends up under the header or below the edge.
  const jetzt = document.activeElement;
  if (fokusOben !== null && jetzt && jetzt !== document.body && z.ziel.contains(jetzt)) {
    const verschoben = jetzt.getBoundingClientRect().top - fokusOben;
    if (verschoben) globalThis.scrollBy?.(0, verschoben);
    inSicht(jetzt);
  }
  fokusFolgt(z);
  hintergrundLaden(z);
}

/**
 * The findings of entries that did not parse: each blocks the release (level
 * "fehler", so an open item with its mark) until the field is corrected.
 */
export function eingabeBefunde(z) {
  const befunde = Object.entries(z.roh ?? {}).map(([pfad, r]) => ({
    code: 'eingabe-ungueltig',
    stufe: 'fehler',
    text: `${titelVon(pfad)}: „${zitat(r.text)}“ wurde nicht übernommen. ${r.fehler}`.trim(),
    felder: [pfad],
  }));
  // A failed save: every value on screen that the service does not hold.
  if (z.speicherFehler && z.entwurf) {
    for (const pfad of abweichendePfade(z.entwurf.daten, z.daten)) {
      if (Object.hasOwn(z.roh ?? {}, pfad)) continue;
      befunde.push({
        code: 'eingabe-ungueltig',
        stufe: 'fehler',
        text: `${titelVon(pfad)}: nicht gespeichert. ${z.speicherFehler}`,
        felder: [pfad],
      });
    }
  }
  return befunde;
}

// Open items and marks of this drawing.
function ableiten(z) {
  const los = gesperrt(z.vorgang);
  const befunde = [...(z.entwurf?.befunde ?? [])];
  if (!los) befunde.push(...eingabeBefunde(z));
  if (!los && z.fp) befunde.push(...(z.fp.befunde ?? []).filter((b) => (b.stufe === 'fehler' || b.stufe === 'warnung') && b.felder?.length));
  z.befunde = befunde;
  z.offen = los ? [] : offenePunkte(z.felder, befunde, z.uebersprungen);
  z.mark = los ? {} : markierungen(z.daten, z.felder, befunde);
  z.hilfeFeld = {};
  for (const b of befunde) if (b.hilfe) for (const p of b.felder ?? []) z.hilfeFeld[p] = b.hilfe;
  if (!los && richtung(z) === 'ausgang') {
    const xr = xrechnungRegel(z.daten, z.fp, z.xrStandard);
    for (const f of kundenPflicht(z.daten.kaeufer, { xrechnung: xr, leitweg: Boolean(z.daten.leitwegId) })) {
      const pfad = ['strasse', 'plz', 'ort', 'land'].includes(f.feld) ? `kaeufer.${f.feld}` : `kaeufer.${f.feld}`;
      if (z.mark[pfad] !== 'pflicht') z.mark[pfad] = f.art;
    }
  }
}

export function richtung(z) {
  const r = z.vorgang?.richtung;
  return r && r !== 'offen' ? r : z.vorschlag?.richtung || 'offen';
}

// The direction as the card beside it says it: a suggestion not yet taken
// over is named as one, never as an open direction next to a sure one.
function richtungKopf(z) {
  const r = z.vorgang?.richtung;
  const vorschlag = z.vorschlag?.richtung;
  if ((!r || r === 'offen') && vorschlag && vorschlag !== 'offen') return `Vorschlag: ${RICHTUNGEN[vorschlag] ?? vorschlag}`;
  return RICHTUNGEN[r] ?? r;
}

function kopf(z) {
  const v = z.vorgang;
  const d = z.daten;
  const name = v.partnerName || `${d.verkaeufer?.name || 'Verkäufer?'} → ${d.kaeufer?.name || 'Käufer?'}`;
  const schritt = aktuellerSchritt(v, z.offen.length);
  const los = gesperrt(v);
  const lauf = z.entwurf?.erkennung;
  // The head button leads to the card where the step is done, and says so.
  const hauptText = v.status === 'ausgegeben' ? 'Zu den erzeugten Dateien' : v.status === 'freigegeben' ? 'Zum Prüfen und Erzeugen' : 'Zur Freigabe';
  const st = vorgangStatus(v);
  return [
    el('h1', {}, `${d.nummer || 'Ohne Rechnungsnummer'} · ${name}`),
    el(
      'p',
      { class: 'leise' },
      [richtungKopf(z), d.dokumentart ? dokumentartText(d.dokumentart) : '', v.original?.originalname ?? '']
        .filter(Boolean)
        .join(' · '),
      lauf && lauf.quelle === 'text' && !(lauf.hinweise ?? []).length ? ` · Quelle: ${QUELLEN.text}` : '',
      ' ',
      status(st?.art ?? 'neutral', st?.text ?? v.status),
    ),
    el(
      'div',
      { class: 'knopfzeile' },
      el('a', { class: 'knopf', href: '#/neu' }, 'Übersicht'),
      los ? null : knopf('Neu erkennen', () => neuErkennen(z)),
      los || !lauf?.seiten || lauf.quelle === 'xml' ? null : deepScanKnopf(z),
      knopf(hauptText, () => zurKarte(z), { klasse: 'knopf--primaer' }),
    ),
    el(
      'ol',
      { class: 'pruef-schritte' },
      SCHRITTE.map((s, i) =>
        el('li', { class: i < schritt ? 'erledigt' : i === schritt ? 'aktuell' : '', 'aria-current': i === schritt ? 'step' : null }, `${i + 1}. ${s}`),
      ),
    ),
  ];
}

/**
 * The head button's way: the release or output card is scrolled below the
 * header and the keyboard goes with it, to the card's main button where it
 * can be pressed, else to the card's heading.
 */
export function zurKarte(z) {
  const karte = z.rechts?.querySelector('#pruef-freigabe, #pruef-ausgabe');
  if (!karte) return;
  karte.scrollIntoView?.({ block: 'start' });
  const ziel = karte.querySelector('.knopf--primaer:not([disabled])') ?? karte.querySelector('h2');
  if (!ziel) return;
  if (ziel.tagName === 'H2' && !ziel.hasAttribute('tabindex')) ziel.setAttribute('tabindex', '-1');
  ziel.focus({ preventScroll: true });
  inSicht(ziel);
}

// The Deep Scan button: pending edits are saved and the original loaded
// before the flow starts; a run's draft replaces the one on screen.
function deepScanKnopf(z) {
  return deepScanKnopfBauen(() => deepScanStarten(z));
}

async function deepScanStarten(z) {
  await z.kette.warten();
  if (!gilt(z)) return;
  let dok = null;
  try {
    dok = await originalDok(z);
  } catch {
    dok = null;
  }
  if (!gilt(z)) return;
  const ergebnis = await deepScanAusfuehren({ id: z.id, version: z.version, dok });
  if (!ergebnis?.entwurf || !gilt(z)) return;
  entwurfUebernehmen(z, ergebnis.entwurf, true);
  z.uebersprungen = [];
  z.roh = {};
  z.gefuehrt = null;
  z.fpVersion = -1;
  // The takeover changed the case too: its version, and with it what the
  // assignment and the proposal rest on.
  await vorgangNeu(z);
  if (!gilt(z)) return;
  try {
    await vorschlagLaden(z);
  } catch (e) {
    warnen(e);
  }
  if (!gilt(z)) return;
  await teileLaden(z);
  if (!gilt(z)) return;
  meldung(deepScanMeldung(ergebnis), ergebnis.fehler ? 'warn' : 'ok');
  zeichnen(z);
}

function quellBanner(z) {
  const l = z.entwurf?.erkennung;
  if (!l) return null;
  const hinweise = l.hinweise ?? [];
  if (l.quelle === 'text' && !hinweise.length) return null;
  const art = l.quelle === 'xml' ? 'ok' : l.quelle === 'text' ? 'info' : 'warn';
  return banner(
    art,
    `Quelle: ${QUELLEN[l.quelle] ?? l.quelle}`,
    l.xmlProfil ? ` · ${profilName(l.xmlProfil)}` : '',
    ` · ${anzahl(l.seiten ?? 0, 'Seite', 'Seiten')}`,
    l.regelversion ? ` · Regeln v${l.regelversion}` : '',
    hinweise.length ? el('ul', {}, hinweise.map((h) => el('li', {}, h))) : null,
    l.quelle === 'xml' ? pruefNaht(z, pruefdateienHolen(z).find((p) => !p.ausgabeId), 'Eingebettete E-Rechnung prüfen …') : null,
  );
}

// ------------------------------------------------------------ re-recognition

async function neuErkennen(z) {
  const ja = await frageDialog(
    'Die Rechnungsdaten werden neu aus dem Original erkannt und ersetzen den bisherigen Bearbeitungsstand. Der bisherige Stand bleibt im Protokoll nachvollziehbar. Fortfahren?',
  );
  if (!ja || !gilt(z)) return;
  await z.kette.warten();
  if (!gilt(z)) return;
  try {
    await erkennen(z, true);
    if (!gilt(z)) return;
    await nachErkennung(z);
    z.zuweisen = null;
    z.ansicht = null;
    z.uebersprungen = [];
    z.roh = {};
    z.gefuehrt = null;
    z.fpVersion = -1;
    meldung('Daten neu erkannt.', 'ok');
  } catch (e) {
    warnen(e);
  }
  if (gilt(z)) {
    betrachterAufbauen(z);
    zeichnen(z);
  }
}

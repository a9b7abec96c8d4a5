// The case page: one invoice from recognition to the generated e-invoice. The
// original on the left (the document view), beside it the cards for direction
// and partner, the guided check, release or output, the findings and every
// invoice field. The page keeps the user's working copy and shows what the
// case service answers; the service decides everything again when it saves.
// Only one view state is current: answers for an older one are dropped.
import { ereignis as ereignisAbonnieren, rufe } from './api.js';
import { dialogKnopf } from './dateidialoge.js';
import { banner, el, ersetzen, eingabeDialog, frageDialog, status } from './dom.js';
import { ausfertigungBereich, bezugBanner } from './ausfertigung.js';
import { deepScanAusfuehren, deepScanKnopf as deepScanKnopfBauen } from './deepscan.js';
import { berichtDialog, pruefChip, pruefDialog } from './validierung.js';
import { verlaufListe, versandDialog } from './versand.js';
import { dokumentAnsicht } from './dokument.js';
import { dokumentLaden, ausgabeLaden, einlesen, seiteZeichnen, seitenbilder, SEITENBILD_DPI } from './lesen.js';
import {
  AUSGABEARTEN,
  DARSTELLUNGEN,
  QUELLEN,
  RECHNUNGSFELDER,
  RICHTUNGEN,
  SPALTENNAMEN,
  STEUERKATEGORIEN,
  ZUGFERD_PROFILE,
  anzahl,
  dateigroesse,
  datumAnzeige,
  datumEingabe,
  dokumentartText,
  DOKUMENTARTEN,
  freigabeStand,
  gueteAnzeige,
  kundenPflicht,
  markierungen,
  offenePunkte,
  pfadName,
  statusSchluessel,
  vorgangStatus,
  wertLesen,
  wertSetzen,
  zahlAnzeige,
  zahlEingabe,
  zeitpunkt,
} from './logik.js';
import { meldung } from './meldung.js';
import {
  SCHRITTE,
  Speicherkette,
  deepScanMeldung,
  felderNachSpeichern,
  aktuellerSchritt,
  arbeitskopie,
  bestaetigteBehalten,
  empfaengerSetzen,
  feldAnzeige,
  gesperrt,
  kundenLuecken,
  memoLesen,
  memoText,
  statusNachEntfernen,
  vorwahl,
  xrechnungRegel,
  zugeordnet,
} from './pruefansicht-kern.js';
import { partnerFormular } from './seite-partner.js';
import { siegel } from './siegel.js';
import { verworfenBanner } from './verwerfen.js';
import { zuweisZiele } from './dokument-kern.js';
import { adressteil, registerErgaenzen, registerSetzen } from './zuweisen-teile.js';

// ------------------------------------------------------------ field types

const BETRAG = /^(positionen\.\d+\.(einzelpreis|netto)|steuern\.\d+\.(basis|betrag)|nachlaesse\.\d+\.betrag|summen\.\w+|zahlung\.skonto\.betrag)$/;
const ZAHL = /^(positionen\.\d+\.(menge|rabattProzent|steuersatz)|steuern\.\d+\.satz|nachlaesse\.\d+\.(prozent|steuersatz)|zahlung\.skonto\.prozent)$/;
const DATUM = /^(datum|leistungsdatum|leistungBis|zahlung\.faellig|zahlung\.skonto\.bis)$/;
const KATEGORIE = /\.kategorie$/;
// Fields that the e-invoice cannot go without.
const PFLICHT = new Set(['nummer', 'datum', 'waehrung', 'verkaeufer.name', 'kaeufer.name', 'summen.netto', 'summen.brutto', 'summen.zahlbetrag']);

/** The input type of a data path: "betrag", "zahl", "datum" or "text". */
export function feldTyp(pfad) {
  if (BETRAG.test(pfad)) return 'betrag';
  if (ZAHL.test(pfad)) return 'zahl';
  if (DATUM.test(pfad)) return 'datum';
  return 'text';
}

/** The stored value as the form shows it. */
export function anzeigeWert(pfad, wert) {
  const w = wert === undefined || wert === null ? '' : String(wert);
  switch (feldTyp(pfad)) {
    case 'betrag':
      return zahlAnzeige(w, 2);
    case 'zahl':
      return zahlAnzeige(w, 0);
    case 'datum':
      return datumAnzeige(w);
    default:
      return w;
  }
}

/** The typed text as a stored value; throws the conversion's German sentence. */
export function eingabeWert(pfad, text) {
  switch (feldTyp(pfad)) {
    case 'betrag':
    case 'zahl':
      return zahlEingabe(text);
    case 'datum':
      return datumEingabe(text);
    default:
      return String(text ?? '');
  }
}

// ------------------------------------------------------------ view state

let aktuell = null;

const gilt = (z) => aktuell === z;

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

function fehlerText(e) {
  return String(e?.message ?? e ?? '');
}

function warnen(e) {
  meldung(fehlerText(e), 'warn');
}

function knopf(text, aktion, { klasse = '', deaktiviert = false, titel } = {}) {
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

/** Shows the case page of case `id` in `ziel`. */
export async function zeigePruefung(ziel, id) {
  if (aktuell) await pruefungVerlassen();
  const z = neuerZustand(ziel, Number(id));
  aktuell = z;
  ersetzen(ziel, el('p', { class: 'leise' }, 'Vorgang wird geladen …'));
  try {
    z.vorgang = await vorgangHolen(z.id);
    if (!gilt(z)) return;
    if (z.vorgang?.verworfen) {
      verworfenZeigen(z);
      return;
    }
    rufe('EinstellungenLaden').then(
      (e) => {
        if (!gilt(z)) return;
        z.xrStandard = (e?.ausgabe?.zugferdProfil || 'xrechnung') === 'xrechnung';
      },
      () => {},
    );
    const antwort = await rufe('EntwurfLaden', z.id);
    if (!gilt(z)) return;
    if (!antwort?.vorhanden) {
      await erkennen(z, false);
      if (!gilt(z)) return;
    } else {
      entwurfUebernehmen(z, antwort.entwurf, true);
    }
    await vorschlagLaden(z);
    if (!gilt(z)) return;
    await teileLaden(z);
    if (!gilt(z)) return;
  } catch (e) {
    if (!gilt(z)) return;
    ersetzen(ziel, banner('fehler', fehlerText(e)), el('p', {}, el('a', { href: '#/neu' }, 'Zurück zur Übersicht')));
    return;
  }
  z.abmelden = ereignisAbonnieren('zelto:geprueft', (d) => geprueft(z, d));
  aufbauen(z);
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

// Recognition: reads the original into the page model and lets the service
// turn it into a draft. Without `ersetzen` an existing draft stays.
async function erkennen(z, ersetzenFlag) {
  const balken = el('progress', { max: 100, value: 0 });
  const text = el('p', { class: 'leise' }, 'Original wird geladen …');
  const karte = el('section', { class: 'karte' }, el('h2', {}, `Vorgang ${z.id}: Daten werden erkannt`), balken, text);
  if (ersetzenFlag) z.ziel.prepend(karte);
  else ersetzen(z.ziel, karte);
  try {
    const dok = await originalDok(z);
    const modell = await einlesen(dok, ({ text: t, anteil }) => {
      text.textContent = t;
      balken.value = Math.round((anteil ?? 0) * 100);
    });
    if (!gilt(z)) return;
    text.textContent = 'Rechnungsdaten werden ausgewertet …';
    const entwurf = await rufe('ErkennungSpeichern', z.id, modell, ersetzenFlag);
    if (!gilt(z)) return;
    entwurfUebernehmen(z, entwurf, true);
    z.vorgang = await vorgangHolen(z.id);
  } finally {
    karte.remove();
  }
}

function entwurfUebernehmen(z, entwurf, ganz) {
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

async function vorschlagLaden(z) {
  const v = z.vorgang;
  if (zugeordnet(v) && !z.zuordnungAendern) {
    z.vorschlag = null;
    return;
  }
  const vorschlag = await rufe('ZuordnungVorschlagen', z.id, z.vorgabeRichtung);
  if (!gilt(z)) return;
  z.vorschlag = vorschlag;
  z.gewaehlterPartner = vorwahl(vorschlag);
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

async function vorgangNeu(z) {
  try {
    const v = await vorgangHolen(z.id);
    if (gilt(z)) z.vorgang = v;
  } catch {
    // The display keeps the case as it was.
  }
}

// ------------------------------------------------------------ saving

function aendern(z) {
  if (z.konflikt) return;
  z.kette.aendern();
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
    meldung(`Speichern fehlgeschlagen: ${fehlerText(e)}`, 'warn');
    return;
  }
  if (antwort?.meldung) {
    z.konflikt = antwort.meldung;
    if (gilt(z)) zeichnen(z);
    return;
  }
  const e = antwort.entwurf;
  z.entwurf = e;
  z.version = e.version;
  if (z.kette.offen === offenVorher) {
    z.daten = arbeitskopie(e.daten);
    z.felder = structuredClone(e.felder ?? {});
    z.kette.offen = 0;
  } else {
    // Newer edits stay in the working copy and bring the next save. The
    // statuses are the service's; only the keys the user changed while this
    // save ran keep the page's newer status (or its removal).
    z.kette.offen -= offenVorher;
    z.felder = felderNachSpeichern(felder, z.felder, e.felder);
  }
  if (!gilt(z)) return;
  await vorgangNeu(z);
  z.fpVersion = -1;
  if (gilt(z)) zeichnen(z);
}

/** Saves at once (actions that change statuses). */
function sofortSpeichern(z) {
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
  betrachterAufbauen(z);
  zeichnen(z);
}

// Draws everything but the document; keeps focus, selection and scroll position.
function zeichnen(z) {
  if (!gilt(z) || !z.rechts) return;
  const fokus = document.activeElement;
  const fokusId = fokus && z.ziel.contains(fokus) ? fokus.id : '';
  const auswahl = fokusId && 'selectionStart' in fokus ? [fokus.selectionStart, fokus.selectionEnd] : null;
  // The field being typed in keeps its raw text: a half-typed number ("1.234,")
  // is not in the working copy yet and must not be overwritten by a redraw.
  const fokusText = fokusId && typeof fokus.value === 'string' && fokus.tagName !== 'SELECT' ? fokus.value : null;
  const scroll = [globalThis.scrollX ?? 0, globalThis.scrollY ?? 0];
  const rechtsScroll = z.rechts.scrollTop;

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
  if (fokusId) {
    const neu = document.getElementById(fokusId);
    if (neu) {
      if (fokusText !== null && typeof neu.value === 'string' && neu.type !== 'checkbox' && neu.type !== 'radio') neu.value = fokusText;
      z.fokusWiederherstellen = true;
      neu.focus({ preventScroll: true });
      z.fokusWiederherstellen = false;
      if (auswahl && 'setSelectionRange' in neu) {
        try {
          neu.setSelectionRange(auswahl[0], auswahl[1]);
        } catch {
          // Inputs without a text selection (dates, choices) keep their value only.
        }
      }
    }
  }
  z.rechts.scrollTop = rechtsScroll;
  globalThis.scrollTo?.(scroll[0], scroll[1]);
  hintergrundLaden(z);
}

// Open items and marks of this drawing.
function ableiten(z) {
  const los = gesperrt(z.vorgang);
  const befunde = [...(z.entwurf?.befunde ?? [])];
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

function richtung(z) {
  const r = z.vorgang?.richtung;
  return r && r !== 'offen' ? r : z.vorschlag?.richtung || 'offen';
}

function kopf(z) {
  const v = z.vorgang;
  const d = z.daten;
  const name = v.partnerName || `${d.verkaeufer?.name || 'Verkäufer?'} → ${d.kaeufer?.name || 'Käufer?'}`;
  const schritt = aktuellerSchritt(v, z.offen.length);
  const los = gesperrt(v);
  const lauf = z.entwurf?.erkennung;
  const hauptText = v.status === 'ausgegeben' ? 'Erzeugte Dateien' : v.status === 'freigegeben' ? 'E-Rechnung erzeugen' : 'Freigeben und erzeugen';
  const st = vorgangStatus(v);
  return [
    el('h1', {}, `${d.nummer || 'Ohne Rechnungsnummer'} · ${name}`),
    el(
      'p',
      { class: 'leise' },
      [RICHTUNGEN[v.richtung] ?? v.richtung, d.dokumentart ? dokumentartText(d.dokumentart) : '', v.original?.originalname ?? '']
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
      knopf(hauptText, () => (z.rechts.querySelector('#pruef-freigabe, #pruef-ausgabe')?.scrollIntoView?.()), { klasse: 'knopf--primaer' }),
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
    l.xmlProfil ? ` · ${l.xmlProfil}` : '',
    ` · ${anzahl(l.seiten ?? 0, 'Seite', 'Seiten')}`,
    l.regelversion ? ` · Regeln v${l.regelversion}` : '',
    hinweise.length ? el('ul', {}, hinweise.map((h) => el('li', {}, h))) : null,
    l.quelle === 'xml' ? pruefNaht(z, pruefdateienHolen(z).find((p) => !p.ausgabeId), 'Eingebettete E-Rechnung prüfen …') : null,
  );
}

// ------------------------------------------------------------ direction and partner

function rolleVon(r) {
  return r === 'eingang' ? 'Kreditor' : 'Debitor';
}

function kundenHinweis(z, partner, zielText = 'Bitte beim Partner (Stammdaten) ergänzen – dann übernimmt Zelto die Angaben in jede Rechnung.') {
  const luecken = kundenLuecken(z.daten.kaeufer, partner, {
    xrechnung: xrechnungRegel(z.daten, z.fp, z.xrStandard),
    leitweg: Boolean(z.daten.leitwegId),
  });
  if (!luecken.length) return banner('ok', 'Kundenangaben für die E-Rechnung vollständig.');
  const rot = luecken.some((l) => l.art === 'pflicht');
  return banner(rot ? 'fehler' : 'warn', `Für die E-Rechnung fehlen beim Kunden: ${luecken.map((l) => l.text).join(', ')}. ${zielText}`);
}

function zuordnungKarte(z) {
  const v = z.vorgang;
  const los = gesperrt(v);
  if (zugeordnet(v) && !z.zuordnungAendern) {
    return el(
      'section',
      { class: 'karte', id: 'pruef-zuordnung' },
      el('h2', {}, 'Richtung & Partner ', status('ok', 'Zugeordnet')),
      el('p', {}, `${RICHTUNGEN[v.richtung] ?? v.richtung} · ${rolleVon(v.richtung)} ${v.partnerNr ?? ''} · ${v.partnerName ?? ''}`),
      v.richtung === 'eingang'
        ? el('p', { class: 'leise' }, 'Eine daraus erzeugte E-Rechnung ist eine interne Verarbeitungskopie, keine Original-E-Rechnung des Lieferanten.')
        : [
            empfaengerBlock(z),
            los ? null : kundenHinweis(z, z.partner, 'Bitte unten im Abschnitt „Käufer“ eintragen (rot markiert) oder beim Partner in den Stammdaten ergänzen.'),
          ],
      los
        ? null
        : el(
            'div',
            { class: 'knopfzeile' },
            knopf('Ändern', async () => {
              z.zuordnungAendern = true;
              try {
                await vorschlagLaden(z);
              } catch (e) {
                warnen(e);
              }
              zeichnen(z);
            }),
          ),
    );
  }
  const vs = z.vorschlag ?? {};
  const r = z.vorgabeRichtung || richtung(z);
  const guete = r === 'offen' ? 'Offen' : `Richtung ${String(vs.richtungGuete ? gueteAnzeige({ guete: vs.richtungGuete }).text : '').toLowerCase()}`.trim();
  const radio = (wert, titel, text) =>
    el(
      'label',
      { class: 'auswahl' },
      el('input', {
        type: 'radio',
        name: 'pruef-richtung',
        value: wert,
        checked: r === wert,
        onchange: async () => {
          z.vorgabeRichtung = wert;
          try {
            await vorschlagLaden(z);
          } catch (e) {
            warnen(e);
          }
          zeichnen(z);
        },
      }),
      el('strong', {}, titel),
      ' ',
      el('span', { class: 'leise' }, text),
    );
  const kandidaten = vs.kandidaten ?? [];
  const rolle = vs.rolle === 'kreditor' ? 'Kreditor' : 'Debitor';
  const istGewaehlt = (k) => z.gewaehlterPartner?.kandidat?.partner?.id === k.partner?.id;
  const kandidatZeile = (k) => {
    const p = k.partner ?? {};
    const nr = vs.rolle === 'kreditor' ? p.kreditorNr : p.debitorNr;
    return el(
      'label',
      { class: 'auswahl' },
      el('input', {
        type: 'radio',
        name: 'pruef-partner',
        checked: istGewaehlt(k),
        onchange: () => {
          z.gewaehlterPartner = { kandidat: k };
          zeichnen(z);
        },
      }),
      el('strong', {}, p.name ?? ''),
      nr ? ` ${nr}` : '',
      (k.merkmale ?? []).length ? ` · ${(k.merkmale ?? []).join(' · ')}` : '',
      ` · ${k.stufe === 'stark' ? 'Passt gut' : 'Möglich'}`,
      k.rolleDa === false ? ` · hat die Rolle ${rolle} noch nicht – wird bei Übernahme ergänzt` : '',
    );
  };
  const ids = new Set(kandidaten.map((k) => k.partner?.id));
  const treffer = z.partnerSuche.filter((p) => !ids.has(p.id));
  const neu = vs.neuanlage ?? {};
  const suchfeld = el('input', {
    type: 'search',
    id: 'pruef-partnersuche',
    class: 'eingabe',
    placeholder: 'Anderen Partner suchen …',
    value: z.suchtext,
    oninput: (e) => {
      z.suchtext = e.target.value;
    },
    onkeydown: async (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      try {
        const liste = await rufe('PartnerSuchen', z.suchtext, '');
        if (!gilt(z)) return;
        z.partnerSuche = (liste ?? []).slice(0, 6);
      } catch (f) {
        warnen(f);
      }
      zeichnen(z);
    },
  });
  const partei = vs.parteiRolle;
  return el(
    'section',
    { class: 'karte', id: 'pruef-zuordnung' },
    el('h2', {}, 'Richtung & Partner ', status(r === 'offen' ? 'fehlt' : 'info', guete)),
    vs.firmaFehlt ? banner('warn', 'Die eigenen Firmendaten fehlen. Bitte unter ', el('a', { href: '#/einstellungen' }, 'Einstellungen → Unternehmen'), ' ergänzen.') : null,
    el(
      'fieldset',
      { class: 'formular' },
      radio('ausgang', 'Ausgangsrechnung', 'Eigene Rechnung an einen Kunden (Debitor) – zur E-Rechnungsausgabe'),
      radio('eingang', 'Eingangsrechnung', 'Rechnung eines Lieferanten (Kreditor) – zur internen Verarbeitung'),
    ),
    vs.richtungGrund ? el('p', { class: 'leise' }, vs.richtungGrund) : null,
    (vs.hinweise ?? []).map((h) => banner('info', h)),
    partei
      ? el(
          'fieldset',
          { class: 'formular' },
          el('legend', {}, `${rolle} (${partei === 'kaeufer' ? 'Käufer' : 'Verkäufer'} auf dem Beleg)`),
          kandidaten.map(kandidatZeile),
          treffer.map((p) =>
            kandidatZeile({ partner: p, stufe: 'moeglich', merkmale: ['von Ihnen gewählt'], rolleDa: vs.rolle === 'kreditor' ? p.istKreditor : p.istDebitor }),
          ),
          el(
            'label',
            { class: 'auswahl' },
            el('input', {
              type: 'radio',
              name: 'pruef-partner',
              checked: z.gewaehlterPartner === 'neu',
              onchange: () => {
                z.gewaehlterPartner = 'neu';
                zeichnen(z);
              },
            }),
            `Neu anlegen: ${neu.name || '(ohne Namen)'}`,
            ' ',
            el('span', { class: 'leise' }, neu.plz || neu.ort ? `${neu.plz ?? ''} ${neu.ort ?? ''}`.trim() : 'Angaben im nächsten Schritt prüfen'),
          ),
          suchfeld,
          el('p', { class: 'leise' }, 'Enter startet die Suche. Ein ähnlicher Name allein genügt nie für eine automatische Zuordnung.'),
        )
      : null,
    r === 'ausgang' && partei === 'kaeufer' && z.gewaehlterPartner
      ? kundenHinweis(z, z.gewaehlterPartner === 'neu' ? neu : z.gewaehlterPartner.kandidat?.partner)
      : null,
    el(
      'div',
      { class: 'knopfzeile' },
      knopf('Zuordnung übernehmen', () => zuordnungUebernehmen(z, r), { klasse: 'knopf--primaer' }),
      z.zuordnungAendern
        ? knopf('Abbrechen', () => {
            z.zuordnungAendern = false;
            z.vorschlag = null;
            zeichnen(z);
          })
        : null,
    ),
  );
}

async function zuordnungUebernehmen(z, r) {
  if (r === 'offen') {
    meldung('Bitte zuerst die Rechnungsrichtung wählen.', 'warn');
    return;
  }
  const wahl = z.gewaehlterPartner;
  if (!wahl) {
    meldung('Bitte einen Partner wählen oder „Neu anlegen“.', 'warn');
    return;
  }
  const rolle = r === 'eingang' ? 'kreditor' : 'debitor';
  const rollenText = rolleVon(r);
  if (wahl === 'neu') {
    const vorlage = structuredClone(z.vorschlag?.neuanlage ?? {});
    const pflicht = {};
    if (rolle === 'debitor') {
      for (const f of kundenPflicht({}, { xrechnung: xrechnungRegel(z.daten, z.fp, z.xrStandard), leitweg: Boolean(z.daten.leitwegId) })) pflicht[f.feld] = f.art;
    }
    await partnerFormular(
      0,
      () => nachZuordnung(z, 'Partner angelegt und zugeordnet.'),
      {
        vorlage,
        pflicht,
        titel: `Neuer ${rollenText} aus dem Beleg`,
        hinweis: 'Die Angaben stammen aus der Rechnung. Bitte prüfen und ergänzen – gespeichert wird erst mit „Partner anlegen“.',
        speichern: (daten) => rufe('PartnerNeuZuordnen', z.id, z.vorgang.version, r, rolle, daten),
      },
    );
    return;
  }
  const k = wahl.kandidat;
  const p = k.partner;
  try {
    if (k.rolleDa === false) {
      const ja = await frageDialog(
        `„${p.name}“ ist bisher kein ${rollenText}. Rolle ergänzen und die nächste freie ${rolle === 'debitor' ? 'Debitorennummer' : 'Kreditorennummer'} vergeben?`,
      );
      if (!ja) return;
      await rufe('PartnerRolleErgaenzen', p.id, p.version, rolle);
    }
    const antwort = await rufe('Zuordnen', z.id, z.vorgang.version, r, p.id, rolle, `Vorschlag bestätigt: ${(k.merkmale ?? []).join(', ')}`);
    if (!gilt(z)) return;
    if (!antwort?.vorgang) {
      meldung(antwort?.meldung || 'Zuordnung nicht möglich.', 'warn');
      return;
    }
    await nachZuordnung(z, `${RICHTUNGEN[r] ?? r} · ${p.name} zugeordnet.`);
  } catch (e) {
    warnen(e);
  }
}

async function nachZuordnung(z, text) {
  if (!gilt(z)) return;
  await vorgangNeu(z);
  if (!gilt(z)) return;
  if (zugeordnet(z.vorgang)) {
    z.zuordnungAendern = false;
    z.vorgabeRichtung = '';
    z.partnerSuche = [];
    meldung(text, 'ok');
    await ergaenzen(z);
  }
  try {
    await vorschlagLaden(z);
  } catch (e) {
    warnen(e);
  }
  zeichnen(z);
}

async function ergaenzen(z) {
  await z.kette.warten();
  if (!gilt(z) || z.konflikt) return;
  try {
    const r = await rufe('StammdatenErgaenzen', z.id, z.version);
    if (!gilt(z)) return;
    entwurfUebernehmen(z, r.entwurf, true);
    z.ergaenzungen = r.ergaenzungen ?? [];
    z.fpVersion = -1;
    if (r.hinweis) meldung(r.hinweis, 'warn');
    await vorgangNeu(z);
  } catch (e) {
    meldung(`Stammdaten konnten nicht ergänzt werden: ${fehlerText(e)}`, 'warn');
  }
}

function empfaengerBlock(z) {
  const d = z.daten;
  const los = gesperrt(z.vorgang);
  const behoerde = d.oeffentlich === true || Boolean(d.leitwegId);
  const wechseln = async (neu) => {
    if (neu === behoerde) return;
    if (!neu && d.leitwegId) {
      const ja = await frageDialog(`Die Leitweg-ID ${d.leitwegId} entfernen?`);
      if (!ja) {
        zeichnen(z);
        return;
      }
    }
    const r = empfaengerSetzen(z.daten, z.felder, neu);
    z.daten = r.daten;
    z.felder = r.felder;
    aendern(z);
    zeichnen(z);
  };
  return el(
    'fieldset',
    { class: 'formular', disabled: los },
    el('legend', {}, 'Empfänger'),
    el('label', { class: 'auswahl' }, el('input', { type: 'radio', name: 'pruef-empfaenger', checked: !behoerde, onchange: () => wechseln(false) }), 'Firmenkunde / Privatkunde', ' ', el('span', { class: 'leise' }, '(Käuferreferenz BT-10)')),
    el('label', { class: 'auswahl' }, el('input', { type: 'radio', name: 'pruef-empfaenger', checked: behoerde, onchange: () => wechseln(true) }), 'Behörde / öffentlicher Auftraggeber', ' ', el('span', { class: 'leise' }, '(Leitweg-ID erforderlich)')),
    // The same fields stand in the invoice card; these inputs carry ids of their own.
    behoerde ? feld(z, 'leitwegId', { id: 'e-leitwegId' }) : feld(z, 'kaeuferreferenz', { id: 'e-kaeuferreferenz' }),
  );
}

// ------------------------------------------------------------ form fields

function titelVon(pfad) {
  return RECHNUNGSFELDER[pfad] ?? pfadName(pfad);
}

function feldId(pfad) {
  return `f-${pfad}`;
}

function eingabeGeaendert(z, pfad, text, still = false, id = feldId(pfad)) {
  let wert;
  try {
    wert = eingabeWert(pfad, text);
  } catch (e) {
    z.fehler[id] = fehlerText(e);
    if (!still) spaeterZeichnen(z);
    return false;
  }
  delete z.fehler[id];
  const alt = wertLesen(z.daten, pfad);
  if ((alt ?? '') === wert) return true;
  wertSetzen(z.daten, pfad, wert);
  if (z.zuweisen?.ausFeld && z.zuweisen.schluessel === pfad) z.zuweisen = null;
  aendern(z);
  if (!still) spaeterZeichnen(z);
  return true;
}

// A change is committed when the field loses the focus; the redraw waits until
// the focus has reached the next field, so that the redraw keeps it there.
function spaeterZeichnen(z) {
  if (z.zeichnenGeplant) return;
  z.zeichnenGeplant = true;
  setTimeout(() => {
    z.zeichnenGeplant = false;
    zeichnen(z);
  }, 0);
}

function statusChip(z, pfad, schluessel = statusSchluessel(pfad)) {
  const st = z.felder[schluessel];
  const anz = feldAnzeige(gueteAnzeige(st), wertLesen(z.daten, pfad), PFLICHT.has(pfad) || z.mark[pfad] === 'pflicht');
  return status(anz.art, anz.text);
}

function zielKnopf(z, pfad) {
  if (gesperrt(z.vorgang)) return null;
  const aktiv = z.zuweisen?.schluessel === pfad;
  return el(
    'button',
    {
      type: 'button',
      class: 'knopf knopf--symbol knopf--klein',
      title: aktiv ? 'Zuweisen beenden' : 'Im Dokument zuweisen',
      'aria-pressed': aktiv ? 'true' : 'false',
      onclick: () => {
        z.zuweisen = aktiv ? null : zielVon(pfad, false);
        zeichnen(z);
      },
    },
    '⌖',
  );
}

function zielVon(schluessel, ausFeld) {
  const z = zuweisZiele({}, []).find((t) => t.schluessel === schluessel);
  return { schluessel, titel: z?.titel ?? titelVon(schluessel), typ: z?.typ ?? 'text', ausFeld };
}

function feld(z, pfad, { titel = titelVon(pfad), mehrzeilig = 0, chip = true, id = feldId(pfad) } = {}) {
  const wert = wertLesen(z.daten, pfad);
  const los = gesperrt(z.vorgang);
  let eingabe;
  if (KATEGORIE.test(pfad)) {
    eingabe = el(
      'select',
      { id, class: 'eingabe', onchange: (e) => eingabeGeaendert(z, pfad, e.target.value) },
      el('option', { value: '', selected: !wert }, '–'),
      Object.entries(STEUERKATEGORIEN).map(([k, t]) => el('option', { value: k, selected: wert === k }, t)),
    );
  } else if (pfad === 'dokumentart') {
    eingabe = el(
      'select',
      { id, class: 'eingabe', onchange: (e) => eingabeGeaendert(z, pfad, e.target.value) },
      Object.entries(DOKUMENTARTEN).map(([k, t]) => el('option', { value: k, selected: wert === k }, t)),
    );
  } else {
    const wartet = z.zuweisen?.ausFeld && z.zuweisen.schluessel === pfad;
    eingabe = el(mehrzeilig ? 'textarea' : 'input', {
      id,
      class: `eingabe${wartet ? ' eingabe--wartet' : ''}`,
      rows: mehrzeilig || null,
      type: mehrzeilig ? null : 'text',
      'aria-invalid': z.fehler[id] ? 'true' : null,
      oninput: (e) => {
        if (z.zuweisen?.ausFeld) {
          z.zuweisen = null;
          e.target.classList.remove('eingabe--wartet');
          dokZustand(z);
        }
        eingabeGeaendert(z, pfad, e.target.value, true, id);
      },
      onchange: (e) => eingabeGeaendert(z, pfad, e.target.value, false, id),
      onfocus: (e) => wartenAufStelle(z, pfad, e.target),
    });
    eingabe.value = anzeigeWert(pfad, wert);
  }
  const mark = z.mark[pfad] ?? z.mark[statusSchluessel(pfad)];
  const hilfe = z.hilfeFeld[pfad];
  return el(
    'div',
    { class: `feld${mark ? ` feld--${mark}` : ''}` },
    el(
      'label',
      { class: 'feld-name', for: id },
      titel,
      ' ',
      zielKnopf(z, pfad),
      mark && hilfe ? el('a', { class: 'hilfeknopf', href: `#/hilfe?thema=${encodeURIComponent(hilfe)}`, title: `Warum ist „${titel}“ nötig?` }, '?') : null,
      ' ',
      chip && !los ? statusChip(z, pfad) : null,
    ),
    eingabe,
    z.fehler[id] ? el('p', { class: 'feldfehler' }, z.fehler[id]) : null,
  );
}

// An empty field that gets the focus waits for a place in the document.
function wartenAufStelle(z, pfad, eingabe) {
  if (z.fokusWiederherstellen || gesperrt(z.vorgang)) return;
  if (z.zuweisen && !z.zuweisen.ausFeld) return;
  const ziel = zuweisZiele(z.daten, z.offen).find((t) => t.schluessel === pfad);
  const vorher = z.zuweisen?.schluessel;
  if (ziel && String(wertLesen(z.daten, pfad) ?? '').trim() === '') {
    z.zuweisen = { ...zielVon(pfad, true) };
    eingabe.classList.add('eingabe--wartet');
  } else {
    z.zuweisen = null;
  }
  if (vorher !== z.zuweisen?.schluessel) dokZustand(z);
}

// ------------------------------------------------------------ guided check

function pruefKarte(z) {
  const offen = z.offen;
  if (!offen.length) {
    return el('section', { class: 'karte', id: 'pruef-check' }, el('h2', {}, 'Alle Angaben geprüft'), el('p', {}, 'Keine offenen oder unsicheren Angaben mehr. Weiter mit „Freigabe und Ausgabe“.'));
  }
  const i = Math.max(0, offen.findIndex((p) => p.schluessel === z.auswahl));
  const punkt = offen[i];
  const k = punkt.schluessel;
  const st = z.felder[k];
  const einfach = Object.hasOwn(RECHNUNGSFELDER, k) && !['positionen', 'nachlaesse', 'steuern', 'verkaeufer.anschrift', 'kaeufer.anschrift', 'zahlung.skonto', 'oeffentlich'].includes(k);
  const statusText = punkt.grund === 'fehler' ? 'Prüffehler' : punkt.grund === 'bestaetigen' ? 'Bitte bestätigen' : gueteAnzeige(st).text;
  const leerWert = String(wertLesen(z.daten, k) ?? '').trim() === '';
  const box = st?.box;
  const zuweisAktiv = z.zuweisen?.schluessel === k;
  return el(
    'section',
    { class: 'karte', id: 'pruef-check' },
    el('h2', {}, `Offene Angabe ${i + 1} von ${offen.length}`),
    el('p', {}, status(punkt.grund === 'fehler' ? 'fehler' : 'warn', statusText), ' ', el('strong', {}, titelVon(k))),
    punkt.hinweis ? el('p', {}, punkt.hinweis) : null,
    st?.quelle ? el('p', { class: 'leise' }, `Herkunft: ${QUELLEN[st.quelle] ?? st.quelle}`) : null,
    box ? el('p', {}, el('a', { href: '#', onclick: (e) => (e.preventDefault(), z.dokAnsicht?.zeigeBox(box)) }, `Im Original: Seite ${box.seite}`)) : null,
    einfach ? feld(z, k, { chip: false, id: `c-${k}` }) : el('p', {}, String(wertLesen(z.daten, k) ?? ''), ' ', knopf('Bearbeiten', () => zumFeld(k))),
    el(
      'div',
      { class: 'knopfzeile' },
      knopf(einfach && leerWert ? 'Übernehmen und weiter' : 'Bestätigen und weiter', () => bestaetigen(z, punkt, einfach), { klasse: 'knopf--primaer' }),
      knopf('Später', () => {
        z.uebersprungen = [...z.uebersprungen.filter((x) => x !== k), k];
        z.auswahl = null;
        zeichnen(z);
      }),
      knopf(zuweisAktiv ? 'Zuweisen beenden' : '⌖ Im Dokument zuweisen', () => {
        z.zuweisen = zuweisAktiv ? null : zielVon(k, false);
        zeichnen(z);
      }),
    ),
    offen.length > 1
      ? el(
          'details',
          {},
          el('summary', {}, `Alle ${offen.length} offenen Angaben`),
          el(
            'ul',
            {},
            offen.map((p) =>
              el(
                'li',
                {},
                el(
                  'a',
                  {
                    href: '#',
                    onclick: (e) => {
                      e.preventDefault();
                      z.auswahl = p.schluessel;
                      zeichnen(z);
                    },
                  },
                  titelVon(p.schluessel),
                ),
                ` · ${String(wertLesen(z.daten, p.schluessel) ?? '').slice(0, 40)} · ${p.grund === 'fehler' ? 'Prüffehler' : gueteAnzeige(z.felder[p.schluessel]).text}`,
              ),
            ),
          ),
        )
      : null,
  );
}

function zumFeld(pfad) {
  const e = document.getElementById(feldId(pfad)) ?? document.querySelector(`[data-feld="${CSS.escape(pfad)}"]`);
  e?.scrollIntoView?.({ block: 'center' });
  e?.focus?.({ preventScroll: true });
}

function bestaetigen(z, punkt, einfach) {
  const k = punkt.schluessel;
  if (einfach) {
    const id = `c-${k}`;
    const text = document.getElementById(id)?.value ?? '';
    if (punkt.grund === 'fehler' && text.trim() === '') {
      z.fehler[id] = 'Diese Angabe ist Pflicht – bitte ausfüllen.';
      zeichnen(z);
      return;
    }
    if (!eingabeGeaendert(z, k, text, true, id)) {
      zeichnen(z);
      return;
    }
  }
  const st = z.felder[k] ?? { guete: 'fehlt', quelle: 'manuell' };
  z.felder[k] = { ...st, bestaetigt: true };
  z.uebersprungen = z.uebersprungen.filter((x) => x !== k);
  z.auswahl = null;
  sofortSpeichern(z);
  zeichnen(z);
}

// ------------------------------------------------------------ findings

function befundKarte(z) {
  const befunde = (z.entwurf?.befunde ?? []).filter((b) => b.stufe !== 'hinweis');
  if (!befunde.length) return null;
  const fehler = befunde.filter((b) => b.stufe === 'fehler').length;
  const kopfText = fehler ? `${fehler} Fehler` : anzahl(befunde.length, 'Hinweis', 'Hinweise');
  return el(
    'section',
    { class: 'karte', id: 'pruef-befunde' },
    el('h2', {}, kopfText),
    el('ul', {}, befunde.map((b) => befundZeile(b))),
  );
}

function befundZeile(b) {
  const pfad = b.felder?.[0];
  return el(
    'li',
    {},
    status(b.stufe === 'fehler' ? 'fehler' : 'warn', b.stufe === 'fehler' ? 'Fehler' : 'Warnung'),
    ' ',
    b.text,
    b.hilfe ? [' ', el('a', { class: 'hilfeknopf', href: `#/hilfe?thema=${encodeURIComponent(b.hilfe)}`, title: 'Hilfe zu diesem Befund', 'aria-label': 'Hilfe' }, '?')] : null,
    pfad ? [' ', knopf('Zum Feld', () => zumFeld(pfad), { klasse: 'knopf--link' })] : null,
  );
}

// ------------------------------------------------------------ data cards

function karte(titel, ...inhalt) {
  return el('section', { class: 'karte' }, el('h2', {}, titel), inhalt);
}

function raster(...felder) {
  return el('div', { class: 'feldraster' }, felder);
}

function partei(z, wer, titel) {
  const p = (f) => `${wer}.${f}`;
  return karte(
    titel,
    raster(feld(z, p('name')), feld(z, p('zusatz'), { titel: 'Namenszusatz' })),
    el(
      'div',
      { class: 'feld', 'data-feld': `${wer}.anschrift` },
      el('span', { class: 'feld-name' }, 'Anschrift ', zielKnopf(z, `${wer}.anschrift`), ' ', gesperrt(z.vorgang) ? null : statusChip(z, `${wer}.strasse`, `${wer}.anschrift`)),
      raster(
        feld(z, p('strasse'), { titel: 'Straße', chip: false }),
        feld(z, p('plz'), { titel: 'PLZ', chip: false }),
        feld(z, p('ort'), { titel: 'Ort', chip: false }),
        feld(z, p('land'), { titel: 'Land', chip: false }),
      ),
    ),
    raster(
      feld(z, p('ustIdNr')),
      feld(z, p('steuernummer')),
      feld(z, p('register'), { titel: 'Registereintrag' }),
      feld(z, p('ansprechpartner'), { titel: 'Ansprechpartner' }),
      feld(z, p('telefon'), { titel: 'Telefon' }),
      feld(z, p('email'), { titel: 'E-Mail' }),
    ),
  );
}

function zeileEntfernen(z, tabelle, i, text) {
  return knopf(
    'Entfernen',
    async () => {
      if (!(await frageDialog(text))) return;
      if (!gilt(z)) return;
      z.daten[tabelle].splice(i, 1);
      z.felder = statusNachEntfernen(z.felder, tabelle, i);
      aendern(z);
      zeichnen(z);
    },
    { klasse: 'knopf--klein' },
  );
}

function spalte(z, pfad) {
  const name = pfad.split('.').at(-1);
  return feld(z, pfad, { titel: SPALTENNAMEN[name] ?? name, chip: false });
}

function positionen(z) {
  const liste = z.daten.positionen;
  const los = gesperrt(z.vorgang);
  return karte(
    `Positionen (${liste.length})`,
    liste.map((pos, i) => {
      const b = (s) => `positionen.${i}.${s}`;
      const zeilen = Math.min(10, Math.max(1, Math.ceil(String(pos.beschreibung ?? '').length / 90)));
      return el(
        'div',
        { class: 'karte pruef-position', 'data-feld': `positionen.${i}` },
        el('h3', {}, `Position ${i + 1} `, los ? null : statusChip(z, b('netto'))),
        raster(spalte(z, b('nr')), feld(z, b('beschreibung'), { titel: SPALTENNAMEN.beschreibung, mehrzeilig: zeilen, chip: false })),
        raster(...['menge', 'einheit', 'einzelpreis', 'rabattProzent', 'steuersatz', 'kategorie', 'netto'].map((s) => spalte(z, b(s)))),
        los ? null : zeileEntfernen(z, 'positionen', i, `Position ${i + 1} entfernen?`),
      );
    }),
    los
      ? null
      : knopf('Position hinzufügen', () => {
          liste.push({ nr: String(liste.length + 1), menge: '1', einheit: 'Stk.', steuersatz: '19', kategorie: 'S', beschreibung: '', einzelpreis: '', netto: '' });
          aendern(z);
          zeichnen(z);
        }),
  );
}

function tabelle(z, name, titel, spalten, neu, notiz) {
  const liste = z.daten[name];
  const los = gesperrt(z.vorgang);
  return karte(
    titel,
    notiz ? el('p', { class: 'leise' }, notiz) : null,
    liste.map((_, i) =>
      el(
        'div',
        { class: 'pruef-zeile', 'data-feld': `${name}.${i}` },
        raster(...spalten.map((s) => spalte(z, `${name}.${i}.${s}`))),
        los ? null : zeileEntfernen(z, name, i, `Zeile ${i + 1} entfernen?`),
      ),
    ),
    los
      ? null
      : knopf('Zeile hinzufügen', () => {
          liste.push({ ...neu });
          aendern(z);
          zeichnen(z);
        }),
  );
}

function datenKarten(z) {
  const d = z.daten;
  const zahlung = d.zahlung ?? {};
  const karten = [
    karte(
      'Rechnung',
      raster(
        ...['dokumentart', 'nummer', 'datum', 'leistungsdatum', 'leistungBis', 'bezug', 'kundennummer', 'bestellnummer', 'waehrung', 'leitwegId', 'kaeuferreferenz'].map((p) => feld(z, p)),
      ),
    ),
    partei(z, 'verkaeufer', 'Verkäufer (Leistender)'),
    partei(z, 'kaeufer', 'Käufer (Leistungsempfänger)'),
    positionen(z),
    tabelle(z, 'nachlaesse', 'Rabatte und Zuschläge auf die Rechnung', ['grund', 'prozent', 'betrag', 'steuersatz', 'kategorie'], { steuersatz: '19', kategorie: 'S' }, 'Rabatt als positiver Betrag, Zuschlag (z. B. Versand) als negativer Betrag.'),
    tabelle(z, 'steuern', 'Umsatzsteuer', ['kategorie', 'satz', 'basis', 'betrag', 'befreiungsgrund'], { kategorie: 'S', satz: '19' }),
    karte('Summen', raster(...['positionen', 'nachlaesse', 'netto', 'steuer', 'brutto', 'gezahlt', 'zahlbetrag'].map((s) => feld(z, `summen.${s}`)))),
    karte(
      'Zahlung',
      raster(
        feld(z, 'zahlung.iban'),
        feld(z, 'zahlung.bic'),
        feld(z, 'zahlung.faellig'),
        feld(z, 'zahlung.skonto.prozent', { titel: 'Skonto %' }),
        feld(z, 'zahlung.skonto.bis', { titel: 'Skonto bis' }),
        feld(z, 'zahlung.skonto.betrag', { titel: 'Skontobetrag' }),
        feld(z, 'zahlung.bedingungen', { titel: 'Zahlungsbedingungen' }),
      ),
      el(
        'label',
        { class: 'auswahl' },
        el('input', {
          type: 'checkbox',
          id: 'f-zahlung.lastschrift',
          checked: zahlung.lastschrift === true,
          onchange: (e) => {
            z.daten.zahlung.lastschrift = e.target.checked;
            aendern(z);
            zeichnen(z);
          },
        }),
        'Zahlung per SEPA-Lastschrift',
      ),
      zahlung.lastschrift ? raster(feld(z, 'zahlung.mandat'), feld(z, 'zahlung.glaeubigerId'), feld(z, 'zahlung.abbuchungskonto')) : null,
      zahlung.iban ? el('p', { class: 'leise' }, 'Eine stimmige IBAN-Prüfziffer sagt nichts darüber, ob das Konto besteht oder wem es gehört.') : null,
    ),
    karte('Kurzbeschreibung', feld(z, 'kurz', { titel: 'Kurzbeschreibung', chip: false })),
    karte(
      'Memo – Hinweise zur Rechnung',
      el('textarea', {
        id: 'f-hinweise',
        class: 'eingabe',
        rows: 4,
        onchange: (e) => {
          const neu = memoLesen(e.target.value);
          if (JSON.stringify(neu) === JSON.stringify(z.daten.hinweise)) return;
          z.daten.hinweise = neu;
          aendern(z);
          zeichnen(z);
        },
      }),
    ),
  ];
  const memo = karten.at(-1).querySelector('textarea');
  memo.value = memoText(d.hinweise);
  if (gesperrt(z.vorgang)) {
    return el('fieldset', { class: 'pruef-gesperrt', disabled: true }, el('legend', {}, 'Freigegebene Daten – nicht mehr änderbar'), karten);
  }
  return karten;
}

// ------------------------------------------------------------ release

function fpVeraltet(z) {
  // A failed check is tried again only for a newer draft, not on every redraw.
  if (z.fpFehlerVersion === z.version) return false;
  if (!z.fp) return true;
  return z.fpVersion !== z.version || (z.fpArt && z.fpArt !== z.fp.ausgabeart) || (z.fpProfil && z.fpProfil !== z.fp.zugferdProfil);
}

// Background loads: each runs at most once at a time.
function hintergrundLaden(z) {
  const v = z.vorgang;
  if (!gesperrt(v) && zugeordnet(v) && !z.fpLaeuft && z.kette.offen === 0 && !z.konflikt && fpVeraltet(z)) {
    z.fpLaeuft = true;
    const version = z.version;
    rufe('FreigabePruefen', z.id, z.fpArt, z.fpProfil).then(
      (fp) => {
        z.fpLaeuft = false;
        if (!gilt(z)) return;
        z.fp = fp;
        z.fpVersion = fp.version ?? version;
        z.fpArt = fp.ausgabeart;
        if (!fp.profilFest) z.fpProfil = fp.zugferdProfil;
        else z.fpProfil = fp.zugferdProfil;
        z.bestaetigt = bestaetigteBehalten(z.bestaetigt, fp);
        zeichnen(z);
      },
      (e) => {
        z.fpLaeuft = false;
        z.fpFehlerVersion = version;
        if (gilt(z)) warnen(e);
      },
    );
  }
  if (gesperrt(v) && !z.plan && !z.planFehler && !z.planLaeuft) {
    z.planLaeuft = true;
    rufe('AusgabePlanen', z.id).then(
      (plan) => {
        z.planLaeuft = false;
        if (!gilt(z)) return;
        z.plan = plan;
        zeichnen(z);
      },
      (e) => {
        z.planLaeuft = false;
        if (!gilt(z)) return;
        z.planFehler = fehlerText(e);
        zeichnen(z);
      },
    );
  }
  // The assigned customer's master data, for the hint of what the e-invoice still lacks.
  if (!gesperrt(v) && v.richtung === 'ausgang' && v.partnerId && z.partnerVon !== v.partnerId) {
    z.partnerVon = v.partnerId;
    rufe('PartnerLaden', v.partnerId).then(
      (a) => {
        if (!gilt(z) || z.partnerVon !== v.partnerId) return;
        z.partner = a?.partner ?? null;
        zeichnen(z);
      },
      () => {},
    );
  }
  if (v.status === 'ausgegeben' && v.richtung !== 'eingang' && z.stand === null && !z.standLaeuft) {
    standLaden(z);
  }
}

function standLaden(z) {
  z.standLaeuft = true;
  rufe('Ausfertigungen', z.id).then(
    (s) => {
      z.standLaeuft = false;
      if (!gilt(z)) return;
      z.stand = s;
      zeichnen(z);
    },
    (e) => {
      z.standLaeuft = false;
      if (!gilt(z)) return;
      z.stand = { moeglich: false, grund: fehlerText(e) };
      zeichnen(z);
    },
  );
}

function freigabeKarte(z) {
  const v = z.vorgang;
  if (!zugeordnet(v)) {
    return el('section', { class: 'karte', id: 'pruef-freigabe' }, el('h2', {}, 'Freigabe und Ausgabe'), el('p', {}, 'Zuerst Rechnungsrichtung und Geschäftspartner zuordnen.'));
  }
  const fp = z.fp;
  if (!fp) return el('section', { class: 'karte', id: 'pruef-freigabe' }, el('h2', {}, 'Freigabe und Ausgabe'), el('p', { class: 'leise' }, 'Freigabe wird geprüft …'));
  const stand = freigabeStand(fp, z.bestaetigt);
  const kritisch = z.offen.filter((p) => p.grund === 'bestaetigen').length;
  const kopfText = stand.fehler.length
    ? `${stand.fehler.length} Fehler`
    : stand.offen.length || stand.fehlt.length || z.offen.length
      ? 'Angaben offen'
      : stand.unbestaetigt.length
        ? 'Warnungen bestätigen'
        : 'Bereit zur Freigabe';
  const kann = stand.kann && z.offen.length === 0 && !z.arbeit && !z.fpLaeuft && z.kette.offen === 0;
  const artWahl = el(
    'fieldset',
    { class: 'formular' },
    el('legend', {}, 'Ausgabe'),
    (fp.arten ?? []).map((a) =>
      el(
        'label',
        { class: 'auswahl' },
        el('input', {
          type: 'radio',
          name: 'pruef-art',
          checked: z.fpArt === a,
          onchange: () => {
            z.fpArt = a;
            zeichnen(z);
          },
        }),
        AUSGABEARTEN[a] ?? a,
        fp.profile?.[a] ? [' ', el('span', { class: 'leise' }, fp.profile[a])] : null,
      ),
    ),
    z.fpArt === 'zugferd' || z.fpArt === 'beide'
      ? el(
          'div',
          {},
          Object.entries(ZUGFERD_PROFILE).map(([p, t]) =>
            el(
              'label',
              { class: 'auswahl' },
              el('input', {
                type: 'radio',
                name: 'pruef-profil',
                checked: z.fpProfil === p,
                disabled: fp.profilFest && p !== 'xrechnung',
                onchange: () => {
                  z.fpProfil = p;
                  zeichnen(z);
                },
              }),
              t,
            ),
          ),
          fp.profilFest ? el('p', { class: 'leise' }, 'Mit Leitweg-ID (öffentlicher Auftraggeber) ist XRECHNUNG vorgeschrieben.') : null,
        )
      : null,
  );
  const ergaenzt = z.ergaenzungen;
  return el(
    'section',
    { class: 'karte', id: 'pruef-freigabe' },
    el('h2', {}, 'Freigabe und Ausgabe ', status(kopfText === 'Bereit zur Freigabe' ? 'ok' : stand.fehler.length ? 'fehler' : 'warn', kopfText)),
    artWahl,
    v.richtung === 'eingang'
      ? el('p', { class: 'leise' }, 'Aus einer Eingangsrechnung entsteht nur eine interne Verarbeitungskopie; nichts wird im Namen des Lieferanten ausgestellt oder versandt.')
      : null,
    knopf('Fehlende Angaben aus Stammdaten ergänzen', async () => {
      await ergaenzen(z);
      zeichnen(z);
    }),
    ergaenzt
      ? banner(
          'info',
          ergaenzt.length
            ? `${ergaenzt.length}${ergaenzt.length === 1 ? ' Angabe' : ' Angaben'} aus den Stammdaten ergänzt: ${ergaenzt.map((e) => titelVon(e.pfad)).join(', ')}.`
            : 'Keine fehlenden Angaben in den Stammdaten gefunden.',
        )
      : null,
    stand.fehlt.length || stand.fehler.length
      ? [
          el('h3', {}, 'Vor der Freigabe zu erledigen'),
          el('ul', {}, stand.fehlt.map((t) => el('li', {}, t)), stand.fehler.map((b) => befundZeile(b))),
        ]
      : null,
    kritisch ? el('p', {}, `${kritisch}${kritisch === 1 ? ' kritische Angabe' : ' kritische Angaben'} noch zu bestätigen`) : null,
    stand.warnungen.length
      ? el(
          'ul',
          {},
          stand.warnungen.map((w) =>
            el(
              'li',
              {},
              el(
                'label',
                {},
                el('input', {
                  type: 'checkbox',
                  checked: z.bestaetigt.has(w.code),
                  onchange: (e) => {
                    if (e.target.checked) z.bestaetigt.add(w.code);
                    else z.bestaetigt.delete(w.code);
                    zeichnen(z);
                  },
                }),
                ' Geprüft: ',
                w.text,
              ),
            ),
          ),
        )
      : null,
    (fp.hinweise ?? []).length
      ? el('details', {}, el('summary', {}, `Für die E-Rechnung rechnerisch ergänzt (${fp.hinweise.length})`), el('ul', {}, fp.hinweise.map((h) => el('li', {}, h))))
      : null,
    el('div', { class: 'knopfzeile' }, knopf('Freigeben', () => freigeben(z), { klasse: 'knopf--primaer', deaktiviert: !kann })),
  );
}

async function freigeben(z) {
  const art = z.fpArt;
  const ja = await frageDialog(
    `Rechnung ${z.daten.nummer} freigeben (${AUSGABEARTEN[art] ?? art})?\n\nDie Daten und die Partnerangaben werden mit einer Prüfsumme festgeschrieben.`,
  );
  if (!ja || !gilt(z)) return;
  await z.kette.warten();
  if (!gilt(z) || z.konflikt) return;
  z.arbeit = 'Wird freigegeben …';
  zeichnen(z);
  try {
    const f = await rufe('Freigeben', z.id, z.version, art, z.fpProfil, [...z.bestaetigt]);
    if (!gilt(z)) return;
    meldung(`Freigegeben (Stand ${f?.nr ?? ''}).`, 'ok');
    await vorgangNeu(z);
    z.plan = null;
    z.planFehler = '';
  } catch (e) {
    warnen(e);
    z.fpVersion = -1;
  } finally {
    z.arbeit = '';
  }
  if (gilt(z)) zeichnen(z);
}

// ------------------------------------------------------------ output

function freigabeZeile(f) {
  return el(
    'p',
    {},
    `Freigegeben am ${zeitpunkt(f.zeitpunkt)} · Stand ${f.nr} · ${AUSGABEARTEN[f.ausgabeart] ?? f.ausgabeart} · SHA-256 ${String(f.sha256 ?? '').slice(0, 12)}…`,
  );
}

function vorpruefungBanner(z) {
  const vp = z.plan?.vorpruefung;
  if (!vp) return null;
  const liste = (l) => ((l ?? []).length ? el('ul', {}, l.map((t) => el('li', {}, t))) : null);
  if (vp.tauglich && vp.repariert) {
    return banner('info', 'Das Original wird repariert und übernommen.', liste(vp.behoben), liste(vp.reparatur), liste(vp.anpassungen));
  }
  if (vp.tauglich) return banner('ok', 'Das Original wird übernommen.', liste(vp.anpassungen));
  return banner(
    'warn',
    liste(vp.gruende),
    `Deshalb entsteht ein PDF aus Seitenbildern (${SEITENBILD_DPI} dpi) mit unsichtbarer Textebene.`,
    ' ',
    knopf(z.vorschau ? 'Vorschau aktualisieren' : 'Vorschau der Seitenbilder', () => vorschauZeigen(z)),
    z.vorschau ? el('div', { class: 'pruef-vorschau' }, z.vorschau.map((b, i) => el('img', { src: b.jpeg, alt: `Seite ${i + 1}`, width: 160 }))) : null,
  );
}

async function bilderHolen(z, fortschritt) {
  const dok = await originalDok(z);
  return seitenbilder(dok, fortschritt);
}

async function vorschauZeigen(z) {
  z.arbeit = 'Seitenbilder werden aufbereitet …';
  zeichnen(z);
  try {
    const bilder = await bilderHolen(z);
    if (gilt(z)) z.vorschau = bilder;
  } catch (e) {
    warnen(e);
  } finally {
    z.arbeit = '';
  }
  if (gilt(z)) zeichnen(z);
}

async function erzeugen(z) {
  try {
    let bilder = [];
    if (z.plan?.seitenbilder) {
      z.arbeit = 'Seitenbilder werden aufbereitet …';
      zeichnen(z);
      bilder = z.vorschau ?? (await bilderHolen(z));
      if (!gilt(z)) return;
      z.vorschau = bilder;
    }
    z.arbeit = 'E-Rechnung wird erzeugt und geprüft …';
    zeichnen(z);
    const senden = (liste) => rufe('Ausgeben', z.id, liste.map((b) => ({ jpeg: b.jpeg, breite: b.breite, hoehe: b.hoehe })));
    let r;
    try {
      r = await senden(bilder);
    } catch (e) {
      // The own PDF/A check refused the set-up original: page images then.
      if (bilder.length || !String(e?.message ?? '').startsWith('Für dieses Original werden Seitenbilder benötigt')) throw e;
      bilder = z.vorschau ?? (await bilderHolen(z));
      if (!gilt(z)) return;
      r = await senden(bilder);
    }
    if (!gilt(z)) return;
    z.ergebnis = r;
    z.plan = null;
    z.stand = null;
    await vorgangNeu(z);
    const gespeichert = (r?.gespeichert ?? []).filter((g) => g.pfad);
    if (r?.ordner) meldung(`E-Rechnung erzeugt; ${anzahl(gespeichert.length, 'Datei', 'Dateien')} im Ausgabeordner gespeichert.`, 'ok');
    else meldung('E-Rechnung erzeugt. Mit „Speichern unter …“ legen Sie die Datei ab (Standardordner: Einstellungen → Dokumente).', 'ok');
  } catch (e) {
    warnen(e);
  } finally {
    z.arbeit = '';
  }
  if (gilt(z)) zeichnen(z);
}

async function aufheben(z) {
  const grund = await eingabeDialog('Freigabe aufheben – bitte den Grund angeben (wird protokolliert):', '', { titel: 'Freigabe aufheben' });
  if (grund === null || !gilt(z)) return;
  if (grund.trim() === '') {
    meldung('Ohne Grund wird die Freigabe nicht aufgehoben.', 'warn');
    return;
  }
  try {
    await rufe('FreigabeAufheben', z.id, grund);
    if (!gilt(z)) return;
    await vorgangNeu(z);
    z.plan = null;
    z.fp = null;
    z.fpVersion = -1;
    meldung('Freigabe aufgehoben. Die Daten können wieder bearbeitet werden.', 'ok');
  } catch (e) {
    warnen(e);
  }
  if (gilt(z)) zeichnen(z);
}

function ausgabeZeile(z, a) {
  const g = (z.ergebnis?.gespeichert ?? []).find((x) => x.ausgabeId === a.id);
  const repariert = a.pruefung?.vorpruefung?.repariert === true;
  const zweiIds = [z.id, a.id];
  // Saving answers the path written (a free name when the old one is taken);
  // a cancelled save dialog answers nothing.
  const aufruf = (name) => async () => {
    try {
      const pfad = await rufe(name, ...zweiIds);
      if (typeof pfad === 'string' && pfad) meldung(`Gespeichert: ${pfad}`, 'ok');
    } catch (e) {
      warnen(e);
    }
  };
  return el(
    'li',
    { class: 'pruef-ausgabe' },
    el('strong', {}, AUSGABEARTEN[a.art] ?? a.art),
    ' ',
    a.art === 'xml' ? null : siegel({ dateiId: a.datei?.id }),
    ' ',
    [
      a.dateiname,
      a.profil ? ZUGFERD_PROFILE[a.profil] ?? a.profil : '',
      repariert ? 'Original, für PDF/A-3 repariert' : (DARSTELLUNGEN[a.darstellung] ?? a.darstellung ?? ''),
      dateigroesse(a.datei?.groesse ?? 0),
      `SHA-256 ${String(a.datei?.sha256 ?? '').slice(0, 12)}…`,
    ]
      .filter(Boolean)
      .join(' · '),
    g?.pfad ? el('div', { class: 'leise' }, `Gespeichert: ${g.pfad}`) : null,
    g?.fehler ? el('div', { class: 'fehlertext' }, `Nicht gespeichert: ${g.fehler}`) : null,
    el(
      'div',
      { class: 'knopfzeile' },
      pruefNaht(z, pruefdateienHolen(z).find((p) => p.ausgabeId === a.id)),
      a.art === 'zugferd'
        ? knopf(z.ansicht === a.id ? 'Original zeigen' : 'Hier ansehen', () => {
            z.ansicht = z.ansicht === a.id ? null : a.id;
            betrachterAufbauen(z);
          })
        : null,
      knopf('Öffnen', aufruf('AusgabeOeffnen')),
      dialogKnopf(knopf('Speichern unter …', aufruf('AusgabeSpeichernUnter'))),
      knopf('In Ausgabeordner', aufruf('AusgabeInOrdnerSpeichern')),
    ),
  );
}

function ausgabeKarte(z) {
  const v = z.vorgang;
  const plan = z.plan;
  const teile = [el('h2', {}, v.status === 'ausgegeben' ? ['Ausgabe ', status('ok', 'Erzeugt')] : 'Ausgabe')];
  if (z.planFehler) {
    teile.push(banner('warn', z.planFehler, ' ', knopf('Erneut versuchen', () => {
      z.planFehler = '';
      zeichnen(z);
    })));
    return el('section', { class: 'karte', id: 'pruef-ausgabe' }, teile);
  }
  if (!plan) {
    teile.push(el('p', { class: 'leise' }, 'Ausgabe wird vorbereitet …'));
    return el('section', { class: 'karte', id: 'pruef-ausgabe' }, teile);
  }
  if (plan.freigabe) teile.push(freigabeZeile(plan.freigabe));
  if (z.arbeit) teile.push(el('p', { class: 'leise', role: 'status' }, z.arbeit));
  const ausgaben = plan.ausgaben ?? [];
  if (v.status === 'freigegeben') {
    teile.push(
      el('h3', {}, 'Es entsteht'),
      el('ul', {}, (plan.dateien ?? []).map((d) => el('li', {}, `${AUSGABEARTEN[d.art] ?? d.art}: ${d.dateiname}`))),
      vorpruefungBanner(z),
      (plan.vorpruefung?.hinweise ?? []).length ? banner('warn', el('ul', {}, plan.vorpruefung.hinweise.map((h) => el('li', {}, h)))) : null,
      el(
        'div',
        { class: 'knopfzeile' },
        knopf('E-Rechnung erzeugen', () => erzeugen(z), { klasse: 'knopf--primaer', deaktiviert: Boolean(z.arbeit) }),
        knopf('Freigabe aufheben', () => aufheben(z), { deaktiviert: Boolean(z.arbeit) }),
      ),
    );
  } else {
    teile.push(
      el('ul', { class: 'pruef-ausgaben' }, ausgaben.map((a) => ausgabeZeile(z, a))),
      el('p', { class: 'leise' }, 'Archivierte Dateien ändern sich nie. Speichern legt eine Kopie ab, vorhandene Dateien werden nie überschrieben, und Speichern ist noch keine Übergabe.'),
      el('h3', {}, 'Versand'),
      v.richtung === 'eingang'
        ? el('p', {}, 'Eingangsrechnungen werden nicht versendet: Die erzeugte Datei ist eine interne Verarbeitungskopie.')
        : [
            versandBereich(z),
            ausfertigungBereich(
              z.id,
              z.stand,
              () => {
                z.stand = null;
                zeichnen(z);
              },
              () => {
                z.plan = null;
                z.ergebnis = null;
                z.stand = null;
                z.ansicht = null;
                z.pruefdateien = null;
                z.pruefdateienFuer = null;
                vorgangNeu(z).then(async () => {
                  if (!gilt(z)) return;
                  const e = await rufe('EntwurfLaden', z.id).catch(() => null);
                  if (gilt(z) && e?.vorhanden) entwurfUebernehmen(z, e.entwurf, true);
                  betrachterAufbauen(z);
                  zeichnen(z);
                });
              },
            ),
          ],
      el('div', { class: 'knopfzeile' }, knopf('Weiter mit der nächsten Rechnung', () => naechste(z), { klasse: 'knopf--primaer' }), el('a', { class: 'knopf', href: '#/neu' }, 'Zur Übersicht')),
    );
  }
  return el('section', { class: 'karte', id: 'pruef-ausgabe' }, teile);
}

// The e-mail dispatches of the case and "Per E-Mail senden …"; a recorded
// dispatch or a clarification redraws the case with its copies.
function versandBereich(z) {
  const neuLaden = () => {
    z.stand = null;
    z.versaende = null;
    zeichnen(z);
  };
  const liste = el('div', { class: 'versand-verlauf' }, el('p', { class: 'leise' }, 'Wird geladen …'));
  // Loaded once per case view; every redraw in between shows the kept list.
  if (z.versaende) ersetzen(liste, verlaufListe(z.id, z.versaende, neuLaden));
  else
    rufe('VersandListe', z.id)
      .then((l) => {
        if (!gilt(z)) return;
        z.versaende = l ?? [];
        ersetzen(liste, verlaufListe(z.id, z.versaende, neuLaden));
      })
      .catch((e) => ersetzen(liste, el('p', { class: 'fehlertext' }, String(e?.message ?? e))));
  return el(
    'div',
    { class: 'versand-bereich' },
    el('div', { class: 'knopfzeile' }, el('button', { type: 'button', class: 'knopf', onclick: () => versandDialog(z.id, neuLaden) }, 'Per E-Mail senden …')),
    liste,
  );
}

async function naechste(z) {
  try {
    const liste = (await rufe('VorgaengeListe', '', 'offen')) ?? [];
    const rest = liste.filter((v) => v.id !== z.id).sort((a, b) => String(a.angelegt).localeCompare(String(b.angelegt)));
    if (!rest.length) {
      meldung('Alle importierten Rechnungen sind bearbeitet.', 'ok');
      location.hash = '#/neu';
      return;
    }
    location.hash = `#/neu?vorgang=${rest[0].id}`;
  } catch (e) {
    warnen(e);
  }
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
    await vorschlagLaden(z);
    await teileLaden(z);
    z.zuweisen = null;
    z.ansicht = null;
    z.uebersprungen = [];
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

// ------------------------------------------------------------ background check

function geprueft(z, d) {
  const ergebnisse = d?.ergebnisse ?? [];
  if (!ergebnisse.length) return;
  const ungueltig = ergebnisse.filter((e) => e.status === 'ungueltig');
  if (ungueltig.length) meldung(`Lokale Prüfung: ${ungueltig.map((e) => e.datei).join(', ')} ungültig – Bericht in der Prüfansicht.`, 'warn');
  else if (ergebnisse.some((e) => e.status === 'fehlgeschlagen')) meldung('Die lokale Prüfung konnte nicht durchgeführt werden – Details beim Prüfstatus der Datei.', 'warn');
  else meldung(`Lokale Prüfung: ${ergebnisse.length === 1 ? 'Datei' : 'alle Dateien'} gültig.`, 'ok');
  if (d?.vorgangId === z.id) pruefdateienNeu(z);
}

// ------------------------------------------------------------ checkable files

// The case's checkable files, loaded once per case status when the original
// is an e-invoice or the case has its outputs; until they arrive the list is
// empty and the page draws again when it comes.
function pruefdateienHolen(z) {
  const v = z.vorgang;
  const pruefbar = z.entwurf?.erkennung?.quelle === 'xml' || v?.status === 'ausgegeben';
  if (!pruefbar || z.pruefdateienLaeuft || z.pruefdateienFuer === v.status) return z.pruefdateien ?? [];
  const fuer = v.status;
  z.pruefdateienLaeuft = true;
  rufe('PruefbareDateien', z.id).then(
    (l) => {
      if (!gilt(z)) return;
      z.pruefdateienLaeuft = false;
      z.pruefdateien = l ?? [];
      z.pruefdateienFuer = fuer;
      zeichnen(z);
    },
    (e) => {
      if (!gilt(z)) return;
      z.pruefdateienLaeuft = false;
      z.pruefdateienFuer = fuer;
      warnen(e);
    },
  );
  return z.pruefdateien ?? [];
}

function pruefdateienNeu(z) {
  if (!gilt(z)) return;
  z.pruefdateienFuer = null;
  zeichnen(z);
}

// The check chip of a checkable file (its latest result opens on a click) and
// the button of the check dialog.
function pruefNaht(z, datei, text = 'Prüfen …') {
  if (!datei) return null;
  const chip = pruefChip(datei.letzte);
  return [
    datei.letzte
      ? el('button', { type: 'button', class: 'knopf knopf--link', title: 'Ergebnis anzeigen', onclick: () => berichtDialog(z.id, datei.letzte.id) }, chip)
      : chip,
    ' ',
    knopf(text, () => pruefDialog(z.id, datei, () => pruefdateienNeu(z))),
  ];
}

// ------------------------------------------------------------ viewer

function originalDok(z) {
  if (!z.dok) z.dok = dokumentLaden(z.id);
  return Promise.resolve(z.dok);
}

function betrachterAufbauen(z) {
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
    werkzeuge: [knopf('Extern öffnen', async () => rufe('OriginalOeffnen', z.id).catch(warnen))],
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
      knopf('Extern öffnen', () => rufe('AusgabeOeffnen', z.id, ausgabeId).catch(warnen)),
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
function dokZustand(z) {
  const a = z.dokAnsicht;
  if (!a) return;
  const los = gesperrt(z.vorgang);
  const aktiv = z.offen[Math.max(0, z.offen.findIndex((p) => p.schluessel === z.auswahl))]?.schluessel;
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
        meldung(`${/[.!?]$/.test(t) ? t : `${t}.`} Bitte eine andere Stelle wählen oder den Wert eintippen.`, 'warn');
      }
      zeichnen(z);
      return;
    }
    default:
  }
}

const TEIL_ZIEL = /^(verkaeufer|kaeufer)\.(zusatz|strasse|plz|ort|land|steuernummer|register|ansprechpartner|telefon)(#nummer|#gericht)?$|^zahlung\.(skonto\.(prozent|bis|betrag)|bedingungen)$/;

/** Writes the texts picked in the document into the field `schluessel`. */
export async function zuweisen(z, schluessel, texte, box) {
  const roh = texte.join(' ').trim();
  const d = z.daten;
  if (/\.anschrift$/.test(schluessel)) {
    const wer = schluessel.split('.')[0];
    const r = await rufe('Deuten', 'anschrift', texte);
    const a = r?.anschrift ?? {};
    const p = d[wer];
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
  const id = feldId(schluessel);
  if (!eingabeGeaendert(z, schluessel, anzeigeWert(schluessel, wert), true)) {
    const t = z.fehler[id];
    delete z.fehler[id];
    throw new Error(t || 'Wert passt nicht.');
  }
  manuell(z, statusSchluessel(schluessel), box);
  if (z.auswahl === schluessel) z.auswahl = null;
}

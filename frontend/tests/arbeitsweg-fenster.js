// The keyboard road inside the program window (run by
// app/fenster_arbeitsweg_test.cpp, which adds this script to its own copy of
// the front end). The same road as arbeitsweg-bruecke.test.mjs: from the
// imported case by keyboard to the generated e-invoice, the focus never on
// the page after a step; then a mail that cannot go out and its result
// dialog at the window's size. Keys are pressed by the test program in the
// window ("FenstertestTaste"); the result goes back as one JSON object.
import { rufe } from '../js/api.js';
import { entwurfVorbereiten, VERSAND_UNERREICHBAR } from './arbeitsweg-schritte.mjs';

const e = { fehler: [], schritte: [], punkte: 0 };
// The browser's note that a resize observer's answer waits for the next
// frame is no script error (Chromium does not report it at all).
addEventListener('error', (x) => /^ResizeObserver loop/.test(x.message) || e.fehler.push(`Skriptfehler: ${x.message}`));
addEventListener('unhandledrejection', (x) => e.fehler.push(`Skriptfehler: ${x.reason?.message ?? x.reason}`));

const schlafen = (ms) => new Promise((r) => setTimeout(r, ms));

async function warten(was, bedingung, frist = 60000) {
  const ende = Date.now() + frist;
  for (;;) {
    const x = bedingung();
    if (x) return x;
    if (Date.now() > ende) throw new Error(`Zeit abgelaufen: ${was}`);
    await schlafen(100);
  }
}

const sichtbar = (k) => k.isConnected && k.getClientRects().length > 0;
const text = (k) => (k.textContent ?? '').replace(/\s+/g, ' ').trim();

// The visible button of that name below `wurzel` (with "…" the start of the name).
function knopf(name, wurzel = document) {
  return [...wurzel.querySelectorAll('button')].find((k) => sichtbar(k) && (text(k) === name || (name.endsWith('…') && text(k).startsWith(name)))) ?? null;
}

const offenerDialog = () => [...document.querySelectorAll('dialog[open]')].at(-1) ?? null;

// Where the focus is: the element's tag, id and text, "body" for the page.
function fokus() {
  const a = document.activeElement;
  if (!a || a === document.body) return 'body';
  return `${a.tagName.toLowerCase()}${a.id ? `#${a.id}` : ''} ${(a.textContent || a.getAttribute('aria-label') || '').trim().slice(0, 40)}`;
}

async function taste(name) {
  if (!(await rufe('FenstertestTaste', name))) throw new Error(`Taste ${name}: kein Fenster`);
  await schlafen(150);
}

// After a step has settled: the focus is somewhere on the page's controls.
async function nichtAufSeite(schritt) {
  if (!(await rufe('FenstertestRuhe'))) e.fehler.push(`nach „${schritt}“ kommt die Seite nicht zur Ruhe`);
  await schlafen(500);
  const f = fokus();
  if (f === 'body') e.fehler.push(`nach „${schritt}“ liegt der Fokus auf der Seite`);
  if (!e.schritte.includes(schritt)) e.schritte.push(schritt);
  return f;
}

// Keys for a text typed as the keyboard sends it.
const TASTEN = { '-': 'minus', '.': 'period', ',': 'comma', ' ': 'space' };
async function eintippen(text) {
  for (const z of text) await taste(TASTEN[z] ?? z);
}

const entwurf = async (id) => (await rufe('EntwurfLaden', id)).entwurf;

// Typing with pauses in which the page saves, and Tab at once after typing:
// the characters stay in their field, the focus never goes to a step's button
// or the page; an impossible date stays as typed and marked.
async function tippen(id) {
  const vorher = await entwurf(id);
  const feld = (x) => document.getElementById(x);
  const pruefeFokus = (wo) => {
    const a = document.activeElement;
    if (!a || a === document.body) e.fehler.push(`${wo}: der Fokus liegt auf der Seite`);
    else if (a.classList.contains('knopf--primaer')) e.fehler.push(`${wo}: der Fokus liegt auf „${text(a)}“`);
  };
  // A data field, Tab right after the last key.
  feld('f-bestellnummer').focus();
  feld('f-bestellnummer').select();
  await eintippen('PO-');
  await schlafen(1500);
  await eintippen('88');
  await taste('Tab');
  pruefeFokus('Tab nach dem Tippen');
  const nachTab = document.activeElement;
  await rufe('FenstertestRuhe');
  await schlafen(600);
  pruefeFokus('nach dem Speichern');
  if (document.activeElement?.id !== nachTab?.id) e.fehler.push(`die Speicherung verschob den Fokus nach ${fokus()}`);
  let d = (await entwurf(id)).daten;
  if (d.bestellnummer !== 'PO-88') e.fehler.push(`Bestellnummer gespeichert als ${JSON.stringify(d.bestellnummer)}`);
  if (JSON.stringify(d.verkaeufer) !== JSON.stringify(vorher.daten.verkaeufer)) e.fehler.push('der Verkäufer wurde beim Tippen geändert');

  // An impossible date stays as typed and marked; cleared, it is gone.
  const bis = feld('f-leistungBis');
  if (bis && bis.value === '') {
    bis.focus();
    await eintippen('31.02.2025');
    await taste('Tab');
    await rufe('FenstertestRuhe');
    await schlafen(600);
    const neu = feld('f-leistungBis');
    if (neu?.value !== '31.02.2025' || neu.getAttribute('aria-invalid') !== 'true') e.fehler.push(`„31.02.2025“ nicht erhalten: ${JSON.stringify(neu?.value)}`);
    if ((await entwurf(id)).daten.leistungBis) e.fehler.push('ein unmögliches Datum wurde gespeichert');
    neu.focus();
    neu.select();
    await taste('BackSpace');
    await taste('Tab');
    await rufe('FenstertestRuhe');
  }

  // The guided check keeps its item while a save runs in a pause: the
  // invoice number, picked from the list of open items when it is not first.
  const wahl = [...document.querySelectorAll('#pruef-check details a')].find((a) => text(a) === 'Rechnungsnummer');
  if (wahl) {
    wahl.click();
    await schlafen(300);
  }
  const eingabe = document.getElementById('c-nummer');
  if (!eingabe) {
    e.fehler.push('die Rechnungsnummer steht nicht in der geführten Prüfung');
    return;
  }
  const gid = eingabe.id;
  const pfad = gid.slice(2);
  eingabe.focus();
  eingabe.setSelectionRange(eingabe.value.length, eingabe.value.length);
  const anfang = eingabe.value;
  await eintippen('-X');
  await schlafen(1800);
  await eintippen('Y');
  await rufe('FenstertestRuhe');
  await schlafen(600);
  if (document.activeElement?.id !== gid) e.fehler.push(`nach einer Pause in „${pfad}“ liegt der Fokus auf ${fokus()}`);
  if (feld(gid)?.value !== `${anfang}-XY`) e.fehler.push(`„${pfad}“ zeigt ${JSON.stringify(feld(gid)?.value)}`);
  // A pause saves nothing half-typed; Tab leaves the field for the step's
  // button, and the save that follows leaves the focus there.
  d = (await entwurf(id)).daten;
  if (pfad.split('.').reduce((o, k) => o?.[k], d) === `${anfang}-X`) e.fehler.push(`„${pfad}“ halb getippt gespeichert`);
  await taste('Tab');
  await schlafen(1500);
  await rufe('FenstertestRuhe');
  await schlafen(600);
  const a = document.activeElement;
  if (!a?.closest('#pruef-check') || !/und weiter$/.test(text(a))) e.fehler.push(`Tab nach dem Tippen in „${pfad}“: der Fokus liegt nach dem Speichern auf ${fokus()}`);
  d = (await entwurf(id)).daten;
  const gespeichert = pfad.split('.').reduce((o, k) => o?.[k], d);
  if (gespeichert !== `${anfang}-XY`) e.fehler.push(`„${pfad}“ gespeichert als ${JSON.stringify(gespeichert)}`);
}

// The direction's radios by the arrow keys: the redraw after each choice
// keeps the focus on the radio chosen, and the choice stays.
async function richtungPerPfeil() {
  const radio = (wert) => document.querySelector(`#pruef-zuordnung input[type=radio][value="${wert}"]`);
  if (!radio('ausgang')) {
    e.fehler.push('keine Richtungswahl');
    return;
  }
  radio('ausgang').focus();
  for (const [taste_, wert] of [['Down', 'eingang'], ['Up', 'ausgang']]) {
    await taste(taste_);
    await rufe('FenstertestRuhe');
    await schlafen(800);
    const a = document.activeElement;
    if (a !== radio(wert) || !a?.checked) e.fehler.push(`nach ${taste_} liegt der Fokus auf ${fokus()} (${a?.value}), gewählt: ${radio(wert)?.checked}`);
  }
}

async function weg() {
  await warten('Start', () => !document.body.classList.contains('startet'));
  const { ausgabe } = await rufe('FenstertestAngaben');
  await rufe('AusgabeEinstellungSpeichern', { ordner: ausgabe });
  const [importiert] = await rufe('PDFImportieren');
  const id = importiert.vorgangId;
  location.hash = `#/neu?vorgang=${id}`;
  await warten('Zuordnungskarte', () => document.querySelector('#pruef-zuordnung'), 90000);
  await schlafen(1000);
  await entwurfVorbereiten(rufe, id);
  location.hash = '#/neu';
  await warten('Übersicht', () => text(document.querySelector('#inhalt h1') ?? document.body).includes('Neue Rechnung'));
  location.hash = `#/neu?vorgang=${id}`;
  await warten('Zuordnung übernehmen', () => knopf('Zuordnung übernehmen'), 90000);
  await schlafen(1000);
  await richtungPerPfeil();
  const uebernehmen = await warten('Zuordnung übernehmen', () => knopf('Zuordnung übernehmen'), 30000);

  // The assignment by Enter, the new partner's form by the keyboard.
  uebernehmen.focus();
  await taste('Return');
  const dialog = await warten('Partnerformular', () => offenerDialog()?.querySelector('#pf-email') && offenerDialog());
  const email = dialog.querySelector('#pf-email');
  email.value = 'einkauf@kunde.example';
  email.dispatchEvent(new Event('input', { bubbles: true }));
  email.dispatchEvent(new Event('change', { bubbles: true }));
  knopf('Partner anlegen', dialog).focus();
  await taste('Return');
  await warten('Zugeordnet', () => text(document.querySelector('#pruef-zuordnung') ?? document.body).includes('Zugeordnet'), 30000);
  await nichtAufSeite('Zuordnung übernehmen');
  await tippen(id);

  // Every open point by the keyboard; the focus stays on the guided check.
  for (let weiter; e.punkte < 30 && (weiter = document.querySelector('#pruef-check .knopf--primaer')); e.punkte++) {
    if (!document.activeElement?.closest('#pruef-check')) e.fehler.push(`offene Angabe ohne Fokus: ${fokus()}`);
    weiter.focus();
    await taste('Return');
    // Confirmed: the step is drawn anew.
    await warten('Bestätigen und weiter', () => !weiter.isConnected, 30000);
    await nichtAufSeite('Bestätigen und weiter');
  }
  const freigeben = await warten('Freigeben', () => knopf('Freigeben'));
  // Warnings are confirmed one by one; the button is then the next step.
  for (const box of document.querySelectorAll('#pruef-freigabe input[type=checkbox]:not(:checked)')) {
    box.focus();
    await taste('space');
  }
  await schlafen(1000);
  if (freigeben.disabled) throw new Error('Freigeben gesperrt');
  freigeben.focus();
  await taste('Return');
  await warten('Rückfrage', () => offenerDialog() && knopf('Ja', offenerDialog()));
  await taste('Return');
  const ausgabeKarte = () => document.querySelector('#pruef-ausgabe');
  const erzeugen = await warten('E-Rechnung erzeugen', () => ausgabeKarte() && knopf('E-Rechnung erzeugen', ausgabeKarte()), 60000);
  let f = await nichtAufSeite('Ja');
  if (!/E-Rechnung erzeugen/.test(f)) {
    e.fehler.push(`nach „Ja“ liegt der Fokus auf ${f}, nicht auf „E-Rechnung erzeugen“`);
    // The last step is judged on its own all the same.
    erzeugen.focus();
  }
  await taste('Return');
  await warten('In Ausgabeordner', () => knopf('In Ausgabeordner'), 120000);
  f = await nichtAufSeite('E-Rechnung erzeugen');
  await rufe('FenstertestBild', 'erzeugt');
  if (!/Weiter mit der nächsten Rechnung/.test(f)) e.fehler.push(`nach „E-Rechnung erzeugen“ liegt der Fokus auf ${f}`);
  // The messages of the release and the generation never hide the focused control.
  const verdeckt = () => {
    const f = document.activeElement?.getBoundingClientRect();
    return Boolean(f) && [...document.querySelectorAll('.meldungen')].filter((b) => b.childElementCount > 0).some((b) => {
      const r = b.getBoundingClientRect();
      return r.left < f.right && f.left < r.right && r.top < f.bottom && f.top < r.bottom;
    });
  };
  if (verdeckt()) e.fehler.push(`eine Meldung verdeckt ${fokus()}`);

  // A mail that cannot go out: the result dialog keeps its footer in view,
  // offers no sent message and names the cause in German.
  await rufe('VersandEinstellungSpeichern', VERSAND_UNERREICHBAR, '');
  location.hash = '#/neu';
  await warten('Übersicht', () => text(document.querySelector('#inhalt h1') ?? document.body).includes('Neue Rechnung'));
  location.hash = `#/neu?vorgang=${id}`;
  const oeffnen = await warten('Per E-Mail senden …', () => knopf('Per E-Mail senden …'), 60000);
  oeffnen.focus();
  await taste('Return');
  const senden = await warten('Jetzt senden', () => offenerDialog() && knopf('Jetzt senden', offenerDialog()), 30000);
  // Several recipients in copy: the result dialog is taller than the window.
  const ccName = [...offenerDialog().querySelectorAll('label')].find((l) => text(l) === 'Kopie (Cc, optional)');
  const cc = document.getElementById(ccName?.htmlFor ?? '');
  if (!cc) throw new Error('kein Feld „Kopie (Cc, optional)“');
  cc.value = Array.from({ length: 12 }, (_, i) => `buchhaltung-${i + 1}@niederlassung-${i + 1}.kunde.example`).join(', ');
  cc.dispatchEvent(new Event('input', { bubbles: true }));
  senden.focus();
  await taste('Return');
  const ergebnis = await warten(
    'Versandergebnis',
    () => {
      const d = offenerDialog();
      return d && text(d.querySelector('h2') ?? d) === 'Versand' && d;
    },
    60000,
  );
  await schlafen(800);
  e.schritte.push('Versandergebnis');
  e.breite = innerWidth;
  e.hoehe = innerHeight;
  e.dialog = { hoehe: Math.round(ergebnis.getBoundingClientRect().height), inhalt: ergebnis.scrollHeight };
  await rufe('FenstertestBild', 'versandergebnis');
  const fussKnoepfe = [...ergebnis.querySelectorAll('.dialog-fuss button')];
  if (!fussKnoepfe.length) e.fehler.push('Versandergebnis ohne Knöpfe im Fuß');
  for (const k of fussKnoepfe) {
    const r = k.getBoundingClientRect();
    if (r.top < 0 || r.bottom > innerHeight + 0.5 || r.left < 0 || r.right > innerWidth + 0.5)
      e.fehler.push(`„${text(k)}“ liegt außerhalb des Fensters (${Math.round(r.top)}–${Math.round(r.bottom)} bei ${innerHeight} px Höhe)`);
  }
  if (fussKnoepfe.some((k) => text(k) === 'Gesendete Nachricht öffnen')) e.fehler.push('„Gesendete Nachricht öffnen“ für eine nicht gesendete Nachricht');
  const ursache = text(ergebnis.querySelector('.dialog-inhalt') ?? ergebnis);
  if (!/Nicht gesendet/.test(ursache)) e.fehler.push(`Versandergebnis ohne „Nicht gesendet“: ${ursache}`);
  if (/mailer: |refused|Connection|not known/i.test(ursache)) e.fehler.push(`technische oder englische Ursache: ${ursache}`);
  if (!/Verbindung abgelehnt/.test(ursache)) e.fehler.push(`Ursache nicht auf Deutsch: ${ursache}`);
}

try {
  await weg();
} catch (x) {
  e.ausnahme = `${String(x?.message ?? x)} (Fokus: ${fokus()})`;
  try {
    await rufe('FenstertestBild', 'abbruch');
  } catch {
    // The picture is a help for reading the failure, nothing more.
  }
}
await rufe('FenstertestErgebnis', e);

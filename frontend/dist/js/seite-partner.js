// The page "Kreditoren & Debitoren": the partner register with search and
// role filter, the partner form for creating and editing (also used by the
// case page) and the dialog that merges a partner entered twice into another.
// Every text of a partner is set as a text node.
import { rufe } from './api.js';
import { banner, dialogOeffnen, el, ersetzen, frageDialog, suchfeld, symbol } from './dom.js';
import { SUCH_VERZOEGERUNG_MS, listenSeite } from './listenseite.js';
import { FELDNAMEN, REFERENZARTEN, anzahl, datum, leererPartner } from './logik.js';
import { meldung } from './meldung.js';
import { protokollListe } from './seite-archiv.js';
import { fehlerZeigen } from './seite-einstellungen.js';

export const ROLLEN = [
  { wert: '', text: 'Alle' },
  { wert: 'debitor', text: 'Debitoren' },
  { wert: 'kreditor', text: 'Kreditoren' },
];
const BITTE_PRUEFEN = 'Bitte die markierten Angaben prüfen.';
const NUR_ZIFFERN = 'Bitte nur Ziffern eingeben.';
const PFLICHT_TITEL = { pflicht: 'Für die E-Rechnung erforderlich', pruefen: 'Für die E-Rechnung empfohlen' };

// Kept while the program runs, so that a return to the page shows the last
// search (`auswahl` the role).
const stand = { suche: '', auswahl: '' };

/** "Debitor 10000, Kreditor 70000", or "ohne Nummer". */
export function nummernText(p) {
  const teile = [];
  if (p?.debitorNr) teile.push(`Debitor ${p.debitorNr}`);
  if (p?.kreditorNr) teile.push(`Kreditor ${p.kreditorNr}`);
  return teile.length ? teile.join(', ') : 'ohne Nummer';
}

/** A number in the list: "–", the number, or the number with " (ruht)" when its role is cleared. */
export function nummerZelle(nummer, rolleGesetzt) {
  if (!nummer) return '–';
  return rolleGesetzt ? String(nummer) : `${nummer} (ruht)`;
}

// ------------------------------------------------------------ page

export function zeigePartner(ziel) {
  const laden = listenSeite(ziel, {
    titel: 'Kreditoren & Debitoren',
    hilfe: 'partner',
    unterzeile: 'Debitoren 10000–69999, Kreditoren 70000–99999 (DATEV-Bereiche)',
    knoepfe: el(
      'button',
      { type: 'button', class: 'knopf knopf--primaer', onclick: () => partnerFormular(null, laden) },
      symbol('partner'),
      'Neuer Partner',
    ),
    suche: { stand, id: 'partner-suche', platzhalter: 'Name, Nummer, Ort, USt-IdNr., fremde Nummer', optionen: ROLLEN, gruppe: 'Rolle' },
    tabelle: {
      klasse: 'tabelle',
      titel: 'Geschäftspartner',
      spalten: ['Debitor', 'Kreditor', 'Name', 'Ort', 'USt-IdNr.', 'Geändert'],
    },
    holen: ({ suche, auswahl }) => rufe('PartnerSuchen', suche, auswahl),
    zeile: (p) =>
      el(
        'tr',
        {},
        el('td', { class: 'nowrap' }, nummerZelle(p.debitorNr, p.istDebitor)),
        el('td', { class: 'nowrap' }, nummerZelle(p.kreditorNr, p.istKreditor)),
        el(
          'td',
          {},
          el('button', { type: 'button', class: 'knopf knopf--link', onclick: () => partnerFormular(p.id, laden) }, p.name),
        ),
        el('td', {}, [p.plz, p.ort].filter(Boolean).join(' ') || '–'),
        el('td', {}, p.ustId || '–'),
        el('td', { class: 'nowrap' }, datum(p.geaendert)),
      ),
    leer: ({ suche, auswahl }) =>
      suche || auswahl ? 'Keine Partner gefunden.' : 'Noch keine Geschäftspartner. Mit „Neuer Partner“ legen Sie den ersten an.',
    fuss: (liste) => `${liste.length} Partner`,
  });
}

// ------------------------------------------------------------ partner form

// The text fields of a partner, in the form's order, and their labels: those
// of the audit entries, the street with its number and the economic ID in full.
const TEXTFELDER = ['strasse', 'plz', 'ort', 'land', 'ansprechpartner', 'email', 'telefon', 'ustId', 'steuernummer', 'wIdNr', 'leitwegId'];
const TEXTFELD_NAMEN = {
  ...Object.fromEntries(TEXTFELDER.map((k) => [k, FELDNAMEN[k]])),
  strasse: 'Straße und Hausnummer',
  wIdNr: 'W-IdNr. (Wirtschafts-ID)',
};

function fehlerZeile(key) {
  return el('p', { class: 'feldfehler', id: `pf-${key}-fehler`, role: 'alert', hidden: true });
}

// One field: label, input "pf-<key>" and its hidden error line.
function feldKasten(key, label, eingabe) {
  return el('div', { class: 'feld', 'data-feld': key }, el('label', { class: 'feld-name', for: `pf-${key}` }, label), eingabe, fehlerZeile(key));
}

function eingabe(key, wert, attribute = {}) {
  return el('input', { type: 'text', class: 'eingabe', id: `pf-${key}`, name: key, value: wert ?? '', ...attribute });
}

// A stored number is shown read-only; it stays with the partner for good.
function nummernFeld(key, label, nummer, platzhalter) {
  if (nummer) {
    return el(
      'div',
      { class: 'feld', 'data-feld': key },
      el('span', { class: 'feld-name' }, label.replace(/ \(leer = automatisch\)$/, '')),
      el('output', { class: 'eingabe', id: `pf-${key}`, 'data-gespeichert': String(nummer) }, String(nummer)),
      fehlerZeile(key),
    );
  }
  return feldKasten(key, label, eingabe(key, '', { inputmode: 'numeric', placeholder: platzhalter, autocomplete: 'off' }));
}

/** The number of a field: the stored one, else the typed text (empty → 0); null when it is no whole number. */
export function nummerLesen(gespeichert, text) {
  if (gespeichert) return gespeichert;
  const t = String(text ?? '').trim();
  if (t === '') return 0;
  if (!/^\d+$/.test(t)) return null;
  const n = Number(t);
  return Number.isSafeInteger(n) ? n : null;
}

function referenzZeile(ref, geaendert) {
  const art = el(
    'select',
    { class: 'eingabe', 'aria-label': 'Art der Nummer', onchange: geaendert },
    Object.entries(REFERENZARTEN).map(([wert, text]) => el('option', { value: wert, selected: wert === ref.art }, text)),
  );
  // A kind this version does not know stays selectable, so that saving keeps it.
  if (!Object.hasOwn(REFERENZARTEN, ref.art)) art.append(el('option', { value: ref.art ?? '', selected: true }, String(ref.art ?? '')));
  const wert = el('input', { type: 'text', class: 'eingabe', 'aria-label': 'Nummer', placeholder: 'Nummer', value: ref.wert ?? '' });
  const zeile = el('div', { class: 'zeile referenz' }, art, wert);
  zeile.append(
    el(
      'button',
      {
        type: 'button',
        class: 'knopf knopf--symbol',
        title: 'Entfernen',
        'aria-label': 'Nummer entfernen',
        onclick: () => {
          zeile.remove();
          geaendert();
        },
      },
      symbol('kreuz'),
    ),
  );
  return zeile;
}

// The fields of the form for `partner`, each input by its key, the boxes
// around them, the list of foreign numbers. `aendern` runs at every change.
function formularFelder(partner, pflicht, aendern) {
  const f = { partner, aendern };
  f.name = eingabe('name', partner.name, { required: true, autocomplete: 'off' });
  f.istDebitor = el('input', { type: 'checkbox', id: 'pf-istDebitor', checked: Boolean(partner.istDebitor) });
  f.istKreditor = el('input', { type: 'checkbox', id: 'pf-istKreditor', checked: Boolean(partner.istKreditor) });
  const texte = {};
  for (const key of TEXTFELDER) texte[key] = eingabe(key, partner[key]);
  texte.plz.setAttribute('inputmode', 'numeric');
  texte.land.setAttribute('maxlength', '2');
  texte.email.setAttribute('type', 'email');
  texte.telefon.setAttribute('type', 'tel');
  texte.ustId.setAttribute('placeholder', 'z. B. DE123456789');
  texte.wIdNr.setAttribute('placeholder', 'z. B. DE123456789-00001');
  texte.leitwegId.setAttribute('placeholder', 'z. B. 04011000-1234512345-06');
  f.texte = texte;
  f.notiz = el('textarea', { class: 'eingabe', id: 'pf-notiz', name: 'notiz', rows: 2 });
  f.notiz.value = partner.notiz ?? '';

  f.refListe = el('div', { class: 'referenzen', id: 'pf-referenzen' });
  const refsZeichnen = () => {
    if (!f.refListe.querySelector('.referenz')) {
      if (!f.refListe.querySelector('.leer-hinweis')) f.refListe.append(el('p', { class: 'leise leer-hinweis' }, 'Keine fremden Nummern hinterlegt.'));
    } else {
      f.refListe.querySelector('.leer-hinweis')?.remove();
    }
  };
  f.refGeaendert = () => {
    aendern();
    refsZeichnen();
  };
  for (const r of partner.referenzen ?? []) f.refListe.append(referenzZeile(r, f.refGeaendert));
  refsZeichnen();

  f.debitorFeld = nummernFeld('debitorNr', 'Debitorennummer (leer = automatisch)', partner.debitorNr, 'frei: 10000–69999');
  f.kreditorFeld = nummernFeld('kreditorNr', 'Kreditorennummer (leer = automatisch)', partner.kreditorNr, 'frei: 70000–99999');
  f.kasten = { name: feldKasten('name', 'Name *', f.name) };
  for (const [key, label] of Object.entries(TEXTFELD_NAMEN)) f.kasten[key] = feldKasten(key, label, texte[key]);

  // Fields the caller needs filled carry their mark while empty.
  f.pflichtZeigen = () => {
    for (const [key, art] of Object.entries(pflicht)) {
      const k = f.kasten[key];
      const feld = key === 'name' ? f.name : texte[key];
      if (!k || !feld) continue;
      const leer = feld.value.trim() === '';
      k.classList.toggle('feld--pflicht', leer && art === 'pflicht');
      k.classList.toggle('feld--pruefen', leer && art === 'pruefen');
      if (leer && PFLICHT_TITEL[art]) k.setAttribute('title', PFLICHT_TITEL[art]);
      else k.removeAttribute('title');
    }
  };
  f.pflichtZeigen();
  return f;
}

// The form around the fields `f`: sections, notes, the foreign numbers'
// button; `sichern` runs on submit.
function formularBauen(f, hinweis, sichern) {
  const { kasten } = f;
  return el(
    'form',
    {
      class: 'formular partnerformular',
      id: 'pf-formular',
      novalidate: true,
      oninput: () => {
        f.aendern();
        f.pflichtZeigen();
      },
      onchange: f.aendern,
      onsubmit: (e) => {
        e.preventDefault();
        sichern();
      },
    },
    f.meldungsBereich,
    hinweis ? banner('info', hinweis) : null,
    kasten.name,
    el(
      'fieldset',
      { class: 'feldgruppe', id: 'pf-rolle' },
      el('legend', {}, 'Rolle *'),
      el('label', { class: 'zeile' }, f.istDebitor, 'Debitor (Kunde)'),
      el('label', { class: 'zeile' }, f.istKreditor, 'Kreditor (Lieferant)'),
      fehlerZeile('rolle'),
    ),
    el('div', { class: 'feldraster' }, f.debitorFeld, f.kreditorFeld),
    el('p', { class: 'leise' }, 'Eine vergebene Nummer bleibt dauerhaft beim Partner, auch wenn die Rolle später entfällt.'),
    el('h3', {}, 'Anschrift'),
    el('div', { class: 'feldraster' }, kasten.strasse, kasten.plz, kasten.ort, kasten.land),
    el('h3', {}, 'Kontakt'),
    el('div', { class: 'feldraster' }, kasten.ansprechpartner, kasten.email, kasten.telefon),
    el('h3', {}, 'Steuer und E-Rechnung'),
    el('div', { class: 'feldraster' }, kasten.ustId, kasten.steuernummer, kasten.wIdNr, kasten.leitwegId),
    el(
      'p',
      { class: 'leise' },
      'Die W-IdNr. wird nur in den Stammdaten geführt. Sie ersetzt auf Rechnungen weder Steuernummer noch USt-IdNr. und wird deshalb nicht in die E-Rechnung übernommen.',
    ),
    el('h3', {}, 'Fremde Nummern'),
    el('p', { class: 'leise' }, 'Nummern, unter denen der Partner Sie führt – getrennt von Ihren eigenen Nummern.'),
    f.refListe,
    fehlerZeile('referenzen'),
    el(
      'button',
      {
        type: 'button',
        class: 'knopf knopf--klein',
        onclick: () => {
          const z = referenzZeile({ art: 'unsere_kundennr', wert: '' }, f.refGeaendert);
          f.refListe.append(z);
          f.refGeaendert();
          z.querySelector('input')?.focus();
        },
      },
      'Nummer hinzufügen',
    ),
    feldKasten('notiz', 'Notiz', f.notiz),
  );
}

// What the form `form` holds, and the errors of numbers that are none.
function formularDaten(form, f) {
  const fehler = {};
  const nummern = {};
  for (const [key, gespeichert] of [
    ['debitorNr', f.partner.debitorNr],
    ['kreditorNr', f.partner.kreditorNr],
  ]) {
    const n = nummerLesen(gespeichert, form.querySelector(`#pf-${key}`)?.value);
    if (n === null) fehler[key] = NUR_ZIFFERN;
    nummern[key] = n ?? 0;
  }
  const referenzen = [...f.refListe.querySelectorAll('.referenz')]
    .map((z) => ({ art: z.querySelector('select').value, wert: z.querySelector('input').value }))
    .filter((r) => r.wert.trim() !== '');
  const angaben = {
    name: f.name.value,
    istDebitor: f.istDebitor.checked,
    istKreditor: f.istKreditor.checked,
    ...nummern,
    notiz: f.notiz.value,
    referenzen,
  };
  for (const key of TEXTFELDER) angaben[key] = f.texte[key].value ?? '';
  return { daten: angaben, fehler };
}

// The partner to edit: loaded (`id`) with its history, or a new one from
// `vorlage`; null when loading failed (the user was told).
async function partnerHolen(id, vorlage = {}) {
  if (id) {
    try {
      const ansicht = await rufe('PartnerLaden', id);
      return { partner: ansicht.partner, historie: ansicht.historie ?? [] };
    } catch (e) {
      meldung(e.message, 'warn');
      return null;
    }
  }
  const partner = { ...leererPartner(), ...vorlage, id: 0, version: 0 };
  partner.referenzen = (vorlage.referenzen ?? []).map((r) => ({ ...r }));
  return { partner, historie: null };
}

// A dialog whose closing (by its buttons, the header's close button or Esc)
// asks first when `geaendert()`; "no" keeps it open. `fuss(schliessenFragen)`
// gives its footer's nodes. Returns the dialog with `verlassen()`, which
// closes it without asking.
function fragenderDialog({ titel, inhalt, fuss, geaendert }) {
  let d;
  let verlassen = false;
  const schliessenFragen = async () => {
    if (geaendert() && !(await frageDialog('Ungespeicherte Änderungen verwerfen?'))) return false;
    verlassen = true;
    d.schliessen();
    return true;
  };
  d = dialogOeffnen({ titel, klasse: 'dialog--breit', inhalt, fuss: fuss(schliessenFragen) });
  d.dialog.addEventListener(
    'click',
    (e) => {
      if (!verlassen && e.target.closest?.('.dialog-kopf button')) {
        e.stopPropagation();
        e.preventDefault();
        schliessenFragen();
      }
    },
    true,
  );
  d.dialog.addEventListener('cancel', (e) => {
    if (verlassen) return;
    e.preventDefault();
    schliessenFragen();
  });
  d.verlassen = (wert) => {
    verlassen = true;
    d.schliessen(wert);
  };
  return d;
}

/**
 * The partner form: a loaded partner (`id`) or a new one. After a successful
 * save the form closes and `danach(partner)` runs. Options: `vorlage` (start
 * values of a new partner), `speichern` (a save of the caller's own, answering
 * like PartnerSpeichern), `titel`, `hinweis`, `pflicht` (field key →
 * "pflicht" or "pruefen": marked while empty).
 */
export async function partnerFormular(id, danach, optionen = {}) {
  const geholt = await partnerHolen(id, optionen.vorlage);
  if (!geholt) return;
  const { partner, historie } = geholt;
  const geladen = Boolean(id);
  let geaendert = false;
  const f = formularFelder(partner, optionen.pflicht ?? {}, () => {
    geaendert = true;
  });
  f.meldungsBereich = el('div', { class: 'ergebnis', 'aria-live': 'polite' });
  const absenden = el('button', { type: 'submit', class: 'knopf knopf--primaer', form: 'pf-formular' }, geladen ? 'Änderungen speichern' : 'Partner anlegen');
  let d;
  const form = formularBauen(f, optionen.hinweis, () => partnerSichern({ form, f, absenden, d, danach, eigeneSpeicherung: optionen.speichern }));
  d = fragenderDialog({
    titel: optionen.titel || partner.name || 'Neuer Geschäftspartner',
    inhalt: [form, historie ? [el('h3', {}, 'Änderungshistorie'), protokollListe(historie)] : null],
    geaendert: () => geaendert,
    fuss: (schliessenFragen) => [
      el('button', { type: 'button', class: 'knopf', onclick: schliessenFragen }, 'Abbrechen'),
      geladen && !partner.zusammengefuehrtIn
        ? el(
          'button',
          {
            type: 'button',
            class: 'knopf',
            onclick: async () => {
              if (await schliessenFragen()) zusammenfuehrenDialog(partner, danach);
            },
          },
          'Mit anderem Partner zusammenführen …',
        )
        : null,
      absenden,
    ],
  });
  f.name.focus();
}

// Saves the form: numbers that are none are marked first; a refusal shows
// its message and marks its fields; a save closes the dialog `d`, says so
// and runs `danach`. `eigeneSpeicherung` is the caller's own save, if any.
async function partnerSichern({ form, f, absenden, d, danach, eigeneSpeicherung }) {
  const meldungsBereich = f.meldungsBereich;
  const bannerZeigen = (text) => ersetzen(meldungsBereich, banner('warn', text));
  ersetzen(meldungsBereich);
  fehlerZeigen(form, 'pf', {});
  const { daten: angaben, fehler } = formularDaten(form, f);
  if (Object.keys(fehler).length) {
    fehlerZeigen(form, 'pf', fehler);
    bannerZeigen(BITTE_PRUEFEN);
    return;
  }
  absenden.disabled = true;
  let antwort;
  try {
    antwort = eigeneSpeicherung
      ? await eigeneSpeicherung(angaben)
      : await rufe('PartnerSpeichern', f.partner.id || 0, f.partner.version || 0, angaben);
  } catch (e) {
    bannerZeigen(e.message);
    return;
  } finally {
    absenden.disabled = false;
  }
  if (!antwort?.partner) {
    bannerZeigen(antwort?.meldung || 'Speichern nicht möglich.');
    fehlerZeigen(form, 'pf', antwort?.felder ?? {});
    if (!form.querySelector('[aria-invalid="true"]')) {
      meldungsBereich.setAttribute('tabindex', '-1');
      meldungsBereich.focus();
    }
    return;
  }
  const p = antwort.partner;
  d.verlassen(p);
  const nummern = nummernText(p);
  meldung(`„${p.name}“ gespeichert${nummern === 'ohne Nummer' ? '' : ` (${nummern})`}.`, antwort.meldung ? 'warn' : 'ok');
  if (antwort.meldung) meldung(antwort.meldung, 'warn');
  await danach?.(p);
}

// ------------------------------------------------------------ merge

const erstesWort = (text) => String(text ?? '').trim().split(/\s+/)[0] ?? '';

/**
 * The dialog that merges `quelle` (a partner entered twice) into a partner
 * the user picks; `danach(ziel)` runs after the merge.
 */
export function zusammenfuehrenDialog(quelle, danach) {
  let gewaehlt = null;
  let anfrage = 0;
  let d;
  const treffer = el('div', { class: 'auswahl', role: 'radiogroup', 'aria-label': 'Weitergeführter Partner' });
  const wasPassiert = el('div');
  const los = el(
    'button',
    {
      type: 'button',
      class: 'knopf knopf--primaer',
      'aria-disabled': 'true',
      onclick: async () => {
        if (!gewaehlt || los.disabled) return;
        los.disabled = true;
        let antwort;
        try {
          antwort = await rufe('PartnerZusammenfuehren', gewaehlt.id, gewaehlt.version, quelle.id, quelle.version);
        } catch (e) {
          meldung(e.message, 'warn');
          los.disabled = false;
          return;
        }
        d.schliessen(antwort);
        const n = antwort.vorgaenge ?? 0;
        meldung(
          `„${quelle.name}“ wurde in „${antwort.ziel?.name ?? ''}“ überführt (${anzahl(n, 'Vorgang', 'Vorgänge')} umgehängt).`,
          'ok',
        );
        await danach?.(antwort.ziel);
      },
    },
    'Zusammenführen',
  );

  const waehlen = (p) => {
    gewaehlt = p;
    los.setAttribute('aria-disabled', 'false');
    const gewinnt = [];
    if (quelle.istDebitor && !p.istDebitor) gewinnt.push('Rolle Debitor (neue Debitorennummer)');
    if (quelle.istKreditor && !p.istKreditor) gewinnt.push('Rolle Kreditor (neue Kreditorennummer)');
    ersetzen(
      wasPassiert,
      el(
        'section',
        { class: 'karte', 'aria-label': 'Was passiert' },
        el('h3', {}, 'Was passiert'),
        el(
          'ul',
          {},
          el('li', {}, `„${p.name}“ (${nummernText(p)}) wird weitergeführt.`),
          el(
            'li',
            {},
            `„${quelle.name}“ (${nummernText(quelle)}) bleibt zur Nachvollziehbarkeit erhalten, erscheint aber nicht mehr in Listen; die Nummern werden nie neu vergeben.`,
          ),
          el('li', {}, 'Alle Vorgänge und fremden Nummern gehen auf den weitergeführten Partner über; frühere Nummern stehen dort als Referenz.'),
          gewinnt.length ? el('li', {}, `Zusätzlich erhält „${p.name}“: ${gewinnt.join(', ')}.`) : null,
          el('li', {}, 'Leere Angaben des weitergeführten Partners werden aus dem anderen ergänzt; vorhandene bleiben unverändert.'),
        ),
      ),
    );
  };

  async function suchen(text) {
    anfrage += 1;
    const meine = anfrage;
    let liste;
    try {
      liste = await rufe('PartnerSuchen', text, '');
    } catch (e) {
      if (meine === anfrage) meldung(e.message, 'warn');
      return;
    }
    if (meine !== anfrage) return;
    const passende = (liste ?? []).filter((p) => p.id !== quelle.id && !p.zusammengefuehrtIn).slice(0, 8);
    if (!passende.length) {
      ersetzen(treffer, el('p', { class: 'leise' }, 'Keine passenden Partner.'));
      return;
    }
    ersetzen(
      treffer,
      passende.map((p) =>
        el(
          'label',
          { class: 'zeile' },
          el('input', {
            type: 'radio',
            name: 'zusammenfuehren-ziel',
            value: String(p.id),
            checked: gewaehlt?.id === p.id,
            onchange: () => waehlen(p),
          }),
          el('span', {}, el('strong', {}, p.name), ` · ${nummernText(p)}`, p.ort ? ` · ${p.ort}` : ''),
        ),
      ),
    );
  }

  const sucheFeld = suchfeld({
    wert: erstesWort(quelle.name),
    id: 'zusammenfuehren-suche',
    label: 'Partner suchen',
    platzhalter: 'Name, Nummer, Ort',
    verzoegerung: SUCH_VERZOEGERUNG_MS,
    suchen: () => suchen(sucheFeld.feld.value),
  });

  d = dialogOeffnen({
    titel: 'Partner zusammenführen',
    klasse: 'dialog--breit',
    inhalt: [
      el('p', {}, 'Doppelt angelegten Partner ', el('strong', {}, `„${quelle.name}“`), ` (${nummernText(quelle)}) überführen in:`),
      el('div', { class: 'feld' }, el('label', { class: 'feld-name', for: 'zusammenfuehren-suche' }, 'Partner suchen'), sucheFeld.feld),
      treffer,
      wasPassiert,
    ],
    fuss: [el('button', { type: 'button', class: 'knopf', onclick: () => d.schliessen() }, 'Abbrechen'), los],
  });
  d.ergebnis.then(() => sucheFeld.abbrechen());
  sucheFeld.feld.focus();
  suchen(sucheFeld.feld.value);
  return d.ergebnis;
}

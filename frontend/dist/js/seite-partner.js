// The page "Kreditoren & Debitoren": the partner register with search and
// role filter, the partner form for creating and editing (also used by the
// case page) and the dialog that merges a partner entered twice into another.
// Every text of a partner is set as a text node.
import { rufe } from './api.js';
import { banner, dialogOeffnen, el, ersetzen, frageDialog, suchfeld, suchzeile, symbol } from './dom.js';
import { REFERENZARTEN, anzahl, datum, leererPartner } from './logik.js';
import { meldung } from './meldung.js';
import { protokollListe } from './seite-archiv.js';
import { fehlerZeigen } from './seite-einstellungen.js';
import { hilfeKnopf } from './seite-hilfe.js';

export const SUCH_VERZOEGERUNG_MS = 200;
export const ROLLEN = [
  { wert: '', text: 'Alle' },
  { wert: 'debitor', text: 'Debitoren' },
  { wert: 'kreditor', text: 'Kreditoren' },
];
const BITTE_PRUEFEN = 'Bitte die markierten Angaben prüfen.';
const NUR_ZIFFERN = 'Bitte nur Ziffern eingeben.';
const PFLICHT_TITEL = { pflicht: 'Für die E-Rechnung erforderlich', pruefen: 'Für die E-Rechnung empfohlen' };

// Kept while the program runs, so that a return to the page shows the last search.
let suche = '';
let rolle = '';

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
  const koerper = el('tbody');
  const zahl = el('p', { class: 'tabellenfuss', role: 'status' });
  const spalten = 6;
  let anfrage = 0;

  function zeile(text, klasse = 'leise') {
    ersetzen(koerper, el('tr', {}, el('td', { colspan: spalten, class: klasse }, text)));
  }

  async function laden() {
    anfrage += 1;
    const meine = anfrage;
    zeile('Wird geladen …');
    let liste;
    try {
      liste = await rufe('PartnerSuchen', suche, rolle);
    } catch (e) {
      if (meine === anfrage) {
        zeile(e.message, 'fehlertext');
        zahl.textContent = '';
      }
      return;
    }
    // An older answer that arrives late must not replace a newer one.
    if (meine !== anfrage) return;
    liste ??= [];
    zahl.textContent = `${liste.length} Partner`;
    if (!liste.length) {
      zeile(
        suche || rolle
          ? 'Keine Partner gefunden.'
          : 'Noch keine Geschäftspartner. Mit „Neuer Partner“ legen Sie den ersten an.',
      );
      return;
    }
    ersetzen(
      koerper,
      liste.map((p) =>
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
      ),
    );
  }

  const zeileSuche = suchzeile({
    wert: suche,
    id: 'partner-suche',
    platzhalter: 'Name, Nummer, Ort, USt-IdNr., fremde Nummer',
    verzoegerung: SUCH_VERZOEGERUNG_MS,
    eingabe: (text) => {
      suche = text;
    },
    optionen: ROLLEN,
    aktiv: rolle,
    gruppe: 'Rolle',
    waehlen: (wert) => {
      rolle = wert;
    },
    laden,
  });

  ersetzen(
    ziel,
    el(
      'div',
      { class: 'seitenkopf' },
      el('h1', {}, 'Kreditoren & Debitoren ', hilfeKnopf('partner', 'Kreditoren & Debitoren')),
      el('p', { class: 'unterzeile' }, 'Debitoren 10000–69999, Kreditoren 70000–99999 (DATEV-Bereiche)'),
      el(
        'div',
        { class: 'knopfzeile' },
        el(
          'button',
          { type: 'button', class: 'knopf knopf--primaer', onclick: () => partnerFormular(null, laden) },
          symbol('partner'),
          'Neuer Partner',
        ),
      ),
    ),
    zeileSuche,
    el(
      'div',
      { class: 'tabellenrahmen' },
      el(
        'table',
        { class: 'tabelle' },
        el('caption', { class: 'nur-vorleser' }, 'Geschäftspartner'),
        el(
          'thead',
          {},
          el(
            'tr',
            {},
            ['Debitor', 'Kreditor', 'Name', 'Ort', 'USt-IdNr.', 'Geändert'].map((t) => el('th', { scope: 'col' }, t)),
          ),
        ),
        koerper,
      ),
    ),
    zahl,
  );
  laden();
}

// ------------------------------------------------------------ partner form

const TEXTFELDER = ['strasse', 'plz', 'ort', 'land', 'ansprechpartner', 'email', 'telefon', 'ustId', 'steuernummer', 'wIdNr', 'leitwegId'];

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

/**
 * The partner form: a loaded partner (`id`) or a new one. After a successful
 * save the form closes and `danach(partner)` runs. Options: `vorlage` (start
 * values of a new partner), `speichern` (a save of the caller's own, answering
 * like PartnerSpeichern), `titel`, `hinweis`, `pflicht` (field key →
 * "pflicht" or "pruefen": marked while empty).
 */
export async function partnerFormular(id, danach, optionen = {}) {
  let partner;
  let historie = null;
  if (id) {
    try {
      const ansicht = await rufe('PartnerLaden', id);
      partner = ansicht.partner;
      historie = ansicht.historie ?? [];
    } catch (e) {
      meldung(e.message, 'warn');
      return;
    }
  } else {
    const vorlage = optionen.vorlage ?? {};
    partner = { ...leererPartner(), ...vorlage, id: 0, version: 0 };
    partner.referenzen = (vorlage.referenzen ?? []).map((r) => ({ ...r }));
  }
  const geladen = Boolean(id);
  // The caller's own save (the case page creates and assigns in one call).
  const eigeneSpeicherung = optionen.speichern;
  let geaendert = false;
  const aendern = () => {
    geaendert = true;
  };

  const meldungsBereich = el('div', { class: 'ergebnis', 'aria-live': 'polite' });
  const bannerZeigen = (text) => ersetzen(meldungsBereich, banner('warn', text));

  const name = eingabe('name', partner.name, { required: true, autocomplete: 'off' });
  const istDebitor = el('input', { type: 'checkbox', id: 'pf-istDebitor', checked: Boolean(partner.istDebitor) });
  const istKreditor = el('input', { type: 'checkbox', id: 'pf-istKreditor', checked: Boolean(partner.istKreditor) });
  const texte = {};
  for (const key of TEXTFELDER) texte[key] = eingabe(key, partner[key]);
  texte.plz.setAttribute('inputmode', 'numeric');
  texte.land.setAttribute('maxlength', '2');
  texte.email.setAttribute('type', 'email');
  texte.telefon.setAttribute('type', 'tel');
  texte.ustId.setAttribute('placeholder', 'z. B. DE123456789');
  texte.wIdNr.setAttribute('placeholder', 'z. B. DE123456789-00001');
  texte.leitwegId.setAttribute('placeholder', 'z. B. 04011000-1234512345-06');
  const notiz = el('textarea', { class: 'eingabe', id: 'pf-notiz', name: 'notiz', rows: 2 });
  notiz.value = partner.notiz ?? '';

  const refListe = el('div', { class: 'referenzen', id: 'pf-referenzen' });
  const refsZeichnen = () => {
    if (!refListe.querySelector('.referenz')) {
      if (!refListe.querySelector('.leer-hinweis')) refListe.append(el('p', { class: 'leise leer-hinweis' }, 'Keine fremden Nummern hinterlegt.'));
    } else {
      refListe.querySelector('.leer-hinweis')?.remove();
    }
  };
  const refGeaendert = () => {
    aendern();
    refsZeichnen();
  };
  for (const r of partner.referenzen ?? []) refListe.append(referenzZeile(r, refGeaendert));
  refsZeichnen();

  const debitorFeld = nummernFeld('debitorNr', 'Debitorennummer (leer = automatisch)', partner.debitorNr, 'frei: 10000–69999');
  const kreditorFeld = nummernFeld('kreditorNr', 'Kreditorennummer (leer = automatisch)', partner.kreditorNr, 'frei: 70000–99999');

  const kasten = {
    name: feldKasten('name', 'Name *', name),
    strasse: feldKasten('strasse', 'Straße und Hausnummer', texte.strasse),
    plz: feldKasten('plz', 'PLZ', texte.plz),
    ort: feldKasten('ort', 'Ort', texte.ort),
    land: feldKasten('land', 'Land', texte.land),
    ansprechpartner: feldKasten('ansprechpartner', 'Ansprechpartner', texte.ansprechpartner),
    email: feldKasten('email', 'E-Mail', texte.email),
    telefon: feldKasten('telefon', 'Telefon', texte.telefon),
    ustId: feldKasten('ustId', 'USt-IdNr.', texte.ustId),
    steuernummer: feldKasten('steuernummer', 'Steuernummer', texte.steuernummer),
    wIdNr: feldKasten('wIdNr', 'W-IdNr. (Wirtschafts-ID)', texte.wIdNr),
    leitwegId: feldKasten('leitwegId', 'Leitweg-ID', texte.leitwegId),
  };

  // Fields the caller needs filled carry their mark while empty.
  const pflicht = optionen.pflicht ?? {};
  const pflichtZeigen = () => {
    for (const [key, art] of Object.entries(pflicht)) {
      const k = kasten[key];
      const feld = key === 'name' ? name : texte[key];
      if (!k || !feld) continue;
      const leer = feld.value.trim() === '';
      k.classList.toggle('feld--pflicht', leer && art === 'pflicht');
      k.classList.toggle('feld--pruefen', leer && art === 'pruefen');
      if (leer && PFLICHT_TITEL[art]) k.setAttribute('title', PFLICHT_TITEL[art]);
      else k.removeAttribute('title');
    }
  };
  pflichtZeigen();

  const absenden = el('button', { type: 'submit', class: 'knopf knopf--primaer' }, geladen ? 'Änderungen speichern' : 'Partner anlegen');

  const form = el(
    'form',
    {
      class: 'formular partnerformular',
      novalidate: true,
      oninput: () => {
        aendern();
        pflichtZeigen();
      },
      onchange: aendern,
      onsubmit: (e) => {
        e.preventDefault();
        sichern();
      },
    },
    meldungsBereich,
    optionen.hinweis ? banner('info', optionen.hinweis) : null,
    kasten.name,
    el(
      'fieldset',
      { class: 'feldgruppe', id: 'pf-rolle' },
      el('legend', {}, 'Rolle *'),
      el('label', { class: 'zeile' }, istDebitor, 'Debitor (Kunde)'),
      el('label', { class: 'zeile' }, istKreditor, 'Kreditor (Lieferant)'),
      fehlerZeile('rolle'),
    ),
    el('div', { class: 'feldraster' }, debitorFeld, kreditorFeld),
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
    refListe,
    fehlerZeile('referenzen'),
    el(
      'button',
      {
        type: 'button',
        class: 'knopf knopf--klein',
        onclick: () => {
          const z = referenzZeile({ art: 'unsere_kundennr', wert: '' }, refGeaendert);
          refListe.append(z);
          refGeaendert();
          z.querySelector('input')?.focus();
        },
      },
      'Nummer hinzufügen',
    ),
    feldKasten('notiz', 'Notiz', notiz),
  );

  const titel = optionen.titel || partner.name || 'Neuer Geschäftspartner';
  let d;
  let verlassen = false;
  // Closing asks first when something was changed; "no" keeps the form open.
  const schliessenFragen = async () => {
    if (geaendert && !(await frageDialog('Ungespeicherte Änderungen verwerfen?'))) return false;
    verlassen = true;
    d.schliessen();
    return true;
  };
  const fuss = [el('button', { type: 'button', class: 'knopf', onclick: schliessenFragen }, 'Abbrechen')];
  if (geladen && !partner.zusammengefuehrtIn) {
    fuss.push(
      el(
        'button',
        {
          type: 'button',
          class: 'knopf',
          onclick: async () => {
            if (await schliessenFragen()) zusammenfuehrenDialog(partner, danach);
          },
        },
        'Mit anderem Partner zusammenführen …',
      ),
    );
  }
  fuss.push(absenden);
  absenden.setAttribute('form', 'pf-formular');
  form.id = 'pf-formular';

  d = dialogOeffnen({
    titel,
    klasse: 'dialog--breit',
    inhalt: [form, historie ? [el('h3', {}, 'Änderungshistorie'), protokollListe(historie)] : null],
    fuss,
  });
  // The header's close button and Esc go through the same question.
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
  name.focus();

  function daten() {
    const fehler = {};
    const nummern = {};
    for (const [key, gespeichert] of [
      ['debitorNr', partner.debitorNr],
      ['kreditorNr', partner.kreditorNr],
    ]) {
      const n = nummerLesen(gespeichert, form.querySelector(`#pf-${key}`)?.value);
      if (n === null) fehler[key] = NUR_ZIFFERN;
      nummern[key] = n ?? 0;
    }
    const referenzen = [...refListe.querySelectorAll('.referenz')]
      .map((z) => ({ art: z.querySelector('select').value, wert: z.querySelector('input').value }))
      .filter((r) => r.wert.trim() !== '');
    const angaben = {
      name: name.value,
      istDebitor: istDebitor.checked,
      istKreditor: istKreditor.checked,
      ...nummern,
      notiz: notiz.value,
      referenzen,
    };
    for (const key of TEXTFELDER) angaben[key] = texte[key].value ?? '';
    return { daten: angaben, fehler };
  }

  async function sichern() {
    ersetzen(meldungsBereich);
    fehlerZeigen(form, 'pf', {});
    const { daten: angaben, fehler } = daten();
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
        : await rufe('PartnerSpeichern', partner.id || 0, partner.version || 0, angaben);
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
    verlassen = true;
    d.schliessen(p);
    const nummern = nummernText(p);
    meldung(`„${p.name}“ gespeichert${nummern === 'ohne Nummer' ? '' : ` (${nummern})`}.`, antwort.meldung ? 'warn' : 'ok');
    if (antwort.meldung) meldung(antwort.meldung, 'warn');
    await danach?.(p);
  }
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

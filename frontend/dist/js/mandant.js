// Tenants: the choice in the header, the switch dialog, switching, and the
// tenant card of the settings.
import { api } from './api.js';
import { dialogOeffnen, eingabeDialog, el, ersetzen, frageDialog, mitDetails, status, symbol } from './dom.js';
import { zeitpunkt } from './logik.js';
import { meldung } from './meldung.js';
import { titelZusatzSetzen } from './rahmen.js';
import { startVideoUnterdruecken } from './video.js';

export const WECHSEL_VERZOEGERUNG_MS = 600;

function neuLadenNach(adresse) {
  setTimeout(() => {
    history.replaceState(null, '', adresse);
    location.reload();
  }, WECHSEL_VERZOEGERUNG_MS);
}

/** Switches to tenant `id`; on success the page reloads at `ziel` without the start video. */
export async function mandantWechseln(id, anzeige, ziel = '#/neu') {
  try {
    await api.mandantWechseln(id);
  } catch (e) {
    meldung(e.message, 'warn');
    return false;
  }
  startVideoUnterdruecken();
  meldung(`Gewechselt zu „${anzeige}“.`, 'ok');
  neuLadenNach(ziel);
  return true;
}

function mandantMarke(m) {
  return m.aktiv ? status('ok', 'Aktiv') : status('neutral', `Nr. ${m.id}`);
}

async function wechselDialog() {
  let stand;
  try {
    stand = await api.mandanten();
  } catch (e) {
    meldung(e.message, 'warn');
    return;
  }
  let d;
  const zeilen = (stand?.liste ?? []).map((m) =>
    el(
      'li',
      { class: 'mandant-zeile' },
      mandantMarke(m),
      el('strong', {}, m.anzeige),
      m.aktiv
        ? null
        : el(
            'button',
            {
              type: 'button',
              class: 'knopf',
              onclick: () => {
                d.schliessen();
                mandantWechseln(m.id, m.anzeige);
              },
            },
            'Wechseln',
          ),
    ),
  );
  d = dialogOeffnen({
    titel: 'Mandant wechseln',
    inhalt: [
      el('p', {}, 'Jeder Mandant hat eigene Daten: Rechnungen, Archiv, Partner, Einstellungen, Protokoll und Sicherungen.'),
      el('ul', { class: 'mandant-liste' }, zeilen),
      el(
        'p',
        {},
        el('a', { href: '#/einstellungen?bereich=mandanten', onclick: () => d.schliessen() }, 'Mandanten verwalten …'),
      ),
    ],
    fuss: [el('button', { type: 'button', class: 'knopf', onclick: () => d.schliessen() }, 'Schließen')],
  });
}

/**
 * Builds the tenant choice in the header from `stand` (the status record):
 * only with at least two tenants and outside the practice environment. Also
 * sets the window title's suffix.
 */
export function mandantenwahlZeigen(stand) {
  const ziel = document.getElementById('mandantenwahl');
  const zeigen = stand && !stand.uebung && stand.mandanten >= 2;
  if (ziel) {
    ersetzen(
      ziel,
      zeigen &&
        el(
          'button',
          {
            type: 'button',
            class: 'knopf knopf--kopf mandantenwahl',
            'aria-label': `Mandant: ${stand.mandant} – wechseln`,
            title: `Mandant: ${stand.mandant} – wechseln`,
            onclick: wechselDialog,
          },
          symbol('mandant'),
          el('span', { class: 'mandantenwahl-name' }, stand.mandant),
        ),
    );
  }
  if (stand?.uebung) titelZusatzSetzen(' · Übung');
  else if (zeigen) titelZusatzSetzen(` · ${stand.mandant}`);
  else titelZusatzSetzen('');
}

/** Reads the status afresh and rebuilds the header's tenant choice. */
export async function kopfAktualisieren() {
  try {
    mandantenwahlZeigen(await api.status());
  } catch {
    // The header keeps its state; the pages show the error.
  }
}

// ------------------------------------------------------------ the tenant card

/** The settings card "Mandanten". */
export function mandantenKarte() {
  const liste = el('ul', { class: 'mandant-liste mandant-liste--karte', 'aria-live': 'polite' });
  const name = el('input', {
    type: 'text',
    class: 'eingabe',
    id: 'mandant-neu-name',
    maxlength: 80,
    autocomplete: 'organization',
  });
  const fehlerZeile = el('p', { class: 'feldfehler', role: 'alert' });

  async function laden() {
    let stand;
    try {
      stand = await api.mandanten();
    } catch (e) {
      ersetzen(liste, el('li', { class: 'fehlertext' }, e.message));
      return;
    }
    ersetzen(
      liste,
      (stand?.liste ?? []).map((m) =>
        el(
          'li',
          { class: 'mandant-zeile' },
          mandantMarke(m),
          el(
            'div',
            { class: 'mandant-angaben' },
            el('strong', {}, m.anzeige),
            el('div', { class: 'pfad' }, m.ordner),
            m.angelegt ? el('div', { class: 'leise' }, `angelegt ${zeitpunkt(m.angelegt)}`) : null,
          ),
          el(
            'div',
            { class: 'knopfzeile' },
            el('button', { type: 'button', class: 'knopf', onclick: () => umbenennen(m) }, 'Umbenennen …'),
            m.aktiv
              ? null
              : el('button', { type: 'button', class: 'knopf', onclick: () => mandantWechseln(m.id, m.anzeige) }, 'Wechseln'),
          ),
        ),
      ),
    );
  }

  async function umbenennen(m) {
    const neu = await eingabeDialog('Neuer Name des Mandanten:', m.name, { titel: 'Mandant umbenennen', maxLaenge: 80 });
    if (neu === null) return;
    try {
      await api.mandantUmbenennen(m.id, neu);
    } catch (e) {
      meldung(e.message, 'warn');
      return;
    }
    meldung('Umbenannt.', 'ok');
    await laden();
    await kopfAktualisieren();
  }

  async function anlegen(e) {
    e.preventDefault();
    fehlerZeile.textContent = '';
    let stand;
    try {
      stand = await api.mandantAnlegen(name.value);
    } catch (err) {
      fehlerZeile.replaceChildren(...mitDetails(err.message));
      name.focus();
      return;
    }
    const neu = stand?.liste?.at(-1);
    name.value = '';
    if (!neu) return laden();
    const wechseln = await frageDialog(
      `Mandant „${neu.anzeige}“ angelegt. Jetzt dorthin wechseln und die Unternehmensdaten eintragen?`,
      { titel: 'Mandant angelegt' },
    );
    if (wechseln) {
      await mandantWechseln(neu.id, neu.anzeige, '#/einstellungen?bereich=unternehmen');
      return;
    }
    meldung(`Mandant „${neu.anzeige}“ angelegt.`, 'ok');
    await laden();
    await kopfAktualisieren();
  }

  laden();
  return el(
    'section',
    { class: 'karte', 'aria-labelledby': 'mandanten-titel' },
    el('h2', { id: 'mandanten-titel' }, 'Mandanten'),
    el(
      'p',
      {},
      'Mit Mandanten führen Sie mehrere Firmen getrennt: Jeder Mandant hat eigene Rechnungen, Archiv, Partner, Einstellungen, Protokoll und Sicherungen.',
    ),
    el(
      'p',
      { class: 'leise' },
      'Gemeinsam ist allen Mandanten nur der Schlüssel des Prüfdienstes. Mandanten werden nie gelöscht.',
    ),
    liste,
    el(
      'form',
      { class: 'formular', onsubmit: anlegen },
      el(
        'fieldset',
        {},
        el('legend', {}, 'Neuen Mandanten anlegen'),
        el('label', { class: 'feld', for: 'mandant-neu-name' }, el('span', { class: 'feld-name' }, 'Name der Firma')),
        el('div', { class: 'zeile' }, name, el('button', { type: 'submit', class: 'knopf knopf--primaer' }, 'Anlegen')),
        fehlerZeile,
      ),
    ),
  );
}

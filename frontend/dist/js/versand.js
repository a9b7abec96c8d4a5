// E-mail dispatch on the page: the SMTP settings card, the send dialog of a
// case with its confirmations, and the list of a case's dispatches with their
// details and the clarification of unclear ones. Every rule (which hints need
// a confirmation, what a status means) lives in the back end; this module
// shows its answers. "Angenommen" means taken over by the user's own mail
// server, never delivered, and nothing is ever sent again automatically.
// Texts from invoices, addresses and server replies are text nodes only.

import { rufe } from './api.js';
import { banner, dialogOeffnen, el, mitDetails, status as chip, symbol } from './dom.js';
import { dateigroesse, zeitpunkt } from './logik.js';
import { meldung } from './meldung.js';
import { hilfeKnopf } from './seite-hilfe.js';
import { pruefChip } from './validierung.js';

/** Status of a dispatch -> chip kind and label. */
export const VERSANDSTATUS = {
  laeuft: { art: 'info', text: 'Wird gesendet' },
  angenommen: { art: 'ok', text: 'Vom Server angenommen' },
  teilweise: { art: 'warn', text: 'Teilweise angenommen' },
  nicht_gesendet: { art: 'fehler', text: 'Nicht gesendet' },
  unklar: { art: 'warn', text: 'Ungeklärt' },
};

const ART_TEXTE = { zugferd: 'ZUGFeRD-PDF', xml: 'XRechnung (XML)' };

/** The status chip of a dispatch. */
export function versandChip(status) {
  const s = VERSANDSTATUS[status];
  return s ? chip(s.art, s.text) : chip('neutral', String(status ?? ''));
}

function warnen(e) {
  meldung(String(e?.message ?? e), 'warn');
}

function knopf(text, beiKlick, { klasse = 'knopf', inhalt = null } = {}) {
  return el('button', { type: 'button', class: klasse, onclick: beiKlick }, inhalt, text);
}

// A dialog of this module: heading, help on dispatch, a close button.
function dialog(titel, inhalt, fuss) {
  return dialogOeffnen({ titel, inhalt: [el('p', { class: 'dialog-hilfe' }, hilfeKnopf('versand', 'E-Mail-Versand')), ...inhalt], fuss, klasse: 'versand-dialog' });
}

let zaehler = 0;
function neueId(name) {
  zaehler += 1;
  return `versand-${name}-${zaehler}`;
}

// A labelled input in the style of the other forms.
function feld(label, eingabe, hilfe = null) {
  const id = eingabe.id || neueId('feld');
  eingabe.id = id;
  eingabe.classList.add('eingabe');
  return el(
    'div',
    { class: 'feld' },
    el('label', { class: 'feld-name', for: id }, label),
    eingabe,
    hilfe ? el('small', { class: 'leise' }, hilfe) : null,
  );
}

function haken(label, an, weitere = {}) {
  const box = el('input', { type: 'checkbox', ...weitere });
  box.checked = Boolean(an);
  return { box, zeile: el('label', { class: 'haken' }, box, ' ', label) };
}

// ------------------------------------------------------------ details, result, clarification

function details(v) {
  const zeilen = [
    ['Gestartet', zeitpunkt(v.gestartet)],
    ['An', (v.an ?? []).join(', ')],
    (v.cc ?? []).length ? ['Cc', v.cc.join(', ')] : null,
    (v.bcc ?? []).length ? ['Kopie an', v.bcc.join(', ')] : null,
    ['Betreff', v.betreff ?? ''],
    ['Anlagen', (v.anlagen ?? []).map((a) => a.dateiname).join(', ')],
    ['Server', v.server ?? ''],
    v.serverAntwort ? ['Antwort', v.serverAntwort] : null,
    Object.keys(v.abgelehnt ?? {}).length
      ? ['Abgelehnt', Object.entries(v.abgelehnt).map(([a, t]) => `${a}: ${t}`).join('; ')]
      : null,
    v.klaerung ? ['Klärung', v.klaerung] : null,
    ['Message-ID', v.messageId ?? ''],
  ].filter(Boolean);
  return el('dl', { class: 'versand-details' }, zeilen.flatMap(([t, w]) => [el('dt', {}, t), el('dd', {}, w)]));
}

const ERGEBNIS = {
  angenommen: ['ok', 'Vom Mailserver angenommen.', 'Die Zustellung beim Empfänger kann SMTP nicht bestätigen.'],
  teilweise: ['warn', 'Nur teilweise angenommen.', 'Einige Empfänger hat der Server abgelehnt (siehe unten).'],
  nicht_gesendet: ['fehler', 'Nicht gesendet.', ''],
  unklar: [
    'warn',
    'Ergebnis unklar.',
    'Bitte im Postfach („Kopie an mich“) oder beim Empfänger nachsehen und dann klären. Zelto sendet nicht automatisch erneut.',
  ],
};

function nachrichtOeffnen(vorgangId, v) {
  rufe('VersandNachrichtOeffnen', vorgangId, v.id).catch(warnen);
}

/** The result dialog of one dispatch. */
function ergebnisDialog(vorgangId, v, neuLaden) {
  const [art, fett, text] = ERGEBNIS[v.status] ?? ['info', String(v.status ?? ''), ''];
  let d;
  d = dialog(
    'Versand',
    [
      banner(art, el('strong', {}, fett), text ? ` ${text}` : null, v.fehler ? el('div', {}, mitDetails(v.fehler)) : null),
      details(v),
    ],
    [
      v.status === 'unklar' && neuLaden
        ? knopf('Jetzt klären …', () => {
            d.schliessen();
            klaerenDialog(vorgangId, v, neuLaden);
          })
        : null,
      // A message the server never took was not sent: it is not offered as sent.
      v.status === 'nicht_gesendet' ? null : knopf('Gesendete Nachricht öffnen', () => nachrichtOeffnen(vorgangId, v)),
      knopf('Schließen', () => d.schliessen()),
    ].filter(Boolean),
  );
}

function klaerenDialog(vorgangId, v, neuLaden) {
  const gruppe = neueId('ergebnis');
  const ja = el('input', { type: 'radio', name: gruppe, value: 'ja' });
  const nein = el('input', { type: 'radio', name: gruppe, value: 'nein' });
  const notiz = el('input', { type: 'text', maxlength: 500 });
  const fehler = el('p', { class: 'fehlertext', role: 'alert', hidden: true });
  let d;
  const speichern = async () => {
    fehler.hidden = true;
    if (!ja.checked && !nein.checked) {
      fehler.textContent = 'Bitte ein Ergebnis wählen.';
      fehler.hidden = false;
      return;
    }
    try {
      await rufe('VersandKlaeren', vorgangId, v.id, ja.checked, notiz.value);
      d.schliessen();
      meldung('Versand geklärt.', 'ok');
      neuLaden?.();
    } catch (e) {
      fehler.replaceChildren(...mitDetails(String(e?.message ?? e)));
      fehler.hidden = false;
    }
  };
  d = dialog(
    'Ungeklärten Versand klären',
    [
      el('p', {}, `Versand vom ${zeitpunkt(v.gestartet)} an ${(v.an ?? []).join(', ')}: Die Verbindung brach ab, bevor der Server die Annahme bestätigt hat.`),
      el('p', { class: 'leise' }, 'Sehen Sie im Postfach nach (bei „Kopie an mich“ liegt dort ggf. die Kopie) oder fragen Sie beim Empfänger nach.'),
      el(
        'fieldset',
        {},
        el('legend', {}, 'Ergebnis'),
        el('label', { class: 'haken' }, ja, ' Die E-Mail ist angekommen bzw. wurde gesendet'),
        el('label', { class: 'haken' }, nein, ' Die E-Mail ist nicht angekommen – ich sende sie bei Bedarf erneut'),
      ),
      feld('Notiz (z. B. „Kopie im Postfach vorhanden“)', notiz),
      fehler,
    ],
    [knopf('Klärung speichern', speichern, { klasse: 'knopf knopf--primaer' }), knopf('Abbrechen', () => d.schliessen())],
  );
}

// ------------------------------------------------------------ dispatch list

/** The dispatches of a case, newest first; clarifying only with `neuLaden`. */
export function verlaufListe(vorgangId, liste, neuLaden) {
  if (!liste?.length) return el('p', { class: 'leise' }, 'Noch nicht per E-Mail versendet.');
  return el(
    'ul',
    { class: 'versand-liste' },
    liste.map((v) => {
      const n = (v.anlagen ?? []).length;
      const chipEl = v.klaerung
        ? v.status === 'angenommen'
          ? chip('ok', 'Als angekommen bestätigt')
          : chip('fehler', 'Als nicht angekommen eingestuft')
        : versandChip(v.status);
      return el(
        'li',
        { class: 'versand-eintrag' },
        chipEl,
        el('strong', {}, `${zeitpunkt(v.gestartet)} · ${(v.an ?? []).join(', ')}`),
        el('small', { class: 'leise' }, `${v.betreff ?? ''} · ${n} ${n === 1 ? 'Anlage' : 'Anlagen'}${v.serverAntwort ? ` · ${v.serverAntwort}` : ''}`),
        v.fehler && v.status !== 'angenommen' ? el('p', { class: 'fehlertext' }, mitDetails(v.fehler)) : null,
        v.klaerung ? el('p', { class: 'leise' }, v.klaerung) : null,
        el(
          'div',
          { class: 'knopfzeile' },
          v.status === 'unklar' && neuLaden ? knopf('Klären …', () => klaerenDialog(vorgangId, v, neuLaden), { klasse: 'knopf knopf--klein' }) : null,
          knopf('Details', () => ergebnisDialog(vorgangId, v, neuLaden), { klasse: 'knopf knopf--klein' }),
          v.status === 'nicht_gesendet' ? null : knopf('Nachricht öffnen', () => nachrichtOeffnen(vorgangId, v), { klasse: 'knopf knopf--klein' }),
        ),
      );
    }),
  );
}

// ------------------------------------------------------------ send dialog

// Hints shown for the ticked attachments: a hint about one file ("ungueltig:"
// or "ungeprueft:" with its file id) only while that file is ticked.
export function sichtbareHinweise(hinweise, angehakteDateiIds) {
  const gesehen = new Set();
  return hinweise.filter((h) => {
    if (gesehen.has(h.code)) return false;
    gesehen.add(h.code);
    const m = /^(ungueltig|ungeprueft):(\d+)$/.exec(String(h.code));
    return !m || angehakteDateiIds.has(Number(m[2]));
  });
}

/** Opens the send dialog of a case; `neuLaden` after a recorded dispatch. */
export async function versandDialog(vorgangId, neuLaden) {
  let e;
  try {
    e = await rufe('VersandVorbereiten', vorgangId);
  } catch (f) {
    warnen(f);
    return;
  }
  let d;
  if (!e.eingerichtet || !e.moeglich) {
    const inhalt = !e.eingerichtet
      ? banner(
          'warn',
          'Der E-Mail-Versand ist noch nicht eingerichtet. ',
          el('a', { href: '#/einstellungen?bereich=email', onclick: () => d.schliessen() }, 'Einstellungen → E-Mail-Versand'),
        )
      : banner('warn', e.grund ?? '');
    d = dialog('Per E-Mail senden', [inhalt], [knopf('Schließen', () => d.schliessen())]);
    return;
  }
  const an = el('input', { type: 'text', value: (e.an ?? []).join(', ') });
  const cc = el('input', { type: 'text' });
  const betreff = el('input', { type: 'text', value: e.betreff ?? '' });
  const text = el('textarea', { rows: 10 });
  text.value = e.text ?? '';
  const anlagen = (e.anlagen ?? []).map((a) => ({ a, ...haken('', true) }));
  const kopie = haken(`Kopie an mich (${e.absender ?? ''}, unsichtbar für den Empfänger)`, e.kopieAnMich);
  let hinweise = [...(e.hinweise ?? [])];
  const bestaetigt = new Set(); // codes ticked; kept across redraws
  const hinweisBereich = el('div', { class: 'versand-hinweise' });
  let boxen = [];
  const zeichneHinweise = () => {
    const ids = new Set(anlagen.filter((x) => x.box.checked).map((x) => Number(x.a.dateiId)));
    boxen = [];
    hinweisBereich.replaceChildren(
      ...sichtbareHinweise(hinweise, ids).map((h) => {
        if (!h.bestaetigen) {
          const art = h.stufe === 'fehler' ? 'fehler' : h.stufe === 'warnung' ? 'warn' : 'info';
          return banner(art, h.text);
        }
        const box = el('input', { type: 'checkbox', 'data-code': h.code });
        box.checked = bestaetigt.has(h.code);
        box.addEventListener('change', () => (box.checked ? bestaetigt.add(h.code) : bestaetigt.delete(h.code)));
        boxen.push(box);
        const label = h.stufe === 'fehler' ? ' Ich habe das gelesen und möchte trotzdem senden.' : ' Trotzdem senden.';
        return banner('warn', el('div', {}, h.text), el('label', { class: 'haken' }, box, label));
      }),
    );
  };
  for (const x of anlagen) {
    x.box.addEventListener('change', zeichneHinweise);
    x.zeile = el(
      'label',
      { class: 'haken versand-anlage' },
      x.box,
      ' ',
      el('strong', { class: 'dateiname' }, x.a.dateiname ?? ''),
      el('div', { class: 'leise' }, `${ART_TEXTE[x.a.art] ?? x.a.art ?? ''} · ${dateigroesse(x.a.groesse)} · `, pruefChip(x.a.pruefstatus ? { status: x.a.pruefstatus, weg: x.a.pruefweg } : null)),
    );
  }
  zeichneHinweise();
  const nr = Number(e.ausfertigung ?? 0);
  const anlagenTitel = nr === 0 ? 'Anlagen – Original' : `Anlagen – als ${e.ausfertigungText ?? ''} (Dateiname mit „_Duplikat_${nr}“)`;
  const statusZeile = el('p', { class: 'leise', role: 'status' });
  const fehler = el('p', { class: 'fehlertext', role: 'alert', hidden: true });
  const senden = el('button', { type: 'button', class: 'knopf knopf--primaer' }, symbol('ok'), 'Jetzt senden');
  senden.addEventListener('click', async () => {
    fehler.hidden = true;
    if (boxen.some((b) => !b.checked)) {
      fehler.textContent = 'Bitte die markierten Hinweise bestätigen oder die betroffene Anlage abwählen.';
      fehler.hidden = false;
      return;
    }
    const auftrag = {
      an: [an.value],
      cc: cc.value.trim() ? [cc.value] : [],
      betreff: betreff.value,
      text: text.value,
      ausgabeIds: anlagen.filter((x) => x.box.checked).map((x) => x.a.ausgabeId),
      kopieAnMich: kopie.box.checked,
      bestaetigt: boxen.filter((b) => b.checked).map((b) => b.dataset.code),
    };
    senden.disabled = true;
    statusZeile.textContent = 'Wird gesendet …';
    try {
      const r = await rufe('VersandSenden', vorgangId, auftrag);
      if (r?.bestaetigen) {
        hinweise = [...hinweise, ...r.bestaetigen];
        zeichneHinweise();
        statusZeile.textContent = '';
        fehler.textContent = 'Bitte die neuen Hinweise bestätigen.';
        fehler.hidden = false;
        senden.disabled = false;
        return;
      }
      d.schliessen();
      neuLaden?.();
      if (r?.versand) ergebnisDialog(vorgangId, r.versand, neuLaden);
    } catch (f) {
      statusZeile.textContent = '';
      fehler.replaceChildren(...mitDetails(String(f?.message ?? f)));
      fehler.hidden = false;
      senden.disabled = false;
    }
  });
  const bisher = e.bisher ?? [];
  d = dialog(
    'Per E-Mail senden',
    [
      feld('An', an, 'Mehrere Adressen mit Komma trennen.'),
      feld('Kopie (Cc, optional)', cc),
      feld('Betreff', betreff),
      feld('Nachricht', text),
      el('fieldset', { class: 'versand-anlagen' }, el('legend', {}, anlagenTitel), anlagen.map((x) => x.zeile)),
      kopie.zeile,
      hinweisBereich,
      bisher.length ? el('details', {}, el('summary', {}, `Bisherige Versände (${bisher.length})`), verlaufListe(vorgangId, bisher, null)) : null,
      el('p', { class: 'leise' }, 'Die gesendete Nachricht wird unverändert archiviert und protokolliert. „Angenommen“ bestätigt nur die Übernahme durch Ihren Mailserver, nicht die Zustellung.'),
      statusZeile,
      fehler,
    ],
    [senden, knopf('Abbrechen', () => d.schliessen())],
  );
  if (!an.value.trim()) an.focus();
}

// ------------------------------------------------------------ settings card

const VERSCHLUESSELUNG = [
  ['starttls', 'STARTTLS (üblich, Port 587)'],
  ['ssl', 'SSL/TLS (Port 465)'],
  ['none', 'Keine – nur internes Netz'],
];

/** The port after a change of encryption: only the usual pairs switch. */
export function portNachWechsel(verschluesselung, port) {
  const p = Number(port);
  if (verschluesselung === 'ssl' && p === 587) return 465;
  if (verschluesselung === 'starttls' && p === 465) return 587;
  return p;
}

/** The settings card "E-Mail-Versand (SMTP)"; it loads its content itself. */
export function versandKarte() {
  const inhalt = el('div', {}, el('p', { class: 'leise' }, 'Wird geladen …'));
  const karte = el(
    'section',
    { class: 'karte', 'aria-labelledby': 'karte-versand' },
    el('h2', { id: 'karte-versand' }, 'E-Mail-Versand (SMTP) ', hilfeKnopf('versand', 'E-Mail-Versand')),
    el('p', {}, 'Zelto versendet erzeugte E-Rechnungen direkt über Ihren Mailserver. Die Zugangsdaten erhalten Sie von Ihrem E-Mail-Anbieter.'),
    banner(
      'info',
      el('strong', {}, 'Hinweise: '),
      'Gmail und viele Anbieter verlangen ein App-Passwort (bei aktivierter Zwei-Faktor-Anmeldung). ',
      'Microsoft 365 schaltet die Anmeldung mit Passwort für SMTP ab Ende 2026 standardmäßig ab – dort wird der Versand aus Zelto dann nicht mehr funktionieren; nutzen Sie ggf. einen anderen SMTP-Zugang.',
    ),
    inhalt,
  );
  const laden = async () => {
    try {
      const s = await rufe('VersandEinstellungLaden');
      inhalt.replaceChildren(el('form', { class: 'formular', novalidate: true, onsubmit: (e) => e.preventDefault() }, kartenInhalt(s, laden)));
    } catch (e) {
      inhalt.replaceChildren(el('p', { class: 'fehlertext' }, mitDetails(String(e?.message ?? e))));
    }
  };
  laden();
  return karte;
}

/**
 * How long the page waits for a connection test (seconds): the connection,
 * the server's greeting and the encryption each within the time limit, and a
 * little for the answer's way back.
 */
export function testFrist(zeitlimit) {
  const z = Number.isFinite(zeitlimit) && zeitlimit > 0 ? zeitlimit : 8;
  return 3 * z + 2;
}

/** The sentence when a test got no answer within `frist` seconds, with the likely cause. */
export function keineAntwortText(port, verschluesselung, frist) {
  const satz = `Der Mailserver hat innerhalb von ${frist} Sekunden nicht geantwortet.`;
  if ((verschluesselung === 'starttls' && port === 465) || (verschluesselung === 'ssl' && (port === 587 || port === 25))) {
    return `${satz} Die Verschlüsselung passt nicht zum Port (üblich: Port 465 mit „SSL/TLS“, Port 587 mit „STARTTLS“). Bitte Port und Verschlüsselung prüfen.`;
  }
  return `${satz} Bitte Servername, Port und Verschlüsselung prüfen (an Port 465 meist „SSL/TLS“, an Port 587 „STARTTLS“); vielleicht sperrt auch eine Firewall den Port.`;
}

// The inputs of the mail account form, filled from the stored settings `s`.
function kontoFelder(s) {
  const k = s.konto ?? {};
  const text = (wert, weitere = {}) => el('input', { type: 'text', value: wert ?? '', ...weitere });
  const zahl = (wert, min, max) => el('input', { type: 'number', min, max, value: String(wert ?? '') });
  const f = {
    server: text(k.server, { placeholder: 'z. B. smtp.ihr-anbieter.de' }),
    port: zahl(k.port, 1, 65535),
    art: el('select', {}, VERSCHLUESSELUNG.map(([w, t]) => el('option', { value: w }, t))),
    zeitlimit: zahl(k.zeitlimit, 5, 120),
    anmeldung: haken('Der Server verlangt eine Anmeldung (Regelfall)', k.anmeldung),
    benutzer: text(k.benutzer, { placeholder: 'meist die E-Mail-Adresse' }),
    passwort: el('input', { type: 'password', autocomplete: 'new-password' }),
    absender: text(k.absender, { placeholder: 'z. B. rechnung@ihre-firma.de' }),
    absenderName: text(k.absenderName, { placeholder: 'z. B. Ihre Firma GmbH – Buchhaltung' }),
    antwortAn: text(k.antwortAn, { placeholder: 'optional' }),
    kopie: haken('Standardmäßig eine Kopie an mich senden (SMTP legt nichts unter „Gesendet“ ab)', k.kopieAnMich),
    zertifikat: haken('Zertifikat des Servers NICHT prüfen (nur für interne Server mit eigenem Zertifikat)', k.zertifikatIgnorieren),
    betreff: text(k.betreff),
    vorlage: el('textarea', { rows: 10 }),
    fehler: el('p', { class: 'fehlertext', role: 'alert', hidden: true }),
    ergebnis: el('p', { class: 'leise', role: 'status' }),
    testAn: text('', { placeholder: k.absender || 'Adresse für die Testnachricht' }),
  };
  f.art.value = k.verschluesselung ?? 'starttls';
  f.art.addEventListener('change', () => {
    f.port.value = String(portNachWechsel(f.art.value, f.port.value));
  });
  passwortPlatzhalter(f, s.passwortHinterlegt);
  f.vorlage.value = k.text ?? '';
  return f;
}

function passwortPlatzhalter(f, hinterlegt) {
  f.passwort.placeholder = hinterlegt ? 'gespeichert – leer lassen, um es zu behalten' : 'Passwort bzw. App-Passwort';
}

function fehlerSetzen(f, t) {
  f.fehler.replaceChildren(...mitDetails(t ?? ''));
  f.fehler.hidden = !t;
}

// A refused field is marked where it is, with its sentence beneath it, and
// the first one is brought into view and focused: the message beside the
// button alone would leave the reader searching.
function feldFehlerZeigen(f, felder = {}) {
  const eingaben = {
    server: f.server,
    port: f.port,
    verschluesselung: f.art,
    benutzer: f.benutzer,
    absender: f.absender,
    absenderName: f.absenderName,
    antwortAn: f.antwortAn,
    zeitlimit: f.zeitlimit,
    betreff: f.betreff,
    text: f.vorlage,
  };
  let erstes = null;
  for (const [schluessel, eingabe] of Object.entries(eingaben)) {
    eingabe.removeAttribute('aria-invalid');
    if (eingabe.nextElementSibling?.classList.contains('feldfehler')) eingabe.nextElementSibling.remove();
    const satz = felder[schluessel];
    if (!satz) continue;
    eingabe.setAttribute('aria-invalid', 'true');
    eingabe.after(el('p', { class: 'feldfehler' }, satz));
    erstes ??= eingabe;
  }
  if (erstes) {
    erstes.scrollIntoView?.({ block: 'center' });
    erstes.focus({ preventScroll: true });
  }
}

// Saves what is on screen; true when it was stored.
async function kontoSichern(f) {
  fehlerSetzen(f, '');
  const konto = {
    server: f.server.value,
    port: Number(f.port.value),
    verschluesselung: f.art.value,
    anmeldung: f.anmeldung.box.checked,
    benutzer: f.benutzer.value,
    absender: f.absender.value,
    absenderName: f.absenderName.value,
    antwortAn: f.antwortAn.value,
    kopieAnMich: f.kopie.box.checked,
    zertifikatIgnorieren: f.zertifikat.box.checked,
    zeitlimit: Number(f.zeitlimit.value),
    betreff: f.betreff.value,
    text: f.vorlage.value,
  };
  try {
    const r = await rufe('VersandEinstellungSpeichern', konto, f.passwort.value);
    const felder = Object.values(r?.felder ?? {});
    feldFehlerZeigen(f, r?.felder);
    if (felder.length) {
      fehlerSetzen(f, felder.join(' '));
      return false;
    }
    if (f.passwort.value) {
      f.passwort.value = '';
      passwortPlatzhalter(f, true);
    }
    return true;
  } catch (e) {
    fehlerSetzen(f, String(e?.message ?? e));
    return false;
  }
}

// A test that saves first, so that it uses what is on screen. While it runs
// the user can stop waiting; a server that never answers (TLS expected from
// the start where STARTTLS was chosen, or the other way round) ends the wait
// after the connection's time limit with its likely cause.
const nachSpeichern = (f, titel, testLauf) => async () => {
  f.ergebnis.textContent = `${titel} …`;
  if (!(await kontoSichern(f))) {
    f.ergebnis.textContent = '';
    return;
  }
  const frist = testFrist(Number(f.zeitlimit.value));
  let zeitgeber = null;
  let abbrechen = null;
  const ende = new Promise((_, nein) => {
    zeitgeber = setTimeout(() => nein(new Error(keineAntwortText(Number(f.port.value), f.art.value, frist))), frist * 1000);
    abbrechen = knopf('Abbrechen', () => nein(new Error('Test abgebrochen. Das Ergebnis des laufenden Versuchs wird nicht mehr angezeigt.')), { klasse: 'knopf knopf--klein' });
  });
  f.ergebnis.replaceChildren(`${titel} … `, abbrechen);
  try {
    f.ergebnis.textContent = await Promise.race([testLauf(), ende]);
  } catch (e) {
    f.ergebnis.textContent = '';
    fehlerSetzen(f, String(e?.message ?? e));
  } finally {
    clearTimeout(zeitgeber);
  }
};

// The buttons under the form: save, test the connection, remove the password.
function kontoKnoepfe(f, s, laden) {
  return el(
    'div',
    { class: 'knopfzeile' },
    knopf(
      'Speichern',
      async () => {
        if (await kontoSichern(f)) {
          meldung('E-Mail-Versand gespeichert.', 'ok');
          laden();
        }
      },
      { klasse: 'knopf knopf--primaer' },
    ),
    knopf('Verbindung testen', nachSpeichern(f, 'Verbindung testen', () => rufe('VersandVerbindungTesten'))),
    s.passwortHinterlegt
      ? knopf('Passwort entfernen', async () => {
          try {
            await rufe('VersandPasswortEntfernen');
            meldung('Passwort entfernt.', 'ok');
            laden();
          } catch (e) {
            warnen(e);
          }
        })
      : null,
  );
}

function kartenInhalt(s, laden) {
  const f = kontoFelder(s);
  const platzhalter = (s.platzhalter ?? []).map((p) => `{${p}}`).join(' ');
  const gruppe = (titel, ...kinder) => el('fieldset', {}, el('legend', {}, titel), kinder);
  const raster = (...felder) => el('div', { class: 'feldraster' }, felder);
  return [
    s.simuliert ? banner('warn', el('strong', {}, 'Übungsumgebung: '), 'Der Versand wird simuliert – Zelto spricht keinen Mailserver an, es wird nichts gesendet.') : null,
    el(
      'div',
      { class: 'chipzeile' },
      s.eingerichtet ? chip('ok', 'Eingerichtet') : chip('leer', 'Noch nicht eingerichtet'),
      s.passwortHinterlegt ? chip('ok', 'Passwort hinterlegt') : chip('leer', 'Kein Passwort hinterlegt'),
    ),
    gruppe(
      'Mailserver (SMTP)',
      raster(feld('Server', f.server), feld('Port', f.port), feld('Verschlüsselung', f.art), feld('Zeitlimit Verbindung (Sekunden)', f.zeitlimit)),
    ),
    gruppe(
      'Anmeldung',
      f.anmeldung.zeile,
      raster(
        feld('Benutzername', f.benutzer),
        feld('Passwort', f.passwort, `Wird in der ${s.speicherort ?? ''} gespeichert – nicht in der Datenbank, nicht in Sicherungen.`),
      ),
    ),
    gruppe('Absender', raster(feld('Absenderadresse', f.absender), feld('Absendername', f.absenderName), feld('Antworten an', f.antwortAn)), f.kopie.zeile),
    el('details', {}, el('summary', {}, 'Erweitert'), f.zertifikat.zeile),
    gruppe(
      'E-Mail-Vorlage',
      feld('Betreff', f.betreff),
      feld('Text', f.vorlage, `Platzhalter: ${platzhalter}. Zeilen, deren Platzhalter leer bleibt, entfallen beim Versand.`),
      knopf(
        'Standardvorlage wiederherstellen',
        () => {
          f.betreff.value = '';
          f.vorlage.value = '';
          meldung('Standardvorlage wird beim Speichern wiederhergestellt.', 'info');
        },
        { klasse: 'knopf knopf--klein' },
      ),
    ),
    f.fehler,
    kontoKnoepfe(f, s, laden),
    el('div', { class: 'knopfzeile versand-test' }, feld('Testnachricht an', f.testAn), knopf('Testnachricht senden', nachSpeichern(f, 'Testnachricht senden', () => rufe('VersandTestnachricht', f.testAn.value)))),
    f.ergebnis,
  ];
}

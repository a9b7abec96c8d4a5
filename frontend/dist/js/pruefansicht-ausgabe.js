// The case page's release and output: the release card with its preflight,
// generating the e-invoice, lifting a release, the output card with its
// files, sending and the way to the next case.
import { ereignis, rufe } from './api.js';
import { OHNE_DIALOG_AUSGABE, dialogKnopf, ohneDateidialoge } from './dateidialoge.js';
import { banner, eingabeDialog, el, ersetzen, frageDialog, mitDetails, status } from './dom.js';
import { ausfertigungBereich } from './ausfertigung.js';
import { verlaufListe, versandDialog } from './versand.js';
import { seitenbilder, SEITENBILD_DPI } from './lesen.js';
import {
  AUSGABEARTEN,
  DARSTELLUNGEN,
  ZUGFERD_PROFILE,
  anzahl,
  dateigroesse,
  freigabeStand,
  zeitpunkt,
} from './logik.js';
import { inSicht } from './fokus.js';
import { meldung } from './meldung.js';
import { bestaetigteBehalten, gesperrt, vorDerFreigabe, zugeordnet } from './pruefansicht-kern.js';
import { siegel } from './siegel.js';
import {
  gilt,
  fehlerText,
  warnen,
  knopf,
  entwurfUebernehmen,
  vorgangNeu,
  zeichnen,
} from './pruefansicht.js';
import { titelVon } from './pruefansicht-felder.js';
import { ergaenzen } from './pruefansicht-partner.js';
import { befundZeile, pruefdateienHolen, pruefNaht, zumFeld } from './pruefansicht-pruefung.js';
import { originalDok, betrachterAufbauen } from './pruefansicht-dokument.js';
import { ausgabeOeffnen } from './browsermodus.js';

// ------------------------------------------------------------ release

function fpVeraltet(z) {
  // A failed check is tried again only for a newer draft, not on every redraw.
  if (z.fpFehlerVersion === z.version) return false;
  if (!z.fp) return true;
  return z.fpVersion !== z.version || (z.fpArt && z.fpArt !== z.fp.ausgabeart) || (z.fpProfil && z.fpProfil !== z.fp.zugferdProfil);
}

// Background loads: each runs at most once at a time.
export function hintergrundLaden(z) {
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
        zumNaechstenSchritt(z);
      },
      (e) => {
        z.planLaeuft = false;
        if (!gilt(z)) return;
        z.planFehler = fehlerText(e);
        z.naechsterSchritt = false;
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

export function freigabeKarte(z) {
  const v = z.vorgang;
  if (!zugeordnet(v)) {
    return el('section', { class: 'karte', id: 'pruef-freigabe' }, el('h2', {}, 'Freigabe und Ausgabe'), el('p', {}, 'Zuerst Rechnungsrichtung und Geschäftspartner zuordnen.'));
  }
  const fp = z.fp;
  if (!fp) return el('section', { class: 'karte', id: 'pruef-freigabe' }, el('h2', {}, 'Freigabe und Ausgabe'), el('p', { class: 'leise' }, 'Freigabe wird geprüft …'));
  const stand = freigabeStand(fp, z.bestaetigt);
  // Entries that did not parse are errors the service cannot know of.
  const eingaben = (z.befunde ?? []).filter((b) => b.code === 'eingabe-ungueltig');
  const fehlerZahl = stand.fehler.length + eingaben.length;
  const kritisch = z.offen.filter((p) => p.grund === 'bestaetigen').length;
  const erledigen = vorDerFreigabe({ eingaben, fehlt: stand.fehlt, fehler: stand.fehler, offen: z.offen, felder: z.felder, daten: z.daten });
  const kopfText = fehlerZahl
    ? `${fehlerZahl} Fehler`
    : stand.offen.length || stand.fehlt.length || z.offen.length
      ? 'Angaben offen'
      : stand.unbestaetigt.length
        ? 'Warnungen bestätigen'
        : 'Bereit zur Freigabe';
  // The check must be the one of the draft on screen: a release holds what the page shows.
  const kann = stand.kann && !eingaben.length && z.offen.length === 0 && !z.arbeit && !z.fpLaeuft && z.kette.offen === 0 && z.fpVersion === z.version;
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
    el('h2', {}, 'Freigabe und Ausgabe ', status(kopfText === 'Bereit zur Freigabe' ? 'ok' : fehlerZahl ? 'fehler' : 'warn', kopfText)),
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
    erledigen.length
      ? [el('h3', {}, 'Vor der Freigabe zu erledigen'), el('ul', { class: 'pruef-erledigen' }, erledigen.map(erledigenZeile))]
      : null,
    kritisch ? el('p', {}, `${kritisch}${kritisch === 1 ? ' kritische Angabe' : ' kritische Angaben'} noch zu bestätigen`) : null,
    stand.warnungen.length
      ? el(
          'ul',
          {},
          // The warning comes first, as what it is; the box after it is the
          // user's "Geprüft", never a heading over a mismatch.
          stand.warnungen.map((w) => {
            const textId = `pruef-warnung-${String(w.code).replace(/[^A-Za-z0-9_-]/g, '_')}`;
            return el(
              'li',
              { class: 'pruef-warnung' },
              status('warn', 'Warnung'),
              ' ',
              el('span', { id: textId }, w.text),
              ' ',
              el(
                'label',
                { class: 'auswahl' },
                el('input', {
                  type: 'checkbox',
                  checked: z.bestaetigt.has(w.code),
                  'aria-describedby': textId,
                  onchange: (e) => {
                    if (e.target.checked) z.bestaetigt.add(w.code);
                    else z.bestaetigt.delete(w.code);
                    zeichnen(z);
                  },
                }),
                ' Geprüft',
              ),
            );
          }),
        )
      : null,
    (fp.hinweise ?? []).length
      ? el('details', {}, el('summary', {}, `Für die E-Rechnung rechnerisch ergänzt (${fp.hinweise.length})`), el('ul', {}, fp.hinweise.map((h) => el('li', {}, h))))
      : null,
    el('div', { class: 'knopfzeile' }, knopf('Freigeben', () => freigeben(z), { klasse: 'knopf--primaer', deaktiviert: !kann })),
  );
}

// One entry of "Vor der Freigabe zu erledigen" (see `vorDerFreigabe`): a
// finding with the note of the field it names, a missing text, or a value in
// doubt with its note.
function erledigenZeile(e) {
  if (e.art === 'fehlt') return el('li', {}, e.text);
  if (e.art === 'unsicher') {
    return el(
      'li',
      { 'data-schluessel': e.schluessel },
      status('warn', 'Unsicher'),
      ' ',
      el('strong', {}, titelVon(e.schluessel)),
      e.hinweis ? `: ${e.hinweis}` : '',
      ' ',
      knopf('Zum Feld', () => zumFeld(e.schluessel), { klasse: 'knopf--link' }),
    );
  }
  const zeile = befundZeile(e.befund);
  if (e.hinweis) zeile.append(el('div', { class: 'leise' }, e.hinweis));
  return zeile;
}

async function freigeben(z) {
  const art = z.fpArt;
  const ja = await frageDialog(
    `Rechnung ${z.daten.nummer} freigeben (${AUSGABEARTEN[art] ?? art})?\n\nDie Daten und die Partnerangaben werden mit einer Prüfsumme festgeschrieben.`,
  );
  if (!ja || !gilt(z)) return;
  await z.kette.warten();
  if (!gilt(z) || z.konflikt) return;
  // What the screen shows must be what is stored: an entry refused or not
  // saved keeps the release back, whatever the check said before.
  if (Object.keys(z.roh).length || z.speicherFehler || z.kette.offen > 0) {
    meldung('Nicht freigegeben: Nicht alle Angaben sind gespeichert – bitte die markierten Felder prüfen.', 'warn');
    zeichnen(z);
    return;
  }
  z.arbeit = 'Wird freigegeben …';
  zeichnen(z);
  let freigegeben = false;
  try {
    const f = await rufe('Freigeben', z.id, z.version, art, z.fpProfil, [...z.bestaetigt]);
    if (!gilt(z)) return;
    meldung(`Freigegeben (Stand ${f?.nr ?? ''}).`, 'ok');
    await vorgangNeu(z);
    z.plan = null;
    z.planFehler = '';
    freigegeben = true;
  } catch (e) {
    warnen(e);
    z.fpVersion = -1;
  } finally {
    z.arbeit = '';
  }
  if (!gilt(z)) return;
  zeichnen(z);
  if (freigegeben) {
    z.naechsterSchritt = true;
    zumNaechstenSchritt(z);
  }
}

// After the release the keyboard goes on to the output card's main button
// ("E-Rechnung erzeugen") once the card has it (its plan loads after the
// release), wherever the closing question, the redraw or the window left
// the focus meanwhile (the page, the heading, the document) — unless the
// user has gone into a dialog or a field since.
function zumNaechstenSchritt(z) {
  if (!z.naechsterSchritt) return;
  const a = document.activeElement;
  if (document.querySelector('dialog[open]') || (a && a.isConnected && /^(INPUT|TEXTAREA|SELECT)$/.test(a.tagName))) {
    z.naechsterSchritt = false;
    return;
  }
  const ziel = z.rechts?.querySelector('#pruef-ausgabe .knopf--primaer:not([disabled])');
  if (!ziel) return;
  z.naechsterSchritt = false;
  if (ziel === a) return;
  ziel.focus({ preventScroll: true });
  inSicht(ziel);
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

// The status line of each step of "Ausgeben", as the program reports them.
export const AUSGABE_SCHRITTE = {
  erzeugen: 'E-Rechnung wird erzeugt und gegengeprüft …',
  pdfa: 'PDF/A-3 wird eingerichtet …',
  pruefen: 'PDF/A-3 und E-Rechnung werden geprüft …',
  speichern: 'Dateien werden gespeichert …',
};

export async function erzeugen(z) {
  try {
    let bilder = [];
    if (z.plan?.seitenbilder) {
      z.arbeit = 'Seitenbilder werden aufbereitet …';
      zeichnen(z);
      bilder = z.vorschau ?? (await bilderHolen(z));
      if (!gilt(z)) return;
      z.vorschau = bilder;
    }
    z.arbeit = AUSGABE_SCHRITTE.erzeugen;
    zeichnen(z);
    // The program names each step while the call runs: only the status line
    // changes, the card is not drawn again.
    const abmelden = ereignis('zelto:ausgabe-fortschritt', (d) => {
      const t = AUSGABE_SCHRITTE[d?.schritt];
      if (d?.vorgangId !== z.id || !t || !z.arbeit || !gilt(z)) return;
      z.arbeit = t;
      const zeile = document.querySelector('#pruef-ausgabe p[role=status]');
      if (zeile) zeile.textContent = t;
    });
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
    } finally {
      abmelden();
    }
    if (!gilt(z)) return;
    z.ergebnis = r;
    z.plan = null;
    z.stand = null;
    await vorgangNeu(z);
    const gespeichert = (r?.gespeichert ?? []).filter((g) => g.pfad);
    if (r?.ordner) meldung(`E-Rechnung erzeugt; ${anzahl(gespeichert.length, 'Datei', 'Dateien')} im Ausgabeordner gespeichert.`, 'ok');
    // Without a save dialog (the browser mode) the way to the file is the output folder.
    else if (ohneDateidialoge()) meldung('E-Rechnung erzeugt und archiviert. Mit einem Ausgabeordner (Einstellungen → Dokumente) legt Zelto die Dateien dort ab; „In Ausgabeordner“ holt das für diese Rechnung nach.', 'ok');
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
  // a cancelled save dialog answers nothing. The output folder answers the
  // file that already holds these bytes instead of a second copy.
  const aufruf = (name, text = 'Gespeichert') => async () => {
    try {
      const pfad = await rufe(name, ...zweiIds);
      if (typeof pfad === 'string' && pfad) meldung(`${text}: ${pfad}`, 'ok');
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
    // Why the output was made from page images, where the original was not kept.
    a.darstellung === 'seitenbild' && a.pruefung?.seitenbildGrund ? el('div', { class: 'leise' }, `Aus Seitenbildern: ${a.pruefung.seitenbildGrund}`) : null,
    g?.pfad ? el('div', { class: 'leise' }, `Gespeichert: ${g.pfad}`) : null,
    g?.fehler ? el('div', { class: 'fehlertext' }, 'Nicht gespeichert: ', mitDetails(g.fehler)) : null,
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
      knopf('Öffnen', () => ausgabeOeffnen(z.id, a.id, a.dateiname).catch(warnen)),
      dialogKnopf(knopf('Speichern unter …', aufruf('AusgabeSpeichernUnter')), OHNE_DIALOG_AUSGABE),
      knopf('In Ausgabeordner', aufruf('AusgabeInOrdnerSpeichern', 'Im Ausgabeordner'), {
        titel: 'Eine Kopie in den Ausgabeordner legen (eine Datei, die schon dort liegt, wird nicht noch einmal kopiert)',
      }),
    ),
  );
}

export function ausgabeKarte(z) {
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

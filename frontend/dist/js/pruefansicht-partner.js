// The case page's card for direction and partner: the suggested assignment,
// the search and choice of a partner, taking the assignment over, the
// completion from master data and the e-mail recipient of an outgoing invoice.
import { rufe } from './api.js';
import {
  banner,
  el,
  frageDialog,
  status,
} from './dom.js';
import { RICHTUNGEN, gueteAnzeige, kundenPflicht } from './logik.js';
import { meldung } from './meldung.js';
import {
  empfaengerSetzen,
  gesperrt,
  kundenLuecken,
  xrechnungRegel,
  zugeordnet,
} from './pruefansicht-kern.js';
import { partnerFormular } from './seite-partner.js';
import {
  gilt,
  fehlerText,
  warnen,
  knopf,
  entwurfUebernehmen,
  vorschlagLaden,
  vorgangNeu,
  aendern,
  zeichnen,
  richtung,
} from './pruefansicht.js';
import { feld } from './pruefansicht-felder.js';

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

// Makes the proposal of direction and partner again and draws the card (a
// proposal that cannot be made is warned of).
async function neuVorschlagen(z) {
  try {
    await vorschlagLaden(z);
  } catch (e) {
    warnen(e);
  }
  zeichnen(z);
}

// The card once a direction and partner are assigned: what was assigned, for
// an outgoing invoice the recipient and what the customer's data still
// lacks, and the way to change it while the case is open.
function zugeordnetKarte(z) {
  const v = z.vorgang;
  const los = gesperrt(v);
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
            await neuVorschlagen(z);
          }),
        ),
  );
}

// One choice of the invoice's direction `wert` (the chosen one is `r`): the
// proposal is made again for it.
function richtungKnopf(z, r, wert, titel, text) {
  return el(
    'label',
    { class: 'auswahl' },
    el('input', {
      type: 'radio',
      name: 'pruef-richtung',
      value: wert,
      checked: r === wert,
      onchange: async () => {
        z.vorgabeRichtung = wert;
        await neuVorschlagen(z);
      },
    }),
    el('strong', {}, titel),
    ' ',
    el('span', { class: 'leise' }, text),
  );
}

// The radio button of one partner to choose: choosing it makes `wahl` the
// chosen partner.
function partnerKnopf(z, gewaehlt, wahl) {
  return el('input', {
    type: 'radio',
    name: 'pruef-partner',
    checked: gewaehlt,
    onchange: () => {
      z.gewaehlterPartner = wahl;
      zeichnen(z);
    },
  });
}

// One partner to choose, candidate `k` of proposal `vs` (a partner found by
// the search comes as one): name, number, why it fits, and whether it gets
// the role `rolle` on taking the assignment over.
function kandidatZeile(z, vs, rolle, k) {
  const p = k.partner ?? {};
  const nr = vs.rolle === 'kreditor' ? p.kreditorNr : p.debitorNr;
  return el(
    'label',
    { class: 'auswahl' },
    partnerKnopf(z, z.gewaehlterPartner?.kandidat?.partner?.id === k.partner?.id, { kandidat: k }),
    el('strong', {}, p.name ?? ''),
    nr ? ` ${nr}` : '',
    (k.merkmale ?? []).length ? ` · ${(k.merkmale ?? []).join(' · ')}` : '',
    ` · ${k.stufe === 'stark' ? 'Passt gut' : 'Möglich'}`,
    k.rolleDa === false ? ` · hat die Rolle ${rolle} noch nicht – wird bei Übernahme ergänzt` : '',
  );
}

// The choice of a new partner made from the document's party `neu`.
function neuanlageZeile(z, neu) {
  return el(
    'label',
    { class: 'auswahl' },
    partnerKnopf(z, z.gewaehlterPartner === 'neu', 'neu'),
    `Neu anlegen: ${neu.name || '(ohne Namen)'}`,
    ' ',
    el('span', { class: 'leise' }, neu.plz || neu.ort ? `${neu.plz ?? ''} ${neu.ort ?? ''}`.trim() : 'Angaben im nächsten Schritt prüfen'),
  );
}

// The search for another partner: Enter asks the register, the first six
// found join the choice.
function partnerSuchfeld(z) {
  return el('input', {
    type: 'search',
    id: 'pruef-partnersuche',
    class: 'eingabe',
    placeholder: 'Anderen Partner suchen …',
    'aria-label': 'Anderen Partner suchen',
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
}

// The choice of the partner for the document's party `parteiRolle` in
// proposal `vs`: its candidates, the partners found by the search that are
// not among them, a new partner, and the search.
function partnerWahl(z, vs, rolle, parteiRolle) {
  const kandidaten = vs.kandidaten ?? [];
  const ids = new Set(kandidaten.map((k) => k.partner?.id));
  const treffer = z.partnerSuche.filter((p) => !ids.has(p.id));
  return el(
    'fieldset',
    { class: 'formular' },
    el('legend', {}, `${rolle} (${parteiRolle === 'kaeufer' ? 'Käufer' : 'Verkäufer'} auf dem Beleg)`),
    kandidaten.map((k) => kandidatZeile(z, vs, rolle, k)),
    treffer.map((p) =>
      kandidatZeile(z, vs, rolle, { partner: p, stufe: 'moeglich', merkmale: ['von Ihnen gewählt'], rolleDa: vs.rolle === 'kreditor' ? p.istKreditor : p.istDebitor }),
    ),
    neuanlageZeile(z, vs.neuanlage ?? {}),
    partnerSuchfeld(z),
    el('p', { class: 'leise' }, 'Enter startet die Suche. Ein ähnlicher Name allein genügt nie für eine automatische Zuordnung.'),
  );
}

export function zuordnungKarte(z) {
  if (zugeordnet(z.vorgang) && !z.zuordnungAendern) return zugeordnetKarte(z);
  const vs = z.vorschlag ?? {};
  const r = z.vorgabeRichtung || richtung(z);
  const guete = r === 'offen' ? 'Offen' : `Richtung ${String(vs.richtungGuete ? gueteAnzeige({ guete: vs.richtungGuete }).text : '').toLowerCase()}`.trim();
  const rolle = vs.rolle === 'kreditor' ? 'Kreditor' : 'Debitor';
  const neu = vs.neuanlage ?? {};
  const parteiRolle = vs.parteiRolle;
  return el(
    'section',
    { class: 'karte', id: 'pruef-zuordnung' },
    el('h2', {}, 'Richtung & Partner ', status(r === 'offen' ? 'fehlt' : 'info', guete)),
    vs.firmaFehlt ? banner('warn', 'Die eigenen Firmendaten fehlen. Bitte unter ', el('a', { href: '#/einstellungen' }, 'Einstellungen → Unternehmen'), ' ergänzen.') : null,
    el(
      'fieldset',
      { class: 'formular' },
      richtungKnopf(z, r, 'ausgang', 'Ausgangsrechnung', 'Eigene Rechnung an einen Kunden (Debitor) – zur E-Rechnungsausgabe'),
      richtungKnopf(z, r, 'eingang', 'Eingangsrechnung', 'Rechnung eines Lieferanten (Kreditor) – zur internen Verarbeitung'),
    ),
    vs.richtungGrund ? el('p', { class: 'leise' }, vs.richtungGrund) : null,
    (vs.hinweise ?? []).map((h) => banner('info', h)),
    parteiRolle ? partnerWahl(z, vs, rolle, parteiRolle) : null,
    r === 'ausgang' && parteiRolle === 'kaeufer' && z.gewaehlterPartner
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
    // The new partner starts from the parties as the user corrected them:
    // the corrections are saved first, and the proposal is made from them.
    await z.kette.warten();
    if (!gilt(z) || z.konflikt) return;
    try {
      await vorschlagLaden(z, true);
    } catch (e) {
      warnen(e);
      return;
    }
    if (!gilt(z)) return;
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
  await neuVorschlagen(z);
}

export async function ergaenzen(z) {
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

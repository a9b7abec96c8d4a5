// Discarding cases and taking them back: the dialog that asks for the reason,
// the resume action and the banner of a discarded case. Shared by the
// overview, the archive and the case page. Nothing is deleted: the original
// stays in the archive and the reason goes into the audit log.
import { rufe } from './api.js';
import { banner, dialogOeffnen, el, symbol } from './dom.js';
import { zeitpunkt } from './logik.js';
import { meldung } from './meldung.js';

export const GRUND_VORSCHLAEGE = ['Doppelt importiert', 'Falsche Datei'];
export const GRUND_MAX = 300;

/** Whether the case may be discarded: not discarded yet, not released or output. */
export function verwerfbar(v) {
  return Boolean(v) && !v.verworfen && v.status !== 'freigegeben' && v.status !== 'ausgegeben';
}

/**
 * The discard dialog of a case. Resolves true when the case was discarded,
 * false when the dialog was closed in any other way. `danach` runs after a
 * discard and before its message, so that a dialog it closes (the archive's
 * case dialog) does not take the message with it.
 */
export async function verwerfenDialog(v, vorschlag = '', danach = null) {
  let verworfen = false;
  let d;
  const feldId = `verwerfen-grund-${v.id}`;
  const fehlerId = `${feldId}-fehler`;
  const feld = el('textarea', {
    id: feldId,
    class: 'eingabe',
    rows: 2,
    maxlength: GRUND_MAX,
    required: true,
    'aria-describedby': fehlerId,
  });
  feld.value = vorschlag ?? '';
  const fehler = el('p', { id: fehlerId, class: 'feldfehler', role: 'alert' });
  const los = el(
    'button',
    {
      type: 'button',
      class: 'knopf knopf--gefahr',
      onclick: async () => {
        const grund = feld.value.trim();
        if (!grund) {
          fehler.textContent = 'Bitte einen Grund angeben.';
          feld.focus();
          return;
        }
        fehler.textContent = '';
        los.disabled = true;
        try {
          await rufe('VorgangVerwerfen', v.id, grund);
        } catch (e) {
          fehler.textContent = e.message;
          los.disabled = false;
          return;
        }
        verworfen = true;
        d.schliessen(true);
        await danach?.();
        meldung(`Vorgang ${v.id} verworfen. Er steht im Archiv unter „Verworfen“ und lässt sich wieder aufnehmen.`, 'ok');
      },
    },
    'Verwerfen',
  );
  const vorschlaege = [];
  GRUND_VORSCHLAEGE.forEach((text, i) => {
    if (i > 0) vorschlaege.push(' · ');
    vorschlaege.push(
      el(
        'button',
        {
          type: 'button',
          class: 'knopf knopf--link',
          onclick: () => {
            feld.value = text;
            feld.focus();
          },
        },
        text,
      ),
    );
  });
  d = dialogOeffnen({
    titel: `Vorgang ${v.id} verwerfen`,
    inhalt: [
      el(
        'p',
        {},
        'Der Vorgang verschwindet aus der Arbeitsliste. Es wird nichts gelöscht: Das Original bleibt unverändert im Archiv, der Grund wird protokolliert. Sie können ihn jederzeit wieder aufnehmen.',
      ),
      el('label', { class: 'feld', for: feldId }, el('span', { class: 'feld-name' }, 'Grund (wird protokolliert)')),
      feld,
      el('p', { class: 'vorschlaege' }, 'Vorschläge: ', vorschlaege),
      fehler,
    ],
    fuss: [el('button', { type: 'button', class: 'knopf', onclick: () => d.schliessen(false) }, 'Abbrechen'), los],
  });
  feld.focus();
  await d.ergebnis;
  return verworfen;
}

/**
 * Takes a discarded case back into the work list; resolves true on success.
 * `danach` runs before the message, so that a dialog it closes does not take
 * the message with it.
 */
export async function wiederAufnehmen(v, danach) {
  try {
    await rufe('VorgangWiederAufnehmen', v.id);
  } catch (e) {
    meldung(e.message, 'warn');
    return false;
  }
  await danach?.();
  meldung(`Vorgang ${v.id} ist wieder in der Arbeitsliste.`, 'ok');
  return true;
}

/**
 * The note of a discarded case; with `danach`, a button that resumes it and
 * on success calls `danach`.
 */
export function verworfenBanner(v, danach) {
  return banner(
    'info',
    el('strong', {}, `Verworfen am ${zeitpunkt(v?.verworfen)}`),
    v?.verworfenGrund ? ` – ${v.verworfenGrund}` : '',
    '. Das Original bleibt unverändert im Archiv.',
    typeof danach === 'function'
      ? el(
          'button',
          {
            type: 'button',
            class: 'knopf knopf--klein',
            onclick: async (e) => {
              const knopf = e.currentTarget;
              knopf.disabled = true;
              if (!(await wiederAufnehmen(v, danach))) knopf.disabled = false;
            },
          },
          symbol('zurueck'),
          'Wieder aufnehmen',
        )
      : null,
  );
}

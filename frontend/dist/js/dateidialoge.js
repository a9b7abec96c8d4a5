// Whether the page can ask for files. The program window always can; in a
// local browser the loopback bridge has file dialogs only when it was started
// with a dialog script (tests). Without them every control that would open a
// file, folder or save dialog is shown disabled with one line why, and files
// come in through the watched folder.
import { el } from './dom.js';

// Why a control is off, by what it would have done. Only an import has the
// watched folder as its way round.
export const OHNE_DIALOG_GRUND = 'Im Browser-Modus nicht verfügbar – hier öffnet sich kein Dateidialog; bitte im Programmfenster';
export const OHNE_DIALOG_IMPORT = 'Im Browser-Modus nicht verfügbar – PDF-Rechnungen kommen hier über den überwachten Ordner herein';
export const OHNE_DIALOG_SPEICHERN = 'Im Browser-Modus öffnet sich kein Speicherdialog – bitte im Programmfenster speichern';
export const OHNE_DIALOG_AUSGABE = `${OHNE_DIALOG_SPEICHERN}; mit einem Ausgabeordner liegen die Dateien schon dort`;
export const OHNE_DIALOG_ORDNER = 'Im Browser-Modus öffnet sich kein Ordnerdialog – bitte den Pfad ins Feld schreiben';
export const OHNE_DIALOG_PRUEFEN = 'Im Browser-Modus öffnet sich kein Dateidialog – bitte im Programmfenster eine Datei prüfen';

let vorhanden = true;

/** Set once at start from the program's status ("dateidialoge"). */
export function dateidialogeSetzen(ja) {
  vorhanden = ja !== false;
}

/** True in the browser mode without file dialogs. */
export function ohneDateidialoge() {
  return !vorhanden;
}

/**
 * A control that opens a file, folder or save dialog. Where there are no
 * dialogs it is disabled and carries `grund`, the reason for this control, as
 * a line beneath it (and as its description for screen readers); otherwise it
 * is returned unchanged.
 */
export function dialogKnopf(knopf, grund = OHNE_DIALOG_GRUND) {
  if (vorhanden || !knopf) return knopf;
  knopf.disabled = true;
  knopf.setAttribute('aria-disabled', 'true');
  knopf.dataset.ohneDialog = '';
  const id = `ohne-dialog-${Math.random().toString(36).slice(2, 10)}`;
  knopf.setAttribute('aria-describedby', id);
  return el('span', { class: 'ohne-dialog' }, knopf, el('span', { class: 'ohne-dialog-grund', id }, grund));
}

// Discarding cases. Until discarding is part of the program, no case offers
// it; a case discarded elsewhere still shows its banner.
import { el, banner } from './dom.js';
import { zeitpunkt } from './logik.js';

/** Whether the case may be discarded here. */
export function verwerfbar() {
  return false;
}

/** The discard dialog: resolves true when the case was discarded. */
export async function verwerfenDialog() {
  return false;
}

/** The note of a discarded case. */
export function verworfenBanner(v) {
  return banner(
    'info',
    el('strong', {}, `Verworfen am ${zeitpunkt(v?.verworfen)}`),
    v?.verworfenGrund ? ` – ${v.verworfenGrund}` : '',
    '. Das Original bleibt unverändert im Archiv.',
  );
}

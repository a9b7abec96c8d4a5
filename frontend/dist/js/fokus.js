// Keeps the keyboard focus on a control of the window. A control that takes
// the focus away from itself (disabled while its save runs, replaced by a
// redraw, closed with its dialog or overlay) never leaves it on the page:
// the focus goes back to the control once it can take it again, else to the
// control that stands in its place (same id, same key, same text in the same
// card), else to the control that opened the closed dialog, else to the
// nearest control still around it, else to the first control of the page's
// content. Focus the user moved away on purpose (a click beside the
// controls) stays where the user put it. Tab past the last control goes
// round to the first, and Shift+Tab before the first to the last, so the
// focus never leaves the window unseen.

const BEDIENBAR =
  'input:not([type=hidden]), select, textarea, button, a[href], summary, [tabindex]:not([tabindex="-1"])';

/** Whether `e` can take the focus now. */
export function bedienbar(e) {
  if (!e || e.nodeType !== 1 || !e.isConnected || e.disabled) return false;
  if (e.closest('[hidden], fieldset[disabled], [inert]')) return false;
  return e.getClientRects().length > 0;
}

function steuerungen(wurzel) {
  return [...(wurzel?.querySelectorAll(BEDIENBAR) ?? [])].filter((e) => e.tabIndex >= 0 && !e.classList.contains('fokus-rand') && bedienbar(e));
}

// Where a control stands, told without the element itself, so that its
// successor after a redraw is found: id, own key, the card or row and the
// text; the opener of the dialog it is in; the ancestors that may survive.
function beschreiben(e, tiefe = 0) {
  const dialog = e.closest('dialog, [role=dialog]');
  const oeffner = tiefe < 4 && dialog?.zeltoOeffner?.nodeType === 1 ? beschreiben(dialog.zeltoOeffner, tiefe + 1) : null;
  const vorfahren = [];
  for (let p = e.parentElement; p && p !== document.body; p = p.parentElement) vorfahren.push(p);
  return {
    element: e,
    id: e.id || '',
    fokus: e.dataset?.fokus ?? '',
    text: steuerSchluessel(e),
    oeffner,
    vorfahren,
  };
}

// A control's own words: its accessible name, else its labels, else its text.
function eigeneWorte(e) {
  const worte = e.getAttribute('aria-label') || (e.labels?.length ? [...e.labels].map((l) => l.textContent).join(' ') : '') || e.textContent || '';
  return worte.replace(/\s+/g, ' ').trim();
}

// Card or row, kind and words: the same for a control and its successor
// after a redraw. A radio or check box adds its group and value, so that the
// choices of one card never share a key.
function grundSchluessel(e) {
  const karte = e.closest('section, dialog, [role=dialog], form, fieldset');
  const zeile = e.closest('[data-feld]')?.dataset.feld;
  const ort = zeile ?? karte?.id ?? karte?.querySelector('h2')?.textContent ?? '';
  const art = e.type === 'radio' || e.type === 'checkbox' ? `${e.tagName}:${e.type}:${e.name ?? ''}:${e.getAttribute('value') ?? ''}` : e.tagName;
  return `${ort}|${art}|${eigeneWorte(e)}`;
}

/** The controls under `wurzel` with their keys without place, for several look-ups at once. */
export function steuerListe(wurzel = document) {
  return [...(wurzel?.querySelectorAll(BEDIENBAR) ?? [])].map((e) => ({ e, grund: grundSchluessel(e) }));
}

/**
 * A control's key that survives a redraw: card or row, kind and words, and
 * where several controls share those (a "Zum Feld" per finding, an "Entfernen"
 * per row) its place among them.
 */
export function steuerSchluessel(e, wurzel = document, liste = steuerListe(wurzel)) {
  const grund = grundSchluessel(e);
  const gleiche = liste.filter((x) => x.grund === grund).map((x) => x.e);
  return `${grund}#${Math.max(0, gleiche.indexOf(e))}`;
}

/** The control under `wurzel` with the key `schluessel`, or null. */
export function mitSteuerSchluessel(wurzel, schluessel, liste = steuerListe(wurzel)) {
  const i = schluessel.lastIndexOf('#');
  const grund = schluessel.slice(0, i);
  const rang = Number(schluessel.slice(i + 1));
  const gleiche = liste.filter((x) => x.grund === grund).map((x) => x.e);
  return gleiche[rang] ?? gleiche.at(-1) ?? null;
}

/** The control that stands where `b` stood, or null. */
export function nachfolger(b) {
  if (!b) return null;
  if (bedienbar(b.element)) return b.element;
  if (b.id) {
    const e = document.getElementById(b.id);
    if (e && e !== b.element && bedienbar(e)) return e;
  }
  if (b.fokus) {
    const e = [...document.querySelectorAll('[data-fokus]')].find((x) => x.dataset.fokus === b.fokus && bedienbar(x));
    if (e) return e;
  }
  const gleich = mitSteuerSchluessel(document, b.text);
  if (gleich && bedienbar(gleich)) return gleich;
  const oeffner = nachfolger(b.oeffner);
  if (oeffner) return oeffner;
  for (const v of b.vorfahren) {
    if (!v.isConnected || v.closest('[hidden]')) continue;
    const e = steuerungen(v)[0];
    if (e) return e;
  }
  return null;
}

// Where the page's work begins: its first main button, else its first
// control that is no help link beside a heading ("?"), else its heading.
function seitenanfang(inhalt) {
  const wurzel = inhalt();
  const alle = steuerungen(wurzel);
  return (
    alle.find((e) => e.classList.contains('knopf--primaer')) ??
    alle.find((e) => !e.classList.contains('hilfeknopf')) ??
    wurzel?.querySelector('h1') ??
    (wurzel && bedienbar(wurzel) ? wurzel : null) ??
    steuerungen(document)[0] ??
    null
  );
}

let eingerichtet = false;

/**
 * Sets the guard up once for the document. `inhalt` gives the page's content
 * area (the last resort).
 */
export function fokusWaechter({ inhalt = () => document.getElementById('inhalt') } = {}) {
  if (eingerichtet || typeof document === 'undefined') return;
  eingerichtet = true;
  let letzte = null;
  let geplant = false;

  const pruefen = () => {
    geplant = false;
    if (!letzte) return;
    const jetzt = document.activeElement;
    if (jetzt && jetzt !== document.body && jetzt !== document.documentElement) return;
    const offen = [...document.querySelectorAll('dialog[open]')].at(-1);
    const e = letzte.element;
    // A control that comes back (its save ran) takes the focus again; until
    // then the focus waits for it.
    if (e.isConnected && !bedienbar(e) && (e.disabled || e.closest('fieldset[disabled]')) && !e.closest('[hidden]')) return;
    let ziel = nachfolger(letzte);
    if (offen && ziel && !offen.contains(ziel)) ziel = steuerungen(offen)[0] ?? null;
    ziel ??= offen ? steuerungen(offen)[0] : seitenanfang(inhalt);
    if (!ziel) return;
    if (!ziel.matches(BEDIENBAR) && !ziel.hasAttribute('tabindex')) ziel.setAttribute('tabindex', '-1');
    ziel.focus({ preventScroll: true });
    inSicht(ziel);
  };
  const planen = () => {
    if (geplant) return;
    geplant = true;
    setTimeout(pruefen, 0);
  };

  // Whether a pointer is pressed: what it focuses is where the user points.
  let gedrueckt = false;
  const zeiger = (unten) => () => {
    gedrueckt = unten;
  };
  document.addEventListener('pointerdown', zeiger(true), true);
  document.addEventListener('pointerup', zeiger(false), true);
  document.addEventListener('pointercancel', zeiger(false), true);
  document.addEventListener(
    'focusin',
    (ev) => {
      const t = ev.target;
      if (!t || t === document.body || t.nodeType !== 1 || t.classList?.contains('fokus-rand')) return;
      letzte = beschreiben(t);
      // Focus given by the program (without scrolling) or restored after a
      // redraw: once the page has settled, the control is brought into view.
      // Not one a pointer press gave: it is under the pointer already, and a
      // scroll before the release would move the page under the pointer, so
      // that the release lands beside what was pressed and the click is lost.
      if (gedrueckt) return;
      setTimeout(() => {
        if (document.activeElement === t) inSicht(t);
      }, 0);
    },
    true,
  );
  kopfVerfolgen();
  document.addEventListener(
    'focusout',
    (ev) => {
      if (ev.relatedTarget) return;
      const t = ev.target;
      setTimeout(() => {
        // Left on purpose: the control is still there and usable, and the
        // focus went nowhere (a click beside the controls). The window losing
        // the focus keeps its active element and is no such case.
        const a = document.activeElement;
        if ((!a || a === document.body) && letzte?.element === t && bedienbar(t)) letzte = null;
        else planen();
      }, 0);
    },
    true,
  );
  new MutationObserver(planen).observe(document.body, {
    subtree: true,
    childList: true,
    attributes: true,
    attributeFilter: ['disabled', 'hidden', 'open', 'inert'],
  });

  // The edges of the Tab order.
  const rand = (anfang) => {
    const r = document.createElement('span');
    r.className = 'fokus-rand';
    r.tabIndex = 0;
    r.setAttribute('aria-hidden', 'true');
    r.addEventListener('focus', () => {
      const alle = steuerungen(document);
      const ziel = anfang ? alle.at(-1) : alle[0];
      ziel?.focus();
    });
    return r;
  };
  document.body.prepend(rand(true));
  document.body.append(rand(false));
}

// The fixed header's height, as the CSS variable --kopf-hoehe: the page's
// scroll padding keeps a focused control below it.
function kopfVerfolgen() {
  const kopf = document.querySelector('header.kopf');
  if (!kopf) return;
  const setzen = () => document.documentElement.style.setProperty('--kopf-hoehe', `${Math.ceil(kopf.getBoundingClientRect().height)}px`);
  setzen();
  if (typeof ResizeObserver === 'function') new ResizeObserver(setzen).observe(kopf);
}

/** The bottom edge of the fixed header in the window (0 without one). */
export function kopfUnterkante() {
  const kopf = document.querySelector('header.kopf');
  if (!kopf || kopf.closest('[hidden]')) return 0;
  return Math.max(0, kopf.getBoundingClientRect().bottom);
}

/**
 * Scrolls the window (and the areas around `e`) so that `e` stands fully
 * between the fixed header and the bottom edge; a control in view stays.
 */
export function inSicht(e) {
  if (!e?.isConnected || typeof e.getBoundingClientRect !== 'function') return;
  const r = e.getBoundingClientRect();
  if (!r.width && !r.height) return;
  // A dialog lies above the header: only its own area scrolls.
  const imDialog = Boolean(e.closest('dialog, [role=dialog]'));
  const oben = (imDialog ? 0 : kopfUnterkante()) + 8;
  const unten = (globalThis.innerHeight ?? 0) - 8;
  if (r.top >= oben && r.bottom <= unten) return;
  // In a scrolled area of its own (a list, the document view) that area goes first.
  e.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  if (imDialog) return;
  const n = e.getBoundingClientRect();
  if (n.top < oben) globalThis.scrollBy?.(0, n.top - oben);
  else if (n.bottom > unten) globalThis.scrollBy?.(0, Math.min(n.bottom - unten, n.top - oben));
}

/** Remembers the control that opens `dialog`, for the guard when it closes. */
export function oeffnerMerken(dialog) {
  const a = document.activeElement;
  if (a && a !== document.body && !dialog.contains(a)) dialog.zeltoOeffner = a;
}

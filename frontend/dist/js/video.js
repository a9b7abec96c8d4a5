// The start video (once per program start) and the end video (when the
// window is closed; afterwards the program is told to quit). Both play in a
// full-window overlay with a countdown ring. A video that is missing, cannot
// be played or does not start within four seconds counts as finished at once.
import { ereignis, rufe, transportArt } from './api.js';
import { el, symbol } from './dom.js';

/** The per-window flag that keeps a reload from playing the start video again. */
export const START_GEZEIGT = 'zelto-start-gezeigt';
export const START_FRIST_MS = 4000;
const RING_RADIUS = 88;
const RING_UMFANG = 2 * Math.PI * RING_RADIUS;

let aktuell = null;

/** Whether a video overlay is shown. */
export function videoLaeuft() {
  return aktuell !== null;
}

/** Marks the start video as shown for this window (a tenant switch reloads without it). */
export function startVideoUnterdruecken() {
  try {
    sessionStorage.setItem(START_GEZEIGT, '1');
  } catch {
    // Without storage the video may play again after a reload.
  }
}

function startVideoGezeigt() {
  try {
    return sessionStorage.getItem(START_GEZEIGT) === '1';
  } catch {
    return false;
  }
}

function aufdecken() {
  document.body.classList.remove('startet');
}

/** Remaining whole seconds of the countdown. */
export function restSekunden(dauer, position) {
  if (!Number.isFinite(dauer) || dauer <= 0) return 0;
  return Math.max(0, Math.ceil(dauer - position - 0.05));
}

async function vorhanden(datei) {
  try {
    const antwort = await fetch(datei, { method: 'HEAD', cache: 'no-store' });
    return antwort.ok;
  } catch {
    return false;
  }
}

function ring(konfig) {
  const svgNs = 'http://www.w3.org/2000/svg';
  const svg = document.createElementNS(svgNs, 'svg');
  svg.setAttribute('viewBox', '0 0 200 200');
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('class', 'ring-grafik');
  const kreis = (klasse) => {
    const c = document.createElementNS(svgNs, 'circle');
    c.setAttribute('cx', '100');
    c.setAttribute('cy', '100');
    c.setAttribute('r', String(RING_RADIUS));
    c.setAttribute('class', klasse);
    return c;
  };
  const grund = kreis('ring-grund');
  const fortschritt = kreis('ring-fortschritt');
  fortschritt.setAttribute('stroke-dasharray', RING_UMFANG.toFixed(2));
  fortschritt.setAttribute('stroke-dashoffset', '0');
  svg.append(grund, fortschritt);
  const zahl = el('span', { class: 'ring-zahl' }, '');
  const titel = konfig.titel ?? '';
  const untertitel = konfig.untertitel ?? '';
  const link = el(
    'a',
    {
      class: 'ring',
      href: '#',
      'aria-label': `${titel}, ${untertitel} – Webseite öffnen`,
      onclick: (e) => {
        e.preventDefault();
        rufe('WebseiteOeffnen').catch(() => {});
      },
    },
    svg,
    zahl,
  );
  const setzen = (dauer, position) => {
    zahl.textContent = String(restSekunden(dauer, position));
    const anteil = Number.isFinite(dauer) && dauer > 0 ? Math.min(1, Math.max(0, position / dauer)) : 0;
    fortschritt.setAttribute('stroke-dashoffset', (RING_UMFANG * anteil).toFixed(2));
  };
  return { link, setzen };
}

/**
 * Plays `datei` in the overlay. `beimZeigen` runs once the overlay is shown,
 * `beimStart(dauer)` once playback has begun. Resolves when it has finished,
 * was skipped or failed.
 */
async function abspielen(konfig, { datei, label, ueberspringbar, beimZeigen, beimStart }) {
  if (!datei || !(await vorhanden(datei))) return;
  await new Promise((fertig) => {
    const app = document.getElementById('app');
    const video = el('video', { class: 'video-film', src: datei, playsinline: true, preload: 'auto' });
    video.muted = !konfig.ton;
    const { link, setzen } = ring(konfig);
    const tonKnopf = el(
      'button',
      {
        type: 'button',
        class: 'knopf',
        hidden: true,
        onclick: () => {
          video.muted = false;
          tonKnopf.hidden = true;
        },
      },
      symbol('ton'),
      'Ton einschalten',
    );
    let ende = false;
    let gestartet = false;
    const beenden = () => {
      if (ende) return;
      ende = true;
      clearTimeout(frist);
      document.removeEventListener('keydown', tasten, true);
      video.pause();
      video.removeAttribute('src');
      video.load();
      overlay.remove();
      if (app) app.inert = false;
      aktuell = null;
      fertig();
    };
    const tasten = (e) => {
      if (e.key === 'F1') {
        e.preventDefault();
        e.stopPropagation();
      } else if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        if (ueberspringbar) beenden();
      }
    };
    const overlay = el(
      'div',
      { class: 'video-overlay', role: 'dialog', 'aria-modal': 'true', 'aria-label': label },
      video,
      el(
        'div',
        { class: 'video-seite' },
        link,
        el('div', { class: 'video-titel' }, konfig.titel ?? ''),
        el('div', { class: 'video-untertitel' }, konfig.untertitel ?? ''),
        el(
          'div',
          { class: 'video-knoepfe' },
          tonKnopf,
          ueberspringbar && el('button', { type: 'button', class: 'knopf', onclick: () => beenden() }, 'Überspringen (Esc)'),
        ),
      ),
    );
    const frist = setTimeout(() => {
      if (!gestartet) beenden();
    }, START_FRIST_MS);
    video.addEventListener('playing', () => {
      if (gestartet) return;
      gestartet = true;
      clearTimeout(frist);
      beimStart?.(Number.isFinite(video.duration) ? video.duration : 0);
    });
    video.addEventListener('timeupdate', () => setzen(video.duration, video.currentTime));
    video.addEventListener('loadedmetadata', () => setzen(video.duration, 0));
    video.addEventListener('ended', beenden);
    video.addEventListener('error', beenden);
    aktuell = { beenden };
    document.addEventListener('keydown', tasten, true);
    if (app) app.inert = true;
    document.body.append(overlay);
    // The focus stands in the overlay while it plays; when it ends, the
    // focus guard hands it to the page's first control, never to the body.
    const skip = [...overlay.querySelectorAll('button')].find((k) => !k.hidden);
    if (skip) skip.focus({ preventScroll: true });
    else {
      overlay.tabIndex = -1;
      overlay.focus({ preventScroll: true });
    }
    beimZeigen?.();
    video.play().catch((e) => {
      if (ende) return;
      // Sound refused by the autoplay rule: play muted and offer the sound.
      if (e?.name === 'NotAllowedError' && !video.muted) {
        video.muted = true;
        tonKnopf.hidden = false;
        video.play().catch(() => beenden());
      } else {
        beenden();
      }
    });
  });
}

let beendenBegonnen = false;

async function endeSpielen(konfig) {
  if (beendenBegonnen) return;
  beendenBegonnen = true;
  aktuell?.beenden();
  try {
    await abspielen(konfig, {
      datei: konfig?.endeVideo,
      label: 'Video zum Beenden',
      ueberspringbar: Boolean(konfig?.endeUeberspringen),
      beimStart: (dauer) => rufe('EndeVideoLaeuft', dauer).catch(() => {}),
    });
  } finally {
    rufe('Beenden').catch(() => {});
  }
}

/**
 * Starts the video handling: asks for the configuration, subscribes to the
 * end event and plays the start video once per program start. The interface
 * is uncovered as soon as it is decided whether a start video plays.
 */
export async function videosStarten() {
  if (!transportArt()) {
    aufdecken();
    return;
  }
  let konfig;
  try {
    konfig = await rufe('Trailer');
  } catch {
    aufdecken();
    // Closing must still work: without a configuration it quits at once.
    ereignis('zelto:beenden', () => endeSpielen({}));
    return;
  }
  ereignis('zelto:beenden', () => endeSpielen(konfig));
  if (!konfig?.startVideo || startVideoGezeigt()) {
    aufdecken();
    return;
  }
  startVideoUnterdruecken();
  await abspielen(konfig, {
    datei: konfig.startVideo,
    label: 'Startvideo',
    ueberspringbar: Boolean(konfig.startUeberspringen),
    beimZeigen: aufdecken,
  });
  aufdecken();
}

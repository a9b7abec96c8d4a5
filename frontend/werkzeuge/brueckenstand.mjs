// Starts the program as loopback bridge for tests of the whole front end:
// `zelto --bruecke` with a fresh data folder (LOCALAPPDATA in a temporary
// folder) and, when given, a script of dialog answers.
import { spawn } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { FRONTEND } from './pruefstand.mjs';

/** The program: ZELTO_PROGRAMM, else the build folder's. */
export function programmPfad() {
  return process.env.ZELTO_PROGRAMM ?? resolve(FRONTEND, '..', 'build', 'app', 'zelto');
}

/**
 * Starts the bridge. `dialoge`: the list of dialog answers. Resolves with
 * {adresse (with "#token=…"), basis, token, datenordner, ausgabe(), beenden()}.
 */
export async function brueckeStarten({ dialoge, datenordner } = {}) {
  const ordner = datenordner ?? (await mkdtemp(join(tmpdir(), 'zelto-e2e-')));
  const argumente = ['--bruecke'];
  if (dialoge) {
    const skript = join(ordner, 'dialoge.json');
    await writeFile(skript, JSON.stringify(dialoge));
    argumente.push('--dialoge', skript);
  }
  const kind = spawn(programmPfad(), argumente, {
    env: { ...process.env, LOCALAPPDATA: ordner, XDG_DATA_HOME: ordner },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let protokoll = '';
  kind.stderr.on('data', (d) => {
    protokoll += d;
  });
  const adresse = await new Promise((fertig, fehler) => {
    let puffer = '';
    const frist = setTimeout(() => fehler(new Error(`Die Brücke meldet sich nicht.\n${protokoll}`)), 20000);
    kind.stdout.on('data', (d) => {
      puffer += d;
      const m = /Zelto-Brücke: (http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]+)/.exec(puffer);
      if (m) {
        clearTimeout(frist);
        fertig(m[1]);
      }
    });
    kind.on('exit', (code) => {
      clearTimeout(frist);
      fehler(new Error(`Die Brücke endete mit ${code}.\n${protokoll}`));
    });
  });
  const url = new URL(adresse);
  const token = url.hash.replace('#token=', '');
  const ende = new Promise((fertig) => kind.on('exit', (code, signal) => fertig({ code, signal })));
  return {
    adresse,
    basis: `${url.origin}/`,
    token,
    datenordner: ordner,
    ausgabe: () => protokoll,
    ende,
    async beenden() {
      if (kind.exitCode === null && kind.signalCode === null) kind.kill('SIGTERM');
      const r = await ende;
      if (!datenordner) await rm(ordner, { recursive: true, force: true });
      return r;
    },
  };
}

// The test bridge's life: whatever a test does with it, it never holds the
// test run past its tests. Stood in by a shell script that says the address
// line as the program does.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmod, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';

const HELFER = resolve(import.meta.dirname, '..', 'werkzeuge', 'brueckenstand.mjs');
const { brueckeStarten } = await import(HELFER);

const ZEILE = 'echo "Zelto-Brücke: http://127.0.0.1:9/#token=0123456789abcdef0123456789abcdef"';

// A stand-in program from `rumpf` (shell lines after the address line).
async function programm(t, rumpf) {
  const ordner = await mkdtemp(join(tmpdir(), 'zelto-brueckenstand-'));
  t.after(() => rm(ordner, { recursive: true, force: true }));
  const pfad = join(ordner, 'programm.sh');
  await writeFile(pfad, `#!/bin/sh\n${rumpf}\n`);
  await chmod(pfad, 0o755);
  return { ordner, pfad };
}

// Whether `pid` still runs (a process ended but not yet reaped does not).
const laeuft = async (pid) => {
  const stat = await readFile(`/proc/${pid}/stat`, 'utf8').catch(() => '');
  return stat !== '' && !/^\d+ \(.*\) Z /.test(stat);
};

test('Eine Brücke, die auf SIGTERM nicht endet, scheitert mit Meldung und wird getötet', { timeout: 20_000 }, async (t) => {
  // SIGTERM ignored, inherited by the program the shell turns into.
  const { pfad } = await programm(t, `trap '' TERM\n${ZEILE}\nexec sleep 600`);
  const alt = process.env.ZELTO_PROGRAMM;
  process.env.ZELTO_PROGRAMM = pfad;
  t.after(() => (alt === undefined ? delete process.env.ZELTO_PROGRAMM : (process.env.ZELTO_PROGRAMM = alt)));
  const bruecke = await brueckeStarten({ endeFrist: 300 });
  const ordner = bruecke.datenordner;
  await assert.rejects(bruecke.beenden(), /Die Brücke endete nicht binnen 0.3 s nach SIGTERM und wurde getötet/);
  assert.deepEqual(await bruecke.ende, { code: null, signal: 'SIGKILL' });
  // Its own data folder goes all the same.
  await assert.rejects(readdir(ordner), { code: 'ENOENT' });
});

test('Eine nie beendete Brücke hält den Testprozess nicht auf, sie endet mit ihm', { timeout: 30_000 }, async (t) => {
  const { ordner, pfad } = await programm(t, `${ZEILE}\nexec sleep 600`);
  // A process that starts a bridge and forgets it: it ends by itself.
  const skript = join(ordner, 'vergessen.mjs');
  await writeFile(
    skript,
    `const { brueckeStarten } = await import(${JSON.stringify(HELFER)});\n` +
      `const b = await brueckeStarten({ datenordner: ${JSON.stringify(ordner)} });\n` +
      `console.log(b.ende === undefined ? 'ohne' : 'gestartet');\n` +
      `const { execFileSync } = await import('node:child_process');\n` +
      `console.log(execFileSync('pgrep', ['-P', String(process.pid)]).toString().trim());\n`,
  );
  const { stdout, stderr } = await promisify(execFile)(process.execPath, [skript], {
    env: { ...process.env, ZELTO_PROGRAMM: pfad },
    timeout: 20_000,
  });
  const [zustand, pid] = stdout.trim().split('\n');
  assert.equal(zustand, 'gestartet');
  assert.match(stderr, /Eine Brücke lief nach den Tests noch \(Prozess \d+\) und wird beendet\./);
  assert.equal(await laeuft(Number(pid)), false, 'the forgotten bridge was killed');
});

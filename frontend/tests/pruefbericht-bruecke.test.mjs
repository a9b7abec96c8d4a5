// The report view of the check page in Chromium against the program's
// loopback bridge, without a local checker: a PDF signed by the test itself
// and a PDF encrypted with an owner password show their file properties and
// the signature seal under the heading, and the failure reason once.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { gehe, seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
import { browserStarten } from '../werkzeuge/pruefstand.mjs';
import { textPdf } from './pdf-bau.mjs';

let browser;
let ordner;

before(async () => {
  browser = await browserStarten();
  ordner = await mkdtemp(join(tmpdir(), 'zelto-pruefbericht-'));
});

after(async () => {
  await browser?.close();
  await rm(ordner, { recursive: true, force: true });
});

// A PDF from objects 1..n (object 1 the catalog) with a correct xref table.
function pdfAusObjekten(objekte) {
  let text = '%PDF-1.7\n%\xe2\xe3\xcf\xd3\n';
  const versatz = [];
  objekte.forEach((obj, i) => {
    versatz.push(Buffer.byteLength(text, 'latin1'));
    text += `${i + 1} 0 obj\n${obj}\nendobj\n`;
  });
  const xref = Buffer.byteLength(text, 'latin1');
  text += `xref\n0 ${objekte.length + 1}\n0000000000 65535 f \n`;
  for (const v of versatz) text += `${String(v).padStart(10, '0')} 00000 n \n`;
  text += `trailer\n<< /Size ${objekte.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(text, 'latin1');
}

// A one-page PDF with one signature field whose detached CMS signature
// (RSA, SHA-256, a self-signed certificate made here) covers the whole file
// but its own Contents.
async function signiertesPdf() {
  const schluessel = join(ordner, 'schluessel.pem');
  const zertifikat = join(ordner, 'zertifikat.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', schluessel, '-out', zertifikat,
    '-days', '30', '-subj', '/CN=Muster GmbH'], { stdio: 'ignore' });
  const platz = 8192;
  const bereich = '[0 0000000000 0000000000 0000000000]';
  const pdf = pdfAusObjekten([
    '<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /SigFlags 3 >> >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Annots [4 0 R] >>',
    '<< /FT /Sig /T (Signatur1) /V 5 0 R /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /F 132 /P 3 0 R >>',
    `<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /Name (Muster GmbH) /Reason (Rechnung) ` +
      `/M (D:20240315093000+01'00') /ByteRange ${bereich} /Contents <${'0'.repeat(platz)}> >>`,
  ]);
  const auf = pdf.indexOf('/Contents <') + '/Contents '.length;
  const zu = auf + platz + 2;
  const zahlen = [0, auf, zu, pdf.length - zu].map((n) => String(n).padStart(10, '0'));
  const neu = `[0 ${zahlen.slice(1).join(' ')}]`.padEnd(bereich.length, ' ');
  pdf.write(neu, pdf.indexOf(bereich), 'latin1');
  const daten = join(ordner, 'signiert.daten');
  await writeFile(daten, Buffer.concat([pdf.subarray(0, auf), pdf.subarray(zu)]));
  const cms = execFileSync('openssl', ['cms', '-sign', '-binary', '-md', 'sha256', '-nosmimecap', '-outform', 'DER',
    '-in', daten, '-signer', zertifikat, '-inkey', schluessel]);
  const hex = cms.toString('hex');
  assert.ok(hex.length <= platz);
  pdf.write(hex, auf + 1, 'latin1');
  const pfad = join(ordner, 'signiert.pdf');
  await writeFile(pfad, pdf);
  return pfad;
}

// A text page encrypted with an owner password only (AES-256): it opens
// without a password, copying is forbidden.
async function verschluesseltesPdf() {
  const offen = join(ordner, 'offen.pdf');
  const pfad = join(ordner, 'verschluesselt.pdf');
  await writeFile(offen, textPdf({ seiten: [[{ x: 72, y: 72, text: 'Rechnung 1' }]] }));
  execFileSync('qpdf', ['--encrypt', '', 'eigner', '256', '--extract=n', '--', offen, pfad]);
  return pfad;
}

// The value of a row of "Dateieigenschaften".
const eigenschaft = (karte, name) => karte.locator('dt', { hasText: new RegExp(`^${name}$`) }).locator('xpath=following-sibling::dd[1]').innerText();

test('Prüfbericht: Dateieigenschaften und Signatursiegel eines signierten und eines verschlüsselten PDF', { timeout: 180000 }, async (t) => {
  const signiert = await signiertesPdf();
  const verschluesselt = await verschluesseltesPdf();
  const leer = join(ordner, 'ohne-pruefer');
  const { seite } = await seiteMitBruecke(t, browser, { dialoge: [signiert, verschluesselt], umgebung: { ZELTO_PRUEFER: leer } });
  await gehe(seite, '#/pruefen');
  const bericht = seite.locator('.bericht');

  await seite.getByRole('button', { name: 'Datei auswählen …' }).click();
  await bericht.getByRole('heading', { name: 'Prüfung fehlgeschlagen' }).waitFor({ timeout: 60000 });
  // The reason of the failed check stands once.
  const text = await bericht.innerText();
  assert.equal(text.split('Der lokale Prüfer ist nicht installiert.').length - 1, 1, text);
  // The seal under the heading shows the signature light.
  const siegel = bericht.locator('.bericht-kopf .siegel');
  assert.equal(await siegel.getAttribute('class'), 'siegel siegel--gueltig');
  assert.match(await siegel.innerText(), /Digitale Signatur in Ordnung/);
  let karte = bericht.locator('section.eigenschaften');
  await karte.getByRole('heading', { name: 'Dateieigenschaften' }).waitFor();
  assert.equal(await eigenschaft(karte, 'Digitale Signatur'), '1 vorhanden');
  assert.equal(await karte.locator('dd', { hasText: '1 vorhanden' }).locator('.chip--ok').count(), 1);
  assert.equal(await eigenschaft(karte, 'Verschlüsselt'), 'nein');
  assert.equal(await eigenschaft(karte, 'Seiten'), '1');
  await karte.getByText('Muster GmbH · 15.03.2024 09:30:00 (UTC+01:00) · adbe.pkcs7.detached · Rechnung – deckt die ganze Datei ab · kryptografisch gültig').waitFor();
  // The seal opens the details of the light.
  await siegel.click();
  const details = seite.getByRole('dialog', { name: 'Digitale Signatur in Ordnung' });
  await details.getByText('Muster GmbH', { exact: true }).first().waitFor();
  await details.getByRole('button', { name: 'Schließen' }).last().click();
  await details.waitFor({ state: 'detached' });

  // By keyboard: the focus follows the check to its result, never to the "?" of the heading.
  await bericht.getByRole('button', { name: 'Neue Datei prüfen' }).first().click();
  await seite.getByRole('button', { name: 'Datei auswählen …' }).focus();
  await seite.keyboard.press('Enter');
  await bericht.getByText('verschluesselt.pdf', { exact: false }).first().waitFor({ timeout: 60000 });
  await seite.waitForTimeout(300);
  assert.deepEqual(
    await seite.evaluate(() => [document.activeElement?.tagName, Boolean(document.activeElement?.closest('.bericht-kopf'))]),
    ['H2', true],
  );
  karte = bericht.locator('section.eigenschaften');
  await karte.getByRole('heading', { name: 'Dateieigenschaften' }).waitFor();
  assert.equal(await eigenschaft(karte, 'Verschlüsselt'), 'ja (AES-256)');
  assert.equal(await eigenschaft(karte, 'Kennwort zum Öffnen'), 'nein');
  assert.equal(await eigenschaft(karte, 'Kopieren von Inhalten'), 'gesperrt');
  assert.equal(await eigenschaft(karte, 'Drucken'), 'erlaubt');
  assert.equal(await eigenschaft(karte, 'Digitale Signatur'), 'keine');
  assert.equal(await bericht.locator('.bericht-kopf .siegel').getAttribute('class'), 'siegel siegel--keine');
  // The protection cause comes first among the causes.
  await bericht.getByText('PDF ist verschlüsselt bzw. kennwortgeschützt').first().waitFor();
});

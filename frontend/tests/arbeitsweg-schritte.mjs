// The case of the keyboard road, made the same way for the test in Chromium
// and the test in the program window: module without imports, so that it
// runs in node and in the page. `wert(name, ...args)` calls a bound method and
// answers its result (failing on an error).

/**
 * Prepares an imported case for the road: the seller is the own company (the
 * direction is then sure); what an XRechnung asks beyond the hybrid's data is
 * there; two values are left unsure, so that the guided check has points to
 * confirm.
 */
export async function entwurfVorbereiten(wert, id) {
  const { entwurf } = await wert('EntwurfLaden', id);
  const d = entwurf.daten;
  const v = d.verkaeufer;
  await wert('FirmaSpeichern', { name: v.name, strasse: v.strasse, plz: v.plz, ort: v.ort, land: v.land || 'DE', ustIdNr: v.ustIdNr ?? '',
    ansprechpartner: 'Erika Muster', telefon: '+49 30 1234567', email: 'rechnung@lieferant.example' });
  d.kaeuferreferenz = 'K-1';
  Object.assign(d.verkaeufer, { ansprechpartner: 'Erika Muster', telefon: '+49 30 1234567', email: 'rechnung@lieferant.example' });
  d.kaeufer.email = 'einkauf@kunde.example';
  const felder = { ...entwurf.felder };
  for (const k of ['nummer', 'datum']) felder[k] = { ...felder[k], guete: 'unsicher', bestaetigt: false };
  await wert('EntwurfSpeichern', id, entwurf.version, d, felder);
}

/** Mail settings whose server refuses every connection (the discard port on loopback). */
export const VERSAND_UNERREICHBAR = {
  server: '127.0.0.1', port: 9, verschluesselung: 'starttls', anmeldung: false, benutzer: '',
  absender: 'rechnung@firma.example', absenderName: 'Firma', antwortAn: '', kopieAnMich: true, zertifikatIgnorieren: false, zeitlimit: 5, betreff: '', text: '',
};

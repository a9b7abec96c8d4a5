CREATE TABLE freigabe (
  id INTEGER PRIMARY KEY,
  vorgang_id INTEGER NOT NULL REFERENCES vorgang (id),
  nr INTEGER NOT NULL CHECK (nr >= 1),
  zeitpunkt TEXT NOT NULL,
  richtung TEXT NOT NULL CHECK (richtung IN ('ausgang', 'eingang')),
  ausgabeart TEXT NOT NULL CHECK (ausgabeart IN ('zugferd', 'xml', 'beide', 'kopie', 'original_xml')),
  daten TEXT NOT NULL CHECK (json_valid(daten)),
  felder TEXT NOT NULL CHECK (json_valid(felder)),
  partner_stand TEXT NOT NULL CHECK (json_valid(partner_stand)),
  bestaetigt TEXT NOT NULL CHECK (json_valid(bestaetigt)),
  sha256 TEXT NOT NULL CHECK (length(sha256) = 64),
  aufgehoben TEXT,
  aufhebungsgrund TEXT,
  UNIQUE (vorgang_id, nr)
) STRICT;
CREATE INDEX freigabe_vorgang ON freigabe (vorgang_id);
CREATE TRIGGER freigabe_unveraenderlich BEFORE UPDATE ON freigabe
WHEN OLD.aufgehoben IS NOT NULL
  OR NEW.aufgehoben IS NULL
  OR NEW.id IS NOT OLD.id
  OR NEW.vorgang_id IS NOT OLD.vorgang_id
  OR NEW.nr IS NOT OLD.nr
  OR NEW.zeitpunkt IS NOT OLD.zeitpunkt
  OR NEW.richtung IS NOT OLD.richtung
  OR NEW.ausgabeart IS NOT OLD.ausgabeart
  OR NEW.daten IS NOT OLD.daten
  OR NEW.felder IS NOT OLD.felder
  OR NEW.partner_stand IS NOT OLD.partner_stand
  OR NEW.bestaetigt IS NOT OLD.bestaetigt
  OR NEW.sha256 IS NOT OLD.sha256
BEGIN
  SELECT RAISE(ABORT, 'Freigaben sind unveränderlich (nur Aufheben vor der Ausgabe ist möglich)');
END;
CREATE TRIGGER freigabe_nicht_loeschbar BEFORE DELETE ON freigabe
BEGIN
  SELECT RAISE(ABORT, 'Freigaben können nicht gelöscht werden');
END;

CREATE TABLE ausgabe (
  id INTEGER PRIMARY KEY,
  vorgang_id INTEGER NOT NULL REFERENCES vorgang (id),
  freigabe_id INTEGER NOT NULL REFERENCES freigabe (id),
  zeitpunkt TEXT NOT NULL,
  art TEXT NOT NULL CHECK (art IN ('zugferd', 'xml', 'kopie', 'original_xml')),
  profil TEXT NOT NULL,
  darstellung TEXT NOT NULL CHECK (darstellung IN ('', 'original', 'seitenbild')),
  dateiname TEXT NOT NULL,
  datei_id INTEGER NOT NULL REFERENCES archiv_datei (id),
  programmversion TEXT NOT NULL,
  pruefung TEXT NOT NULL CHECK (json_valid(pruefung))
) STRICT;
CREATE INDEX ausgabe_vorgang ON ausgabe (vorgang_id);
CREATE TRIGGER ausgabe_unveraenderlich BEFORE UPDATE ON ausgabe
BEGIN
  SELECT RAISE(ABORT, 'Ausgaben sind unveränderlich');
END;
CREATE TRIGGER ausgabe_nicht_loeschbar BEFORE DELETE ON ausgabe
BEGIN
  SELECT RAISE(ABORT, 'Ausgaben können nicht gelöscht werden');
END;

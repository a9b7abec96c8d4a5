-- A CHECK cannot be altered in place: rebuild the table with 'lokal' allowed.
CREATE TABLE validierung_neu (
  id INTEGER PRIMARY KEY,
  vorgang_id INTEGER NOT NULL REFERENCES vorgang (id),
  datei_id INTEGER NOT NULL REFERENCES archiv_datei (id),
  ausgabe_id INTEGER REFERENCES ausgabe (id),
  datei_sha256 TEXT NOT NULL,
  dateiname TEXT NOT NULL,
  weg TEXT NOT NULL CHECK (weg IN ('api', 'web', 'lokal')),
  dienst TEXT NOT NULL,
  zeitpunkt TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('gueltig', 'ungueltig', 'fehlgeschlagen')),
  dokumenttyp TEXT NOT NULL DEFAULT '',
  engine TEXT NOT NULL DEFAULT '',
  fehler INTEGER NOT NULL DEFAULT 0,
  warnungen INTEGER NOT NULL DEFAULT 0,
  http_status INTEGER NOT NULL DEFAULT 0,
  erreicht INTEGER NOT NULL DEFAULT 0 CHECK (erreicht IN (0, 1)),
  fehlerart TEXT NOT NULL DEFAULT '',
  meldung TEXT NOT NULL DEFAULT '',
  antwort TEXT NOT NULL DEFAULT '',
  programmversion TEXT NOT NULL
) STRICT;

INSERT INTO validierung_neu SELECT * FROM validierung;
-- The delete trigger would fire on DROP TABLE: drop the triggers first.
DROP TRIGGER validierung_unveraenderlich;
DROP TRIGGER validierung_nicht_loeschbar;
DROP TABLE validierung;
ALTER TABLE validierung_neu RENAME TO validierung;

CREATE INDEX validierung_vorgang ON validierung (vorgang_id);
CREATE INDEX validierung_datei ON validierung (datei_sha256);
CREATE TRIGGER validierung_unveraenderlich BEFORE UPDATE ON validierung
BEGIN
  SELECT RAISE(ABORT, 'Prüfergebnisse sind unveränderlich');
END;
CREATE TRIGGER validierung_nicht_loeschbar BEFORE DELETE ON validierung
BEGIN
  SELECT RAISE(ABORT, 'Prüfergebnisse können nicht gelöscht werden');
END;

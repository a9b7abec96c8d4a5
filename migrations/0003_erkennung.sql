CREATE TABLE einstellung (
  schluessel TEXT PRIMARY KEY,
  wert TEXT NOT NULL CHECK (json_valid(wert)),
  geaendert TEXT NOT NULL
) STRICT;

CREATE TABLE erkennung (
  id INTEGER PRIMARY KEY,
  vorgang_id INTEGER NOT NULL REFERENCES vorgang (id),
  zeitpunkt TEXT NOT NULL,
  quelle TEXT NOT NULL CHECK (quelle IN ('xml', 'text', 'ocr', 'gemischt', 'keine')),
  regelversion TEXT NOT NULL,
  programmversion TEXT NOT NULL,
  rohdaten TEXT NOT NULL CHECK (json_valid(rohdaten)),
  ergebnis TEXT NOT NULL CHECK (json_valid(ergebnis))
) STRICT;
CREATE INDEX erkennung_vorgang ON erkennung (vorgang_id);
CREATE TRIGGER erkennung_unveraenderlich BEFORE UPDATE ON erkennung
BEGIN
  SELECT RAISE(ABORT, 'Erkennungsläufe sind unveränderlich');
END;
CREATE TRIGGER erkennung_nicht_loeschbar BEFORE DELETE ON erkennung
BEGIN
  SELECT RAISE(ABORT, 'Erkennungsläufe können nicht gelöscht werden');
END;

CREATE TABLE entwurf (
  vorgang_id INTEGER PRIMARY KEY REFERENCES vorgang (id),
  erkennung_id INTEGER REFERENCES erkennung (id),
  daten TEXT NOT NULL CHECK (json_valid(daten)),
  felder TEXT NOT NULL CHECK (json_valid(felder)),
  geaendert TEXT NOT NULL,
  version INTEGER NOT NULL DEFAULT 1
) STRICT;

ALTER TABLE vorgang ADD COLUMN dokumentart TEXT NOT NULL DEFAULT '';
ALTER TABLE partner ADD COLUMN zusammengefuehrt_in INTEGER REFERENCES partner (id);

CREATE TABLE ausfertigung (
  id INTEGER PRIMARY KEY,
  vorgang_id INTEGER NOT NULL REFERENCES vorgang (id),
  freigabe_id INTEGER NOT NULL REFERENCES freigabe (id),
  nr INTEGER NOT NULL CHECK (nr >= 1),
  zeitpunkt TEXT NOT NULL,
  dateien TEXT NOT NULL CHECK (json_valid(dateien)),
  programmversion TEXT NOT NULL,
  UNIQUE (freigabe_id, nr)
) STRICT;
CREATE INDEX ausfertigung_vorgang ON ausfertigung (vorgang_id);
CREATE TRIGGER ausfertigung_unveraenderlich BEFORE UPDATE ON ausfertigung
BEGIN
  SELECT RAISE(ABORT, 'Ausfertigungen sind unveränderlich');
END;
CREATE TRIGGER ausfertigung_nicht_loeschbar BEFORE DELETE ON ausfertigung
BEGIN
  SELECT RAISE(ABORT, 'Ausfertigungen können nicht gelöscht werden');
END;

CREATE TABLE uebergabe (
  id INTEGER PRIMARY KEY,
  vorgang_id INTEGER NOT NULL REFERENCES vorgang (id),
  freigabe_id INTEGER NOT NULL REFERENCES freigabe (id),
  ausfertigung_nr INTEGER NOT NULL CHECK (ausfertigung_nr >= 0),
  zeitpunkt TEXT NOT NULL,
  weg TEXT NOT NULL CHECK (weg IN ('email', 'post', 'mailprogramm', 'persoenlich', 'portal', 'sonstiges')),
  versand_id INTEGER REFERENCES versand (id),
  notiz TEXT NOT NULL DEFAULT '',
  programmversion TEXT NOT NULL
) STRICT;
CREATE INDEX uebergabe_vorgang ON uebergabe (vorgang_id);
CREATE TRIGGER uebergabe_unveraenderlich BEFORE UPDATE ON uebergabe
BEGIN
  SELECT RAISE(ABORT, 'Übergaben sind unveränderlich');
END;
CREATE TRIGGER uebergabe_nicht_loeschbar BEFORE DELETE ON uebergabe
BEGIN
  SELECT RAISE(ABORT, 'Übergaben können nicht gelöscht werden');
END;

ALTER TABLE vorgang ADD COLUMN bezug_vorgang_id INTEGER REFERENCES vorgang (id);
ALTER TABLE vorgang ADD COLUMN bezug_art TEXT NOT NULL DEFAULT '' CHECK (bezug_art IN ('', 'korrektur', 'storno'));

-- Dispatches recorded before handovers existed become handovers of the original.
INSERT INTO uebergabe (vorgang_id, freigabe_id, ausfertigung_nr, zeitpunkt, weg, versand_id, notiz, programmversion)
SELECT v.vorgang_id,
       (SELECT f.id FROM freigabe f
         WHERE f.vorgang_id = v.vorgang_id AND f.aufgehoben IS NULL
         ORDER BY f.nr DESC LIMIT 1),
       0, v.gestartet, 'email', v.id, 'Übernommen aus dem Versandverlauf vor Block 8', v.programmversion
  FROM versand v
 WHERE v.status IN ('angenommen', 'teilweise', 'unklar', 'laeuft')
   AND EXISTS (SELECT 1 FROM freigabe f WHERE f.vorgang_id = v.vorgang_id AND f.aufgehoben IS NULL)
 ORDER BY v.id;

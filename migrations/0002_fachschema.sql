CREATE TABLE nummernkreis (
  art TEXT PRIMARY KEY CHECK (art IN ('debitor', 'kreditor')),
  von INTEGER NOT NULL,
  bis INTEGER NOT NULL,
  naechste INTEGER NOT NULL,
  CHECK (von <= naechste AND naechste <= bis + 1)
) STRICT;
INSERT INTO nummernkreis (art, von, bis, naechste) VALUES
  ('debitor', 10000, 69999, 10000),
  ('kreditor', 70000, 99999, 70000);

CREATE TABLE partner (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL CHECK (length(trim(name)) > 0),
  ist_debitor INTEGER NOT NULL DEFAULT 0 CHECK (ist_debitor IN (0, 1)),
  ist_kreditor INTEGER NOT NULL DEFAULT 0 CHECK (ist_kreditor IN (0, 1)),
  debitor_nr INTEGER UNIQUE CHECK (debitor_nr BETWEEN 10000 AND 69999),
  kreditor_nr INTEGER UNIQUE CHECK (kreditor_nr BETWEEN 70000 AND 99999),
  strasse TEXT NOT NULL DEFAULT '',
  plz TEXT NOT NULL DEFAULT '',
  ort TEXT NOT NULL DEFAULT '',
  land TEXT NOT NULL DEFAULT 'DE' CHECK (length(land) = 2),
  ansprechpartner TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  telefon TEXT NOT NULL DEFAULT '',
  ust_id TEXT NOT NULL DEFAULT '',
  steuernummer TEXT NOT NULL DEFAULT '',
  leitweg_id TEXT NOT NULL DEFAULT '',
  notiz TEXT NOT NULL DEFAULT '',
  herkunft TEXT NOT NULL CHECK (herkunft IN ('manuell', 'import')),
  bestaetigt INTEGER NOT NULL DEFAULT 1 CHECK (bestaetigt IN (0, 1)),
  angelegt TEXT NOT NULL,
  geaendert TEXT NOT NULL,
  version INTEGER NOT NULL DEFAULT 1,
  CHECK (ist_debitor = 1 OR ist_kreditor = 1),
  CHECK (ist_debitor = 0 OR debitor_nr IS NOT NULL),
  CHECK (ist_kreditor = 0 OR kreditor_nr IS NOT NULL)
) STRICT;

CREATE TABLE partner_referenz (
  id INTEGER PRIMARY KEY,
  partner_id INTEGER NOT NULL REFERENCES partner (id),
  art TEXT NOT NULL CHECK (art IN ('unsere_kundennr', 'unsere_lieferantennr', 'sonstige')),
  wert TEXT NOT NULL CHECK (length(trim(wert)) > 0),
  herkunft TEXT NOT NULL CHECK (herkunft IN ('manuell', 'import')),
  angelegt TEXT NOT NULL,
  UNIQUE (partner_id, art, wert)
) STRICT;
CREATE INDEX partner_referenz_wert ON partner_referenz (wert);

CREATE TABLE archiv_datei (
  id INTEGER PRIMARY KEY,
  sha256 TEXT NOT NULL UNIQUE CHECK (length(sha256) = 64),
  groesse INTEGER NOT NULL CHECK (groesse >= 0),
  originalname TEXT NOT NULL,
  medientyp TEXT NOT NULL,
  ablage TEXT NOT NULL UNIQUE,
  aufgenommen TEXT NOT NULL
) STRICT;
CREATE TRIGGER archiv_datei_unveraenderlich BEFORE UPDATE ON archiv_datei
BEGIN
  SELECT RAISE(ABORT, 'Archivierte Dateien sind unveränderlich');
END;
CREATE TRIGGER archiv_datei_nicht_loeschbar BEFORE DELETE ON archiv_datei
BEGIN
  SELECT RAISE(ABORT, 'Archivierte Dateien können nicht gelöscht werden');
END;

CREATE TABLE vorgang (
  id INTEGER PRIMARY KEY,
  richtung TEXT NOT NULL DEFAULT 'offen' CHECK (richtung IN ('offen', 'ausgang', 'eingang')),
  status TEXT NOT NULL DEFAULT 'importiert' CHECK (status IN ('importiert', 'entwurf', 'freigegeben', 'ausgegeben')),
  partner_id INTEGER REFERENCES partner (id),
  partner_stand TEXT CHECK (partner_stand IS NULL OR json_valid(partner_stand)),
  rechnungsnummer TEXT NOT NULL DEFAULT '',
  rechnungsdatum TEXT NOT NULL DEFAULT '',
  waehrung TEXT NOT NULL DEFAULT 'EUR' CHECK (length(waehrung) = 3),
  netto INTEGER,
  steuer INTEGER,
  brutto INTEGER,
  kurz TEXT NOT NULL DEFAULT '',
  original_id INTEGER NOT NULL REFERENCES archiv_datei (id),
  angelegt TEXT NOT NULL,
  geaendert TEXT NOT NULL,
  version INTEGER NOT NULL DEFAULT 1
) STRICT;
CREATE INDEX vorgang_partner ON vorgang (partner_id);
CREATE INDEX vorgang_original ON vorgang (original_id);
CREATE INDEX vorgang_nummer ON vorgang (rechnungsnummer);

CREATE TABLE protokoll (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  zeit TEXT NOT NULL,
  aktion TEXT NOT NULL CHECK (length(aktion) > 0),
  objekt TEXT NOT NULL CHECK (objekt IN ('partner', 'vorgang', 'archiv', 'system')),
  objekt_id INTEGER,
  vorgang_id INTEGER,
  ergebnis TEXT NOT NULL CHECK (ergebnis IN ('ok', 'fehler', 'hinweis')),
  details TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(details)),
  vorher_hash TEXT NOT NULL CHECK (length(vorher_hash) = 64),
  hash TEXT NOT NULL UNIQUE CHECK (length(hash) = 64)
) STRICT;
CREATE INDEX protokoll_objekt ON protokoll (objekt, objekt_id);
CREATE INDEX protokoll_vorgang ON protokoll (vorgang_id);
CREATE TRIGGER protokoll_unveraenderlich BEFORE UPDATE ON protokoll
BEGIN
  SELECT RAISE(ABORT, 'Protokolleinträge sind unveränderlich');
END;
CREATE TRIGGER protokoll_nicht_loeschbar BEFORE DELETE ON protokoll
BEGIN
  SELECT RAISE(ABORT, 'Protokolleinträge können nicht gelöscht werden');
END;

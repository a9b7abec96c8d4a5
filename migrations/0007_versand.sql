CREATE TABLE versand (
  id INTEGER PRIMARY KEY,
  vorgang_id INTEGER NOT NULL REFERENCES vorgang (id),
  gestartet TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('laeuft', 'angenommen', 'teilweise', 'nicht_gesendet', 'unklar')),
  abgeschlossen TEXT NOT NULL DEFAULT '',
  absender TEXT NOT NULL,
  an TEXT NOT NULL CHECK (json_valid(an)),
  cc TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(cc)),
  bcc TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(bcc)),
  betreff TEXT NOT NULL,
  text TEXT NOT NULL,
  anlagen TEXT NOT NULL CHECK (json_valid(anlagen)),
  nachricht_id INTEGER NOT NULL REFERENCES archiv_datei (id),
  message_id TEXT NOT NULL,
  server TEXT NOT NULL,
  server_antwort TEXT NOT NULL DEFAULT '',
  abgelehnt TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(abgelehnt)),
  phase TEXT NOT NULL DEFAULT '',
  fehler TEXT NOT NULL DEFAULT '',
  bestaetigt TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(bestaetigt)),
  klaerung TEXT NOT NULL DEFAULT '',
  programmversion TEXT NOT NULL
) STRICT;
CREATE INDEX versand_vorgang ON versand (vorgang_id);
CREATE TRIGGER versand_unveraenderlich BEFORE UPDATE ON versand
WHEN OLD.status NOT IN ('laeuft', 'unklar')
  OR NEW.vorgang_id IS NOT OLD.vorgang_id
  OR NEW.gestartet IS NOT OLD.gestartet
  OR NEW.absender IS NOT OLD.absender
  OR NEW.an IS NOT OLD.an
  OR NEW.cc IS NOT OLD.cc
  OR NEW.bcc IS NOT OLD.bcc
  OR NEW.betreff IS NOT OLD.betreff
  OR NEW.text IS NOT OLD.text
  OR NEW.anlagen IS NOT OLD.anlagen
  OR NEW.nachricht_id IS NOT OLD.nachricht_id
  OR NEW.message_id IS NOT OLD.message_id
  OR NEW.bestaetigt IS NOT OLD.bestaetigt
  OR NEW.programmversion IS NOT OLD.programmversion
BEGIN
  SELECT RAISE(ABORT, 'Versandeinträge sind unveränderlich');
END;
CREATE TRIGGER versand_nicht_loeschbar BEFORE DELETE ON versand
BEGIN
  SELECT RAISE(ABORT, 'Versandeinträge können nicht gelöscht werden');
END;

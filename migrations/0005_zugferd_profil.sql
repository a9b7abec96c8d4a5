ALTER TABLE freigabe ADD COLUMN zugferd_profil TEXT NOT NULL DEFAULT '' CHECK (zugferd_profil IN ('', 'xrechnung', 'en16931'));

DROP TRIGGER freigabe_unveraenderlich;
CREATE TRIGGER freigabe_unveraenderlich BEFORE UPDATE ON freigabe
WHEN OLD.aufgehoben IS NOT NULL
  OR NEW.aufgehoben IS NULL
  OR NEW.id IS NOT OLD.id
  OR NEW.vorgang_id IS NOT OLD.vorgang_id
  OR NEW.nr IS NOT OLD.nr
  OR NEW.zeitpunkt IS NOT OLD.zeitpunkt
  OR NEW.richtung IS NOT OLD.richtung
  OR NEW.ausgabeart IS NOT OLD.ausgabeart
  OR NEW.zugferd_profil IS NOT OLD.zugferd_profil
  OR NEW.daten IS NOT OLD.daten
  OR NEW.felder IS NOT OLD.felder
  OR NEW.partner_stand IS NOT OLD.partner_stand
  OR NEW.bestaetigt IS NOT OLD.bestaetigt
  OR NEW.sha256 IS NOT OLD.sha256
BEGIN
  SELECT RAISE(ABORT, 'Freigaben sind unveränderlich (nur Aufheben vor der Ausgabe ist möglich)');
END;

-- Learned sender templates; deliberately not STRICT.
CREATE TABLE vorlage (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL DEFAULT '',
  kennungen TEXT NOT NULL DEFAULT '[]',
  regeln TEXT NOT NULL DEFAULT '[]',
  aktiv INTEGER NOT NULL DEFAULT 1,
  gelernt INTEGER NOT NULL DEFAULT 0,
  angewandt INTEGER NOT NULL DEFAULT 0,
  angelegt TEXT NOT NULL,
  geaendert TEXT NOT NULL
);

CREATE TABLE app_meta (
  schluessel TEXT PRIMARY KEY,
  wert TEXT NOT NULL
) STRICT;

// The built-in manual: groups, topics and their content blocks. Pure data;
// seite-hilfe.js draws it and searches it. Every text is set as plain text.

export const GRUPPEN = [
  ['start', 'Erste Schritte'],
  ['rechnung', 'Rechnung bearbeiten'],
  ['ausgabe', 'Erzeugen, prüfen, versenden'],
  ['bestand', 'Archiv und Daten'],
  ['rahmen', 'Pflichten, Datenschutz, Hilfe'],
];

/** Earlier topic identifiers that still lead somewhere. */
export const ALIASE = { lz: 'pflichtdaten', iban: 'pflichtdaten', ref: 'leitweg', pruefung: 'bearbeiten' };

/** Topic → exercise number of the practice environment. */
export const UEBUNGEN = {
  erzeugen: 1,
  leitweg: 2,
  ocr: 3,
  bearbeiten: 4,
  partner: 5,
  validierung: 6,
  versand: 7,
  duplikate: 8,
  sicherung: 9,
};

/** The legend of the status chips. */
export const STATUS_LEGENDE = [
  ['ok', 'Sicher / Gültig', 'Der Wert ist eindeutig erkannt oder von Ihnen bestätigt; die Datei hat die Prüfung bestanden.'],
  ['warn', 'Unsicher', 'Der Wert wurde gefunden, aber nicht zweifelsfrei. Bitte ansehen und bestätigen.'],
  ['fehlt', 'Fehlt', 'Der Wert steht nicht auf dem Beleg oder wurde nicht gefunden. Pflichtangaben müssen ergänzt werden.'],
  ['fehler', 'Ungültig', 'Der Wert verletzt eine Regel (z. B. Prüfziffer der IBAN, Rechenfehler). So kann keine E-Rechnung entstehen.'],
  ['neutral', 'Nicht geprüft', 'Für diese Datei liegt noch kein Prüfergebnis vor.'],
  ['info', 'Interne Kopie', 'Eine Kopie zu Ihrer Ablage, z. B. ein Duplikat; sie ersetzt nicht die versandte Rechnung.'],
];

// The chips beside each field on the case page: what the value rests on.
export const FELDSTATUS_LEGENDE = [
  ['ok', 'Sicher', 'Zwei unabhängige Prüfungen stimmen überein (etwa die Beträge mit ihrer Summe). Ein Blick genügt.'],
  ['info', 'Wahrscheinlich', 'Zelto hat den Wert an der üblichen Stelle gefunden, aber nicht gegengeprüft. Bitte mit dem Beleg vergleichen.'],
  ['warn', 'Unsicher', 'Der Wert wurde gefunden, aber nicht zweifelsfrei. Bitte ansehen und bestätigen.'],
  ['fehlt', 'Fehlt', 'Kein Wert gefunden. Eintragen, wenn der Beleg ihn enthält.'],
  ['neutral', 'Leer', 'Keine Pflichtangabe und ohne Wert. Nur eintragen, wenn der Beleg einen Wert enthält.'],
  ['fehler', 'Fehlt – Pflichtangabe', 'Ohne diesen Wert entsteht keine E-Rechnung: bitte eintragen.'],
  ['ok', 'Bestätigt', 'Sie haben den erkannten Wert geprüft und bestätigt.'],
  ['ok', 'Erfasst', 'Sie haben den Wert selbst eingetragen oder im Beleg zugewiesen.'],
  ['info', 'Aus Vorlage', 'Aus der Absender-Vorlage, die Zelto aus Ihren früheren Korrekturen gelernt hat.'],
  ['neutral', 'Vorhanden', 'Der Wert steht im Formular, ohne dass Zelto ihn bewertet hat (etwa aus den Stammdaten ergänzt).'],
  ['fehler', 'Ungültige Eingabe', 'Die Eingabe wurde nicht übernommen (Form, Länge oder Bereich passen nicht); gespeichert bleibt der vorige Wert. Die Freigabe wartet, bis das Feld korrigiert ist.'],
];

const PUNKTE = [
  [
    'leistungsdatum',
    'Leistungsdatum oder Leistungszeitraum',
    'Eine Rechnung muss angeben, wann geliefert oder geleistet wurde – auch wenn es mit dem Rechnungsdatum übereinstimmt.',
    'Leistungsdatum eintragen oder „Leistungsdatum = Rechnungsdatum“ bestätigen; bei Zeiträumen Beginn und Ende angeben.',
    '§ 14 Abs. 4 Nr. 6 UStG; EN 16931 BT-72 bzw. BG-14',
  ],
  [
    'anschrift',
    'Name und Anschrift von Verkäufer und Käufer',
    'Beide Parteien müssen mit vollständigem Namen und vollständiger Anschrift genannt sein.',
    'Name, Straße, PLZ und Ort beider Parteien prüfen und fehlende Teile ergänzen; für den Verkäufer helfen Ihre Stammdaten.',
    '§ 14 Abs. 4 Nr. 1 UStG; EN 16931 BG-4, BG-7',
  ],
  [
    'land',
    'Ländercode',
    'Die E-Rechnung verlangt für jede Anschrift einen Ländercode nach ISO 3166 (z. B. DE, AT).',
    'Das Land als zweistelligen Code eintragen.',
    'EN 16931 BT-40, BT-55',
  ],
  [
    'steuerkennung',
    'Steuernummer oder USt-IdNr. des Verkäufers',
    'Der leistende Unternehmer muss seine Steuernummer oder USt-IdNr. angeben.',
    'Unter Einstellungen → Unternehmen eintragen oder auf der Rechnung ergänzen.',
    '§ 14 Abs. 4 Nr. 2 UStG',
  ],
  [
    'kennung',
    'Kennung für die E-Rechnung',
    'EN 16931 verlangt eine USt-IdNr. oder einen Registereintrag des Verkäufers; die Steuernummer allein genügt nicht.',
    'USt-IdNr. oder Registereintrag (z. B. HRB 12345) ergänzen.',
    'EN 16931 BR-CO-26',
  ],
  [
    'ustid',
    'Aufbau der USt-IdNr.',
    'Eine USt-IdNr. beginnt mit dem Ländercode; die deutsche hat „DE“ und neun Ziffern.',
    'Nummer vom Beleg abgleichen, Leerzeichen und Tippfehler entfernen.',
    '§ 27a UStG',
  ],
  [
    'nummer',
    'Rechnungsnummer',
    'Jede Rechnung braucht eine fortlaufende, einmalige Nummer.',
    'Die Nummer vom Beleg übernehmen; Zelto warnt bei einer schon verwendeten Nummer.',
    '§ 14 Abs. 4 Nr. 4 UStG; EN 16931 BT-1',
  ],
  [
    'datum',
    'Rechnungsdatum',
    'Das Ausstellungsdatum ist Pflicht und muss ein gültiges Datum sein.',
    'Datum im Format TT.MM.JJJJ eintragen.',
    '§ 14 Abs. 4 Nr. 3 UStG; EN 16931 BT-2',
  ],
  [
    'positionen',
    'Menge und Art der Leistung',
    'Die Rechnung muss Menge und handelsübliche Bezeichnung jeder Lieferung oder Leistung enthalten.',
    'Positionen mit Bezeichnung, Menge, Einheit und Preis vervollständigen.',
    '§ 14 Abs. 4 Nr. 5 UStG; EN 16931 BG-25',
  ],
  [
    'entgelt',
    'Entgelt nach Steuersätzen',
    'Das Nettoentgelt muss je Steuersatz aufgeschlüsselt sein.',
    'Nettobeträge der Positionen und der Steueraufstellung abgleichen.',
    '§ 14 Abs. 4 Nr. 7 UStG; EN 16931 BG-23',
  ],
  [
    'steuer',
    'Steuersatz und Steuerbetrag',
    'Steuersatz und Steuerbetrag sind anzugeben; der Betrag muss zum Satz passen.',
    'Steuersatz je Position prüfen; Rundungen folgen kaufmännisch pro Steuersatz.',
    '§ 14 Abs. 4 Nr. 8 UStG',
  ],
  [
    'befreiung',
    'Hinweis auf Steuerbefreiung',
    'Bei 0 % braucht die Rechnung einen Grund (z. B. innergemeinschaftliche Lieferung, Reverse Charge, Kleinunternehmer).',
    'Den passenden Befreiungsgrund wählen; bei Reverse Charge muss die USt-IdNr. des Käufers vorliegen.',
    '§ 14 Abs. 4 Nr. 8 UStG; § 14a UStG; EN 16931 BT-120',
  ],
  [
    'rechnen',
    'Summen und Rechnung',
    'Positionen, Steueraufstellung und Gesamtbeträge müssen exakt zueinander passen – auf den Cent.',
    'Die markierten Beträge mit dem Beleg vergleichen; oft ist ein Betrag falsch gelesen.',
    'EN 16931 BR-CO-10 bis BR-CO-16',
  ],
  [
    'zahlung',
    'Zahlungsangaben',
    'Für eine Überweisung braucht die E-Rechnung eine gültige IBAN; bei Lastschrift Mandatsreferenz und Gläubiger-ID.',
    'IBAN prüfen (Prüfziffer), Zahlungsart und Fälligkeit ergänzen.',
    'EN 16931 BG-16, BG-17',
  ],
  [
    'kontakt',
    'Kontakt des Verkäufers',
    'XRECHNUNG verlangt Ansprechpartner, Telefon und E-Mail des Verkäufers.',
    'Unter Einstellungen → Unternehmen hinterlegen; „Fehlende Angaben aus Stammdaten ergänzen“ übernimmt sie.',
    'XRechnung BR-DE-2, BR-DE-5 bis BR-DE-7',
  ],
  [
    'kaeufer_email',
    'E-Mail-Adresse des Käufers',
    'XRECHNUNG verlangt eine elektronische Adresse des Käufers.',
    'E-Mail-Adresse des Empfängers eintragen, z. B. aus den Partnerdaten.',
    'XRechnung BR-DE-XR-19; EN 16931 BT-49',
  ],
  [
    'bezug',
    'Bezug auf frühere Rechnungen',
    'Gutschriften, Korrekturen und Schlussrechnungen müssen die Rechnung nennen, auf die sie sich beziehen.',
    'Nummer und Datum der Vorgängerrechnung eintragen.',
    'EN 16931 BG-3',
  ],
];

/** The topics in navigation order. */
export const THEMEN = [
  {
    id: 'ueberblick',
    gruppe: 'start',
    titel: 'So arbeitet Zelto',
    stichworte: 'überblick ablauf schritte start anfang einstieg',
    bereiche: ['neu'],
    inhalt: [
      ['p', 'Zelto macht aus Ihren PDF-Rechnungen E-Rechnungen nach EN 16931 – als ZUGFeRD-PDF (PDF/A-3 mit eingebetteter XML) oder als reine XRechnung.'],
      [
        'schritte',
        [
          'PDF importieren: über „PDF auswählen“, per Drag-and-drop oder aus einem überwachten Ordner.',
          'Zelto liest die Angaben aus und zeigt jedes Feld mit seinem Status.',
          'Unsichere oder fehlende Angaben prüfen und ergänzen.',
          'Freigeben: Zelto prüft alle Pflichtangaben und Rechenregeln.',
          'E-Rechnung erzeugen, speichern oder per E-Mail versenden.',
        ],
      ],
      ['technik', 'Das Original wird unverändert und mit Prüfsumme archiviert; jede Änderung steht im Protokoll.'],
      ['status'],
    ],
    siehe: ['einrichtung', 'bearbeiten', 'erzeugen'],
  },
  {
    id: 'grundlagen',
    gruppe: 'start',
    titel: 'Was eine Rechnung enthalten muss',
    stichworte: 'grundlagen pflichtangaben grundkurs lernen ustg rechnung inhalt',
    inhalt: [
      ['p', 'Eine Rechnung nach dem Umsatzsteuergesetz braucht unter anderem Namen und Anschriften, Steuernummer oder USt-IdNr., Rechnungsnummer, Datum, Leistung, Entgelt und Steuer.'],
      ['p', 'Eine E-Rechnung trägt dieselben Angaben in einer maschinenlesbaren Form, die der Empfänger ohne Abtippen verarbeiten kann.'],
      ['grundkurs', 'Der Grundkurs erklärt in neun kurzen Lektionen, was auf eine Rechnung gehört – mit Beispielen und einem kleinen Quiz am Ende.'],
    ],
    siehe: ['pflichtdaten', 'formate'],
  },
  {
    id: 'einrichtung',
    gruppe: 'start',
    titel: 'Einrichtung nach der Installation',
    stichworte: 'einrichtung einstellungen firma unternehmen stammdaten installation',
    bereiche: ['einstellungen:unternehmen'],
    inhalt: [
      [
        'schritte',
        [
          'Einstellungen → Unternehmen: Name, Anschrift, USt-IdNr., Bankverbindung und Kontakt eintragen.',
          'Einstellungen → Dokumente: Standardformat, Profil und Ausgabeordner wählen.',
          'Optional: E-Mail-Versand einrichten und einen Ordner für Scans überwachen lassen.',
          'Eine erste Sicherung erstellen.',
        ],
      ],
      ['tipp', 'An Ihren Firmenangaben erkennt Zelto, ob eine Rechnung von Ihnen stammt (Ausgangsrechnung) oder an Sie gerichtet ist (Eingangsrechnung).'],
    ],
    siehe: ['mandanten', 'formate', 'versand'],
  },
  {
    id: 'vorlagen',
    gruppe: 'rechnung',
    titel: 'Absender-Vorlagen',
    stichworte: 'vorlagen lernen korrekturen absender wiedererkennen',
    bereiche: ['einstellungen:vorlagen'],
    inhalt: [
      ['p', 'Wenn Sie erkannte Angaben korrigieren, merkt sich Zelto die Korrektur für diesen Absender. Die nächste Rechnung desselben Absenders wird damit vorbelegt.'],
      ['p', 'Einen Absender erkennt Zelto an USt-IdNr., Steuernummer, IBAN oder am Bild des Briefkopfs.'],
      ['tipp', 'Unter Einstellungen → Absender-Vorlagen lassen sich Vorlagen ausschalten, einzelne Regeln entfernen oder ganze Vorlagen löschen.'],
    ],
    siehe: ['bearbeiten'],
  },
  {
    id: 'deepscan',
    gruppe: 'rechnung',
    titel: 'Schwierige Belege mit Deep Scan lesen',
    stichworte: 'deep scan deepscan schwierig ki online lesen',
    inhalt: [
      ['p', 'Deep Scan liest Belege, bei denen die normale Erkennung viele Felder offen lässt, mit einem zusätzlichen Online-Dienst.'],
      ['achtung', 'Dabei verlässt der Beleg Ihren Rechner. Deep Scan läuft nur, wenn Sie ihn ausdrücklich starten.'],
    ],
    siehe: ['ocr', 'datenschutz'],
  },
  {
    id: 'mandanten',
    gruppe: 'start',
    titel: 'Mehrere Firmen (Mandanten)',
    stichworte: 'mandanten firmen mehrere wechseln getrennt',
    bereiche: ['einstellungen:mandanten'],
    inhalt: [
      ['p', 'Jeder Mandant hat eine eigene Datenbank, ein eigenes Archiv und eigene Einstellungen. Nichts wird zwischen Mandanten geteilt.'],
      ['schritte', ['Einstellungen → Mandanten öffnen.', '„Mandant anlegen“ wählen und einen Namen vergeben.', 'Oben in der Kopfzeile zwischen den Mandanten wechseln.']],
    ],
    siehe: ['einrichtung'],
  },
  {
    id: 'uebungen',
    gruppe: 'start',
    titel: 'Üben mit Fallbeispielen',
    stichworte: 'übung übungen üben fallbeispiele training fiktiv',
    bereiche: ['ueben'],
    inhalt: [
      ['p', 'Die Übungsumgebung öffnet eine fiktive Übungsfirma mit Beispielrechnungen. Ihre Geschäftsdaten bleiben geschlossen; Versand und Prüfung werden nur simuliert.'],
      ['p', 'Jede Übung führt durch einen typischen Fall, vom Import bis zur fertigen E-Rechnung.'],
      ['tipp', '„Übung beenden“ im gelben Band führt zurück zu Ihren echten Daten.'],
    ],
    siehe: ['ueberblick'],
  },
  {
    id: 'import',
    gruppe: 'rechnung',
    titel: 'PDF-Rechnungen importieren',
    stichworte: 'import importieren pdf ordner scan drag drop überwachen',
    bereiche: ['einstellungen:dokumente'],
    inhalt: [
      ['liste', ['„PDF auswählen“ öffnet einen Dateidialog für eine oder mehrere PDF-Dateien.', 'PDF-Dateien lassen sich ins Fenster ziehen.', 'Ein überwachter Ordner übernimmt Dateien, sobald sie fertig geschrieben sind.']],
      ['technik', 'Jede Datei wird unverändert mit SHA-256-Prüfsumme archiviert. Dieselbe Datei ein zweites Mal führt zum vorhandenen Vorgang.'],
      [
        'fehler',
        [
          ['Keine PDF-Datei', 'Nur PDF-Dateien lassen sich importieren; andere Formate zuerst als PDF speichern.'],
          ['Datei zu groß', 'Dateien über 100 MiB werden abgelehnt.'],
        ],
      ],
    ],
    siehe: ['ocr', 'archiv'],
  },
  {
    id: 'ocr',
    gruppe: 'rechnung',
    titel: 'Scans und Texterkennung',
    stichworte: 'ocr scan texterkennung qualität bild lesen',
    inhalt: [
      ['p', 'Hat ein PDF keinen Text (z. B. ein Scan), erkennt Zelto den Text auf dem Rechner selbst – ohne Internet.'],
      [
        'tabelle',
        [
          ['Qualität', 'Bedeutung'],
          ['Gut', 'Klarer Scan ab 300 dpi; fast alle Felder werden sicher erkannt.'],
          ['Mittel', 'Einzelne Zeichen unsicher; Beträge bitte prüfen.'],
          ['Schwach', 'Unscharf oder schief; viele Felder unsicher. Besser neu scannen.'],
        ],
      ],
      ['tipp', 'Scannen Sie in Graustufen mit 300 dpi und gerade ausgerichtet.'],
    ],
    siehe: ['import', 'deepscan'],
  },
  {
    id: 'richtung',
    gruppe: 'rechnung',
    titel: 'Ausgangs- oder Eingangsrechnung',
    stichworte: 'richtung ausgang eingang verkäufer käufer',
    inhalt: [
      ['p', 'Stehen Ihre Firmenangaben beim Verkäufer, ist es eine Ausgangsrechnung; stehen sie beim Käufer, eine Eingangsrechnung.'],
      ['p', 'Die Richtung lässt sich im Vorgang ändern, wenn Zelto sie nicht sicher erkennt.'],
    ],
    siehe: ['einrichtung', 'partner'],
  },
  {
    id: 'partner',
    gruppe: 'rechnung',
    titel: 'Kreditoren und Debitoren',
    stichworte: 'partner kreditoren debitoren kunden lieferanten stammdaten',
    bereiche: ['partner'],
    inhalt: [
      ['p', 'Zelto führt Ihre Geschäftspartner als Debitoren (Kunden) und Kreditoren (Lieferanten) mit fortlaufender Nummer.'],
      ['p', 'Beim Bearbeiten einer Rechnung schlägt Zelto den passenden Partner vor und ergänzt fehlende Angaben aus seinen Daten.'],
    ],
    siehe: ['richtung'],
  },
  {
    id: 'pflichtdaten',
    gruppe: 'rechnung',
    titel: 'Pflichtangaben einer E-Rechnung',
    stichworte: 'pflichtdaten pflichtangaben pflicht fehlt iban ustid leistungsdatum anschrift',
    inhalt: [
      ['p', 'Die folgenden Punkte nennt Zelto bei Befunden. Jeder Punkt erklärt, warum die Angabe nötig ist und wie Sie sie ergänzen.'],
      ['punkte', PUNKTE],
    ],
    siehe: ['bearbeiten', 'grundlagen'],
  },
  {
    id: 'bearbeiten',
    gruppe: 'rechnung',
    titel: 'Rechnung bearbeiten und Befunde',
    stichworte: 'bearbeiten befunde prüfung korrigieren felder bestätigen',
    bereiche: ['neu:vorgang'],
    inhalt: [
      ['p', 'Links sehen Sie den Beleg, rechts die erkannten Felder. Klicken Sie ein Feld an, markiert Zelto die Stelle im Beleg.'],
      ['liste', ['Fehler verhindern die Freigabe.', 'Warnungen müssen bestätigt werden.', 'Hinweise dienen nur zur Information.']],
      ['tipp', 'Text im Beleg lässt sich markieren und einem Feld zuweisen.'],
      ['p', 'Neben jedem Feld sagt ein Zeichen, worauf der Wert beruht:'],
      ['feldstatus'],
    ],
    siehe: ['pflichtdaten', 'freigabe'],
  },
  {
    id: 'leitweg',
    gruppe: 'rechnung',
    titel: 'Käuferreferenz und Leitweg-ID',
    stichworte: 'leitweg leitweg-id käuferreferenz behörde öffentlich bt-10',
    inhalt: [
      ['p', 'Öffentliche Auftraggeber nennen eine Leitweg-ID. Sie gehört in die Käuferreferenz (BT-10) und macht die Rechnung zur XRechnung.'],
      ['beispiel', 'Leitweg-ID: 04011000-12345-67'],
      ['pflicht', 'Die Leitweg-ID erhalten Sie vom Auftraggeber. Zelto prüft nur ihren Aufbau und die Prüfziffer.'],
    ],
    siehe: ['profile', 'formate'],
  },
  {
    id: 'sonderfaelle',
    gruppe: 'rechnung',
    titel: 'Sonderfälle',
    stichworte: 'sonderfälle abschlag schlussrechnung skonto lastschrift fremdwährung',
    inhalt: [
      [
        'tabelle',
        [
          ['Fall', 'Was zu beachten ist'],
          ['Abschlagsrechnung', 'Als Abschlagsrechnung kennzeichnen.'],
          ['Schlussrechnung', 'Geleistete Abschläge mit Bezug auf die Abschlagsrechnungen abziehen.'],
          ['Skonto', 'Prozentsatz und Frist in den Zahlungsbedingungen angeben.'],
          ['Lastschrift', 'Mandatsreferenz und Gläubiger-ID angeben.'],
          ['Fremdwährung', 'Die Umsatzsteuer zusätzlich in Euro ausweisen.'],
        ],
      ],
    ],
    siehe: ['pflichtdaten'],
  },
  {
    id: 'formate',
    gruppe: 'ausgabe',
    titel: 'Formate: ZUGFeRD und XRechnung',
    stichworte: 'formate zugferd xrechnung xml pdf hybrid cii',
    bereiche: ['einstellungen:dokumente'],
    inhalt: [
      [
        'tabelle',
        [
          ['Format', 'Inhalt', 'Geeignet für'],
          ['ZUGFeRD-PDF', 'PDF/A-3 mit eingebetteter CII-XML', 'Empfänger, die auch ein lesbares PDF erwarten'],
          ['XRechnung (XML)', 'Reine CII-XML im Profil XRECHNUNG', 'Behördenportale und Buchhaltungssysteme'],
        ],
      ],
      ['p', 'Das Standardformat stellen Sie unter Einstellungen → Dokumente ein; pro Rechnung lässt es sich ändern.'],
    ],
    siehe: ['profile', 'erzeugen'],
  },
  {
    id: 'profile',
    gruppe: 'ausgabe',
    titel: 'Profile: XRECHNUNG und EN 16931',
    stichworte: 'profile profil xrechnung en16931 comfort',
    inhalt: [
      ['p', 'XRECHNUNG ergänzt EN 16931 um deutsche Regeln, etwa Käuferreferenz und Kontaktangaben. EN 16931 (Comfort) ist der europäische Grundstandard.'],
      ['tipp', 'Für deutsche Empfänger ist XRECHNUNG empfohlen. Mit Leitweg-ID wird immer XRECHNUNG verwendet.'],
    ],
    siehe: ['formate', 'leitweg'],
  },
  {
    id: 'freigabe',
    gruppe: 'ausgabe',
    titel: 'Freigeben',
    stichworte: 'freigabe freigeben bestätigen abschließen',
    inhalt: [
      ['p', 'Mit der Freigabe bestätigen Sie die Angaben. Zelto prüft dabei alle Pflichtangaben und Rechenregeln für das gewählte Profil.'],
      ['pflicht', 'Sie bleiben für den Inhalt der Rechnung verantwortlich. Zelto prüft Form und Rechnung, nicht den Geschäftsvorfall.'],
    ],
    siehe: ['erzeugen', 'bearbeiten'],
  },
  {
    id: 'erzeugen',
    gruppe: 'ausgabe',
    titel: 'E-Rechnung erzeugen und speichern',
    stichworte: 'erzeugen speichern ausgabe datei ausgabeordner',
    inhalt: [
      ['p', 'Nach der Freigabe erzeugt Zelto die E-Rechnung, liest die XML zur Kontrolle zurück und legt die Datei unveränderlich im Archiv ab.'],
      ['p', 'Ist ein Ausgabeordner eingestellt, kommt eine Kopie dorthin. Vorhandene Dateien werden nie überschrieben.'],
    ],
    siehe: ['formate', 'validierung', 'versand'],
  },
  {
    id: 'validierung',
    gruppe: 'ausgabe',
    titel: 'E-Rechnung prüfen',
    stichworte: 'validierung prüfen validator prüfdienst prüfbericht',
    bereiche: ['einstellungen:pruefdienst', 'pruefen'],
    inhalt: [
      ['p', 'Jede erzeugte Datei lässt sich lokal prüfen. Auf Wunsch prüft zusätzlich ein Prüfdienst nach den offiziellen Regeln.'],
      ['p', 'Unter „Prüfen“ lassen sich auch fremde E-Rechnungen prüfen – sie werden dabei nicht gespeichert.'],
    ],
    siehe: ['kosten'],
  },
  {
    id: 'kosten',
    gruppe: 'ausgabe',
    titel: 'Kosten des Prüfdienstes',
    stichworte: 'kosten preis prüfdienst gebühr',
    inhalt: [['p', 'Die lokale Prüfung ist kostenlos. Ein externer Prüfdienst kann nach eigenen Bedingungen Kosten verursachen; Zelto zeigt sie vor der Nutzung an.']],
    siehe: ['validierung'],
  },
  {
    id: 'versand',
    gruppe: 'ausgabe',
    titel: 'Versand per E-Mail',
    stichworte: 'versand email e-mail smtp mail senden mailprogramm',
    bereiche: ['einstellungen:email'],
    inhalt: [
      ['p', 'Zelto sendet E-Rechnungen über Ihr eigenes E-Mail-Konto (SMTP). Alternativ öffnet es Ihr Mailprogramm mit der Datei im Anhang.'],
      ['schritte', ['Einstellungen → E-Mail-Versand öffnen.', 'Server, Port, Verschlüsselung und Anmeldung eintragen.', 'Mit „Testnachricht senden“ prüfen.']],
      ['technik', 'Das Passwort liegt im Schlüsselbund des Systems, nie in der Datenbank.'],
    ],
    siehe: ['erzeugen'],
  },
  {
    id: 'duplikate',
    gruppe: 'ausgabe',
    titel: 'Versionen, Duplikate und Korrekturen',
    stichworte: 'duplikate duplikat version korrektur kopie',
    inhalt: [
      ['p', 'Jede erzeugte Fassung bleibt im Archiv. Ein Duplikat ist als Kopie gekennzeichnet und ersetzt die versandte Rechnung nicht.'],
      ['achtung', 'Eine versandte Rechnung wird nicht geändert, sondern durch eine Korrektur- oder Stornorechnung berichtigt.'],
    ],
    siehe: ['archiv'],
  },
  {
    id: 'archiv',
    gruppe: 'bestand',
    titel: 'Das Archiv',
    stichworte: 'archiv ablage gobd aufbewahrung original',
    bereiche: ['archiv'],
    inhalt: [
      ['p', 'Das Archiv enthält jedes Original und jede erzeugte Datei unverändert mit Prüfsumme. „Archiv prüfen“ vergleicht alle Dateien mit ihren Prüfsummen.'],
      ['pflicht', 'Rechnungen sind nach § 147 AO acht bis zehn Jahre aufzubewahren. Sichern Sie Zelto regelmäßig.'],
    ],
    siehe: ['suche', 'sicherung'],
  },
  {
    id: 'suche',
    gruppe: 'bestand',
    titel: 'Suchen und filtern',
    stichworte: 'suche suchen filter finden',
    bereiche: ['archiv'],
    inhalt: [['p', 'Das Suchfeld im Archiv findet Vorgänge nach Rechnungsnummer, Partner, Betrag oder Dateiname. Die Filter zeigen Ausgang, Eingang, offene oder verworfene Vorgänge.']],
    siehe: ['archiv'],
  },
  {
    id: 'verwerfen',
    gruppe: 'bestand',
    titel: 'Einen Vorgang verwerfen',
    stichworte: 'verwerfen löschen entfernen',
    bereiche: ['archiv', 'neu'],
    inhalt: [
      ['p', 'Ein verworfener Vorgang bleibt mit Grund im Archiv und im Protokoll; er lässt sich zurückholen. Gelöscht wird nichts.'],
    ],
    siehe: ['archiv', 'protokoll'],
  },
  {
    id: 'protokoll',
    gruppe: 'bestand',
    titel: 'Das Protokoll',
    stichworte: 'protokoll änderungen nachvollziehbarkeit kette prüfen',
    bereiche: ['protokoll'],
    inhalt: [
      ['p', 'Jede Änderung an Einstellungen, Vorgängen und Archiv steht mit Zeitpunkt im Protokoll. Die Einträge sind verkettet; „Protokoll prüfen“ zeigt, ob die Kette unverändert ist.'],
    ],
    siehe: ['archiv'],
  },
  {
    id: 'sicherung',
    gruppe: 'bestand',
    titel: 'Sichern und wiederherstellen',
    stichworte: 'sicherung backup wiederherstellen passwort',
    bereiche: ['einstellungen:sicherung'],
    inhalt: [
      ['p', 'Die Sicherung fasst Datenbank und Archiv in einer verschlüsselten Datei zusammen. Das Passwort erzeugt Zelto; notieren Sie es – ohne es lässt sich die Sicherung nicht öffnen.'],
      ['tipp', 'Legen Sie Sicherungen auf einem anderen Laufwerk oder NAS ab.'],
    ],
    siehe: ['export'],
  },
  {
    id: 'export',
    gruppe: 'bestand',
    titel: 'Datenexport für Steuerberatung und Betriebsprüfung',
    stichworte: 'export gdpdu steuerberater betriebsprüfung zip csv',
    bereiche: ['einstellungen:sicherung'],
    inhalt: [
      ['p', 'Der Export schreibt alle Daten des Mandanten als ZIP-Datei: Originale, erzeugte Dateien, Tabellen als CSV mit index.xml nach GDPdU und ein Manifest mit Prüfsummen.'],
      ['achtung', 'Der Export ist nicht verschlüsselt. Geben Sie ihn nur an berechtigte Stellen weiter.'],
    ],
    siehe: ['sicherung'],
  },
  {
    id: 'betreiberpflichten',
    gruppe: 'rahmen',
    titel: 'Was Zelto tut – und was Ihre Aufgabe bleibt',
    stichworte: 'betreiberpflichten pflichten verantwortung haftung hinweis',
    bereiche: ['rechtliches'],
    inhalt: [
      ['technik', 'Zelto liest Belege aus, prüft Pflichtangaben und Rechenregeln, erzeugt E-Rechnungen und archiviert alles mit Prüfsummen.'],
      ['pflicht', 'Sie prüfen die Angaben vor der Freigabe, bewahren Rechnungen auf, sichern Ihre Daten und halten Zelto aktuell.'],
    ],
    siehe: ['datenschutz', 'archiv'],
  },
  {
    id: 'datenschutz',
    gruppe: 'rahmen',
    titel: 'Datenschutz',
    stichworte: 'datenschutz dsgvo daten online einwilligung update',
    bereiche: ['einstellungen:online'],
    inhalt: [
      ['liste', ['Alle Daten liegen auf diesem Rechner.', 'Rechnungen verlassen ihn nur beim E-Mail-Versand, beim Prüfdienst oder bei Deep Scan – und nur auf Ihre Aktion.', 'Die Versionsabfrage und die anonyme Installationsmeldung lassen sich unter Einstellungen → Updates & Datenschutz abschalten.']],
    ],
    siehe: ['betreiberpflichten'],
  },
  {
    id: 'fehlerbehebung',
    gruppe: 'rahmen',
    titel: 'Fehlerbehebung',
    stichworte: 'fehlerbehebung fehler problem start datenbank',
    inhalt: [
      [
        'fehler',
        [
          ['Start mit Fehler: …', 'Unter „Rechtliches und Über diese App“ steht der Grund. Oft hilft es, die Sicherung zu erstellen, nach der Zelto fragt.'],
          ['Keine Verbindung zu Zelto.', 'Das Programm wurde beendet. Bitte neu starten.'],
          ['Bitte die markierten Angaben prüfen.', 'Unter den markierten Feldern steht, was fehlt oder nicht passt.'],
        ],
      ],
    ],
    siehe: ['tastatur'],
  },
  {
    id: 'tastatur',
    gruppe: 'rahmen',
    titel: 'Tastatur und Statusanzeigen',
    stichworte: 'tastatur tasten f1 esc kürzel status anzeigen',
    inhalt: [
      [
        'tabelle',
        [
          ['Taste', 'Wirkung'],
          ['F1', 'Hilfe zum aktuellen Bereich'],
          ['Esc', 'Hilfe schließen, Dialog schließen'],
          ['Enter (in der Hilfesuche)', 'Ersten Treffer öffnen'],
          ['Pfeil links / rechts (im Grundkurs)', 'Vorige / nächste Lektion'],
        ],
      ],
      ['status'],
    ],
    siehe: ['fehlerbehebung'],
  },
];

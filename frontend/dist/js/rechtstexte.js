// The notice on the limits of conversion and checking: the one source for the
// legal page and for the notice that the first start asks to acknowledge.

export const HINWEIS_TITEL = 'Wichtiger Hinweis: Grenzen der Konvertierung und Prüfung';

export const HINWEIS_ABSAETZE = [
  'Zelto liest Rechnungsdaten automatisch aus PDF-Dateien. Texterkennung und Auswertung können sich irren – besonders bei Scans, ungewöhnlichen Layouts oder handschriftlichen Ergänzungen.',
  'Die Prüfungen von Zelto decken Pflichtangaben, Rechenregeln und die Regeln von EN 16931 und XRechnung ab. Sie ersetzen nicht die Kontrolle des Inhalts: ob Leistung, Beträge und Steuersätze dem Geschäftsvorfall entsprechen, kann nur der Mensch beurteilen.',
  'Eine bestandene Prüfung bedeutet, dass die Datei formal den Regeln entspricht. Sie ist keine steuerliche oder rechtliche Beratung und keine Zusicherung, dass der Empfänger die Rechnung annimmt.',
  'Prüfen Sie deshalb jede Rechnung vor der Freigabe. Für Inhalt, Versand, Aufbewahrung und Sicherung Ihrer Rechnungen bleiben Sie verantwortlich.',
];

#pragma once
// The names of the rules that propose or change amounts, VAT lines, items
// and payment terms, carried in their evidence (Nachweis::regel) so that a
// trace can say which rules gave a field its value and its status.
#include <string_view>

namespace zelto::erkennung::regel {

// Totals block and VAT lines read behind their labels.
inline constexpr std::string_view SummenBlock = "summen.block";
inline constexpr std::string_view SummenNachlass = "summen.nachlass";
inline constexpr std::string_view SummenAbzuege = "summen.abzuege";
inline constexpr std::string_view SummenUnbesteuert = "summen.unbesteuert";  // an untaxed share beside the taxed net
inline constexpr std::string_view SteuerZeile = "steuern.zeile";
inline constexpr std::string_view SteuerTabelle = "steuern.tabelle";
inline constexpr std::string_view SteuerTabellenSumme = "steuern.tabellensumme";
inline constexpr std::string_view SteuerJeZeile = "steuern.je-zeile";
// Label–value documents.
inline constexpr std::string_view WertpaarPartei = "wertpaare.partei";
inline constexpr std::string_view WertpaarPosition = "wertpaare.position";
inline constexpr std::string_view WertpaarSumme = "wertpaare.summe";
inline constexpr std::string_view WertpaarSteuer = "wertpaare.steuer";
// Derivations that complete the record.
inline constexpr std::string_view SteuerHinweis = "steuer.hinweis";  // a note says why no VAT is shown
inline constexpr std::string_view SteuerAusDifferenz = "ableitung.steuer-aus-differenz";
inline constexpr std::string_view Leistungsmonat = "ableitung.leistungsmonat";
inline constexpr std::string_view LeistungAusPositionen = "ableitung.leistung-aus-positionen";
inline constexpr std::string_view EinheitAusText = "ableitung.einheit-aus-text";
// Payment.
inline constexpr std::string_view Bic = "zahlung.bic";
inline constexpr std::string_view Iban = "zahlung.iban";
inline constexpr std::string_view Faelligkeit = "zahlung.faellig";
inline constexpr std::string_view Zahlungsfrist = "zahlung.frist";
inline constexpr std::string_view Skonto = "zahlung.skonto";
// The arithmetic reading.
inline constexpr std::string_view EinSatz = "rechnerisch.ein-satz";                    // net + VAT = gross at one rate
inline constexpr std::string_view OhneSteuerNachDerSteuer = "rechnerisch.ohne-steuer";  // charges without VAT after it
inline constexpr std::string_view Steuertabelle = "rechnerisch.steuertabelle";          // VAT rows adding up to the totals
inline constexpr std::string_view EnthalteneSteuer = "rechnerisch.enthaltene-steuer";   // VAT contained in the gross
inline constexpr std::string_view EnthalteneSteuerSaetze = "rechnerisch.enthaltene-steuer-saetze";
inline constexpr std::string_view OhneUmsatzsteuer = "rechnerisch.ohne-umsatzsteuer";    // no VAT printed: items add up to the total
inline constexpr std::string_view RechnerischePositionen = "rechnerisch.positionen";
inline constexpr std::string_view RechnerischeBruttopositionen = "rechnerisch.bruttopositionen";
inline constexpr std::string_view RechnerischerZahlbetrag = "rechnerisch.zahlbetrag";
inline constexpr std::string_view PositionenZurNettosumme = "rechnerisch.positionen-zur-nettosumme";
inline constexpr std::string_view OcrBetrag = "rechnerisch.ocr-betrag";
inline constexpr std::string_view OcrZeileOhneBetrag = "rechnerisch.ocr-zeile-ohne-betrag";
inline constexpr std::string_view OcrMengeOderPreis = "rechnerisch.ocr-menge-oder-preis";
// The record's relations weighed on a status (statusAusBelegen).
inline constexpr std::string_view Beziehungen = "rechnerisch.beziehungen";

}  // namespace zelto::erkennung::regel

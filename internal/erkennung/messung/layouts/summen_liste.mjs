// The layouts of totals of further trades (VAT per row, deductions after the
// gross, code letters, quantities with their unit in one cell, a seller named
// in the text), printed after all other layouts so that their invoices stay
// the same.
import mietspalten from './summe_mietspalten.mjs';
import architekt from './summe_architekt.mjs';
import partyservice from './summe_partyservice.mjs';
import marktstand from './summe_marktstand.mjs';
import kommission from './summe_kommission.mjs';
import jahresabrechnung from './summe_jahresabrechnung.mjs';

export default [mietspalten, architekt, partyservice, marktstand, kommission, jahresabrechnung];

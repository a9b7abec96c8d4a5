// Dates as letters print them: numeric with dots, dashes or a short year,
// the month written out in German or in the languages of foreign trade, and
// days before or after a given date (for service, delivery or order dates).

const MONATE = {
  de: ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'],
  nl: ['januari', 'februari', 'maart', 'april', 'mei', 'juni', 'juli', 'augustus', 'september', 'oktober', 'november', 'december'],
  en: ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'],
  it: ['gennaio', 'febbraio', 'marzo', 'aprile', 'maggio', 'giugno', 'luglio', 'agosto', 'settembre', 'ottobre', 'novembre', 'dicembre'],
  fr: ['janvier', 'février', 'mars', 'avril', 'mai', 'juin', 'juillet', 'août', 'septembre', 'octobre', 'novembre', 'décembre'],
};

const teile = (iso) => iso.split('-').map(Number);
const zwei = (n) => String(n).padStart(2, '0');

// The ISO date `plus` days after `iso` (before, when negative).
export function verschoben(iso, plus) {
  const d = new Date(`${iso}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() + plus);
  return `${d.getUTCFullYear()}-${zwei(d.getUTCMonth() + 1)}-${zwei(d.getUTCDate())}`;
}

// `iso` in the form `form`: punkt (15.03.2024), kurz (15.3.24), strich
// (15-03-2024), or lang-de / lang-nl / lang-en / lang-it / lang-fr with the
// month's name (3. März 2024, 3 maart 2024, March 3, 2024, 3 marzo 2024).
export function datumIn(iso, form) {
  const [j, m, t] = teile(iso);
  switch (form) {
    case 'kurz': return `${t}.${m}.${String(j).slice(2)}`;
    case 'strich': return `${zwei(t)}-${zwei(m)}-${j}`;
    case 'lang-de': return `${t}. ${MONATE.de[m - 1]} ${j}`;
    case 'lang-en': return `${MONATE.en[m - 1]} ${t}, ${j}`;
    case 'lang-nl':
    case 'lang-it':
    case 'lang-fr': return `${t} ${MONATE[form.slice(5)][m - 1]} ${j}`;
    default: return `${zwei(t)}.${zwei(m)}.${j}`;
  }
}

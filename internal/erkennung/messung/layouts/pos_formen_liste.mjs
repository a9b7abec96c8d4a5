// The item tables of further shapes (fee lines with object values and
// rates, rents by period, licences by seat and term, numbered paragraphs of
// prose, groups per site with their sums, leases with credits), printed after
// all other layouts so that their invoices stay the same.
import patent from './pos_patent.mjs';
import gewerbemiete from './pos_gewerbemiete.mjs';
import lizenzen from './pos_lizenzen.mjs';
import agentur from './pos_agentur.mjs';
import objekte from './pos_objekte.mjs';
import kaffee from './pos_kaffee.mjs';

export default [patent, gewerbemiete, lizenzen, agentur, objekte, kaffee];

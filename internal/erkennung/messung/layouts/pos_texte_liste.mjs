// The item tables whose descriptions carry figures of their own: article
// codes in a column or none, routes by postal code, quantity and unit before
// the text, sizes and pack counts in the names, jobs named on a line above
// their run; printed after all other layouts so that their invoices stay the same.
import agrar from './pos_agrar.mjs';
import spedition from './pos_spedition.mjs';
import catering from './pos_catering.mjs';
import brauerei from './pos_brauerei.mjs';
import laborbedarf from './pos_laborbedarf.mjs';
import druckerei from './pos_druckerei.mjs';

export default [agrar, spedition, catering, brauerei, laborbedarf, druckerei];

// The item tables whose rows carry more figures than quantity, price and
// amount (object values, fee rates and table letters, list prices and
// discounts, prices per 1,000, counts in the text, weights, fee fractions), printed after
// all other layouts so that their invoices stay the same.
import kanzlei from './pos_kanzlei.mjs';
import notar from './pos_notar.mjs';
import rabattliste from './pos_rabattliste.mjs';
import druckpreise from './pos_druckpreise.mjs';
import lohnbuero from './pos_lohnbuero.mjs';
import waage from './pos_waage.mjs';
import gebuehrennote from './pos_gebuehrennote.mjs';

export default [kanzlei, notar, rabattliste, druckpreise, lohnbuero, waage, gebuehrennote];

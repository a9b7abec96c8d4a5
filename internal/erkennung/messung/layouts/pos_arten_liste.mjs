// The item tables of small trades, printed after all other layouts so that
// their invoices stay the same (new ones at the end).
import garten from './pos_garten.mjs';
import schaedling from './pos_schaedling.mjs';
import fahrschule from './pos_fahrschule.mjs';
import foto from './pos_foto.mjs';
import getraenke from './pos_getraenke.mjs';
import bestattung from './pos_bestattung.mjs';

export default [garten, schaedling, fahrschule, foto, getraenke, bestattung];

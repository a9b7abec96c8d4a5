// Item tables whose amount is the product of more than two printed numbers:
// a fee factor, count × days × daily rate, a print run priced per 1,000.
import tierarzt from './pos_tierarzt.mjs';
import verleih from './pos_verleih.mjs';
import druckauflage from './pos_druckauflage.mjs';

export default [tierarzt, verleih, druckauflage];

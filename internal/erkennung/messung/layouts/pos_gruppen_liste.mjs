// The item tables whose items run over several lines of text (panes and
// their sizes, tyres and their labels) and are grouped under headings of
// their own (rooms, vehicles, horses, cost centres), printed after all other
// layouts so that their invoices stay the same.
import glaserei from './pos_glaserei.mjs';
import reifendienst from './pos_reifendienst.mjs';
import reitstall from './pos_reitstall.mjs';
import kostenstellen from './pos_kostenstellen.mjs';

export default [glaserei, reifendienst, reitstall, kostenstellen];

// The layouts of item tables of further trades, in the order the generated
// set prints them (new ones at the end).
import energie from './pos_energie.mjs';
import tankkarte from './pos_tankkarte.mjs';
import elektro from './pos_elektro.mjs';
import telefon from './pos_telefon.mjs';
import backwaren from './pos_backwaren.mjs';
import labor from './pos_labor.mjs';

export default [energie, tankkarte, elektro, telefon, backwaren, labor];

// The layouts of letterheads and parties of further trades, in the order the
// generated set prints them (new ones at the end).
import versalien from './partei_versalien.mjs';
import praxis from './partei_praxis.mjs';
import shop from './partei_shop.mjs';

export default [versalien, praxis, shop];

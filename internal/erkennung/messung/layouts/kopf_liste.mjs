// The layouts of letterheads, header data and footers of further trades, in
// the order the generated set prints them (new ones at the end).
import agentur from './kopf_agentur.mjs';
import schiffsbedarf from './kopf_schiffsbedarf.mjs';
import salon from './kopf_salon.mjs';
import druckerei from './kopf_druckerei.mjs';
import weingut from './kopf_weingut.mjs';
import ingenieur from './kopf_ingenieur.mjs';
import landhandel from './kopf_landhandel.mjs';
import catering from './kopf_catering.mjs';
import design from './kopf_design.mjs';
import shop from './kopf_shop.mjs';
import kurier from './kopf_kurier.mjs';
import faktura from './kopf_faktura.mjs';

export default [agentur, schiffsbedarf, salon, druckerei, weingut, ingenieur];

// Further trades, printed after all other layouts so that the invoices of
// those stay the same.
export const weitere = [landhandel, catering, design, shop, kurier, faktura];

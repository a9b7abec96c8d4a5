// The layouts of letterheads, header data and footers of further trades, in
// the order the generated set prints them (new ones at the end).
import agentur from './kopf_agentur.mjs';
import schiffsbedarf from './kopf_schiffsbedarf.mjs';
import salon from './kopf_salon.mjs';
import druckerei from './kopf_druckerei.mjs';
import weingut from './kopf_weingut.mjs';
import ingenieur from './kopf_ingenieur.mjs';

export default [agentur, schiffsbedarf, salon, druckerei, weingut, ingenieur];

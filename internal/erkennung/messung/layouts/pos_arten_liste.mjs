// The item tables of small trades and further kinds of firms (furniture,
// pharmaceutical wholesale, courier, computer reseller, music school,
// interpreters, bicycle workshop, locksmith, chimney sweep, piano tuner,
// storage yard, copy shop), printed after all other layouts so that their invoices stay
// the same (new ones at the end).
import garten from './pos_garten.mjs';
import schaedling from './pos_schaedling.mjs';
import fahrschule from './pos_fahrschule.mjs';
import foto from './pos_foto.mjs';
import getraenke from './pos_getraenke.mjs';
import bestattung from './pos_bestattung.mjs';
import moebel from './pos_moebel.mjs';
import apotheke from './pos_apotheke.mjs';
import kurier from './pos_kurier.mjs';
import hardware from './pos_hardware.mjs';
import musikschule from './pos_musikschule.mjs';
import dolmetscher from './pos_dolmetscher.mjs';
import fahrrad from './pos_fahrrad.mjs';
import schluessel from './pos_schluessel.mjs';
import schornstein from './pos_schornstein.mjs';
import klavier from './pos_klavier.mjs';
import winterlager from './pos_winterlager.mjs';
import copyshop from './pos_copyshop.mjs';

export default [garten, schaedling, fahrschule, foto, getraenke, bestattung, moebel, apotheke, kurier, hardware, musikschule, dolmetscher,
  fahrrad, schluessel, schornstein, klavier, winterlager, copyshop];

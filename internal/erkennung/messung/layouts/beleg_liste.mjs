// The layouts of receipts, folios and fee notes and of invoices with English
// labels, printed after all other layouts so that their invoices stay the same.
import hotel from './beleg_hotel.mjs';
import tankstelle from './beleg_tankstelle.mjs';
import restaurant from './beleg_restaurant.mjs';
import arzt from './beleg_arzt.mjs';
import software from './beleg_software.mjs';
import irland from './beleg_irland.mjs';

export default [hotel, tankstelle, restaurant, arzt, software, irland];

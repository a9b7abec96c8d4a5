// Item tables whose cells do not sit under their titles (titles over three
// lines, a VAT column beside rows of only a rate and an amount, a note number
// column before the article), printed after all other layouts so that their
// invoices stay the same.
import objektdienst from './pos_objektdienst.mjs';
import auslagen from './pos_auslagen.mjs';
import lieferscheine from './pos_lieferscheine.mjs';

export default [objektdienst, auslagen, lieferscheine];

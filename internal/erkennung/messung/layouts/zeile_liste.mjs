// The statements that work out the VAT on every row and close the table with
// a row of its column sums (cleaning services by area, commercial rent by
// area, a filling station's fleet card), printed after all other layouts so
// that their invoices stay the same.
import reinigung from './zeile_reinigung.mjs';
import mietflaechen from './zeile_mietflaechen.mjs';
import tankstelle from './zeile_tankstelle.mjs';

export default [reinigung, mietflaechen, tankstelle];

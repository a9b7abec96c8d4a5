// What the layouts of this set share: the same number and date forms, sums,
// truth and division into pages as the eleventh set's, taken from there.
export * from '../../blind11/layouts/gemeinsam.mjs';

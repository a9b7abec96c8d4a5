// Long tables of this set over pages of their own (each a `.blatt` of one A4
// page), so that the printed PDF and the scanner's picture of the screen
// break at the same rows. `reihen` are the table rows in order, each
// { html, hoehe } with its height in ordinary rows (a wrapped row counts
// more); the first page holds `erste` such rows, each further page
// `weitere`, and the last keeps `reserve` free for the totals below the
// table. Gives the rows' HTML per page.
export function blaetter(reihen, { erste, weitere, reserve }) {
  const teile = [[]];
  let frei = erste;
  for (const z of reihen) {
    const h = z.hoehe ?? 1;
    if (h > frei && teile[teile.length - 1].length) {
      teile.push([]);
      frei = weitere;
    }
    teile[teile.length - 1].push(z);
    frei -= h;
  }
  // The totals need room on the last page: move its last rows onto a page of
  // their own when they do not leave it.
  if (frei < reserve) {
    const letzt = teile[teile.length - 1];
    const neu = [];
    let platz = frei;
    while (platz < reserve && letzt.length > 1) {
      const z = letzt.pop();
      neu.unshift(z);
      platz += z.hoehe ?? 1;
    }
    if (neu.length) teile.push(neu);
  }
  return teile.map((t) => t.map((z) => z.html).join(''));
}

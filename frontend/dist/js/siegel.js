// The signature seal of an archived file. Until signatures are part of the
// program there is nothing to show.

/** The seal element for {dateiId, text}, or null. */
export function siegel() {
  return null;
}

// Online services: the first-start questions, update offers and news. Until
// they are part of the program nothing is asked or offered.

/** The first-start questions (consent, notice). */
export async function ersteStartFragen() {}

/** Asks for an update offer and shows its banner. */
export async function updateSuchen() {}

/** Shows the news dialog. */
export async function neuigkeitenZeigen() {}

// The page "Rechtliches und Über diese App" lives in its own module.
export { zeigeRechtliches } from './seite-rechtliches.js';

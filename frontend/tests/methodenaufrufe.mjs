// Collects the names of the bound methods that front-end modules call. A call
// is `rufe(NAME, …)` (also under an imported alias, and the `rufe` that a
// function takes as a parameter). NAME is a text literal, or a parameter of the
// enclosing function, in which case every call of that function is followed to
// the literal it passes there. Whatever cannot be followed to literals is
// reported as open, so that a new way of calling cannot slip past the check.

const WORT = /[A-Za-z_$\u00c0-\uffff][\w$\u00c0-\uffff]*/y;
// After these a "/" starts a regular expression, not a division.
const VOR_AUSDRUCK = new Set(['return', 'typeof', 'instanceof', 'in', 'of', 'new', 'delete', 'void', 'throw', 'case', 'do', 'else', 'yield', 'await']);

/** Tokens of one module: {art: 'wort'|'text'|'zeichen'|'vorlage', wert, zeile}. */
export function zerlegen(quelle) {
  const tokens = [];
  let i = 0;
  let zeile = 1;
  const n = quelle.length;
  const ausdruckErwartet = () => {
    const letztes = tokens.at(-1);
    if (!letztes) return true;
    if (letztes.art === 'text' || letztes.art === 'vorlage' || letztes.art === 'zahl') return false;
    if (letztes.art === 'wort') return VOR_AUSDRUCK.has(letztes.wert);
    return ![')', ']', '}'].includes(letztes.wert);
  };
  const zeilenZaehlen = (von, bis) => {
    for (let k = von; k < bis; k++) if (quelle[k] === '\n') zeile++;
  };
  // A template literal: its text parts are skipped, its ${…} parts are code.
  const vorlageLesen = () => {
    const start = zeile;
    i++;
    while (i < n && quelle[i] !== '`') {
      if (quelle[i] === '\\') {
        zeilenZaehlen(i, i + 2);
        i += 2;
      } else if (quelle[i] === '$' && quelle[i + 1] === '{') {
        i += 2;
        tokens.push({ art: 'zeichen', wert: '(', zeile });
        let tiefe = 1;
        while (i < n && tiefe > 0) {
          const vorher = tokens.length;
          schritt();
          for (const t of tokens.slice(vorher)) {
            if (t.art !== 'zeichen') continue;
            if (t.wert === '{') tiefe++;
            else if (t.wert === '}') tiefe--;
          }
        }
        tokens.pop(); // the closing brace of ${…}
        tokens.push({ art: 'zeichen', wert: ')', zeile });
      } else {
        if (quelle[i] === '\n') zeile++;
        i++;
      }
    }
    i++;
    tokens.push({ art: 'vorlage', wert: null, zeile: start });
  };
  function schritt() {
    const c = quelle[i];
    if (c === '\n') {
      zeile++;
      i++;
    } else if (/\s/.test(c)) {
      i++;
    } else if (c === '/' && quelle[i + 1] === '/') {
      while (i < n && quelle[i] !== '\n') i++;
    } else if (c === '/' && quelle[i + 1] === '*') {
      const ende = quelle.indexOf('*/', i + 2);
      const bis = ende < 0 ? n : ende + 2;
      zeilenZaehlen(i, bis);
      i = bis;
    } else if (c === '"' || c === "'") {
      let wert = '';
      i++;
      while (i < n && quelle[i] !== c) {
        if (quelle[i] === '\\') {
          wert += quelle[i + 1] ?? '';
          i += 2;
        } else {
          wert += quelle[i++];
        }
      }
      i++;
      tokens.push({ art: 'text', wert, zeile });
    } else if (c === '`') {
      vorlageLesen();
    } else if (c === '/' && ausdruckErwartet()) {
      // A regular expression literal, classes included.
      i++;
      let inKlasse = false;
      while (i < n && (inKlasse || quelle[i] !== '/')) {
        if (quelle[i] === '\\') i++;
        else if (quelle[i] === '[') inKlasse = true;
        else if (quelle[i] === ']') inKlasse = false;
        i++;
      }
      i++;
      while (i < n && /[a-z]/.test(quelle[i])) i++;
      tokens.push({ art: 'zahl', wert: null, zeile });
    } else if (/[0-9]/.test(c)) {
      while (i < n && /[\w.]/.test(quelle[i])) i++;
      tokens.push({ art: 'zahl', wert: null, zeile });
    } else {
      WORT.lastIndex = i;
      const m = WORT.exec(quelle);
      if (m) {
        tokens.push({ art: 'wort', wert: m[0], zeile });
        i += m[0].length;
      } else if (quelle.startsWith('=>', i) || quelle.startsWith('...', i)) {
        const wert = quelle.startsWith('=>', i) ? '=>' : '...';
        tokens.push({ art: 'zeichen', wert, zeile });
        i += wert.length;
      } else {
        tokens.push({ art: 'zeichen', wert: c, zeile });
        i++;
      }
    }
  }
  while (i < n) schritt();
  return tokens;
}

const OEFFNEND = { '(': ')', '[': ']', '{': '}' };

/** Index of the token that closes the bracket at `start`. */
function schliessendes(tokens, start) {
  let tiefe = 0;
  for (let k = start; k < tokens.length; k++) {
    const t = tokens[k];
    if (t.art !== 'zeichen') continue;
    if (OEFFNEND[t.wert]) tiefe++;
    else if (t.wert === ')' || t.wert === ']' || t.wert === '}') {
      tiefe--;
      if (tiefe === 0) return k;
    }
  }
  return tokens.length - 1;
}

/** The arguments of the call whose "(" is at `start`: token lists. */
function argumente(tokens, start) {
  const ende = schliessendes(tokens, start);
  const liste = [];
  let aktuell = [];
  let tiefe = 0;
  for (let k = start + 1; k < ende; k++) {
    const t = tokens[k];
    if (t.art === 'zeichen' && OEFFNEND[t.wert]) tiefe++;
    if (t.art === 'zeichen' && [')', ']', '}'].includes(t.wert)) tiefe--;
    if (tiefe === 0 && t.art === 'zeichen' && t.wert === ',') {
      liste.push(aktuell);
      aktuell = [];
    } else {
      aktuell.push(t);
    }
  }
  if (aktuell.length) liste.push(aktuell);
  return liste;
}

/**
 * The functions of a module: {name, parameter (names by position; a
 * destructured one lists its own names), von, bis (body token range)}.
 */
function funktionen(tokens) {
  const ergebnis = [];
  for (let k = 0; k < tokens.length; k++) {
    const t = tokens[k];
    if (t.art !== 'zeichen' || t.wert !== '(') continue;
    const zu = schliessendes(tokens, k);
    const danach = tokens[zu + 1];
    let koerper = null;
    if (danach?.wert === '=>') koerper = zu + 2;
    else if (danach?.wert === '{' && danach.art === 'zeichen') koerper = zu + 1;
    if (koerper === null) continue;
    // The name: `function NAME(`, `NAME(…) {` (method), `NAME = (async) (…) =>`, `NAME: (async) (…) =>`.
    let name = null;
    let vor = k - 1;
    if (tokens[vor]?.wert === 'async') vor--;
    const v = tokens[vor];
    if (v?.art === 'wort' && !['if', 'for', 'while', 'switch', 'catch', 'function'].includes(v.wert)) {
      if (danach.wert === '{') name = v.wert;
    } else if (v?.art === 'zeichen' && (v.wert === '=' || v.wert === ':') && tokens[vor - 1]?.art === 'wort') {
      name = tokens[vor - 1].wert;
    }
    if (danach.wert === '{' && v?.art === 'wort' && ['if', 'for', 'while', 'switch', 'catch'].includes(v.wert)) continue;
    const bis = tokens[koerper]?.wert === '{' ? schliessendes(tokens, koerper) : ausdrucksEnde(tokens, koerper);
    const parameter = argumente(tokens, k).map((a) => a.filter((x) => x.art === 'wort').map((x) => x.wert));
    ergebnis.push({ name, parameter, von: koerper, bis });
  }
  return ergebnis;
}

// The end of an arrow function's expression body.
function ausdrucksEnde(tokens, start) {
  let tiefe = 0;
  for (let k = start; k < tokens.length; k++) {
    const t = tokens[k];
    if (t.art !== 'zeichen') continue;
    if (OEFFNEND[t.wert]) tiefe++;
    else if ([')', ']', '}'].includes(t.wert)) {
      if (tiefe === 0) return k;
      tiefe--;
    } else if (tiefe === 0 && (t.wert === ',' || t.wert === ';')) return k;
  }
  return tokens.length;
}

/** The innermost function around token `k` that takes a parameter `name`: [function, position]. */
function parameterVon(module, k, name) {
  let bestes = null;
  for (const f of module.funktionen) {
    if (k < f.von || k > f.bis) continue;
    const position = f.parameter.findIndex((p) => p.includes(name));
    if (position < 0) continue;
    if (!bestes || f.von > bestes[0].von) bestes = [f, position];
  }
  return bestes;
}

// Whether the word at `k` names a function being defined (`NAME(…) {`), not a call.
function istKopf(m, k) {
  const zu = schliessendes(m.tokens, k + 1);
  return m.funktionen.some((f) => f.von === zu + 1);
}

const NAMENSFORM = /^[A-Z][A-Za-z0-9]*$/;

/**
 * Collects over `dateien` ([{datei, quelle}]): {namen: Map name → [where],
 * offen: [where and why]}. Places are "datei:zeile".
 */
export function methodenaufrufe(dateien) {
  const module = dateien.map(({ datei, quelle }) => {
    const tokens = zerlegen(quelle);
    // `rufe` and the names under which a module imports it.
    const rufer = new Set(['rufe']);
    for (let k = 0; k + 2 < tokens.length; k++) {
      if (tokens[k].wert === 'rufe' && tokens[k + 1].wert === 'as' && tokens[k + 2].art === 'wort') rufer.add(tokens[k + 2].wert);
    }
    return { datei, tokens, rufer, funktionen: funktionen(tokens) };
  });
  const namen = new Map();
  const offen = [];
  const gesehen = new Set();

  const merken = (name, ort) => {
    if (!namen.has(name)) namen.set(name, []);
    namen.get(name).push(ort);
  };

  // Follows one argument (tokens of module m at token index k) to its names.
  const verfolgen = (m, k, argument, ort, tiefe) => {
    const woerter = argument.filter((t) => t.art === 'wort');
    const texte = argument.filter((t) => t.art === 'text');
    if (argument.length === 1 && texte.length === 1) {
      if (NAMENSFORM.test(texte[0].wert)) merken(texte[0].wert, ort);
      else offen.push(`${ort}: „${texte[0].wert}“ ist kein Methodenname`);
      return;
    }
    // A choice between literals: `a ? 'X' : 'Y'`.
    if (texte.length > 1 && argument.every((t) => t.art === 'text' || t.art === 'wort' || ['?', ':', '(', ')', '.', '!', '='].includes(t.wert))) {
      for (const t of texte) verfolgen(m, k, [t], ort, tiefe);
      return;
    }
    if (argument.length === 1 && woerter.length === 1 && tiefe < 5) {
      const gefunden = parameterVon(m, k, woerter[0].wert);
      if (gefunden) {
        const [f, position] = gefunden;
        const schluessel = `${m.datei}:${f.von}:${position}`;
        if (gesehen.has(schluessel)) return;
        gesehen.add(schluessel);
        if (!f.name) {
          offen.push(`${ort}: die Funktion mit dem Parameter „${woerter[0].wert}“ hat keinen Namen, ihre Aufrufe sind nicht zu finden`);
          return;
        }
        let aufrufe = 0;
        for (const n of module) {
          n.tokens.forEach((t, j) => {
            if (t.art !== 'wort' || t.wert !== f.name || n.tokens[j + 1]?.wert !== '(') return;
            if (n === m && istKopf(n, j)) return; // the definition itself
            aufrufe++;
            const arg = argumente(n.tokens, j + 1)[position];
            const hier = `${n.datei}:${t.zeile}`;
            if (!arg) offen.push(`${hier}: ${f.name} ohne Argument an Stelle ${position + 1}`);
            else verfolgen(n, j, arg, hier, tiefe + 1);
          });
        }
        if (aufrufe === 0) offen.push(`${ort}: keine Aufrufe von ${f.name} gefunden`);
        return;
      }
    }
    offen.push(`${ort}: Methodenname nicht als Text zu ermitteln`);
  };

  for (const m of module) {
    m.tokens.forEach((t, k) => {
      if (t.art !== 'wort' || !m.rufer.has(t.wert) || m.tokens[k + 1]?.wert !== '(') return;
      const vorher = m.tokens[k - 1];
      if (vorher?.wert === 'function' || vorher?.wert === '.') return;
      if (istKopf(m, k)) return;
      const ort = `${m.datei}:${t.zeile}`;
      const erstes = argumente(m.tokens, k + 1)[0];
      if (!erstes) offen.push(`${ort}: Aufruf ohne Methodennamen`);
      else verfolgen(m, k, erstes, ort, 0);
    });
  }
  return { namen, offen };
}

// A tiny stand-in for the page's document, enough for modules that build
// elements with dom.js: elements with attributes, classes, children, text
// and click handlers. Installed as globalThis.document.

class Textknoten {
  constructor(text) {
    this.nodeType = 3;
    this.data = String(text);
  }

  get textContent() {
    return this.data;
  }

  cloneNode() {
    return new Textknoten(this.data);
  }
}

export class Element {
  constructor(tag) {
    this.nodeType = 1;
    this.tagName = String(tag).toUpperCase();
    this.attribute = new Map();
    this.kinder = [];
    this.hoerer = new Map();
    this.className = '';
  }

  setAttribute(name, wert) {
    this.attribute.set(name, String(wert));
  }

  getAttribute(name) {
    return this.attribute.has(name) ? this.attribute.get(name) : null;
  }

  hasAttribute(name) {
    return this.attribute.has(name);
  }

  /** A copy with attributes, class and (deep) children, without handlers. */
  cloneNode(tief = false) {
    const k = new Element(this.tagName);
    for (const [n, w] of this.attribute) k.attribute.set(n, w);
    k.className = this.className;
    if (tief) k.append(...this.kinder.map((x) => x.cloneNode(true)));
    return k;
  }

  addEventListener(art, f) {
    if (!this.hoerer.has(art)) this.hoerer.set(art, []);
    this.hoerer.get(art).push(f);
  }

  append(...knoten) {
    for (const k of knoten) {
      const neu = typeof k === 'string' ? new Textknoten(k) : k;
      neu.eltern?.kinder.splice(neu.eltern.kinder.indexOf(neu), 1);
      neu.eltern = this;
      this.kinder.push(neu);
    }
  }

  remove() {
    if (!this.eltern) return;
    this.eltern.kinder.splice(this.eltern.kinder.indexOf(this), 1);
    this.eltern = null;
  }

  replaceChildren(...knoten) {
    for (const k of this.kinder) k.eltern = null;
    this.kinder = [];
    this.append(...knoten);
  }

  get textContent() {
    return this.kinder.map((k) => k.textContent).join('');
  }

  get parentNode() {
    return this.eltern ?? null;
  }

  /** In the page: below an <html> element. */
  get isConnected() {
    let k = this;
    while (k.eltern) k = k.eltern;
    return k.tagName === 'HTML';
  }

  set textContent(text) {
    this.replaceChildren(...(String(text) ? [new Textknoten(text)] : []));
  }

  /** Every element below (depth first) for which `passt` holds. */
  alle(passt) {
    const aus = [];
    for (const k of this.kinder) {
      if (k.nodeType !== 1) continue;
      if (passt(k)) aus.push(k);
      aus.push(...k.alle(passt));
    }
    return aus;
  }

  nachTag(tag) {
    return this.alle((e) => e.tagName === tag.toUpperCase());
  }

  nachKlasse(klasse) {
    return this.alle((e) => e.className.split(' ').includes(klasse));
  }

  async klicken() {
    for (const f of this.hoerer.get('click') ?? []) await f({ preventDefault() {} });
  }
}

export function installieren() {
  globalThis.document = {
    createElement: (tag) => new Element(tag),
    createElementNS: (_ns, tag) => new Element(tag),
    createTextNode: (text) => new Textknoten(text),
  };
}

/** Lets pending promise callbacks run. */
export async function warten() {
  for (let i = 0; i < 5; i += 1) await new Promise((r) => setImmediate(r));
}

// Every piece of markup goes through `html`: values are escaped unless they are markup made by `html` itself,
// because names, news and paths come from outside and the page can change the Java path.
import { replaceKeepingFields } from './fields.js';
import { markBusy } from './requests.js';

const MARKUP = Symbol('markup');

class Markup {
  constructor(text) {
    this[MARKUP] = text;
  }
  toString() {
    return this[MARKUP];
  }
}

const ENTITIES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/** The text with the five markup characters as entities; null and undefined give the empty text. */
export function esc(value) {
  if (value === null || value === undefined) return '';
  return String(value).replace(/[&<>"']/g, (c) => ENTITIES[c]);
}

function piece(value) {
  if (value instanceof Markup) return value[MARKUP];
  if (Array.isArray(value)) return value.map(piece).join('');
  if (value === null || value === undefined || value === false) return '';
  return esc(value);
}

/** Tagged template: `html\`<b>${name}</b>\`` gives markup with `name` escaped; arrays and nested markup join. */
export function html(strings, ...values) {
  let text = strings[0];
  for (let i = 0; i < values.length; i++) text += piece(values[i]) + strings[i + 1];
  return new Markup(text);
}

export const isMarkup = (value) => value instanceof Markup;

/** Markup from a trusted constant of our own source (an icon sprite), never from a value. */
export const trusted = (text) => new Markup(String(text));

// Parsed in a separate inert document, inside a template so that rows and cells parse anywhere: scripts in it never
// run, whatever reaches it.
function fragment(markup) {
  if (!(markup instanceof Markup)) throw new TypeError('markup must come from html');
  const parsed = new DOMParser().parseFromString(`<template>${markup[MARKUP]}</template>`, 'text/html');
  const nodes = document.createDocumentFragment();
  for (const node of [...parsed.querySelector('template').content.childNodes])
    nodes.append(document.importNode(node, true));
  return nodes;
}

/** Fills an element with markup, keeping what the player typed there; the one place where markup meets the document. */
export function render(target, markup) {
  if (!target) return;
  replaceKeepingFields(target, fragment(markup));
  markBusy(target);
}

/** Appends markup to an element. */
export function append(target, markup) {
  if (!target) return;
  const nodes = fragment(markup);
  const added = [...nodes.children];
  target.append(nodes);
  for (const node of added) markBusy(node);
}

/** The first element of the markup. */
export const element = (markup) => fragment(markup).firstElementChild;

/** A CSS `url()` value for an address from outside: quoted and escaped, so it cannot end the declaration. */
export const cssUrl = (address) =>
  `url("${String(address).replace(/["\\\n\r\f]/g, (c) => `\\${c.charCodeAt(0).toString(16)} `)}")`;

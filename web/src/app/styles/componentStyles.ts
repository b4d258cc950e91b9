// Which stylesheets a component's own imports bring in, and which of its class names they miss.
// A component shown on several pages must not rely on a page's stylesheet having been loaded
// earlier; the check in `componentStyles.test.ts` runs this over the whole client.

import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';

export interface MissingStyles {
  file: string;
  /** class name → the stylesheets that define it, none of them reached from `file` */
  classes: Map<string, string[]>;
}

function walk(folder: string, into: string[] = []): string[] {
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) walk(path, into);
    else into.push(path);
  }
  return into;
}

function resolveImport(from: string, spec: string): string | null {
  if (!spec.startsWith('.')) return null;
  const base = resolve(dirname(from), spec);
  for (const candidate of [
    base,
    `${base}.ts`,
    `${base}.tsx`,
    `${base}/index.ts`,
    `${base}/index.tsx`,
  ]) {
    if (existsSync(candidate) && statSync(candidate).isFile()) return candidate;
  }
  return null;
}

/** The class selectors of a stylesheet. */
export function classSelectors(css: string): Set<string> {
  const names = new Set<string>();
  const rules = css.replace(/\/\*[\s\S]*?\*\//g, '').replace(/\{[^{}]*\}/g, '{}');
  for (const match of rules.matchAll(/\.(-?[a-zA-Z_][\w-]*)/g)) if (match[1]) names.add(match[1]);
  return names;
}

/** The words of every string literal inside a `className` attribute (or `className:` prop). */
export function classNamesUsed(source: string): Set<string> {
  const names = new Set<string>();
  for (const match of source.matchAll(/className\s*[=:]\s*/g)) {
    let at = match.index + match[0].length;
    let text: string;
    if (source[at] === '{') {
      let depth = 0;
      const start = at;
      for (; at < source.length; at += 1) {
        if (source[at] === '{') depth += 1;
        else if (source[at] === '}' && --depth === 0) break;
      }
      text = source.slice(start, at);
    } else {
      const quote = source[at];
      const end = source.indexOf(quote ?? '', at + 1);
      text = source.slice(at, end + 1);
    }
    for (const literal of text.matchAll(/(['"`])((?:(?!\1).)*)\1/g)) {
      const words = (literal[2] ?? '').replace(/\$\{[^}]*\}/g, ' ');
      for (const word of words.split(/\s+/)) if (word) names.add(word);
    }
  }
  return names;
}

/** Every component under `sourceRoot` whose class names come only from stylesheets it does not import. */
export function componentsMissingStyles(sourceRoot: string, globalSheet: string): MissingStyles[] {
  const files = walk(sourceRoot);
  const definedIn = new Map<string, string[]>();
  for (const sheet of files.filter((file) => file.endsWith('.css'))) {
    for (const name of classSelectors(readFileSync(sheet, 'utf8'))) {
      definedIn.set(name, [...(definedIn.get(name) ?? []), sheet]);
    }
  }
  const always = new Set<string>();
  const addGlobal = (sheet: string) => {
    always.add(sheet);
    for (const match of readFileSync(sheet, 'utf8').matchAll(/@import '([^']+)'/g)) {
      if (match[1]) addGlobal(resolve(dirname(sheet), match[1]));
    }
  };
  addGlobal(globalSheet);

  const modules = files.filter((file) => /\.tsx?$/.test(file) && !/\.test\.tsx?$/.test(file));
  const importsOf = new Map<string, string[]>();
  for (const file of modules) {
    const source = readFileSync(file, 'utf8');
    const found: string[] = [];
    for (const match of source.matchAll(/import\s+(?!type\b)(?:[^'";]*?from\s+)?'([^']+)'/g)) {
      const target = match[1] ? resolveImport(file, match[1]) : null;
      if (target) found.push(target);
    }
    importsOf.set(file, found);
  }
  const reached = (file: string, seen = new Set<string>()) => {
    if (seen.has(file)) return seen;
    seen.add(file);
    for (const next of importsOf.get(file) ?? []) reached(next, seen);
    return seen;
  };

  const result: MissingStyles[] = [];
  for (const file of modules.filter((name) => name.endsWith('.tsx'))) {
    const loaded = new Set([...reached(file)].filter((name) => name.endsWith('.css')));
    const classes = new Map<string, string[]>();
    for (const name of classNamesUsed(readFileSync(file, 'utf8'))) {
      const sheets = definedIn.get(name);
      if (sheets && !sheets.some((sheet) => loaded.has(sheet) || always.has(sheet))) {
        classes.set(name, sheets);
      }
    }
    if (classes.size > 0) result.push({ file, classes });
  }
  return result;
}

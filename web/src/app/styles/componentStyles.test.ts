import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { classNamesUsed, classSelectors, componentsMissingStyles } from './componentStyles';

const source = join(dirname(fileURLToPath(import.meta.url)), '../../');

describe('component styles', () => {
  it('reads class selectors and class names used', () => {
    expect([
      ...classSelectors(
        '.a, .b:hover > .c-d { color: red; } /* .e */ @media (x) { .f { x: 1.5px } }',
      ),
    ]).toEqual(['a', 'b', 'c-d', 'f']);
    expect([
      ...classNamesUsed(
        `<p className="one two" /><i className={open ? 'three' : \`four \${x}\`} title="five" />`,
      ),
    ]).toEqual(['one', 'two', 'three', 'four']);
  });

  it('every component imports the stylesheets its class names come from', () => {
    const missing = componentsMissingStyles(source, `${source}styles.css`).map(
      ({ file, classes }) =>
        `${file.slice(source.length)}: ${[...classes.keys()].join(' ')} (from ${[
          ...new Set([...classes.values()].flat().map((sheet) => sheet.slice(source.length))),
        ].join(', ')})`,
    );
    expect(missing).toEqual([]);
  });
});

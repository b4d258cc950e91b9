import { HttpError } from './errors.js';

export interface TextRules {
  /** How the field is named in a message, with a capital: "Category names", "Notes". */
  label: string;
  /** Most characters (code points) after trimming. */
  max: number;
  /** The message when the trimmed text is empty; empty text is allowed when absent. */
  required?: string;
  /** Line breaks and tabs are kept (notes); any other control character is still refused. */
  multiline?: boolean;
}

/** Control and format characters (bidirectional overrides, zero-width joiners and the like). */
const CONTROL = /[\p{Cc}\p{Cf}]/u;
const CONTROL_EXCEPT_LINES = /[^\P{Cc}\n\r\t]|\p{Cf}/u;

/**
 * Every free-text field a person types goes through here: trimmed, at most `max` characters,
 * valid text (no half of a surrogate pair), and no control or format character that could change
 * how the text reads on screen or in a file. Throws a 400 that names the field; returns the text
 * as stored.
 */
export function freeText(raw: string, rules: TextRules): string {
  const text = raw.trim();
  if (text === '' && rules.required !== undefined) throw new HttpError(400, rules.required);
  if (/\p{Cs}/u.test(text)) throw new HttpError(400, `${rules.label} must be valid text.`);
  if ((rules.multiline ? CONTROL_EXCEPT_LINES : CONTROL).test(text)) {
    throw new HttpError(400, `${rules.label} cannot contain control or formatting characters.`);
  }
  if ([...text].length > rules.max) throw new HttpError(400, `${rules.label} can be at most ${rules.max} characters long.`);
  return text;
}

import { cleanText, parseAmount, parseDate } from './amounts.js';
import { NotAStatement, type RowProblem, type StatementRow } from './statement.js';

/**
 * OFX 1.x (SGML: a leaf's value runs to the next tag, with no closing tag) and 2.x (XML), and QFX,
 * which is OFX with the bank's Quicken id. Only the transaction lists are read: each STMTTRN
 * aggregate, with its FITID, DTPOSTED, TRNAMT, NAME (or PAYEE's NAME) and MEMO.
 */

const ENTITIES: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: ' ' };

function decodeEntities(text: string): string {
  return text.replace(/&(#x[0-9a-f]+|#\d+|[a-z]+);/gi, (whole, name: string) => {
    if (name.startsWith('#')) {
      const code = name[1] === 'x' || name[1] === 'X' ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
      return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : ' ';
    }
    return ENTITIES[name.toLowerCase()] ?? whole;
  });
}

export function readOfx(text: string): { rows: StatementRow[]; problems: RowProblem[] } {
  const rows: StatementRow[] = [];
  const problems: RowProblem[] = [];
  const tag = /<(\/?)([A-Za-z][A-Za-z0-9._]*)\s*>([^<]*)/g;
  let line = 1;
  let scanned = 0;
  /** The transaction being read: its line and its leaf values. */
  let current: { line: number; fields: Map<string, string>; payee: boolean } | null = null;
  let sawList = false;
  let match: RegExpExecArray | null;
  const lineAt = (index: number) => {
    for (let i = scanned; i < index; i++) if (text.charCodeAt(i) === 10) line++;
    scanned = Math.max(scanned, index);
    return line;
  };
  while ((match = tag.exec(text)) !== null) {
    const closing = match[1] === '/';
    const name = match[2]!.toUpperCase();
    if (name === 'BANKTRANLIST') sawList = true;
    if (name === 'STMTTRN') {
      if (closing) {
        if (current) finish(current);
        current = null;
      } else {
        if (current) finish(current);
        current = { line: lineAt(match.index), fields: new Map(), payee: false };
      }
      continue;
    }
    if (!current) continue;
    if (name === 'PAYEE') {
      current.payee = !closing;
      continue;
    }
    if (closing) continue;
    const value = decodeEntities(match[3]!).trim();
    if (value === '') continue;
    const key = current.payee && name === 'NAME' ? 'PAYEENAME' : name;
    if (!current.fields.has(key)) current.fields.set(key, value);
  }
  // A file cut off inside its last transaction.
  if (current) problems.push({ line: current.line, reason: 'is cut off: the file ends inside it' });
  if (!sawList && rows.length === 0 && problems.length === 0) throw new NotAStatement('it has no transaction list');
  return { rows, problems };

  function finish(entry: { line: number; fields: Map<string, string> }) {
    const fields = entry.fields;
    const date = parseDate(fields.get('DTPOSTED') ?? fields.get('DTUSER') ?? '');
    if ('problem' in date) return problems.push({ line: entry.line, reason: date.problem });
    const rawAmount = fields.get('TRNAMT') ?? '';
    const amount = parseAmount(rawAmount, /^[-+]?\d+,\d{1,2}$/.test(rawAmount.trim()) ? ',' : '.');
    if ('problem' in amount) return problems.push({ line: entry.line, reason: amount.problem });
    const memo = cleanText(fields.get('MEMO') ?? '');
    const name = cleanText(fields.get('NAME') ?? fields.get('PAYEENAME') ?? '') || memo || cleanText(fields.get('TRNTYPE') ?? '');
    const fitId = cleanText(fields.get('FITID') ?? '', 255);
    rows.push({
      line: entry.line,
      date: date.date,
      amountCents: amount.cents,
      name: name || 'No description',
      fitId: fitId === '' ? null : fitId,
      category: null,
      note: memo !== '' && memo !== name ? memo : null,
    });
  }
}

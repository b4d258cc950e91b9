import { cleanText, parseAmount, parseDate, type DateOrder } from './amounts.js';
import { NotAStatement, type RowProblem, type StatementRow } from './statement.js';

/**
 * QIF: a "!Type:" line, then records of one field a line (a code letter and its value) ending with
 * "^". D the date (US forms), T or U the amount, P the payee, M the memo, L the category. Investment
 * and list sections ("!Type:Invst", "!Type:Cat", "!Account") are passed over.
 */
export function readQif(text: string, order: DateOrder): { rows: StatementRow[]; problems: RowProblem[] } {
  const rows: StatementRow[] = [];
  const problems: RowProblem[] = [];
  const lines = text.split(/\r\n|\r|\n/);
  let reading = false;
  let sawBank = false;
  let record: { line: number; fields: Map<string, string> } | null = null;

  const finish = () => {
    if (!record) return;
    const { line, fields } = record;
    record = null;
    if (fields.size === 0) return;
    const date = parseDate(fields.get('D') ?? '', order);
    if ('problem' in date) return problems.push({ line, reason: date.problem });
    const amount = parseAmount(fields.get('T') ?? fields.get('U') ?? '');
    if ('problem' in amount) return problems.push({ line, reason: amount.problem });
    const memo = cleanText(fields.get('M') ?? '');
    const name = cleanText(fields.get('P') ?? '') || memo;
    const category = cleanText(fields.get('L') ?? '', 60).replace(/^\[.*\]$/, '');
    rows.push({
      line,
      date: date.date,
      amountCents: amount.cents,
      name: name || 'No description',
      fitId: null,
      category: category === '' ? null : category,
      note: memo !== '' && memo !== name ? memo : null,
    });
  };

  lines.forEach((raw, index) => {
    const text = raw.replace(/^\uFEFF/, '');
    if (text.trim() === '') return;
    if (text.startsWith('!')) {
      finish();
      const type = /^!Type:\s*(\S+)/i.exec(text)?.[1]?.toLowerCase();
      reading = type !== undefined && ['bank', 'cash', 'ccard', 'oth a', 'oth l'].some((kind) => type.startsWith(kind.split(' ')[0]!));
      if (reading) sawBank = true;
      return;
    }
    if (!reading) return;
    if (text.startsWith('^')) {
      finish();
      return;
    }
    record ??= { line: index + 1, fields: new Map() };
    const code = text[0]!.toUpperCase();
    // Split lines (S, E, $) belong to the record's parts: the whole amount is T.
    if (!record.fields.has(code)) record.fields.set(code, text.slice(1));
  });
  if (record !== null && (record as { fields: Map<string, string> }).fields.size > 0) {
    problems.push({ line: (record as { line: number }).line, reason: 'is cut off: the file ends inside it' });
  }
  if (!sawBank) throw new NotAStatement('it has no bank, cash or card transactions');
  return { rows, problems };
}

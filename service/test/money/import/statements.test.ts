import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { parseAmount, parseDate } from '../../../src/money/import/amounts.js';
import type { CsvMapping } from '../../../src/money/import/csv.js';
import { csvSample, guessDelimiter, guessMapping } from '../../../src/money/import/csv.js';
import { decodeFile, readStatement, type StatementFormat } from '../../../src/money/import/statement.js';

const fixture = (name: string) => readFileSync(new URL(`./fixtures/${name}`, import.meta.url));

const mapping = (fields: Partial<CsvMapping>): CsvMapping => ({
  delimiter: ',', header: true, dateOrder: 'MDY', date: 0, description: 1, amount: 2, debit: null, credit: null, category: null, note: null, ...fields,
});

/** Rows as [line, date, cents, name], the bank's id and the problems as [line, reason]. */
const cases: Array<{ file: string; format: StatementFormat; mapping?: CsvMapping; rows: Array<[number, string, number, string]>; extra?: Record<number, object>; problems: Array<[number, RegExp]> }> = [
  {
    file: 'bank-sgml.ofx', format: 'OFX',
    rows: [[16, '2027-04-02', -450, 'BLUE HERON COFFEE'], [24, '2027-04-02', -450, 'BLUE HERON COFFEE'], [31, '2027-04-05', 215000, 'ACME & SONS PAYROLL'], [38, '2027-04-08', -150, 'CHECK 1042']],
    extra: { 0: { fitId: '20270402-001', note: 'POS PURCHASE' } },
    problems: [],
  },
  {
    file: 'card-xml.ofx', format: 'OFX',
    rows: [[13, '2027-03-03', -6107, 'Corner Grocer'], [20, '2027-03-15', 50000, 'Payment — thank you']],
    extra: { 1: { fitId: 'CC-9002', note: 'Online payment' } },
    problems: [[28, /date Fenmor can't read/]],
  },
  {
    file: 'checking.qfx', format: 'QFX',
    rows: [[7, '2027-04-06', -1200, 'CITY PARKING'], [9, '2027-04-09', -3025, '=HYPERLINK("http://x.test")']],
    problems: [[8, /beyond what Fenmor can record/]],
  },
  {
    file: 'checking.qif', format: 'QIF',
    rows: [[2, '2027-01-05', -123456, 'RENT JANUARY'], [7, '2027-01-06', 8910, 'REFUND'], [12, '2027-01-07', -1500, 'CAFE']],
    extra: { 0: { category: 'Housing' }, 1: { note: 'Store credit' } },
    problems: [[16, /date Fenmor can't read/]],
  },
  {
    file: 'signed-amount.csv', format: 'CSV', mapping: mapping({}),
    rows: [[2, '2027-04-01', -125000, 'SHOP, INC.'], [3, '2027-04-01', -275, 'Bus fare'], [4, '2027-04-02', 2000, 'Refund "A"']],
    problems: [[5, /amount Fenmor can't read/], [6, /more than two decimals/]],
  },
  {
    file: 'debit-credit.csv', format: 'CSV',
    mapping: mapping({ delimiter: ';', amount: null, debit: 2, credit: 3, category: 4, note: 5, dateOrder: 'MDY' }),
    rows: [[2, '2027-04-02', -1850, 'Farmers market'], [3, '2027-04-03', 100000, 'Salary']],
    extra: { 0: { category: 'Groceries', note: 'weekly' } },
    problems: [[4, /has no amount/]],
  },
  {
    file: 'no-header.csv', format: 'CSV', mapping: mapping({ header: false }),
    rows: [[1, '2027-04-09', -6000, 'ATM WITHDRAWAL'], [2, '2027-04-10', -6000, 'ATM WITHDRAWAL'], [3, '2027-04-10', -6000, 'ATM WITHDRAWAL']],
    problems: [],
  },
];

describe('reading bank files', () => {
  it.each(cases)('reads $file', ({ file, format, mapping: given, rows, extra, problems }) => {
    const statement = readStatement(decodeFile(fixture(file)), { fileName: file, mapping: given ?? null });
    expect(statement.format).toBe(format);
    expect(statement.rows.map((row) => [row.line, row.date, row.amountCents, row.name])).toEqual(rows);
    for (const [index, fields] of Object.entries(extra ?? {})) expect(statement.rows[Number(index)]).toMatchObject(fields);
    expect(statement.problems.map((problem) => problem.line)).toEqual(problems.map(([line]) => line));
    problems.forEach(([, reason], index) => expect(statement.problems[index]!.reason).toMatch(reason));
  });

  it('offers a mapping from a header row, and reads the day-first order from the dates', () => {
    const text = decodeFile(fixture('debit-credit.csv'));
    expect(guessDelimiter(text)).toBe(';');
    expect(guessMapping(csvSample(text, ';'), ';')).toMatchObject({ date: 0, description: 1, amount: null, debit: 2, credit: 3, category: 4, note: 5, dateOrder: 'MDY' });
    const dayFirst = 'Date,Details,Amount\n13/02/2027,Tea,-3.00\n';
    expect(guessMapping(csvSample(dayFirst, ','), ',')).toMatchObject({ date: 0, description: 1, amount: 2, dateOrder: 'DMY' });
    expect(guessMapping(csvSample('When,What,How much\n4/1/2027,Tea,-3\n', ','), ',')).toBeNull();
  });

  it.each([
    ['1,234.56', 123456], ['(1,234.56)', -123456], ['$7', 700], ['-$7.10', -710], ['12.34-', -1234], ['+0.5', 50], ['100000000000.00', 10_000_000_000_000],
    ['100000000000.01', 'beyond'], ['99999999999999999999', 'beyond'], ['0.00', 'zero'], ['1,23.00', "can't read"], ['12.345', 'two decimals'], ['', 'no amount'],
  ] as const)('reads the amount %s', (text, expected) => {
    const result = parseAmount(text);
    if (typeof expected === 'number') expect(result).toEqual({ cents: expected });
    else expect('problem' in result && result.problem).toContain(expected);
  });

  it.each([
    ['2027-04-01', 'MDY', '2027-04-01'], ['20270401093000[-5:EST]', 'MDY', '2027-04-01'], ['4/1/2027', 'MDY', '2027-04-01'], ['4/1/2027', 'DMY', '2027-01-04'],
    ["4/ 1'27", 'MDY', '2027-04-01'], ['12/31/99', 'MDY', '1999-12-31'], ['02/29/2027', 'MDY', null], ['2027/04/01x', 'MDY', null],
  ] as const)('reads the date %s (%s)', (text, order, expected) => {
    const result = parseDate(text, order);
    expect('date' in result ? result.date : null).toBe(expected);
  });
});

describe('hostile and broken files', () => {
  const ofxHead = 'OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>\n';
  it.each([
    ['empty', Buffer.alloc(0), /empty/],
    ['binary', Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]), /not a text file/],
    ['OFX without a transaction list', Buffer.from('OFXHEADER:100\n\n<OFX><SIGNONMSGSRSV1></SIGNONMSGSRSV1></OFX>'), /no transaction list/],
    ['QIF of securities only', Buffer.from('!Type:Invst\nD1/1/2027\nNBuy\n^\n'), /no bank, cash or card/],
    ['prose', Buffer.from('Dear customer,\nyour statement is attached.\n'), /no columns/],
  ])('refuses %s as not a statement', (_name, bytes, reason) => {
    expect(() => {
      const text = decodeFile(bytes);
      const statement = readStatement(text, { fileName: 'x', mapping: null });
      if (statement.format === 'CSV') csvSample(text, guessDelimiter(text));
    }).toThrow(reason);
  });

  it('keeps what it can of a cut-off OFX and says where it stops', () => {
    const statement = readStatement(`${ofxHead}<STMTTRN><DTPOSTED>20270401<TRNAMT>-1.00<FITID>a<NAME>ONE</STMTTRN>\n<STMTTRN><DTPOSTED>2027`, { fileName: 'x.ofx' });
    expect(statement.rows.map((row) => row.name)).toEqual(['ONE']);
    expect(statement.problems).toEqual([{ line: 6, reason: 'is cut off: the file ends inside it' }]);
  });

  it('reads a Windows-1252 file, a 1 MB single line and an unclosed quote without failing the rest', () => {
    const latin = Buffer.concat([Buffer.from('Date,Description,Amount\n4/1/2027,Caf'), Buffer.from([0xe9]), Buffer.from(' R'), Buffer.from([0xf6]), Buffer.from('sti,-3.00\n')]);
    expect(readStatement(decodeFile(latin), { fileName: 'x.csv', mapping: mapping({}) }).rows[0]!.name).toBe('Café Rösti');

    const long = `Date,Description,Amount\n4/1/2027,${'x'.repeat(1024 * 1024)},-1.00\n4/2/2027,Next,-2.00\n`;
    const longRows = readStatement(long, { fileName: 'x.csv', mapping: mapping({}) }).rows;
    expect(longRows.map((row) => [row.name.length, row.amountCents])).toEqual([[120, -100], [4, -200]]);

    const control = readStatement('Date,Description,Amount\n4/1/2027,"Tab\there\u0007",-1.00\n', { fileName: 'x.csv', mapping: mapping({}) });
    expect(control.rows[0]!.name).toBe('Tab here');

    const unclosed = readStatement('Date,Description,Amount\n4/1/2027,Fine,-1.00\n4/2/2027,"Broken,-2.00\n', { fileName: 'x.csv', mapping: mapping({}) });
    expect(unclosed.rows.map((row) => row.name)).toEqual(['Fine']);
    expect(unclosed.problems[0]!.reason).toMatch(/quote/);
  });
});

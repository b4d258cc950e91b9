/**
 * The monthly report as a PDF: cash flow, spending by category, accounts and the month's
 * insights. Drawn with fonts that ship with the service (Noto Sans JP: Latin, Greek, Cyrillic,
 * arrows and symbols, Japanese and most Chinese characters; Noto Emoji for emoji), embedded as
 * subsets of the characters used, so any name prints as typed and needs neither the network nor
 * fonts installed on the machine.
 */
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import PDFDocument from 'pdfkit';
import type { MonthInsights } from './schemas.js';

export interface ReportAccount {
  name: string;
  mask: string | null;
  /** "depository", "credit", "loan", "investment", "other"… */
  type: string;
  /** The balance at the end of the month (debts as the amount owed); today's for the month in progress. */
  balanceCents: number;
}

export interface ReportData {
  householdName: string;
  month: string;
  /** First and last day covered (the last is today for a month in progress). */
  from: string;
  to: string;
  partial: boolean;
  inCents: number;
  outCents: number;
  transactionCount: number;
  /** Spending by category, largest first (null: uncategorised). */
  categories: Array<{ category: string | null; cents: number }>;
  accounts: ReportAccount[];
  insights: MonthInsights;
  /** The day the report was made. */
  madeOn: string;
}

const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];

/** "September 2026" for "2026-09". */
export function monthLabel(month: string): string {
  const [year, index] = month.split('-').map(Number) as [number, number];
  return `${MONTHS[index - 1] ?? ''} ${String(year)}`;
}

const dollars = new Intl.NumberFormat('en-US', { style: 'currency', currency: 'USD' });

/** "$1,234.56", "-$12.00". */
export function money(cents: number): string {
  // `+ 0` turns -0 into 0, which would print as "-$0.00".
  return dollars.format(cents / 100 + 0);
}

const signed = (cents: number) => `${cents > 0 ? '+' : cents < 0 ? '-' : ''}${money(Math.abs(cents))}`;

/** A category code from the bank in words ("FOOD_AND_DRINK" → "Food and drink"). */
function categoryName(category: string | null): string {
  if (category === null || category === '') return 'Uncategorized';
  if (!/^[A-Z0-9]+(?:_[A-Z0-9]+)*$/.test(category)) return category;
  const words = category.toLowerCase().replace(/_/g, ' ');
  return words.charAt(0).toUpperCase() + words.slice(1);
}

const isDebt = (type: string) => type === 'credit' || type === 'loan';

/** One sentence per insight, in the order the page shows them. */
export function insightSentences(insights: MonthInsights): string[] {
  const lines: string[] = [];
  for (const shift of insights.categoryShifts) {
    lines.push(
      `${categoryName(shift.category)} ran ${shift.deltaCents > 0 ? 'above' : 'under'} its 3-month average by ${money(Math.abs(shift.deltaCents))} (${money(shift.baselineCents)} avg).`,
    );
  }
  for (const anomaly of insights.anomalies) {
    if (anomaly.kind === 'new-merchant') {
      lines.push(`${anomaly.merchant}: new merchant this month, ${money(Math.abs(anomaly.amountCents))}.`);
    } else {
      const ratio = (anomaly.amountCents / anomaly.typicalCents).toFixed(1);
      lines.push(`${anomaly.merchant}: ${money(Math.abs(anomaly.amountCents))}, ${ratio}× your typical ${categoryName(anomaly.category)} charge.`);
    }
  }
  for (const change of insights.subscriptionChanges) {
    if (change.kind === 'price-change') {
      lines.push(`${change.label} ${change.newCents > change.oldCents ? 'increased' : 'decreased'} ${money(change.oldCents)} → ${money(change.newCents)}.`);
    } else if (change.kind === 'new-stream') {
      lines.push(`${change.label} started this month, ${money(change.amountCents)}.`);
    } else {
      lines.push(`${change.label} did not ${change.direction === 'INFLOW' ? 'arrive' : 'bill'} this month (~${money(change.expectedCents)} expected).`);
    }
  }
  for (const line of insights.recap) {
    if (line.kind === 'over-budget') {
      lines.push(`${categoryName(line.category)} ended ${money(line.overCents)} over its ${money(line.limitCents)} limit.`);
    } else if (line.kind === 'budgets-kept') {
      lines.push(`You kept ${String(line.kept)} of ${String(line.total)} budgets.`);
    } else if (line.kind === 'savings-rate') {
      lines.push(`Savings rate ${String(Math.floor(line.rate * 100 + 0.5))}%: ${money(line.netCents)} of ${money(line.inCents)} income.`);
    } else {
      lines.push(`Net worth went ${line.changeCents > 0 ? 'up' : 'down'} ${money(Math.abs(line.changeCents))} this month.`);
    }
  }
  return lines;
}

type FontName = 'Body' | 'Bold' | 'Emoji';

const FONT_FILES: Record<FontName, string> = {
  Body: '@expo-google-fonts/noto-sans-jp/400Regular/NotoSansJP_400Regular.ttf',
  Bold: '@expo-google-fonts/noto-sans-jp/700Bold/NotoSansJP_700Bold.ttf',
  Emoji: '@expo-google-fonts/noto-emoji/400Regular/NotoEmoji_400Regular.ttf',
};

/** The part of fontkit (the font reader PDFKit draws with) the report uses. */
interface Font {
  hasGlyphForCodePoint(codePoint: number): boolean;
}

// fontkit ships no types; the name in a constant keeps the compiler from looking for them.
const FONTKIT = 'fontkit';
const { create: openFont } = (await import(FONTKIT)) as { create(data: Buffer): Font };

let fonts: Record<FontName, { data: Buffer; font: Font }> | null = null;

/** The report's fonts, read once. */
function reportFonts(): Record<FontName, { data: Buffer; font: Font }> {
  if (fonts === null) {
    const require = createRequire(import.meta.url);
    const read = (name: FontName) => {
      const data = readFileSync(require.resolve(FONT_FILES[name]));
      return { data, font: openFont(data) };
    };
    fonts = { Body: read('Body'), Bold: read('Bold'), Emoji: read('Emoji') };
  }
  return fonts;
}

/**
 * `text` cut into runs of one font each: the text font where it has the character, else the
 * emoji font where that has it (a character neither has stays in the text font). A joiner or a
 * variation selector stays with the character before it.
 */
export function fontRuns(text: string, base: 'Body' | 'Bold'): Array<{ font: FontName; text: string }> {
  const { [base]: main, Emoji: emoji } = reportFonts();
  const runs: Array<{ font: FontName; text: string }> = [];
  let previous: FontName = base;
  for (const char of text) {
    const code = char.codePointAt(0)!;
    const joining = code === 0x200d || (code >= 0xfe00 && code <= 0xfe0f) || (code >= 0x1f3fb && code <= 0x1f3ff);
    const font: FontName = joining
      ? previous
      : main.font.hasGlyphForCodePoint(code) || !emoji.font.hasGlyphForCodePoint(code)
        ? base
        : 'Emoji';
    const last = runs.at(-1);
    if (last && last.font === font) last.text += char;
    else runs.push({ font, text: char });
    previous = font;
  }
  return runs;
}

const INK = '#1b1f27';
const MUTED = '#5c6370';
const ACCENT = '#17804a';
const RULE = '#dde1e8';
const POSITIVE = '#147a45';
const NEGATIVE = '#c0392b';

/** The report of one month as PDF bytes. */
export function renderReport(data: ReportData): Promise<Buffer> {
  const label = monthLabel(data.month);
  const doc = new PDFDocument({
    size: 'LETTER',
    margins: { top: 54, bottom: 64, left: 54, right: 54 },
    bufferPages: true,
    info: { Title: `Fenmor report, ${label}`, Author: 'Fenmor', Subject: `Monthly report for ${data.householdName}` },
  });
  const chunks: Buffer[] = [];
  doc.on('data', (chunk: Buffer) => chunks.push(chunk));
  const done = new Promise<Buffer>((resolve, reject) => {
    doc.on('end', () => {
      resolve(Buffer.concat(chunks));
    });
    doc.on('error', reject);
  });

  for (const [name, { data }] of Object.entries(reportFonts())) doc.registerFont(name, data);
  /**
   * Writes text in the text font (`base`), switching to the emoji font for emoji; options as
   * PDFKit's. Text with several runs continues from one run to the next.
   */
  const write = (base: 'Body' | 'Bold', text: string, x?: number, y?: number, options: PDFKit.Mixins.TextOptions = {}) => {
    const runs = fontRuns(text, base);
    runs.forEach((run, index) => {
      doc.font(run.font);
      const more = index < runs.length - 1;
      if (index === 0) doc.text(run.text, x, y, { ...options, continued: more });
      else doc.text(run.text, { ...options, continued: more });
    });
    return doc;
  };

  const left = doc.page.margins.left;
  const width = doc.page.width - left - doc.page.margins.right;
  const bottom = () => doc.page.height - doc.page.margins.bottom;
  /** Starts a new page when fewer than `height` points are left. */
  const room = (height: number) => {
    if (doc.y + height > bottom()) doc.addPage();
  };
  const heading = (text: string) => {
    room(60);
    doc.moveDown(1.2);
    doc.font('Bold').fontSize(13).fillColor(INK).text(text, left, doc.y);
    const y = doc.y + 4;
    doc.moveTo(left, y).lineTo(left + width, y).lineWidth(0.75).strokeColor(RULE).stroke();
    doc.y = y + 10;
  };

  // Title band.
  doc.rect(0, 0, doc.page.width, 118).fill(ACCENT);
  doc.font('Bold').fontSize(11).fillColor('#ffffff').text('FENMOR', left, 34, { characterSpacing: 2 });
  doc.font('Bold').fontSize(26).text(label, left, 52);
  doc.fontSize(10.5);
  write('Body', `Monthly report · ${data.householdName}`, left, 86);
  doc.font('Body').text(`${data.from} to ${data.to}${data.partial ? ' (month to date)' : ''}`, left, 86, { width, align: 'right' });
  doc.y = 118 + 26;

  // Cash flow: three figures side by side.
  doc.font('Bold').fontSize(13).fillColor(INK).text('Cash flow', left, doc.y);
  const boxTop = doc.y + 8;
  const gap = 12;
  const boxWidth = (width - 2 * gap) / 3;
  const netCents = data.inCents - data.outCents;
  const figures: Array<[string, string, string]> = [
    ['Money in', money(data.inCents), POSITIVE],
    ['Money out', money(-data.outCents), INK],
    ['Net', signed(netCents), netCents < 0 ? NEGATIVE : POSITIVE],
  ];
  figures.forEach(([name, value, colour], index) => {
    const x = left + index * (boxWidth + gap);
    doc.roundedRect(x, boxTop, boxWidth, 62, 6).lineWidth(0.75).strokeColor(RULE).stroke();
    doc.font('Body').fontSize(9.5).fillColor(MUTED).text(name, x + 12, boxTop + 12, { width: boxWidth - 24 });
    doc.font('Bold').fontSize(17).fillColor(colour).text(value, x + 12, boxTop + 30, { width: boxWidth - 24 });
  });
  doc.y = boxTop + 62 + 10;
  const rate = data.inCents > 0 ? `, a savings rate of ${String(Math.floor((netCents / data.inCents) * 100 + 0.5))}%` : '';
  doc
    .font('Body')
    .fontSize(10)
    .fillColor(MUTED)
    .text(`${String(data.transactionCount)} transactions${rate}. Transfers between your own accounts are not counted.`, left, doc.y, { width });

  // Spending by category, with a bar for each.
  heading('Spending by category');
  const spent = data.categories.reduce((sum, entry) => sum + entry.cents, 0);
  if (data.categories.length === 0) {
    doc.font('Body').fontSize(10.5).fillColor(MUTED).text('No spending this month.', left, doc.y);
  } else {
    const shown = data.categories.slice(0, 12);
    const rest = data.categories.slice(12).reduce((sum, entry) => sum + entry.cents, 0);
    const rows: Array<{ name: string; cents: number }> = shown.map((entry) => ({ name: categoryName(entry.category), cents: entry.cents }));
    if (rest > 0) rows.push({ name: 'Everything else', cents: rest });
    const largest = Math.max(...rows.map((row) => row.cents));
    for (const row of rows) {
      room(22);
      const y = doc.y;
      doc.fontSize(10.5).fillColor(INK);
      write('Body', row.name, left, y, { width: 150, ellipsis: true, lineBreak: false });
      const barWidth = Math.max(2, ((width - 150 - 150) * row.cents) / largest);
      doc.roundedRect(left + 158, y + 1.5, barWidth, 9, 2).fill(ACCENT);
      const share = spent > 0 ? ` · ${String(Math.floor((row.cents / spent) * 100 + 0.5))}%` : '';
      doc
        .font('Body')
        .fontSize(10.5)
        .fillColor(INK)
        .text(`${money(row.cents)}${share}`, left + width - 140, y, { width: 140, align: 'right', lineBreak: false });
      doc.y = y + 20;
    }
    // The label and its figure on one line of one page.
    room(24);
    const y = doc.y;
    doc.font('Bold').fontSize(10.5).fillColor(INK).text('Total spending', left, y, { lineBreak: false });
    doc.text(money(spent), left + width - 140, y, { width: 140, align: 'right', lineBreak: false });
    doc.y = y + 20;
  }

  // Accounts at the end of the month.
  heading('Accounts');
  if (data.accounts.length === 0) {
    doc.font('Body').fontSize(10.5).fillColor(MUTED).text('No accounts yet.', left, doc.y);
  } else {
    let assets = 0;
    let debts = 0;
    for (const account of data.accounts) {
      room(22);
      const y = doc.y;
      const name = account.mask ? `${account.name} ···${account.mask}` : account.name;
      doc.fontSize(10.5).fillColor(INK);
      write('Body', name, left, y, { width: width - 260, ellipsis: true, lineBreak: false });
      doc.font('Body');
      const kind = isDebt(account.type) ? 'Debt' : account.type === 'depository' ? 'Cash' : 'Asset';
      doc.fillColor(MUTED).text(kind, left + width - 250, y, { width: 100, lineBreak: false });
      const cents = isDebt(account.type) ? -account.balanceCents : account.balanceCents;
      if (cents < 0) debts += cents;
      else assets += cents;
      doc
        .fillColor(cents < 0 ? NEGATIVE : INK)
        .text(money(cents), left + width - 140, y, { width: 140, align: 'right', lineBreak: false });
      doc.y = y + 20;
    }
    // The three totals stay together on one page.
    room(66);
    const y = doc.y + 2;
    doc.moveTo(left, y).lineTo(left + width, y).lineWidth(0.5).strokeColor(RULE).stroke();
    doc.y = y + 8;
    const total = (name: string, cents: number, bold: boolean) => {
      const rowY = doc.y;
      doc.font(bold ? 'Bold' : 'Body').fontSize(10.5).fillColor(INK).text(name, left, rowY, { lineBreak: false });
      doc.text(money(cents), left + width - 140, rowY, { width: 140, align: 'right', lineBreak: false });
      doc.y = rowY + 18;
    };
    total('Assets', assets, false);
    total('Debts', debts, false);
    total('Net worth', assets + debts, true);
  }

  // Insights.
  heading('Insights');
  const sentences = insightSentences(data.insights);
  if (sentences.length === 0) {
    doc.font('Body').fontSize(10.5).fillColor(MUTED).text('No notable changes this month.', left, doc.y);
  }
  for (const sentence of sentences) {
    doc.font('Body').fontSize(10.5);
    room(doc.heightOfString(sentence, { width: width - 14 }) + 6);
    const y = doc.y;
    doc.circle(left + 3, y + 5.5, 2).fill(ACCENT);
    doc.fillColor(INK);
    write('Body', sentence, left + 14, y, { width: width - 14 });
    doc.moveDown(0.35);
  }

  // Footer on every page.
  const range = doc.bufferedPageRange();
  for (let index = 0; index < range.count; index++) {
    doc.switchToPage(range.start + index);
    // The footer sits in the bottom margin: without the margin it cannot spill onto a new page.
    doc.page.margins.bottom = 0;
    const y = doc.page.height - 40;
    doc.fontSize(8.5).fillColor(MUTED);
    write('Body', `Made by Fenmor on ${data.madeOn} · ${data.householdName} · ${label}`, left, y, { width, lineBreak: false, height: 12 });
    doc.font('Body').text(`Page ${String(index + 1)} of ${String(range.count)}`, left, y, { width, align: 'right', lineBreak: false, height: 12 });
  }
  doc.end();
  return done;
}

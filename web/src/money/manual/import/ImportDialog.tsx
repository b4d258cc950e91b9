import { useEffect, useId, useRef, useState } from 'react';
import { errorMessage } from '../../../api';
import { formatMoney, shortDate } from '../../../app/format';
import { Button } from '../../../app/ui/Button';
import { Field } from '../../../app/ui/Field';
import { Modal } from '../../../app/ui/Modal';
import { Select } from '../../../app/ui/Select';
import { useAction } from '../../../app/ui/useAction';
import { loadImportStatus, previewImport, runImport, undoLastImport } from './api';
import {
  columnNames,
  fileContent,
  MAX_FILE_BYTES,
  mappingFault,
  previewSummary,
  startingMapping,
  TOO_LARGE,
  withSplitAmounts,
} from './rules';
import type { CsvMapping, ImportFile, ImportPreview, ImportStatus } from './types';
import './import.css';
import '../manual.css';

export interface ImportDialogProps {
  account: { id: string; name: string };
  onClose: () => void;
  /** Transactions were imported or an import undone: the page reloads. */
  onChanged: () => Promise<unknown>;
}

type Step = 'file' | 'mapping' | 'preview';

const DELIMITERS = [
  { value: ',', label: 'Comma' },
  { value: ';', label: 'Semicolon' },
  { value: '\t', label: 'Tab' },
] as const;
const DATE_ORDERS = [
  { value: 'MDY', label: 'Month first (4/13/2027)' },
  { value: 'DMY', label: 'Day first (13/4/2027)' },
] as const;

/**
 * Imports a bank file (OFX, QFX, QIF or CSV) into a manual account that tracks transactions: the
 * file, the CSV's columns (remembered per account by the service), then a preview of what is
 * new, matched or already there, and the import. The last import can be undone from the first step.
 */
export function ImportDialog({ account, onClose, onChanged }: ImportDialogProps) {
  const { run } = useAction();
  const ids = useId();
  const [step, setStep] = useState<Step>('file');
  const [status, setStatus] = useState<ImportStatus | null>(null);
  const [file, setFile] = useState<ImportFile | null>(null);
  const [preview, setPreview] = useState<ImportPreview | null>(null);
  const [mapping, setMapping] = useState<CsvMapping | null>(null);
  /** Lines of matched rows the person says are other transactions. */
  const [separate, setSeparate] = useState<number[]>([]);
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    loadImportStatus(account.id).then(setStatus, () => undefined);
  }, [account.id]);

  const ask = async (chosen: ImportFile, given: CsvMapping | null, delimiter?: CsvMapping['delimiter']) => {
    setBusy(true);
    setMessage(null);
    try {
      const answer = await previewImport(account.id, chosen, given, delimiter);
      setPreview(answer);
      setSeparate([]);
      if (answer.ready) {
        setStep('preview');
      } else {
        setMapping(startingMapping(answer));
        setStep('mapping');
      }
    } catch (failure) {
      setMessage(errorMessage(failure));
    } finally {
      setBusy(false);
    }
  };

  const choose = async (chosen: File | undefined) => {
    if (!chosen) return;
    if (chosen.size > MAX_FILE_BYTES) {
      setMessage(TOO_LARGE);
      return;
    }
    const read: ImportFile = { fileName: chosen.name, content: await fileContent(chosen) };
    setFile(read);
    await ask(read, null);
  };

  const showPreview = async () => {
    if (!file || !mapping) return;
    const fault = mappingFault(mapping);
    if (fault) {
      setMessage(fault);
      return;
    }
    await ask(file, mapping);
  };

  const importNow = async () => {
    if (!file || !preview) return;
    const given = preview.format === 'CSV' ? mapping : null;
    const result = await run(
      async () => {
        await runImport(account.id, file, given, separate);
        await onChanged();
      },
      'Transactions imported',
      { busy: setBusy },
    );
    if (result.ok) onClose();
  };

  const undo = async () => {
    const result = await run(
      async () => {
        await undoLastImport(account.id);
        await onChanged();
      },
      'Import undone',
      { busy: setBusy },
    );
    if (result.ok) setStatus(await loadImportStatus(account.id).catch(() => null));
  };

  const importable = preview ? preview.newCount + preview.matchedCount : 0;
  const columns = preview?.csv && mapping ? columnNames(preview.csv.sample, mapping.header) : [];
  const columnOptions = columns.map((label, index) => ({ value: String(index), label }));
  const optional = [{ value: 'none', label: 'None' }, ...columnOptions];
  const setColumn = (field: keyof CsvMapping, value: string) => {
    setMapping((current) =>
      current ? { ...current, [field]: value === 'none' ? null : Number(value) } : current,
    );
  };
  const columnSelect = (
    field: 'date' | 'description' | 'amount' | 'debit' | 'credit' | 'category' | 'note',
    label: string,
    canBeNone = false,
  ) => (
    <Field label={label}>
      {(id) => (
        <Select
          id={id}
          label={label}
          value={
            mapping?.[field] === null || mapping?.[field] === undefined
              ? 'none'
              : String(mapping[field])
          }
          options={canBeNone ? optional : columnOptions}
          onChange={(value) => {
            setColumn(field, value);
          }}
        />
      )}
    </Field>
  );

  return (
    <Modal
      title={`Import transactions into ${account.name}`}
      onClose={onClose}
      className="import-dialog"
    >
      {step === 'file' && (
        <div className="manual-form">
          <p className="muted">
            Download your bank's statement as OFX, QFX, QIF or CSV and choose it here. Fenmor shows
            what it found before anything is added, and never adds a transaction twice.
          </p>
          <Field label="Bank file">
            <input
              ref={inputRef}
              type="file"
              className="input"
              accept=".ofx,.qfx,.qif,.csv,.txt,text/csv"
              disabled={busy}
              onChange={(event) => {
                void choose(event.target.files?.[0]);
              }}
            />
          </Field>
          {busy && <p className="muted">Reading the file…</p>}
          {status?.lastImport && (
            <div className="import-last">
              <p>
                {`Last import: ${status.lastImport.fileName}, ${String(status.lastImport.addedCount)} added`}
                {status.lastImport.firstDate && status.lastImport.lastDate
                  ? ` (${shortDate(status.lastImport.firstDate)} to ${shortDate(status.lastImport.lastDate)})`
                  : ''}
              </p>
              <Button kind="secondary" disabled={busy} data-writes="" onClick={() => void undo()}>
                Undo last import
              </Button>
            </div>
          )}
        </div>
      )}

      {step === 'mapping' && preview?.csv && mapping && (
        <div className="manual-form">
          <p className="muted">
            Say which column holds what. Fenmor remembers this for {account.name}.
          </p>
          <div
            className="import-sample"
            role="region"
            aria-label="The file's first lines"
            tabIndex={0}
          >
            <table>
              <tbody>
                {preview.csv.sample.map((cells, row) => (
                  <tr key={row}>
                    {cells.map((cell, column) => (
                      <td key={column}>{cell}</td>
                    ))}
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          <div className="import-grid">
            <Field label="Separator">
              {(id) => (
                <Select
                  id={id}
                  label="Separator"
                  value={mapping.delimiter}
                  options={DELIMITERS}
                  onChange={(delimiter) => {
                    // Other separators give other columns: read the first lines again with it.
                    setMapping({ ...mapping, delimiter });
                    if (file) void ask(file, null, delimiter);
                  }}
                />
              )}
            </Field>
            <Field label="Dates">
              {(id) => (
                <Select
                  id={id}
                  label="Dates"
                  value={mapping.dateOrder}
                  options={DATE_ORDERS}
                  onChange={(dateOrder) => {
                    setMapping({ ...mapping, dateOrder });
                  }}
                />
              )}
            </Field>
            {columnSelect('date', 'Date')}
            {columnSelect('description', 'Description')}
            {mapping.amount !== null ? columnSelect('amount', 'Amount') : null}
            {mapping.amount === null ? columnSelect('debit', 'Money out') : null}
            {mapping.amount === null ? columnSelect('credit', 'Money in') : null}
            {columnSelect('category', 'Category', true)}
            {columnSelect('note', 'Note', true)}
          </div>
          <label className="import-check">
            <input
              type="checkbox"
              checked={mapping.header}
              onChange={(event) => {
                setMapping({ ...mapping, header: event.target.checked });
              }}
            />
            <span>The first line names the columns</span>
          </label>
          <label className="import-check">
            <input
              type="checkbox"
              checked={mapping.amount === null}
              onChange={(event) => {
                setMapping(withSplitAmounts(mapping, event.target.checked));
              }}
            />
            <span>Money out and money in are in separate columns</span>
          </label>
        </div>
      )}

      {step === 'preview' && preview && (
        <div className="manual-form">
          <p className="import-summary" aria-live="polite">
            {previewSummary(preview)}
            {preview.firstDate && preview.lastDate
              ? `, from ${shortDate(preview.firstDate)} to ${shortDate(preview.lastDate)}.`
              : '.'}
          </p>
          {preview.sample.length > 0 && (
            <section aria-labelledby={`${ids}-new`}>
              <h3 id={`${ids}-new`} className="import-heading">
                New
              </h3>
              <ul className="manual-list">
                {preview.sample.map((row) => (
                  <li key={row.line} className="import-row">
                    <span className="muted">{shortDate(row.date)}</span>
                    <span>{row.name}</span>
                    <span className={`num${row.amountCents < 0 ? ' negative' : ''}`}>
                      {formatMoney(row.amountCents)}
                    </span>
                  </li>
                ))}
              </ul>
              {preview.newCount > preview.sample.length && (
                <p className="muted">{`and ${String(preview.newCount - preview.sample.length)} more`}</p>
              )}
            </section>
          )}
          {preview.matches.length > 0 && (
            <section aria-labelledby={`${ids}-matches`}>
              <h3 id={`${ids}-matches`} className="import-heading">
                Matched to transactions you entered
              </h3>
              <ul className="manual-list">
                {preview.matches.map((match) => (
                  <li key={match.line}>
                    <label className="import-check">
                      <input
                        type="checkbox"
                        checked={!separate.includes(match.line)}
                        onChange={(event) => {
                          setSeparate((current) =>
                            event.target.checked
                              ? current.filter((line) => line !== match.line)
                              : [...current, match.line],
                          );
                        }}
                      />
                      <span>
                        {`${match.name}, ${shortDate(match.date)}, ${formatMoney(match.amountCents)} is "${match.transactionName}" of ${shortDate(match.transactionDate)}`}
                      </span>
                    </label>
                  </li>
                ))}
              </ul>
            </section>
          )}
          {preview.problemCount > 0 && (
            <section aria-labelledby={`${ids}-problems`}>
              <h3 id={`${ids}-problems`} className="import-heading">
                {`Rows Fenmor can't read (${String(preview.problemCount)}): they are left out`}
              </h3>
              <ul className="manual-list import-problems">
                {preview.problems.map((problem) => (
                  <li
                    key={`${String(problem.line)}-${problem.reason}`}
                  >{`Line ${String(problem.line)} ${problem.reason}.`}</li>
                ))}
              </ul>
            </section>
          )}
        </div>
      )}

      {message !== null && (
        <p className="manual-message negative" role="alert">
          {message}
        </p>
      )}
      <div className="manual-form-actions">
        {step !== 'file' && (
          <Button
            kind="secondary"
            disabled={busy}
            onClick={() => {
              setMessage(null);
              setStep(step === 'preview' && preview?.format === 'CSV' ? 'mapping' : 'file');
            }}
          >
            Back
          </Button>
        )}
        <Button kind="secondary" onClick={onClose}>
          Cancel
        </Button>
        {step === 'mapping' && (
          <Button kind="primary" disabled={busy} onClick={() => void showPreview()}>
            {busy ? 'Reading…' : 'Preview'}
          </Button>
        )}
        {step === 'preview' && (
          <Button
            kind="primary"
            disabled={busy || importable === 0}
            data-writes=""
            onClick={() => void importNow()}
          >
            {busy
              ? 'Importing…'
              : importable === 0
                ? 'Nothing new to import'
                : `Import ${String(importable)} transaction${importable === 1 ? '' : 's'}`}
          </Button>
        )}
      </div>
    </Modal>
  );
}

import { ChevronDown, Download } from 'lucide-react';
import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import type { QueryValue } from '../../api';
import { Button } from '../../app/ui/Button';
import { useToast } from '../../app/ui/Toast';
import { downloadExport, ExportError } from './api';
import type { ExportFormat } from './exportFile';

const ITEMS: Array<{ format: ExportFormat; label: string; description: string }> = [
  { format: 'csv', label: 'CSV', description: 'Opens in Excel, Sheets and Numbers' },
  { format: 'json', label: 'JSON', description: 'Raw rows, including splits' },
];

/** The "Export" button and its menu: the filtered ledger as a CSV or JSON file. */
export function ExportMenu({ query }: { query: Record<string, QueryValue> }) {
  const toast = useToast();
  const id = useId();
  const [open, setOpen] = useState(false);
  const [exporting, setExporting] = useState(false);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const itemRefs = useRef<Array<HTMLButtonElement | null>>([]);

  // The first item takes the focus when the menu opens.
  useEffect(() => {
    if (open) itemRefs.current[0]?.focus();
  }, [open]);

  // A pointer press outside closes it.
  useEffect(() => {
    if (!open) return;
    const outside = (event: PointerEvent) => {
      if (rootRef.current && !rootRef.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('pointerdown', outside);
    return () => {
      document.removeEventListener('pointerdown', outside);
    };
  }, [open]);

  const closeToButton = () => {
    setOpen(false);
    buttonRef.current?.focus();
  };

  const start = async (format: ExportFormat) => {
    closeToButton();
    setExporting(true);
    try {
      await downloadExport(query, format);
      toast.success('Export ready');
    } catch (failure) {
      if (failure instanceof ExportError && failure.status === null) {
        toast.error(failure.message, failure.detail ? { detail: failure.detail } : undefined);
      } else {
        toast.error(failure instanceof Error ? failure.message : 'Export failed');
      }
    } finally {
      setExporting(false);
    }
  };

  const onMenuKey = (event: KeyboardEvent) => {
    const items = itemRefs.current.filter((item): item is HTMLButtonElement => item !== null);
    const at = items.indexOf(document.activeElement as HTMLButtonElement);
    const focus = (index: number) => {
      event.preventDefault();
      items[(index + items.length) % items.length]?.focus();
    };
    switch (event.key) {
      case 'ArrowDown':
        focus(at + 1);
        return;
      case 'ArrowUp':
        focus(at - 1);
        return;
      case 'Home':
        focus(0);
        return;
      case 'End':
        focus(items.length - 1);
        return;
      case 'Escape':
        event.preventDefault();
        closeToButton();
        return;
      case 'Tab':
        event.preventDefault();
        closeToButton();
        return;
    }
  };

  return (
    <div className="export-menu" ref={rootRef}>
      <Button
        ref={buttonRef}
        kind="secondary"
        className="export-button"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? `${id}-menu` : undefined}
        // Disabled without losing the focus, which stays on the button during the export.
        aria-disabled={exporting}
        onClick={() => {
          if (!exporting) setOpen((was) => !was);
        }}
        onKeyDown={(event) => {
          if (event.key === 'ArrowDown' && !exporting) {
            event.preventDefault();
            setOpen(true);
          }
        }}
      >
        <Download aria-hidden="true" />
        {exporting ? 'Exporting…' : 'Export'}
        <ChevronDown aria-hidden="true" />
      </Button>
      {open && (
        <div
          className="export-list"
          role="menu"
          id={`${id}-menu`}
          aria-label="Export format"
          onKeyDown={onMenuKey}
        >
          {ITEMS.map((item, index) => (
            <button
              key={item.format}
              ref={(element) => {
                itemRefs.current[index] = element;
              }}
              type="button"
              role="menuitem"
              className="export-item"
              tabIndex={-1}
              aria-describedby={`${id}-${item.format}`}
              onClick={() => {
                void start(item.format);
              }}
            >
              <span className="export-item-label">{item.label}</span>
              <span className="export-item-description muted" id={`${id}-${item.format}`}>
                {item.description}
              </span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

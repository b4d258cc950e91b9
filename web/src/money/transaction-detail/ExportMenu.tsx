import { ChevronDown, Download } from 'lucide-react';
import { useState } from 'react';
import type { QueryValue } from '../../api';
import { MenuButton } from '../../app/ui/MenuButton';
import { useToast } from '../../app/ui/Toast';
import { downloadExport, ExportError } from './api';
import type { ExportFormat } from './exportFile';
import './detail.css';

const ITEMS: Array<{ format: ExportFormat; label: string; description: string }> = [
  { format: 'csv', label: 'CSV', description: 'Opens in Excel, Sheets and Numbers' },
  { format: 'json', label: 'JSON', description: 'Raw rows, including splits' },
];

/** The "Export" button and its menu: the filtered ledger as a CSV or JSON file. */
export function ExportMenu({ query }: { query: Record<string, QueryValue> }) {
  const toast = useToast();
  const [exporting, setExporting] = useState(false);

  const start = async (format: ExportFormat) => {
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

  return (
    <MenuButton
      className="export-button"
      menuLabel="Export format"
      // The focus stays on the button while the file is made.
      busy={exporting}
      items={ITEMS.map((item) => ({
        key: item.format,
        label: item.label,
        description: item.description,
        onSelect: () => {
          void start(item.format);
        },
      }))}
    >
      <Download aria-hidden="true" />
      {exporting ? 'Exporting…' : 'Export'}
      <ChevronDown aria-hidden="true" />
    </MenuButton>
  );
}

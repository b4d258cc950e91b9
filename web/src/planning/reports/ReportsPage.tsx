import { FileText } from 'lucide-react';
import { useEffect, useState } from 'react';
import { errorMessage } from '../../api';
import { EmptyState } from '../../app/ui/EmptyState';
import { LoadingLine } from '../../app/ui/LoadingLine';
import { loadReportMonths } from './api';
import { MonthList } from './MonthList';
import { ReportInsights } from './ReportInsights';
import { ReportPreview } from './ReportPreview';
import type { ReportMonth } from './types';
import '../planning.css';
import './reports.css';

/** The monthly reports: the months, the selected month's PDF and its insights. */
export default function ReportsPage() {
  const [months, setMonths] = useState<ReportMonth[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [selected, setSelected] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    loadReportMonths().then(
      (answer) => {
        if (!live) return;
        setMonths(answer.months);
        setSelected((current) => current ?? answer.months[0]?.month ?? null);
      },
      (failure: unknown) => {
        if (live) setError(errorMessage(failure));
      },
    );
    return () => {
      live = false;
    };
  }, []);

  const body = () => {
    if (error !== null) {
      return (
        <p className="reports-error" role="alert">
          {error}
        </p>
      );
    }
    if (!months) return <LoadingLine>Loading…</LoadingLine>;
    if (months.length === 0) {
      return (
        <EmptyState
          icon={<FileText />}
          title="No reports yet"
          text="Connect an account and sync a month of transactions to build your first report."
        />
      );
    }
    return (
      <div className="reports-layout">
        <MonthList months={months} selected={selected} onSelect={setSelected} />
        {selected !== null && (
          <div className="reports-main">
            <ReportPreview
              month={selected}
              entry={months.find((entry) => entry.month === selected)}
            />
            <ReportInsights month={selected} />
          </div>
        )}
      </div>
    );
  };

  return (
    <div className="reports-page" data-tour="reports">
      <header className="reports-header">
        <h1>Reports</h1>
        <p className="muted">
          A monthly summary of what came in, what went out, and where you stand, ready to download
          as a PDF.
        </p>
      </header>
      {body()}
    </div>
  );
}

import { Download, Maximize2, Minimize2 } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../api';
import { localDateKey } from '../../app/format';
import { Button } from '../../app/ui/Button';
import { LoadingLine } from '../../app/ui/LoadingLine';
import { useWidth } from '../useWidth';
import { loadReportPdf } from './api';
import { PdfPages } from './PdfPages';
import { monthLabel, previewLine, reportFileName } from './rules';
import type { ReportMonth } from './types';
import '../planning.css';
import './reports.css';

/** The loaded report of a month: its bytes and the one object address alive for them. */
interface LoadedPdf {
  month: string;
  blob: Blob;
  url: string;
}

/**
 * How the preview shows a PDF: in a frame, by the web view's own viewer, where the web view says it
 * has one (Chromium's, WebKitGTK's); else drawn page by page with PDF.js. Older engines do not
 * have the property at all.
 */
function hasBuiltInViewer(): boolean {
  const view: { pdfViewerEnabled?: boolean } = navigator;
  return view.pdfViewerEnabled === true;
}

/** Whether the web view lets the page go full screen. */
function fullscreenAllowed(): boolean {
  const page: { fullscreenEnabled?: boolean } = document;
  return page.fullscreenEnabled === true;
}

interface ReportPreviewProps {
  month: string;
  /** The month's entry in the list, when known. */
  entry: ReportMonth | undefined;
}

/** The selected month's report: the PDF the service renders, to read, download or view full screen. */
export function ReportPreview({ month, entry }: ReportPreviewProps) {
  const [pdf, setPdf] = useState<LoadedPdf | null>(null);
  const [failure, setFailure] = useState<{ month: string; message: string } | null>(null);
  const sectionRef = useRef<HTMLElement>(null);
  const [fullscreen, setFullscreen] = useState(false);
  const [bodyRef, bodyWidth] = useWidth(640);
  const builtInViewer = hasBuiltInViewer();
  const label = monthLabel(month);

  useEffect(() => {
    const controller = new AbortController();
    let url: string | null = null;
    loadReportPdf(month, controller.signal).then(
      (blob) => {
        if (controller.signal.aborted) return;
        url = URL.createObjectURL(blob);
        setPdf({ month, blob, url });
      },
      (error: unknown) => {
        if (!controller.signal.aborted) setFailure({ month, message: errorMessage(error) });
      },
    );
    return () => {
      // A late answer for this month is dropped, and its address released with the preview.
      controller.abort();
      if (url !== null) URL.revokeObjectURL(url);
      setPdf(null);
      setFailure(null);
    };
  }, [month]);

  const shown = pdf?.month === month ? pdf : null;
  const error = failure?.month === month ? failure.message : null;

  useEffect(() => {
    const follow = () => {
      setFullscreen(
        document.fullscreenElement !== null && document.fullscreenElement === sectionRef.current,
      );
    };
    document.addEventListener('fullscreenchange', follow);
    return () => {
      document.removeEventListener('fullscreenchange', follow);
    };
  }, []);

  const toggleFullscreen = () => {
    if (fullscreen) void document.exitFullscreen().catch(() => undefined);
    else void sectionRef.current?.requestFullscreen().catch(() => undefined);
  };

  const body = () => {
    if (error !== null) {
      return (
        <p className="report-preview-error" role="alert">
          {error}
        </p>
      );
    }
    if (!shown) return <LoadingLine>Building the report…</LoadingLine>;
    if (builtInViewer) {
      return (
        <iframe
          className="report-frame"
          title={`${label} report`}
          src={`${shown.url}#toolbar=0&navpanes=0`}
        />
      );
    }
    return (
      <PdfPages key={shown.url} pdf={shown.blob} label={`${label} report`} width={bodyWidth} />
    );
  };

  return (
    <section
      ref={sectionRef}
      className={
        fullscreen
          ? 'report-preview planning-card report-fullscreen'
          : 'report-preview planning-card'
      }
      aria-labelledby="report-preview-title"
    >
      <header className="report-preview-head">
        <div>
          <h2 id="report-preview-title" className="planning-card-title">
            {label}
          </h2>
          {entry && (
            <p className="report-preview-line muted">
              {previewLine(entry, localDateKey(new Date()))}
            </p>
          )}
        </div>
        <div className="report-preview-actions">
          {shown && (
            <a
              className="button"
              data-kind="secondary"
              href={shown.url}
              download={reportFileName(month)}
            >
              <Download aria-hidden="true" />
              Download PDF
            </a>
          )}
          {fullscreenAllowed() && (
            <Button kind="secondary" onClick={toggleFullscreen}>
              {fullscreen ? <Minimize2 aria-hidden="true" /> : <Maximize2 aria-hidden="true" />}
              {fullscreen ? 'Exit fullscreen' : 'View fullscreen'}
            </Button>
          )}
        </div>
      </header>
      {/* Focusable, so the pages can be scrolled from the keyboard. */}
      <div ref={bodyRef} className="report-preview-body" tabIndex={0}>
        {body()}
      </div>
    </section>
  );
}

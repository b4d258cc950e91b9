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

/** The loaded report of a month: its bytes and the one object address alive for them. */
interface LoadedPdf {
  month: string;
  blob: Blob;
  url: string;
}

/**
 * How the preview shows a PDF. A web view that says it has a PDF viewer of its own gets a frame
 * with the PDF; whether that viewer really draws inside this page (under its
 * Content-Security-Policy) is learnt from the first frame: its document must come to show
 * something within PROBE_MS. A viewer that says it exists but leaves the frame empty
 * (WebKitGTK's, which the page's policy keeps out) counts as none, and the pages are drawn with
 * PDF.js instead. Learnt once per page load.
 */
type Viewer = 'probing' | 'built-in' | 'pdfjs';
let learnt: Viewer | null = null;
const PROBE_MS = 1500;
const PROBE_EVERY_MS = 100;

function initialViewer(): Viewer {
  if (learnt) return learnt;
  // Older engines do not have the property at all.
  const view: { pdfViewerEnabled?: boolean } = navigator;
  return view.pdfViewerEnabled === true ? 'probing' : 'pdfjs';
}

/** Whether a frame shows its PDF: its document is foreign, or holds anything at all. */
function frameShowsPdf(frame: HTMLIFrameElement): boolean {
  const body = frame.contentDocument?.body;
  if (!body) return frame.contentDocument === null;
  return body.attributes.length > 0 || body.childNodes.length > 0 || body.shadowRoot !== null;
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
  const [viewer, setViewer] = useState<Viewer>(initialViewer);
  const frameRef = useRef<HTMLIFrameElement>(null);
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

  // Watches the first frame until its viewer shows the PDF, or gives up on it.
  const probing = viewer === 'probing' && shown !== null;
  useEffect(() => {
    if (!probing) return;
    const started = Date.now();
    const timer = window.setInterval(() => {
      const frame = frameRef.current;
      const shows = frame !== null && frameShowsPdf(frame);
      if (!shows && Date.now() - started < PROBE_MS) return;
      window.clearInterval(timer);
      learnt = shows ? 'built-in' : 'pdfjs';
      setViewer(learnt);
    }, PROBE_EVERY_MS);
    return () => {
      window.clearInterval(timer);
    };
  }, [probing]);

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
    if (viewer !== 'pdfjs') {
      return (
        <>
          {viewer === 'probing' && <LoadingLine>Building the report…</LoadingLine>}
          <iframe
            className={viewer === 'probing' ? 'report-frame report-frame-probing' : 'report-frame'}
            title={`${label} report`}
            src={`${shown.url}#toolbar=0&navpanes=0`}
            ref={frameRef}
          />
        </>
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

import { useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../api';
import { LoadingLine } from '../../app/ui/LoadingLine';
import './reports.css';

interface PdfPagesProps {
  pdf: Blob;
  /** The accessible name of the whole document ("September 2026 report"). */
  label: string;
  /** Width to draw the pages at, in CSS pixels. */
  width: number;
}

/** Every page of `pdf` drawn on a canvas, one under the other, with PDF.js. */
export function PdfPages({ pdf, label, width }: PdfPagesProps) {
  const pagesRef = useRef<HTMLDivElement>(null);
  const [state, setState] = useState<{ for: string; failure: string | null; drawn: boolean }>({
    for: '',
    failure: null,
    drawn: false,
  });
  // Redrawing at every pixel of a resize is wasted work: draw at widths in steps of 16 px.
  const drawWidth = Math.max(240, Math.floor(width / 16) * 16);
  const key = `${label}#${String(drawWidth)}`;

  useEffect(() => {
    const pages = pagesRef.current;
    if (!pages) return;
    let cancelled = false;
    // A function, so checks after an await read the current value.
    const stopped = () => cancelled;
    let destroy: (() => Promise<void>) | null = null;
    const draw = async () => {
      const [{ openPdf }, bytes] = await Promise.all([import('./pdfjs'), pdf.arrayBuffer()]);
      if (stopped()) return;
      const task = openPdf(new Uint8Array(bytes));
      destroy = task.destroy;
      const document = await task.promise;
      const canvases: HTMLCanvasElement[] = [];
      for (let number = 1; number <= document.numPages && !stopped(); number++) {
        const page = await document.getPage(number);
        const scale = drawWidth / page.getViewport({ scale: 1 }).width;
        const ratio = Math.max(1, window.devicePixelRatio);
        const viewport = page.getViewport({ scale: scale * ratio });
        const canvas = window.document.createElement('canvas');
        canvas.width = Math.floor(viewport.width);
        canvas.height = Math.floor(viewport.height);
        canvas.style.width = `${String(drawWidth)}px`;
        canvas.style.height = `${String(Math.floor(viewport.height / ratio))}px`;
        canvas.className = 'report-page';
        canvas.setAttribute('role', 'img');
        canvas.setAttribute('aria-label', `Page ${String(number)} of ${String(document.numPages)}`);
        await page.render({ canvas, viewport }).promise;
        canvases.push(canvas);
      }
      if (stopped()) return;
      // The new drawing replaces the old one at once, so a redraw never flashes an empty frame.
      pages.replaceChildren(...canvases);
      setState({ for: key, failure: null, drawn: true });
    };
    draw().catch((failure: unknown) => {
      if (!stopped()) setState({ for: key, failure: errorMessage(failure), drawn: false });
    });
    return () => {
      cancelled = true;
      void destroy?.();
    };
  }, [pdf, drawWidth, key]);

  const failure = state.for === key ? state.failure : null;
  return (
    <>
      {!state.drawn && failure === null && <LoadingLine>Drawing the report…</LoadingLine>}
      {failure !== null && (
        <p className="report-preview-error" role="alert">
          {`Couldn't show the report: ${failure}`}
        </p>
      )}
      <div
        ref={pagesRef}
        className="report-pages"
        role="group"
        aria-label={label}
        data-drawn={state.drawn && state.for === key ? '' : undefined}
      />
    </>
  );
}

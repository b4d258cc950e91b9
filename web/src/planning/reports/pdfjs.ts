// PDF.js, for web views without a PDF viewer of their own (WebKitGTK). Loaded on first use
// only: it is far too big for start-up. Its worker is one of the app's own files, started here
// as a module worker, so it loads from the app's origin in every build.

import { getDocument, GlobalWorkerOptions, type PDFDocumentProxy } from 'pdfjs-dist';
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url';

let port: Worker | null = null;

/** Opens a PDF from its bytes (which are copied, not taken). */
export function openPdf(bytes: Uint8Array): {
  promise: Promise<PDFDocumentProxy>;
  destroy: () => Promise<void>;
} {
  // Handing PDF.js a port of our own skips its origin test, which takes the app's private scheme
  // for a foreign origin and would wrap the worker in a blob: address the page's policy refuses.
  port ??= new Worker(workerUrl, { type: 'module' });
  GlobalWorkerOptions.workerPort = port;
  const task = getDocument({ data: bytes.slice(), isEvalSupported: false });
  return { promise: task.promise, destroy: () => task.destroy() };
}

/** A minimal reader of multipart/form-data bodies held in memory (the route's body limit bounds them). */

export interface FormPart {
  name: string;
  filename: string | null;
  contentType: string | null;
  body: Buffer;
}

const MAX_PARTS = 8;
const MAX_HEADER_BYTES = 4096;

/** The boundary of a "multipart/form-data; boundary=..." content type, or null. */
export function boundaryOf(contentType: string | undefined): string | null {
  if (!contentType || !/^multipart\/form-data\s*;/i.test(contentType)) return null;
  const match = /;\s*boundary=(?:"([^"]{1,70})"|([^\s;"]{1,70}))/i.exec(contentType);
  return match ? (match[1] ?? match[2] ?? null) : null;
}

function headerParam(header: string, param: string): string | null {
  const match = new RegExp(`;\\s*${param}="([^"]*)"`, 'i').exec(header) ?? new RegExp(`;\\s*${param}=([^;\\s]+)`, 'i').exec(header);
  return match ? match[1]! : null;
}

/** The parts of a body, or null when it is not well-formed multipart. */
export function parseMultipart(body: Buffer, boundary: string): FormPart[] | null {
  const delimiter = Buffer.from(`--${boundary}`, 'latin1');
  const parts: FormPart[] = [];
  let at = body.indexOf(delimiter);
  if (at === -1) return null;
  for (;;) {
    at += delimiter.length;
    if (body.toString('latin1', at, at + 2) === '--') return parts; // the closing delimiter
    if (body.toString('latin1', at, at + 2) !== '\r\n') return null;
    at += 2;
    const headerEnd = body.indexOf('\r\n\r\n', at, 'latin1');
    if (headerEnd === -1 || headerEnd - at > MAX_HEADER_BYTES) return null;
    const headers = body.toString('utf8', at, headerEnd).split('\r\n');
    const next = body.indexOf(Buffer.concat([Buffer.from('\r\n', 'latin1'), delimiter]), headerEnd + 4);
    if (next === -1) return null;
    const disposition = headers.find((line) => /^content-disposition:/i.test(line));
    const name = disposition ? headerParam(disposition, 'name') : null;
    if (!disposition || !/^content-disposition:\s*form-data\s*;/i.test(disposition) || name === null) return null;
    const typeLine = headers.find((line) => /^content-type:/i.test(line));
    parts.push({
      name,
      filename: headerParam(disposition, 'filename'),
      contentType: typeLine ? typeLine.replace(/^content-type:\s*/i, '').trim() : null,
      body: body.subarray(headerEnd + 4, next),
    });
    if (parts.length > MAX_PARTS) return null;
    at = next + 2;
  }
}

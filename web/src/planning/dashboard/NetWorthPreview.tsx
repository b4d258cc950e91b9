import { useState } from 'react';
import { NetWorthHeader } from './NetWorthHeader';
import { pointsInRange, PREVIEW_TODAY, samplePoints } from './geometry';
import type { HistoryRange } from './types';
import '../planning.css';
import './dashboard.css';

/** The sign-in page's net-worth header over generated sample points; it never calls the service. */
const SAMPLE = samplePoints();

export function NetWorthPreview() {
  const [range, setRange] = useState<HistoryRange>('3m');
  const first = SAMPLE[0];
  const last = SAMPLE[SAMPLE.length - 1];
  if (!first || !last) return null;
  return (
    <figure className="networth-preview" aria-label="Net worth preview with sample data">
      <NetWorthHeader
        net={last.netCents}
        assets={last.assetCents}
        debts={last.debtCents}
        points={pointsInRange(SAMPLE, range, PREVIEW_TODAY)}
        trackingSince={first.date}
        range={range}
        onRange={setRange}
        today={PREVIEW_TODAY}
      />
    </figure>
  );
}

import { useMemo, useState } from 'react';
import { NetWorthHeader } from './NetWorthHeader';
import { pointsInRange, PREVIEW_TODAY, samplePoints } from './geometry';
import type { HistoryRange } from './types';
import '../planning.css';
import './dashboard.css';

/** The sign-in page's net-worth header over generated sample points; it never calls the service. */
export function NetWorthPreview() {
  const all = useMemo(samplePoints, []);
  const [range, setRange] = useState<HistoryRange>('3m');
  const last = all[all.length - 1]!;
  return (
    <figure className="networth-preview" aria-label="Net worth preview with sample data">
      <NetWorthHeader
        net={last.netCents}
        assets={last.assetCents}
        debts={last.debtCents}
        points={pointsInRange(all, range, PREVIEW_TODAY)}
        trackingSince={all[0]!.date}
        range={range}
        onRange={setRange}
        today={PREVIEW_TODAY}
      />
    </figure>
  );
}

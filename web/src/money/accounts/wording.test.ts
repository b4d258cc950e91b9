import { describe, expect, it, vi } from 'vitest';
import { syncAll } from './api';
import type { ManualAccount } from './types';
import { acrossLine, detailsSummary, syncAllFailureDetail, totalsLine } from './wording';

describe('header wording', () => {
  it.each([
    [1, 0, 'Across 1 account'],
    [0, 0, 'Across 0 accounts'],
    [12, 1, 'Across 12 accounts · 1 institution'],
    [12, 6, 'Across 12 accounts · 6 institutions'],
  ])('%i accounts at %i institutions', (accounts, institutions, text) => {
    expect(acrossLine(accounts, institutions)).toBe(text);
  });

  it('shows asset and debt totals only when there are debts', () => {
    expect(totalsLine({ assetTotal: 123456, debtTotal: 0 })).toBeNull();
    expect(totalsLine({ assetTotal: 123456, debtTotal: -68420 })).toBe(
      '$1,234.56 assets · -$684.20 debts',
    );
  });
});

describe('Sync All', () => {
  it.each([
    [1, 1, "1 of 1 institution couldn't sync"],
    [1, 3, "1 of 3 institutions couldn't sync"],
    [2, 6, "2 of 6 institutions couldn't sync"],
  ])('%i of %i failing reads %j', (failed, total, text) => {
    expect(syncAllFailureDetail(failed, total)).toBe(text);
  });

  it('waits for every sync, reloads, then fails with the count of failures', async () => {
    const order: string[] = [];
    let finishSlow: () => void = () => undefined;
    const sync = vi.fn((id: string) => {
      if (id === 'bad') return Promise.reject(new Error('Tartan needs you to sign in again.'));
      if (id === 'slow') {
        return new Promise<void>((resolve) => {
          finishSlow = () => {
            order.push('slow done');
            resolve();
          };
        });
      }
      return Promise.resolve();
    });
    const reload = vi.fn(() => {
      order.push('reload');
      return Promise.resolve();
    });
    const result = syncAll(['ok', 'bad', 'slow'], reload, sync);
    // All three go out at once.
    expect(sync).toHaveBeenCalledTimes(3);
    await Promise.resolve();
    expect(reload).not.toHaveBeenCalled();
    finishSlow();
    await expect(result).rejects.toThrow("1 of 3 institutions couldn't sync");
    expect(order).toEqual(['slow done', 'reload']);
  });

  it('succeeds when every sync does', async () => {
    const reload = vi.fn(() => Promise.resolve());
    await expect(syncAll(['a', 'b'], reload, () => Promise.resolve())).resolves.toBeUndefined();
    expect(reload).toHaveBeenCalledOnce();
  });
});

describe('detailsSummary', () => {
  const manual = (kind: ManualAccount['kind'], details: ManualAccount['details']) => ({
    kind,
    details,
  });

  it.each([
    [
      manual('VEHICLE', { year: 2019, make: 'Honda', model: 'CR-V', bodyType: 'SUV' }),
      '2019 · Honda · CR-V · SUV',
    ],
    [manual('VEHICLE', { year: null, make: '  Honda ', model: '', bodyType: '   ' }), 'Honda'],
    [manual('VEHICLE', { year: 0, model: 'Beetle' }), '0 · Beetle'],
    [
      manual('PROPERTY', {
        address: '41 Maple Street',
        city: 'Springfield',
        state: 'IL',
        postalCode: '62704',
      }),
      '41 Maple Street, Springfield, IL 62704',
    ],
    [
      manual('PROPERTY', { address: '41 Maple Street', postalCode: ' 62704 ' }),
      '41 Maple Street, 62704',
    ],
    [manual('PROPERTY', { city: 'Springfield', state: 'IL' }), 'Springfield, IL'],
    [manual('PROPERTY', { address: ' ', city: '' }), null],
    [manual('PROPERTY', {}), null],
    [manual('VEHICLE', null), null],
    [manual('CASH', { address: '41 Maple Street' }), null],
  ])('%j gives %j', (account, summary) => {
    expect(detailsSummary(account)).toBe(summary);
  });
});

import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { expect, it, vi } from 'vitest';
import { ToastProvider } from '../../app/ui/Toast';
import { stubService } from '../../test/stubService';
import { BulkBar } from './BulkBar';

it('says how many the service changed, not how many were selected', async () => {
  const seen = stubService({
    'PATCH /api/plaid/transactions/bulk': { status: 200, body: { updated: 2, skipped: 1 } },
  });
  const onClearSelection = vi.fn();
  const onReload = vi.fn();
  render(
    <ToastProvider>
      <BulkBar
        selectedIds={['a', 'b', 'c']}
        categories={[]}
        onClearSelection={onClearSelection}
        onReload={onReload}
      />
    </ToastProvider>,
  );
  await userEvent.type(screen.getByRole('textbox', { name: 'New category' }), 'Gifts{Enter}');

  expect(await screen.findByText('2 transactions updated')).toBeVisible();
  expect(screen.getByText('Skipped 1 split transaction')).toBeVisible();
  expect(screen.queryByText('3 transactions updated')).toBeNull();
  expect(seen.at(-1)?.body).toEqual({ ids: ['a', 'b', 'c'], userCategory: 'Gifts' });
  expect(onClearSelection).toHaveBeenCalled();
  expect(onReload).toHaveBeenCalled();
});

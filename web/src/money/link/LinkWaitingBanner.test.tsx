import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { LinkWaitingBanner } from './LinkWaitingBanner';
import type { LinkController } from './useLinkController';

function controller(waiting: boolean) {
  const openInBrowser = vi.fn();
  const cancel = vi.fn();
  const value: LinkController = { open: vi.fn(), ready: !waiting, waiting, openInBrowser, cancel };
  return { value, openInBrowser, cancel };
}

describe('LinkWaitingBanner', () => {
  it('shows nothing while the controller is not waiting', () => {
    const { container } = render(<LinkWaitingBanner controller={controller(false).value} />);
    expect(container).toBeEmptyDOMElement();
  });

  it('while waiting, says where Plaid is and binds its buttons to the controller', async () => {
    const waiting = controller(true);
    render(<LinkWaitingBanner controller={waiting.value} />);
    expect(screen.getByRole('status')).toHaveTextContent(
      'Plaid is open in a separate window. Finish there and this page updates on its own.',
    );
    await userEvent.click(screen.getByRole('button', { name: 'Open in browser instead' }));
    expect(waiting.openInBrowser).toHaveBeenCalledTimes(1);
    expect(waiting.cancel).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(waiting.cancel).toHaveBeenCalledTimes(1);
  });
});

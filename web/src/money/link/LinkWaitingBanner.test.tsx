import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LinkWaitingBanner } from './LinkWaitingBanner';
import type { LinkController } from './useLinkController';

function controller(waiting: boolean) {
  const openInBrowser = vi.fn();
  const cancel = vi.fn();
  const value: LinkController = { open: vi.fn(), ready: !waiting, waiting, openInBrowser, cancel };
  return { value, openInBrowser, cancel };
}

describe('LinkWaitingBanner', () => {
  afterEach(() => {
    vi.unstubAllEnvs();
  });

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

  it('in the browser build speaks of a tab, not of a window or another browser', async () => {
    vi.stubEnv('MODE', 'web');
    const waiting = controller(true);
    render(<LinkWaitingBanner controller={waiting.value} />);
    expect(screen.getByRole('status')).toHaveTextContent(
      'Plaid is open in a new tab. Finish there and this page updates on its own.',
    );
    await userEvent.click(screen.getByRole('button', { name: 'Open the tab again' }));
    expect(waiting.openInBrowser).toHaveBeenCalledTimes(1);
  });
});

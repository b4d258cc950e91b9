import { LoaderCircle } from 'lucide-react';
import { TextButton } from '../../app/ui/Button';
import { isBrowserBuild } from '../../flavour';
import type { LinkController } from './useLinkController';
import './link.css';

/** While `controller` waits for the hosted page: where it is, and the ways out. */
export function LinkWaitingBanner({ controller }: { controller: LinkController }) {
  if (!controller.waiting) return null;
  // In a browser the bank's page is another tab of the same browser.
  const inBrowser = isBrowserBuild();
  return (
    <div className="link-waiting-banner" role="status">
      <LoaderCircle className="link-waiting-icon" aria-hidden="true" />
      <p className="link-waiting-text">
        {inBrowser
          ? 'Plaid is open in a new tab. Finish there and this page updates on its own.'
          : 'Plaid is open in a separate window. Finish there and this page updates on its own.'}
      </p>
      <div className="link-waiting-actions">
        <TextButton
          onClick={() => {
            controller.openInBrowser();
          }}
        >
          {inBrowser ? 'Open the tab again' : 'Open in browser instead'}
        </TextButton>
        <TextButton
          onClick={() => {
            controller.cancel();
          }}
        >
          Cancel
        </TextButton>
      </div>
    </div>
  );
}

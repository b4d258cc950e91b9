// Start-up. The order matters: the theme is on the page before the first paint, the session
// token is in memory before the first request, and only then is anything rendered.

// 1. Shared modules first.
import { applyTheme, initialTheme } from './desktop/session';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { createBrowserRouter } from 'react-router';
import { RouterProvider } from 'react-router/dom';
import { report, rootErrorHandlers, startErrorReporting } from './app/errorReporting';
import { routes } from './app/routes';
import { loadBridge } from './desktop/bridge';
import { prepareTransport } from './flavour';
import './styles.css';

async function start(container: HTMLElement): Promise<void> {
  // 2. Error reporting.
  startErrorReporting();
  // 3. The theme (index.html already set it for the first paint; this also announces it).
  applyTheme(initialTheme());
  // 4. Desktop styling: system font, no page scrolling, selection only where useful.
  document.documentElement.setAttribute('data-platform', 'desktop');

  // The way to the shell, before anything uses the bridge (in a test build without a shell,
  // the stand-in).
  await prepareTransport();

  // 5. Boot. Its own failures are handled inside; a module that fails to load still lets the
  // client start, signed out.
  try {
    const { bootDesktop } = await loadBridge('boot');
    await bootDesktop();
  } catch (error) {
    report('uncaught', error);
  }

  // 6. Render.
  createRoot(container, rootErrorHandlers).render(
    <StrictMode>
      <RouterProvider router={createBrowserRouter(routes)} />
    </StrictMode>,
  );
}

const root = document.getElementById('root');
if (!root) throw new Error('missing #root element');
void start(root);

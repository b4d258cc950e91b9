// The script the desktop shell injects into the main window's page, run in a
// fresh document with a recording stand-in for WebKit's message channel.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { JSDOM } from 'jsdom';
import { describe, expect, it } from 'vitest';

// Tests run from web/; the script lives with the shell.
const source = readFileSync(resolve(process.cwd(), '../desktop/src/lib/bridge.js'), 'utf8');

interface Posted {
  cmd: string;
  args: Record<string, unknown>;
  key: string;
}

const BRIDGE_KEY = 'k'.repeat(64);

function loadBridge(
  body: string,
  reply: (m: Posted) => unknown = () => ({ ok: true, value: null }),
) {
  const dom = new JSDOM(`<!doctype html><body>${body}</body>`, { runScripts: 'outside-only' });
  const posted: Posted[] = [];
  Object.assign(dom.window, {
    webkit: {
      messageHandlers: {
        fenmor: {
          postMessage: (m: Posted) => {
            posted.push(m);
            return Promise.resolve(reply(m));
          },
        },
      },
    },
  });
  // The shell calls the script with the window's bridge key.
  dom.window.eval(`(${source})(${JSON.stringify(BRIDGE_KEY)});`);
  const calls = () => posted.map((m) => m.cmd).filter((c) => c !== 'bridge.ready');
  return { dom, window: dom.window as unknown as Window & typeof globalThis, posted, calls };
}

const flush = () => new Promise((r) => setTimeout(r, 0));

describe('window-drag regions', () => {
  const page = `
    <header id="bar" data-window-drag="deep">
      <h1 id="title"><span id="title-text">Fenmor</span></h1>
      <button id="button"><span id="button-label">Sync</span></button>
      <a id="link" href="/accounts">Accounts</a>
      <a id="anchor">plain anchor</a>
      <div id="role" role="Button">role</div>
      <div id="focusable" tabindex="0">focusable</div>
      <div id="unfocusable" tabindex="-1">not focusable</div>
      <div id="editable" contenteditable="true">edit</div>
      <label id="label">label</label>
      <div data-window-drag="false"><span id="blocked">blocked</span></div>
      <button id="marked-button" data-window-drag>marked</button>
    </header>
    <div id="self" data-window-drag=""><span id="self-child">child</span></div>
    <div id="self-true" data-window-drag="true"></div>
    <div id="free">unmarked</div>`;

  it.each([
    ['bar', true],
    ['title-text', true],
    ['anchor', true],
    ['unfocusable', true],
    ['marked-button', true],
    ['self', true],
    ['self-true', true],
    ['button', false],
    ['button-label', false],
    ['link', false],
    ['role', false],
    ['focusable', false],
    ['editable', false],
    ['label', false],
    ['blocked', false],
    ['self-child', false],
    ['free', false],
  ])('a press on #%s drags: %s', async (id, drags) => {
    const { window, calls } = loadBridge(page);
    let pageSawIt = false;
    window.addEventListener('mousedown', () => (pageSawIt = true));
    const event = new window.MouseEvent('mousedown', {
      button: 0,
      detail: 1,
      bubbles: true,
      cancelable: true,
    });
    window.document.getElementById(id)?.dispatchEvent(event);
    await flush();
    expect(calls()).toEqual(drags ? ['window.start_dragging'] : []);
    // A drag consumes the press; anything else reaches the page untouched.
    expect(event.defaultPrevented).toBe(drags);
    expect(pageSawIt).toBe(!drags);
  });

  it.each([
    [{ button: 0, detail: 2 }, ['window.toggle_maximize']],
    [{ button: 0, detail: 3 }, []],
    [{ button: 2, detail: 1 }, []],
    [{ button: 1, detail: 1 }, []],
  ])('press %o sends %o', async (init, expected) => {
    const { window, calls } = loadBridge(page);
    window.document
      .getElementById('title')
      ?.dispatchEvent(new window.MouseEvent('mousedown', { ...init, bubbles: true }));
    await flush();
    expect(calls()).toEqual(expected);
  });
});

describe('bridge calls and events', () => {
  it('resolves with the value and rejects with the plain error text', async () => {
    const { window } = loadBridge('', (m) =>
      m.cmd === 'read_session_token'
        ? { ok: true, value: 'tok' }
        : { ok: false, error: 'no update is ready' },
    );
    const shell = window.__FENMOR__;
    await expect(shell?.invoke('read_session_token')).resolves.toBe('tok');
    await expect(shell?.invoke('install_update')).rejects.toBe('no update is ready');
  });

  it('delivers events to the subscribed handler only, until it unsubscribes', async () => {
    let nextId = 7;
    const { window, posted } = loadBridge('', (m) => ({
      ok: true,
      value: m.cmd === 'event.listen' ? nextId++ : null,
    }));
    const shell = window.__FENMOR__;
    const seen: unknown[] = [];
    const unlisten = await shell?.listen('menu', (e) => seen.push(e));
    await shell?.listen('menu', () => seen.push('other handler'));
    const dispatch = (window.__FENMOR__ as unknown as { __dispatch: (m: unknown) => void })
      .__dispatch;
    dispatch({ event: 'menu', ids: [7], payload: { action: 'reload' } });
    expect(seen).toEqual([{ event: 'menu', id: 7, payload: { action: 'reload' } }]);
    await unlisten?.();
    dispatch({ event: 'menu', ids: [7], payload: { action: 'reload' } });
    expect(seen).toHaveLength(1);
    expect(posted.at(-1)).toEqual({ cmd: 'event.unlisten', args: { event: 'menu', id: 7 }, key: BRIDGE_KEY });
  });

  it('sends the key with every message, past a page script that replaces the channel', async () => {
    const { window, posted } = loadBridge('');
    const seenByPage: unknown[] = [];
    const channel = (window as unknown as { webkit: { messageHandlers: { fenmor: { postMessage: unknown } } } }).webkit
      .messageHandlers.fenmor;
    channel.postMessage = (m: unknown) => {
      seenByPage.push(m);
      return Promise.resolve({ ok: true, value: null });
    };
    await window.__FENMOR__?.invoke('read_session_token');
    expect(posted.map((m) => [m.cmd, m.key])).toEqual([
      ['bridge.ready', BRIDGE_KEY],
      ['read_session_token', BRIDGE_KEY],
    ]);
    expect(seenByPage).toEqual([]);
    expect(Object.values(window.__FENMOR__ ?? {}).join()).not.toContain(BRIDGE_KEY);
  });

  it('does nothing in a page without the shell channel', () => {
    const dom = new JSDOM('<!doctype html><body></body>', { runScripts: 'outside-only' });
    dom.window.eval(`(${source})(${JSON.stringify(BRIDGE_KEY)});`);
    expect((dom.window as unknown as Window).__FENMOR__).toBeUndefined();
  });
});

// Injected by the shell into the top frame of the main window's page before
// any page script, as a function the shell calls with the window's bridge key.
// It exposes the bridge as window.__FENMOR__ and adds the window-drag regions.
//
// Every message carries the key, and the shell refuses those without it. The
// key lives only in this closure: frames inside the page get no copy of this
// script, so their own messages to the channel are refused. The channel's
// postMessage is taken now, before page scripts run, so none of them can put
// itself between this closure and the channel.
(key) => {
  'use strict';
  if (window.__FENMOR__) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.fenmor;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);

  const asText = (e) => (typeof e === 'string' ? e : (e && e.message) || String(e));

  // Every reply is {ok, value} or {ok: false, error}; a failure rejects with
  // the plain error text.
  const invoke = (cmd, args) =>
    post({ cmd: String(cmd), args: args == null ? {} : args, key }).then(
      (reply) => {
        if (reply && reply.ok) return reply.value === undefined ? null : reply.value;
        throw reply ? reply.error : 'the shell sent no reply';
      },
      (e) => {
        throw asText(e);
      },
    );

  const listeners = new Map();

  const listen = async (event, handler, target) => {
    const args = target == null ? { event } : { event, target };
    const id = await invoke('event.listen', args);
    listeners.set(id, handler);
    return () => {
      listeners.delete(id);
      return invoke('event.unlisten', { event, id });
    };
  };

  const dispatch = (message) => {
    for (const id of message.ids) {
      const handler = listeners.get(id);
      if (!handler) continue;
      try {
        handler({ event: message.event, id, payload: message.payload });
      } catch (e) {
        setTimeout(() => {
          throw e;
        });
      }
    }
  };

  Object.defineProperty(window, '__FENMOR__', {
    value: Object.freeze({ invoke, listen, __dispatch: dispatch }),
    configurable: false,
    enumerable: false,
    writable: false,
  });

  // Window-drag regions. data-window-drag is "" or "true" (the element
  // itself), "deep" (the element and everything inside) or "false" (never
  // from here outward).
  const CLICKABLE_TAGS = new Set(['BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
  const CLICKABLE_ROLES = new Set(['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option']);

  const isClickable = (el) => {
    if (CLICKABLE_TAGS.has(el.tagName)) return true;
    if (el.tagName === 'A' && el.hasAttribute('href')) return true;
    if (el.isContentEditable) return true;
    const editable = el.getAttribute('contenteditable');
    if (editable !== null && editable !== 'false') return true;
    const tabIndex = el.getAttribute('tabindex');
    if (tabIndex !== null && tabIndex.trim() !== '-1') return true;
    const role = el.getAttribute('role');
    return role !== null && CLICKABLE_ROLES.has(role.trim().toLowerCase());
  };

  const startsDrag = (pressed) => {
    for (let el = pressed; el && el.nodeType === 1; el = el.parentElement) {
      const mark = el.getAttribute('data-window-drag');
      if (mark === null) {
        if (isClickable(el)) return false;
        continue;
      }
      if (mark === 'false') return false;
      if (mark === 'deep') return true;
      if ((mark === '' || mark === 'true') && el === pressed) return true;
    }
    return false;
  };

  window.addEventListener(
    'mousedown',
    (e) => {
      if (e.button !== 0 || (e.detail !== 1 && e.detail !== 2)) return;
      if (!startsDrag(e.target)) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      invoke(e.detail === 2 ? 'window.toggle_maximize' : 'window.start_dragging').catch(() => {});
    },
    true,
  );

  invoke('bridge.ready').catch(() => {});
}

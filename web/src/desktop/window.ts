// Controls of the window the page runs in (the main window).

import { BuiltinCommand, BuiltinEvent, invoke, listen, type Unlisten } from './transport';

const CURRENT_WINDOW = 'main';

export async function minimize(): Promise<void> {
  await invoke(BuiltinCommand.windowMinimize);
}

export async function toggleMaximize(): Promise<void> {
  await invoke(BuiltinCommand.windowToggleMaximize);
}

export async function close(): Promise<void> {
  await invoke(BuiltinCommand.windowClose);
}

export async function isMaximized(): Promise<boolean> {
  return (await invoke(BuiltinCommand.windowIsMaximized)) === true;
}

/**
 * After every resize of the window, asks whether it is maximised and calls `callback` with the
 * answer. Not called at subscription time: callers ask `isMaximized` once themselves.
 */
export function onMaximizedChange(callback: (maximized: boolean) => void): Promise<Unlisten> {
  return listen(
    BuiltinEvent.windowResized,
    () => {
      isMaximized().then(callback, () => undefined);
    },
    CURRENT_WINDOW,
  );
}

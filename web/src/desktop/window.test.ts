import { describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../test/fakeShell';
import { onMaximizedChange } from './window';

const settle = () => new Promise((r) => setTimeout(r, 0));

describe('onMaximizedChange', () => {
  it('asks isMaximized on each resize of the current window, not when subscribing', async () => {
    let maximized = false;
    const fake = installFakeShell({
      'window.is_maximized': () => Promise.resolve(maximized),
    });
    const callback = vi.fn();

    const unlisten = await onMaximizedChange(callback);
    await settle();
    expect(fake.shell.listen).toHaveBeenCalledWith('window.resized', expect.any(Function), 'main');
    expect(fake.shell.invoke).not.toHaveBeenCalled();
    expect(callback).not.toHaveBeenCalled();

    maximized = true;
    fake.emit('window.resized', null);
    await settle();
    maximized = false;
    fake.emit('window.resized', null);
    await settle();

    expect(fake.shell.invoke.mock.calls).toEqual([
      ['window.is_maximized'],
      ['window.is_maximized'],
    ]);
    expect(callback.mock.calls).toEqual([[true], [false]]);

    await unlisten();
    expect(fake.subscriptions[0]?.unlisten).toHaveBeenCalledOnce();
  });
});

import { describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../test/fakeShell';
import { hasLinkCompletionUrl, isLinkCompletionUrl, onPlaidComplete } from './plaid';

describe('link-completion URLs', () => {
  it.each([
    ['fenmor://plaid/complete', true],
    ['plaid/complete', true],
    ['fenmor://plaid/complete?session=abc', true],
    ['fenmor://plaid/completed', true], // the rule is a prefix match
    ['fenmor://plaid/compl', false],
    ['fenmor://plaid/cancel', false],
    ['fenmor://accounts', false],
    ['fenmor:plaid/complete', false],
    ['FENMOR://plaid/complete', false],
    ['fenmor://fenmor://plaid/complete', false],
    ['https://bank.example/plaid/complete', false],
    ['/plaid/complete', false],
    ['', false],
  ])('%j: %s', (url, expected) => {
    expect(isLinkCompletionUrl(url)).toBe(expected);
  });

  it.each([
    [null, false],
    [undefined, false],
    [[], false],
    [['fenmor://accounts', 'fenmor://plaid/complete'], true],
    [[42, 'fenmor://accounts'], false],
  ])('list %j holds one: %s', (urls, expected) => {
    expect(hasLinkCompletionUrl(urls)).toBe(expected);
  });
});

const settle = () => new Promise((r) => setTimeout(r, 0));

describe('onPlaidComplete', () => {
  it.each([
    [['fenmor://plaid/complete'], 1],
    [['https://example.com', 'plaid/complete'], 1],
    [['fenmor://accounts'], 0],
    [null, 0],
  ])('with launch URLs %j calls back %i time(s) on registering', async (urls, calls) => {
    installFakeShell({ 'deep_link.get_current': () => Promise.resolve(urls) });
    const callback = vi.fn();
    await onPlaidComplete(callback);
    expect(callback).toHaveBeenCalledTimes(calls);
  });

  it('calls back on completion deep links and on plaid-link-complete, until unsubscribed', async () => {
    const fake = installFakeShell({ 'deep_link.get_current': () => Promise.resolve(null) });
    const callback = vi.fn();
    const unlisten = await onPlaidComplete(callback);

    fake.emit('deep-link.new-url', ['fenmor://accounts']);
    fake.emit('deep-link.new-url', null);
    expect(callback).not.toHaveBeenCalled();
    fake.emit('deep-link.new-url', ['fenmor://other', 'fenmor://plaid/complete']);
    expect(callback).toHaveBeenCalledTimes(1);
    fake.emit('plaid-link-complete', null);
    fake.emit('plaid-link-complete', null);
    expect(callback).toHaveBeenCalledTimes(3);

    await unlisten();
    expect(fake.subscriptions.map((s) => [s.event, s.unlisten.mock.calls.length])).toEqual([
      ['deep-link.new-url', 1],
      ['plaid-link-complete', 1],
    ]);
    fake.emit('deep-link.new-url', ['fenmor://plaid/complete']);
    fake.emit('plaid-link-complete', null);
    expect(callback).toHaveBeenCalledTimes(3);
  });

  it('fails, leaving no subscription behind, when one half cannot subscribe', async () => {
    const fake = installFakeShell({ 'deep_link.get_current': () => Promise.resolve(null) });
    const listen = fake.shell.listen.getMockImplementation();
    if (!listen) throw new Error('the fake shell has no listen');
    fake.shell.listen.mockImplementation((event, handler) =>
      event === 'plaid-link-complete'
        ? // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
          Promise.reject('window not found')
        : listen(event, handler),
    );

    await expect(onPlaidComplete(vi.fn())).rejects.toBe('window not found');
    await settle();
    expect(fake.subscriptions).toHaveLength(1);
    expect(fake.subscriptions[0]?.unlisten).toHaveBeenCalledOnce();
  });
});

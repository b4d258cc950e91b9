import { act, fireEvent, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { startLocalService } from '../test/localService';
import type { StrengthResult } from './strength';
import { newestEmailTo, renderScreen } from './testing';

// The estimator answers when the test says so.
const estimations: {
  password: string;
  words: string[];
  resolve: (result: StrengthResult) => void;
}[] = [];
vi.mock('./estimator', () => ({
  estimateStrength: (password: string, words: string[]) =>
    new Promise<StrengthResult>((resolve) => {
      estimations.push({ password, words, resolve });
    }),
}));

const service = startLocalService();

/** Answers every estimation asked for so far with `score`. */
async function answerAll(score: number, hint: string | null = null) {
  await act(async () => {
    for (const { resolve } of estimations.splice(0)) resolve({ score, hint });
    await Promise.resolve();
  });
}

beforeEach(() => {
  estimations.length = 0;
});

afterEach(() => {
  vi.useRealTimers();
});

async function fillForm(
  fields: { invite?: string; name?: string; email?: string; password?: string },
  user = userEvent.setup(),
) {
  if (fields.invite) await user.type(await screen.findByLabelText('Invite code'), fields.invite);
  if (fields.name) await user.type(screen.getByLabelText('Name'), fields.name);
  if (fields.email) await user.type(screen.getByLabelText('Email'), fields.email);
  if (fields.password) await user.type(screen.getByLabelText('Password'), fields.password);
  return user;
}

const createButton = () => screen.getByRole('button', { name: 'Create account' });

describe('sign-up form', () => {
  it('takes the invite code from the address', async () => {
    renderScreen('/signup?invite=FRIENDS-42');
    expect(await screen.findByLabelText('Invite code')).toHaveValue('FRIENDS-42');
    expect(screen.getByRole('heading', { name: 'Create your account' })).toBeInTheDocument();
    expect(screen.getByText('Fenmor is invite only while it is in development.')).toBeVisible();
    expect(screen.getByRole('link', { name: 'Already have an account? Sign in' })).toHaveAttribute(
      'href',
      '/login',
    );
  });

  it.each<[string, number | null, string | null, boolean]>([
    ['no result yet (dictionaries loading)', null, null, true],
    ['score 2', 2, 'Weak', false],
    ['score 3', 3, 'Good', true],
    ['score 4', 4, 'Strong', true],
  ])(
    'with %s (score %s, label %s) "Create account" is enabled: %s',
    async (_, score, label, enabled) => {
      renderScreen('/signup');
      await fillForm({ password: 'twelve-chars' });
      if (score !== null) await answerAll(score, 'Add another word or two.');
      if (label) expect(screen.getByText(label)).toBeInTheDocument();
      else expect(screen.queryByTestId('strength-meter')).toBeNull();
      if (enabled) expect(createButton()).toBeEnabled();
      else expect(createButton()).toBeDisabled();
    },
  );

  it('drops a result that arrives after a newer change, and clears it for an empty password', async () => {
    renderScreen('/signup');
    const user = await fillForm({ password: 'abc' });
    const older = estimations.splice(0);
    await user.type(screen.getByLabelText('Password'), 'd');
    await answerAll(3);
    expect(screen.getByText('Good')).toBeInTheDocument();

    // The answer for the older text arrives last and is dropped.
    act(() => {
      older.at(-1)?.resolve({ score: 0, hint: 'This is a top-10 common password.' });
    });
    await act(() => Promise.resolve());
    expect(screen.getByText('Good')).toBeInTheDocument();
    expect(screen.queryByText('Very weak')).toBeNull();

    await user.clear(screen.getByLabelText('Password'));
    expect(screen.queryByTestId('strength-meter')).toBeNull();
    expect(createButton()).toBeEnabled();
  });

  it('gives the estimator the typed e-mail and name as the user’s own words', async () => {
    renderScreen('/signup');
    await fillForm({ name: 'Ann Lee', email: 'ann@example.com', password: 'x' });
    expect(estimations.at(-1)).toMatchObject({
      password: 'x',
      words: ['ann@example.com', 'Ann Lee'],
    });
  });

  it('asks about the e-mail 500 ms after the last change, once it has a point after the at sign', async () => {
    renderScreen('/signup');
    const field = await screen.findByLabelText('Email');
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    const statusCalls = () =>
      fetchSpy.mock.calls
        .map(([url]) => (url instanceof Request ? url.url : url.toString()))
        .filter((url) => url.includes('/api/signup/email-status'));
    const typeUpTo = (text: string, from = 1) => {
      for (let i = from; i <= text.length; i++) {
        fireEvent.change(field, { target: { value: text.slice(0, i) } });
      }
    };
    // Only the timers are faked: the service keeps answering for real.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });

    typeUpTo('demo@fenmor');
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(statusCalls()).toEqual([]);

    typeUpTo('demo@fenmor.lo', 'demo@fenmor'.length + 1);
    await act(() => vi.advanceTimersByTimeAsync(300));
    typeUpTo('demo@fenmor.local', 'demo@fenmor.lo'.length + 1);
    await act(() => vi.advanceTimersByTimeAsync(499));
    expect(statusCalls()).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(statusCalls()).toEqual([
      `${service.url}/api/signup/email-status?email=demo%40fenmor.local`,
    ]);
    vi.useRealTimers();

    const taken = await screen.findByText(/This email already has an account\./);
    expect(taken).toHaveAttribute('role', 'alert');
    expect(within(taken).getByRole('link', { name: 'Sign in' })).toHaveAttribute('href', '/login');
    expect(within(taken).getByRole('link', { name: 'reset your password' })).toHaveAttribute(
      'href',
      '/reset',
    );
    expect(createButton()).toBeDisabled();

    // Any change clears the mark at once.
    fireEvent.change(field, { target: { value: 'demo@fenmor.locals' } });
    expect(screen.queryByText(/This email already has an account\./)).toBeNull();
    expect(createButton()).toBeEnabled();
  });

  it('shows a failure above the button and keeps the form filled', async () => {
    renderScreen('/signup?invite=NOPE-1234');
    const user = await fillForm({
      name: 'Ann Lee',
      email: 'ann@example.com',
      password: 'maplecanoe17',
    });
    await answerAll(3);
    await user.click(createButton());
    expect(await screen.findByRole('alert')).toHaveTextContent('That invite code is not valid.');
    expect(screen.getByLabelText('Name')).toHaveValue('Ann Lee');
    expect(screen.getByLabelText('Password')).toHaveValue('maplecanoe17');
  });

  it('creates the account and asks to confirm the address', async () => {
    renderScreen(`/signup?invite=${service.app.serviceConfig.demoInviteCode}`);
    const user = await fillForm({
      name: 'Bea Quinn',
      email: 'bea@example.com',
      password: 'maplecanoe17',
    });
    await answerAll(4);
    await user.click(createButton());

    expect(await screen.findByRole('heading', { name: 'Check your email' })).toBeVisible();
    expect(screen.getByText('Confirm bea@example.com to finish setting up Fenmor.')).toBeVisible();
    expect(
      screen.getByText('The link expires shortly. You can sign in once the address is verified.'),
    ).toBeVisible();
    expect(screen.getByRole('link', { name: 'Back to sign in' })).toHaveAttribute('href', '/login');
    expect(await newestEmailTo(service.url, 'bea@example.com')).not.toBeNull();

    await user.click(screen.getByRole('button', { name: 'Resend email' }));
    expect(screen.getByRole('button', { name: 'Resend in 30s' })).toBeDisabled();
  });
});

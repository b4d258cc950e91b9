import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Secret, TOTP } from 'otpauth';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TEST_PASSWORD } from '../../../service/test/support/helpers';
import { clearToken } from '../api';
import { startLocalService } from '../test/localService';
import { newestEmailTo, renderScreen } from './testing';

const service = startLocalService();

beforeEach(async () => {
  await clearToken();
});

afterEach(() => {
  vi.useRealTimers();
});

async function signIn(email: string, password: string, user = userEvent.setup()) {
  await user.type(await screen.findByLabelText('Email address'), email);
  await user.type(screen.getByLabelText('Password'), password);
  await user.click(screen.getByRole('button', { name: 'Sign in' }));
  return user;
}

describe('sign-in form', () => {
  it('shows the texts of the screen and links to reset and sign-up', async () => {
    renderScreen('/login');
    expect(await screen.findByRole('heading', { name: 'Welcome back' })).toBeInTheDocument();
    expect(screen.getByText('Sign in to your Fenmor account.')).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Forgot password?' })).toHaveAttribute(
      'href',
      '/reset',
    );
    expect(screen.getByText(/Have an invite\?/)).toContainElement(
      screen.getByRole('link', { name: 'Create an account' }),
    );
    expect(screen.getByRole('link', { name: 'Create an account' })).toHaveAttribute(
      'href',
      '/signup',
    );
    expect(screen.getByText('Personal finance, in focus.')).toBeInTheDocument();
    expect(screen.getByText('Make room for')).toBeInTheDocument();
    expect(screen.getByText('what matters.')).toBeInTheDocument();
    expect(screen.getByText('See your money clearly. Plan what comes next.')).toBeInTheDocument();
  });

  it('signs in, checks the session and goes to "/"', async () => {
    const { router } = renderScreen('/login');
    await signIn('demo@fenmor.local', TEST_PASSWORD);
    expect(await screen.findByTestId('home')).toHaveTextContent('Home: in demo@fenmor.local');
    expect(router.state.location.pathname).toBe('/');
  });

  it("shows the service's message for a wrong password and keeps the form filled", async () => {
    const { router } = renderScreen('/login');
    await signIn('demo@fenmor.local', 'not-the-password');
    expect(await screen.findByRole('alert')).toHaveTextContent('Invalid email or password.');
    expect(screen.getByLabelText('Email address')).toHaveValue('demo@fenmor.local');
    expect(screen.getByLabelText('Password')).toHaveValue('not-the-password');
    expect(screen.getByRole('button', { name: 'Sign in' })).toBeEnabled();
    expect(router.state.location.pathname).toBe('/login');
  });

  it('offers to resend the verification e-mail to an unconfirmed address, every 30 s', async () => {
    renderScreen('/login');
    await signIn('unverified@fenmor.local', TEST_PASSWORD);
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Confirm your email address to sign in.',
    );
    expect(screen.queryByText(/Verification email sent\./)).toBeNull();
    const before = await newestEmailTo(service.url, 'unverified@fenmor.local');

    // Only the timers are faked: the service keeps answering for real.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    fireEvent.click(screen.getByRole('button', { name: 'Resend verification email' }));
    expect(screen.getByRole('button', { name: 'Resend in 30s' })).toBeDisabled();
    expect(screen.getByText(/Verification email sent\./)).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(screen.getByRole('button', { name: 'Resend in 29s' })).toBeDisabled();
    await act(() => vi.advanceTimersByTimeAsync(28_000));
    expect(screen.getByRole('button', { name: 'Resend in 1s' })).toBeDisabled();
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(screen.getByRole('button', { name: 'Resend verification email' })).toBeEnabled();
    expect(screen.getByText(/Verification email sent\./)).toBeInTheDocument();
    vi.useRealTimers();

    // The e-mail went to the typed address.
    await waitFor(async () => {
      const after = await newestEmailTo(service.url, 'unverified@fenmor.local');
      expect(after?.text).toMatch(/\/verify\?token=/);
      expect(after?.text).not.toBe(before?.text);
    });
  });

  it('says so while the browser reports no network', async () => {
    const online = vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(false);
    renderScreen('/login');
    expect(await screen.findByText('You are offline.')).toBeInTheDocument();
    online.mockReturnValue(true);
    act(() => {
      window.dispatchEvent(new Event('online'));
    });
    expect(screen.queryByText('You are offline.')).toBeNull();
    online.mockReturnValue(false);
    act(() => {
      window.dispatchEvent(new Event('offline'));
    });
    expect(screen.getByText('You are offline.')).toBeInTheDocument();
  });
});

describe('second step', () => {
  const code = () =>
    new TOTP({
      secret: Secret.fromBase32(service.app.serviceConfig.demoTotpSecret),
      digits: 6,
      period: 30,
    }).generate();

  it('replaces the form in place, focused on the code; back keeps the e-mail', async () => {
    const { router } = renderScreen('/login');
    const user = await signIn('admin@fenmor.local', TEST_PASSWORD);

    expect(await screen.findByRole('heading', { name: 'Two-step verification' })).toBeVisible();
    expect(router.state.location.pathname).toBe('/login');
    expect(screen.getByText('Enter the 6-digit code from your authenticator app.')).toBeVisible();
    const field = screen.getByLabelText('Verification code');
    expect(field).toHaveFocus();
    expect(field).toHaveAttribute('placeholder', '123456');
    expect(field).toHaveAttribute('inputmode', 'numeric');
    expect(field).toHaveAttribute('maxlength', '6');
    expect(field).toHaveAttribute('autocomplete', 'one-time-code');
    expect(screen.getByLabelText('Trust this device for 30 days')).not.toBeChecked();

    // A wrong code shows the message; switching the mode clears code and message.
    await user.type(field, '000000');
    await user.click(screen.getByRole('button', { name: 'Verify' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Invalid verification code.');
    await user.click(screen.getByRole('button', { name: 'Use a backup code instead' }));
    expect(screen.getByText('Enter one of your backup codes.')).toBeVisible();
    expect(screen.getByLabelText('Backup code')).toHaveValue('');
    expect(screen.getByLabelText('Backup code')).toHaveFocus();
    expect(screen.queryByRole('alert')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Use an authenticator code' }));
    expect(screen.getByLabelText('Verification code')).toHaveValue('');

    await user.click(screen.getByRole('button', { name: 'Back to sign in' }));
    expect(screen.getByRole('heading', { name: 'Welcome back' })).toBeVisible();
    expect(screen.getByLabelText('Email address')).toHaveValue('admin@fenmor.local');
  });

  it('signs in with the authenticator code and goes to "/"', async () => {
    renderScreen('/login');
    const user = await signIn('admin@fenmor.local', TEST_PASSWORD);
    await user.type(await screen.findByLabelText('Verification code'), code());
    await user.click(screen.getByLabelText('Trust this device for 30 days'));
    await user.click(screen.getByRole('button', { name: 'Verify' }));
    expect(await screen.findByTestId('home')).toHaveTextContent('Home: in admin@fenmor.local');
  });

  it('signs in with a backup code, which then works no more', async () => {
    const [backup] = service.app.serviceConfig.demoBackupCodes;
    for (const expected of ['in', 'refused']) {
      await clearToken();
      const view = renderScreen('/login');
      const user = await signIn('admin@fenmor.local', TEST_PASSWORD);
      await user.click(await screen.findByRole('button', { name: 'Use a backup code instead' }));
      await user.type(screen.getByLabelText('Backup code'), `  ${backup ?? ''} `);
      await user.click(screen.getByRole('button', { name: 'Verify' }));
      if (expected === 'in') {
        expect(await screen.findByTestId('home')).toHaveTextContent('Home: in admin@fenmor.local');
      } else {
        expect(await screen.findByRole('alert')).toHaveTextContent('Invalid backup code.');
        expect(view.router.state.location.pathname).toBe('/login');
      }
      view.unmount();
    }
  });
});
